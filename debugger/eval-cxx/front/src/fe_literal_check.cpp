// The checks of the numeric literals: constants of their type, marked zero for a zero value; a
// floating literal is a known value but no integral constant expression.
#include "fe/fe_expr.h"

namespace orx::fe {

bool FeIntConstExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (type)
    flags |= kFeExprConstant | (value == 0 ? uint32_t{kFeExprZero} : 0u);
  return true;
}

bool FeFloatConstExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (type)
    flags |=
        kFeExprConstant | kFeExprNotConstantExpr | (value == 0.0L ? uint32_t{kFeExprZero} : 0u);
  return true;
}

} // namespace orx::fe
