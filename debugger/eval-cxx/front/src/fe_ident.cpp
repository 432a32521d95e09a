// Calls into the installed identifier and text tables.
#include "fe/fe_ident.h"

#include <cstring>
#include <stdexcept>
#include <utility>

namespace orx::fe {
namespace {

// Not owned: the setter swaps the pointer and deletes nothing, so whoever installs the tables must
// keep them alive while lookups run.
FeIdentTables *gTables = nullptr;

FeIdentTables &tables() {
  if (!gTables)
    throw std::logic_error("front end: no identifier table installed");
  return *gTables;
}

// A negative length means null-terminated text; null text gives an empty view whatever the length.
std::string_view textOf(const char *text, int32_t length) {
  if (!text)
    return {};
  if (length < 0)
    return {text, std::strlen(text)};
  return {text, static_cast<size_t>(length)};
}

} // namespace

// Returns the former tables for restoring. After installing null, each lookup throws.
FeIdentTables *feSetIdentTables(FeIdentTables *t) { return std::exchange(gTables, t); }
FeIdentTables *feIdentTables() { return gTables; }

FeIdent *identLookup(const char *text, int32_t length, bool create) {
  return tables().lookup(textOf(text, length), create);
}

const FeTextEntry *feTextLookup(const char *text, int32_t length, bool create) {
  return tables().lookupText(textOf(text, length), create);
}

FeIdent *feOperatorIdent(int kind) { return tables().operatorIdent(kind); }

} // namespace orx::fe
