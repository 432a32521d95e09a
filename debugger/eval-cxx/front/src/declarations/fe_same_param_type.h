// Whether two parameters have one type, for compressing repeated parameter types in names.
#pragma once

#include "fe/fe_type.h"

namespace orx::fe {

// The same type object, or types that correspond exactly.
bool feSameParamType(const FeParamEntry &a, const FeParamEntry &b);

} // namespace orx::fe
