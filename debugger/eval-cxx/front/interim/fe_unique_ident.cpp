// Least stand-in until enumerations and unique identifiers are built: a running number.
#include "fe/fe_ident.h"

#include <string>

namespace orx::fe {

FeIdent *feUniqueIdent() {
  static unsigned next = 0;
  const std::string name = "__" + std::to_string(next++);
  return identLookup(name.c_str(), static_cast<int32_t>(name.size()), true);
}

} // namespace orx::fe
