// Whether a constant's value fits a built-in type.
#include "fe/fe_expr.h"
#include "fe/fe_type.h"

#include <cmath>

namespace orx::fe {

// Tests a constant's value against the range of a built-in type, by magnitude for floating targets
// and by byte size for integral ones. With ADJUST, an integer constant that misses a 1, 2 or 4
// byte target is wrapped in place, yet the answer is still false.
bool feConstantFits(FeExpr *node, FeType *target, bool adjust) {
  if (!node || !target)
    return false;
  if ((target->kindWord & kFeKindArithmetic) && (target->sizeClass() & 7) == 5)
    target = feUnsignedShortType();
  auto *constant = dynamic_cast<FeIntConstExpr *>(node);
  const bool canAdjust = adjust && constant;
  // A constant whose type is not built-in is judged as an int.
  FeType *source = dynamic_cast<FeBuiltinType *>(node->type) ? node->type : feBuiltinType('i');
  const auto integral = [](FeType *t) {
    const char l = t->letter();
    return (t->kindWord & kFeKindArithmetic) && l != 'f' && l != 'd' && l != 'r' && l != 'A';
  };
  if (!integral(target)) {
    const long double v =
        integral(source) ? static_cast<long double>(node->integerValue()) : node->floatingValue();
    if (std::isnan(v))
      return false;
    // Zero lies below the smallest magnitudes tested next, so it must be accepted first.
    if (v == 0.0L)
      return true;
    const long double a = std::fabs(v);
    switch (target->letter()) {
    case 'f':
      return a >= 1.1754943508222875e-38L && a <= 3.4028234663852886e+38L;
    case 'd':
      return a >= 2.2250738585072014e-308L && a <= 1.7976931348623157e+308L;
    case 'r':
      return true;
    default:
      return false;
    }
  }
  // A floating constant is refused for an integral target even when its value is whole.
  if (!integral(source))
    return false;
  const int64_t v = node->integerValue();
  const bool isUnsigned = target->isUnsignedType();
  const uint32_t size = target->size();
  bool fits;
  switch (size) {
  case 1:
    fits = isUnsigned ? v >= 0 && v <= 255 : v >= -128 && v <= 127;
    break;
  case 2:
    fits = isUnsigned ? v >= 0 && v <= 65535 : v >= -32768 && v <= 32767;
    break;
  case 4:
    fits = isUnsigned ? v >= 0 && v <= 4294967295LL : v >= INT32_MIN && v <= INT32_MAX;
    break;
  case 8:
    if (isUnsigned)
      return source->isUnsignedType();
    // An unsigned value above the signed maximum reads as negative in V.
    return !source->isUnsignedType() || v >= 0;
  default:
    return false;
  }
  if (!fits && canAdjust) {
    const auto u = static_cast<uint64_t>(v);
    const unsigned bits = size * 8;
    const uint64_t low = u & ((uint64_t{1} << bits) - 1);
    const uint64_t sign = uint64_t{1} << (bits - 1);
    // For one byte, 300 becomes 44 if unsigned; 200 becomes -56 if signed, as its sign bit is
    // extended upward.
    constant->value = isUnsigned || !(low & sign) ? static_cast<int64_t>(low)
                                                  : static_cast<int64_t>(low | ~((sign << 1) - 1));
  }
  return fits;
}

} // namespace orx::fe
