// A least table of entered type names, until the symbol table of the scopes takes them.
#include "eval/type_name_table.h"

#include <map>
#include <new>
#include <string>

namespace orx::cx {

namespace {
std::map<std::string, DbgTypeId> &names() {
  static std::map<std::string, DbgTypeId> table;
  return table;
}
} // namespace

uint16_t enterTypeName(const char *tag, DbgTypeId type) {
  try {
    names()[tag] = type;
  } catch (const std::bad_alloc &) {
    return 99;
  }
  return 0;
}

bool findEnteredTypeName(const char *tag, DbgTypeId *type) {
  auto it = names().find(tag);
  if (it == names().end())
    return false;
  *type = it->second;
  return true;
}

void clearEnteredTypeNames() { names().clear(); }

} // namespace orx::cx
