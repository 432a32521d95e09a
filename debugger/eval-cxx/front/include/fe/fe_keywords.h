// Keyword sets that follow the language settings, and pragma value stacks.
#pragma once

#include <cstdint>
#include <forward_list>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orx::fe {

struct FeIdent;
struct FeTokenSource;
class FeScope;

// Identifiers that carry a keyword mark, with their token kinds.
class FeKeywordTable {
public:
  void add(std::string_view name, int kind) { kinds_[std::string(name)] = kind; }
  void remove(std::string_view name) { kinds_.erase(std::string(name)); }
  // The keyword kind of NAME, 0 when it is no keyword.
  int kindOf(std::string_view name) const;

private:
  std::unordered_map<std::string, int> kinds_;
};

enum FeLanguageLevel : int { kFeLevelAnsi = 0, kFeLevelCompat = 1, kFeLevelExtended = 2 };

struct FeKeywordSettings {
  bool cplusplus = true;
  bool overload = false; // set by the language level "compat"
  int languageLevel = kFeLevelExtended;
};

// Keeps a keyword table in line with the settings.
class FeKeywordSet {
public:
  explicit FeKeywordSet(FeKeywordTable &table) : table_(table) {}
  void sync(const FeKeywordSettings &settings);
  void enableAsmKeywords();
  void disableAsmKeywords();

private:
  FeKeywordTable &table_;
  bool firstSync_ = true;
  bool cppWordsOn_ = false;
  bool overloadOn_ = false;
  bool extendedWordsOn_ = false;
};

// The front end's keyword table, kept for the process, and the set that follows the settings:
// feSyncKeywords at the start of every source and whenever the language level changes.
const FeKeywordTable &feKeywordTable();
// Enters the target's own keywords ("__vastart") into TABLE; the first sync of a set does it.
void feRegisterTargetKeywords(FeKeywordTable &table);
void feSyncKeywords(const FeKeywordSettings &settings);
void feEnableAsmKeywords();
void feDisableAsmKeywords();

// The four TOV switches mirrored from pragma value stacks.
struct FeTovState {
  uint8_t asDefaultOn = 0;
  uint8_t switches[3] = {0, 0, 0};
  std::string switchIdents[3]; // identifiers of the three further switches
  bool objectModelActive = false;
  // Switches the object model on (argument: from a pragma).
  std::function<void(bool)> enableObjectModel;
};

// Per-identifier stacks of one-byte values, newest identifier first.
class FePragmaStacks {
public:
  explicit FePragmaStacks(FeTovState &tov) : tov_(tov) {}
  uint8_t top(std::string_view ident) const;
  void push(std::string_view ident, uint8_t value, bool fromPragma);
  // False, and message 3534 at the cursor token (inserts: the identifier and message text 3152),
  // when the identifier has no entry or an empty stack; nothing changes then.
  bool pop(std::string_view ident);
  void clear() { entries_.clear(); }
  size_t entryCount() const;

private:
  struct Entry {
    std::string ident;
    std::vector<uint8_t> values;
  };
  void recompute(bool fromPragma);
  Entry *find(std::string_view ident);
  const Entry *find(std::string_view ident) const;

  FeTovState &tov_;
  std::forward_list<Entry> entries_;
};

// Identifiers the front end interns once, in this order: "this", "__classReturn", the empty name,
// the operators of kinds 199 and 200, "__dftct", "__dftdt", "__dftbdt", "__dftcpct", "__dftcpas",
// "defined", "__dftnw", "__dftvn", "__dftdl", "__tdispp", "__tdisp", "__faddr", the operators of
// kinds 212, 213 and 214, "__prototype", "__dtorFlags", "__ctordtorBlock", "__s", "__i", "__th",
// "__t", "__isThread".
inline constexpr int kFeSpecialNameCount = 28;
extern FeIdent *feSpecialNames[kFeSpecialNameCount];
void feInternSpecialNames();

// Feeds `#pragma TOVAsDefault(off)` (OFF set) or `(pop)` back into the preprocessor; nothing
// (answer 0) without a current scope, else 1.
int fePushTovAsDefaultPragma(FeTokenSource &source, const FeScope *currentScope, bool off);
// Feeds `extern "C" {` (OPEN set) or `}` back into the preprocessor; answers 1.
int fePushExternC(FeTokenSource &source, bool open);

} // namespace orx::fe
