// Whether two parameters have one type.
#include "fe_same_param_type.h"

#include "fe/fe_parser_context.h"

namespace orx::fe {

bool feSameParamType(const FeParamEntry &a, const FeParamEntry &b) {
  constexpr int kExactly = 18;
  return a.type == b.type || (a.type && b.type && feConversionRank(a.type, b.type) == kExactly);
}

} // namespace orx::fe
