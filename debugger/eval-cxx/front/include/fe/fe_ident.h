// The front end's identifier table and text table, as the lexical layer uses them.
#pragma once

#include <cstdint>
#include <string_view>

namespace orx::fe {

// Leading fields of an identifier-table entry; the table owns the entry and its text.
struct FeIdent {
  const char *text = nullptr; // zero-terminated spelling
  uint32_t length = 0;
  std::string_view spelling() const { return {text, length}; }
};

// An entry of the text table (file names, literal data): the bytes and their count. The text is
// followed by at least one zero byte; entries are shared and never change.
struct FeTextEntry {
  const char *text = nullptr;
  uint32_t length = 0;
  std::string_view view() const { return {text, length}; }
};

// The tables behind identLookup, feTextLookup and feOperatorIdent. The parser's tables install
// themselves; entries live as long as the tables.
class FeIdentTables {
public:
  virtual ~FeIdentTables() = default;
  virtual FeIdent *lookup(std::string_view text, bool create) = 0;
  virtual const FeTextEntry *lookupText(std::string_view text, bool create) = 0;
  // The identifier that names the operator or special member of token kind KIND.
  virtual FeIdent *operatorIdent(int kind) = 0;
};

// Installs TABLES (null: none) and answers the ones replaced.
FeIdentTables *feSetIdentTables(FeIdentTables *tables);
FeIdentTables *feIdentTables();

// Finds, or with CREATE adds, the entry of a spelling; LENGTH -1 means TEXT is zero-terminated.
// Throws std::logic_error when no tables are installed.
FeIdent *identLookup(const char *text, int32_t length, bool create);
const FeTextEntry *feTextLookup(const char *text, int32_t length, bool create);
FeIdent *feOperatorIdent(int kind);

} // namespace orx::fe
