// The identifier table and the text table: every spelling is interned once, so two names are the
// same name exactly when their entries are the same object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orx::fe {

class FeBinding;
class FeNameBinding;
class FeScope;

// The fields every table entry begins with; the table's search uses them.
struct FeTableEntry {
  FeTableEntry(const char *t, uint32_t n) : text(t), length(n) {}
  virtual ~FeTableEntry() = default;
  FeTableEntry(const FeTableEntry &) = delete;
  FeTableEntry &operator=(const FeTableEntry &) = delete;

  const char *text;             // NUL-terminated; the table does not own it
  uint32_t length;              // the NUL not counted
  FeTableEntry *next = nullptr; // next entry of the same bucket
  std::string_view spelling() const { return {text, length}; }
};

// An identifier: the anchor of every binding of its name.
struct FeIdent : FeTableEntry {
  static constexpr uint8_t kReserved = 0x01; // over 2 characters, starting with "__"

  FeIdent(const char *t, uint32_t n);
  // Bindings that outlive the identifier (its table went first) no longer point at it.
  ~FeIdent() override;
  FeNameBinding *tagBindings = nullptr;      // newest binding in the tag name space
  FeNameBinding *ordinaryBindings = nullptr; // newest binding in the ordinary name space
  uint8_t spare = 0;
  uint8_t flags = 0;
  bool reserved() const { return flags & kReserved; }

  // The binding of this name in exactly SCOPE (null: the file level), declared on demand from
  // the debuggee's symbols or inherited from base classes.
  FeBinding *findOrdinary(FeScope *scope);
  FeBinding *findTag(FeScope *scope);
  // Ordinary names first; *TAG tells which space answered (0 ordinary, 1 tag).
  FeBinding *findInScope(FeScope *scope, int *tag);
  // The same from SCOPE outward to the file level.
  FeBinding *lookupOutward(FeScope *scope, int *tag);
  FeBinding *lookupOrdinaryOutward(FeScope *scope);
  FeBinding *lookupTagOutward(FeScope *scope);
  // Puts BINDING (a name binding off every list) at the front of this name's tag or ordinary list.
  void pushTag(FeBinding *binding);
  void pushOrdinary(FeBinding *binding);
};

// An entry of the text table (file names, literal data). The text is followed by a zero byte.
struct FeTextEntry : FeTableEntry {
  FeTextEntry(const char *t, uint32_t n) : FeTableEntry(t, n) {}
  uint32_t user[2] = {0, 0}; // filled by the entry's users
  uint8_t mark = 1;
  std::string_view view() const { return spelling(); }
};

// x33 hash of a spelling, in 32-bit arithmetic.
uint32_t feHash(std::string_view text);

// A chained hash table of a power-of-two bucket count, doubled when it holds twice as many
// entries as buckets, so that chains stay short however many names a source declares; new
// entries go to the end of their chain, so older names are found first. The bucket array and its
// count are the table's state, which the evaluator exchanges per compiled expression.
class FeTable {
public:
  explicit FeTable(uint32_t count);
  virtual ~FeTable();
  FeTable(const FeTable &) = delete;
  FeTable &operator=(const FeTable &) = delete;

  // The entry of TEXT (LENGTH bytes); a new one when absent. With COPY a new text is first copied
  // into feStringArena; without it the caller's text is kept and must outlive the table.
  FeTableEntry *findOrAdd(const char *text, uint32_t length, uint32_t hash, bool copy);
  // Deletes every entry, frees the bucket array and leaves the count 0. Texts stay.
  void clear();

  struct State {
    uint32_t count = 0;
    FeTableEntry **buckets = nullptr;
    uint32_t added = 0; // entries added since the state was made or installed: when to double
  };
  // Installs STATE and answers the one it replaces (the caller then owns that one).
  State exchangeState(State state);
  // A fresh, empty state of COUNT buckets, for exchangeState.
  static State newState(uint32_t count);
  uint32_t bucketCount() const { return state_.count; }
  size_t entryCount() const;

protected:
  virtual FeTableEntry *createEntry(const char *text, uint32_t length) = 0;

private:
  void doubleBuckets();

  State state_;
};

// Deletes the entries and the bucket array of a state that is not installed.
void feFreeTableState(FeTable::State &state);

class FeIdentTable final : public FeTable {
public:
  using FeTable::FeTable;

protected:
  FeTableEntry *createEntry(const char *text, uint32_t length) override;
};

class FeTextTable final : public FeTable {
public:
  using FeTable::FeTable;

protected:
  FeTableEntry *createEntry(const char *text, uint32_t length) override;
};

// The two tables the lookups use.
struct FeIdentTables {
  FeIdentTables() : idents(256), texts(256) {}
  FeIdentTable idents;
  FeTextTable texts;
};

// Installs TABLES (null: none) and answers the ones replaced.
FeIdentTables *feSetIdentTables(FeIdentTables *tables);
FeIdentTables *feIdentTables();
// Builds the process-wide tables (256 buckets each) and installs them; feDestroyTables destroys
// the text table and then the identifier table.
void feInitTables();
void feDestroyTables();

// The entry of a spelling, made when absent; LENGTH below 0 means TEXT is NUL-terminated. COPY
// copies a new spelling into feStringArena. Throws std::logic_error when no tables are installed.
FeIdent *identLookup(const char *text, int32_t length, bool copy);
const FeTextEntry *feTextLookup(const char *text, int32_t length, bool copy);
const FeTextEntry *feTextLookupCopy(const char *text, int32_t length);
// The joined texts, interned without a further copy.
FeIdent *feIdentLookupConcat(const char *a, const char *b, const char *c = nullptr);
const FeTextEntry *feTextLookupConcat(const char *a, const char *b, const char *c = nullptr);
// A fresh identifier for a thing the front end makes: "__0", "__1", ...
FeIdent *feUniqueIdent();
// The identifier that names the operator or special member of special kind KIND (162-217).
FeIdent *feOperatorIdent(int kind);

} // namespace orx::fe
