// Least stand-in until the enumerations of "C++ front end: the expression parser, type-ids, types
// and conversions" are built: unique identifiers (a running number).
#include "fe/fe_ident.h"

#include <string>

namespace orx::fe {

FeIdent *feUniqueIdent() {
  static unsigned next = 0;
  const std::string name = "__" + std::to_string(next++);
  return identLookup(name.c_str(), static_cast<int32_t>(name.size()), true);
}

} // namespace orx::fe
