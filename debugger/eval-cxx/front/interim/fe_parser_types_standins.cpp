// Least stand-ins until "C++ front end: the expression parser, type-ids, types and conversions"
// builds types from debug information (an installable decoder that answers null while none is
// installed) and unique identifiers (a running number).
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <string>

namespace orx::fe {

std::function<FeType *(const char *)> &feTypeDecoder() {
  static std::function<FeType *(const char *)> decoder;
  return decoder;
}

FeType *feTypeFromEncoding(const char *encoded) {
  const auto &d = feTypeDecoder();
  return d ? d(encoded) : nullptr;
}

FeIdent *feUniqueIdent() {
  static unsigned next = 0;
  const std::string name = "__" + std::to_string(next++);
  return identLookup(name.c_str(), static_cast<int32_t>(name.size()), true);
}

} // namespace orx::fe
