// The folds of the operator nodes. Signed arithmetic that can overflow runs in unsigned
// arithmetic (two's-complement wrap), and the divides test their divisor, so no fold is undefined
// or traps on the host.
#include "fe/fe_fold.h"

#include "fe/fe_expr.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace orx::fe {
namespace {

enum : uint8_t {
  kBitAnd = 5,
  kBitOr = 6,
  kBitXor = 7,
  kNotEqual = 8,
  kEqual = 9,
  kLess = 10,
  kLessEqual = 11,
  kGreater = 12,
  kGreaterEqual = 13,
  kShiftLeft = 14,
  kShiftRight = 15,
  kAdd = 16,
  kSubtract = 17,
  kMultiply = 18,
  kDivide = 19,
  kRemainder = 20,
  kUnaryPlus = 25,
  kNegate = 26,
  kNot = 27,
  kComplement = 28,
};

constexpr uint32_t kFloatingKinds = 0x00007000;
constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();

uint64_t bits(int64_t v) { return static_cast<uint64_t>(v); }
int64_t value(uint64_t v) { return static_cast<int64_t>(v); }

// The folds that give the same bits read either way.
bool sameBits(uint8_t kind, uint64_t l, uint64_t r, uint64_t &out) {
  switch (kind) {
  case kAdd:
    out = l + r;
    return true;
  case kSubtract:
    out = l - r;
    return true;
  case kMultiply:
    out = l * r;
    return true;
  case kShiftLeft:
    out = l << (r & 63);
    return true;
  case kBitAnd:
    out = l & r;
    return true;
  case kBitOr:
    out = l | r;
    return true;
  case kBitXor:
    out = l ^ r;
    return true;
  case kEqual:
    out = l == r;
    return true;
  case kNotEqual:
    out = l != r;
    return true;
  default:
    return false;
  }
}

// The folds whose answer depends on reading the bits as signed (T int64_t) or unsigned.
template <class T> int64_t foldAs(uint8_t kind, T l, T r) {
  uint64_t same;
  if (sameBits(kind, bits(static_cast<int64_t>(l)), bits(static_cast<int64_t>(r)), same))
    return value(same);
  switch (kind) {
  case kDivide:
    if (r == 0)
      return 0;
    if constexpr (std::is_signed_v<T>)
      if (r == -1)
        return value(0 - bits(l)); // the smallest value divided by -1 is itself
    return static_cast<int64_t>(l / r);
  case kRemainder:
    if constexpr (std::is_signed_v<T>)
      if (r == -1)
        return 0;
    return r == 0 ? 0 : static_cast<int64_t>(l % r);
  case kShiftRight:
    return static_cast<int64_t>(l >> (r & 63)); // arithmetic when signed, logical when not
  case kLess:
    return l < r;
  case kLessEqual:
    return l <= r;
  case kGreater:
    return l > r;
  case kGreaterEqual:
    return l >= r;
  default:
    return 0;
  }
}

} // namespace

int64_t feFoldSigned(uint8_t kind, int64_t l, int64_t r) { return foldAs<int64_t>(kind, l, r); }

int64_t feFoldUnsigned(uint8_t kind, int64_t l, int64_t r) {
  return foldAs<uint64_t>(kind, bits(l), bits(r));
}

long double feFoldFloating(uint8_t kind, long double l, long double r, bool doublePrecision) {
  if (doublePrecision) {
    l = static_cast<double>(l);
    r = static_cast<double>(r);
  }
  long double out;
  switch (kind) {
  case kAdd:
    out = l + r;
    break;
  case kSubtract:
    out = l - r;
    break;
  case kMultiply:
    out = l * r;
    break;
  case kDivide:
    out = l / r; // IEEE: a zero divisor gives an infinity or a NaN, no trap
    break;
  // Ordered comparisons: false when either value is not a number; != is the negation of ==.
  case kLess:
    return std::isless(l, r) ? 1.0L : 0.0L;
  case kLessEqual:
    return std::islessequal(l, r) ? 1.0L : 0.0L;
  case kGreater:
    return std::isgreater(l, r) ? 1.0L : 0.0L;
  case kGreaterEqual:
    return std::isgreaterequal(l, r) ? 1.0L : 0.0L;
  case kEqual:
    return !std::isunordered(l, r) && l == r ? 1.0L : 0.0L;
  case kNotEqual:
    return !std::isunordered(l, r) && l == r ? 0.0L : 1.0L;
  default:
    return 0.0L; // %, shifts and bitwise operators are not defined on floating values
  }
  return doublePrecision ? static_cast<double>(out) : out;
}

int64_t feFoldUnaryInteger(uint8_t kind, int64_t v) {
  switch (kind) {
  case kNegate:
    return value(0 - bits(v));
  case kComplement:
    return value(~bits(v));
  case kNot:
    return v == 0;
  default:
    return v;
  }
}

long double feFoldUnaryFloating(uint8_t kind, long double v) {
  switch (kind) {
  case kNegate:
    return -v;
  case kComplement:
    return static_cast<long double>(~static_cast<int32_t>(feTruncateFloating(v, 32)));
  case kNot:
    return v == 0.0L ? 1.0L : 0.0L;
  default:
    return v;
  }
}

int64_t feTruncateFloating(long double v, int bitCount) {
  const int64_t smallest = bitCount >= 64 ? kSmallest : -(int64_t{1} << (bitCount - 1));
  const long double limit = std::ldexp(1.0L, bitCount - 1);
  if (!(v > -limit - 1.0L && v < limit))
    return smallest;
  return static_cast<int64_t>(v);
}

bool feIsFloatingType(FeType *type) {
  FeType *t = feUnqualified(type);
  return t && (t->kindWord & kFloatingKinds);
}

bool feIsIntegralType(FeType *type) {
  FeType *t = feUnqualified(type);
  return t && (t->kindWord & kFeKindIntegralMask);
}

int64_t feOperandInteger(const FeExpr *e) {
  if (feIsFloatingType(e->type))
    return feTruncateFloating(e->floatingValue(), 64);
  return e->integerValue();
}

long double feOperandFloating(const FeExpr *e) {
  if (feIsFloatingType(e->type))
    return e->floatingValue();
  const int64_t v = e->integerValue();
  FeType *t = feUnqualified(e->type);
  if (t && t->isUnsignedType())
    return static_cast<long double>(bits(v));
  return static_cast<long double>(v);
}

int64_t feFoldIntOperands(const FeExpr *node, int64_t l, int64_t r) {
  const auto *n = static_cast<const FeBinaryExpr *>(node);
  auto unsignedTop = [](const FeExpr *operand, int64_t v) {
    FeType *t = operand ? feUnqualified(operand->type) : nullptr;
    return v < 0 && t && t->isUnsignedType();
  };
  const uint8_t kind = node->kindCode();
  const int64_t folded = unsignedTop(n->left, l) || unsignedTop(n->right, r)
                             ? feFoldUnsigned(kind, l, r)
                             : feFoldSigned(kind, l, r);
  return node->type ? node->type->convertIntegerValue(folded) : folded;
}

} // namespace orx::fe
