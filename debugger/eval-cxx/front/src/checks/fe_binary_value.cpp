// The values of constant two-operand operator nodes and of conversion nodes.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_fold.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint32_t kDiagnosed = 0x01000000;

enum : uint8_t {
  kLogicalAnd = 3,
  kLogicalOr = 4,
  kNotEqual = 8,
  kEqual = 9,
  kLess = 10,
  kGreaterEqual = 13,
  kShiftLeft = 14,
  kShiftRight = 15,
  kDivide = 19,
  kRemainder = 20,
};

bool isRelational(uint8_t k) { return k >= kLess && k <= kGreaterEqual; }
bool isEquality(uint8_t k) { return k == kEqual || k == kNotEqual; }
bool floatingConstant(const FeExpr *e) {
  return (e->flags & kFeExprConstant) && feIsFloatingType(e->type);
}

// Float and double results fold in double precision, the others in extended precision.
bool doubleResult(FeType *t) {
  FeType *u = feUnqualified(t);
  return u && (u->letter() == 'f' || u->letter() == 'd') && feIsFloatingType(u);
}

// A constant divisor of 0 (or 0.0): reported once per node; the node loses its type, so that
// what encloses it sees an expression without a type.
bool zeroDivisor(const FeExpr &node, const FeExpr *right, bool floating) {
  const bool zero = floating ? feOperandFloating(right) == 0.0L : feOperandInteger(right) == 0;
  if (!zero)
    return false;
  auto &self = const_cast<FeExpr &>(node); // the nodes are never const objects
  if (!(self.flags & kDiagnosed)) {
    feReportAtNode(self, 3157);
    self.flags |= kDiagnosed;
  }
  self.type = nullptr;
  return true;
}

// The truth of an operand: its integer value when integral, else its floating value.
bool truth(const FeExpr *e) {
  return feIsFloatingType(e->type) ? feOperandFloating(e) != 0.0L : feOperandInteger(e) != 0;
}

bool shortCircuit(uint8_t kind, const FeExpr *left, const FeExpr *right) {
  bool a = truth(left);
  if (kind == kLogicalOr ? !a : a)
    a = truth(right);
  return a;
}

long double fitFloating(const FeExpr &node, long double v) {
  return node.type ? node.type->convertFloatingValue(v) : v;
}
int64_t fitInteger(const FeExpr &node, int64_t v) {
  return node.type ? node.type->convertIntegerValue(v) : v;
}

} // namespace

int64_t FeArithExpr::integerValue() const {
  if (!left || !right)
    return 0;
  const uint8_t kind = kindCode();
  if (kind == kLogicalAnd || kind == kLogicalOr)
    return fitInteger(*this, shortCircuit(kind, left, right));
  if ((kind == kDivide || kind == kRemainder) && zeroDivisor(*this, right, false))
    return 0;
  const int64_t r = feOperandInteger(right);
  const int64_t l = feOperandInteger(left);
  if (isRelational(kind) || isEquality(kind)) {
    const bool integral = feIsIntegralType(left->type) && feIsIntegralType(right->type);
    if (isRelational(kind) && !floatingConstant(left) && !floatingConstant(right))
      return feFoldIntOperands(this, l, r);
    if (isEquality(kind) && integral)
      return fitInteger(*this, feFoldSigned(kind, l, r));
    return fitInteger(*this, feTruncateFloating(floatingValue(), 64));
  }
  if (kind == kDivide || kind == kRemainder || kind == kShiftLeft || kind == kShiftRight)
    return feFoldIntOperands(this, l, r);
  return fitInteger(*this, feFoldSigned(kind, l, r));
}

long double FeArithExpr::floatingValue() const {
  if (!left || !right)
    return 0.0L;
  const uint8_t kind = kindCode();
  if (kind == kLogicalAnd || kind == kLogicalOr)
    return fitFloating(*this, shortCircuit(kind, left, right) ? 1.0L : 0.0L);
  // The operators without a floating meaning answer their integer value.
  if (kind == kRemainder || (kind >= 5 && kind <= 7) || kind == kShiftLeft || kind == kShiftRight) {
    const int64_t v = integerValue();
    return type && type->isUnsignedType() ? static_cast<long double>(static_cast<uint64_t>(v))
                                          : static_cast<long double>(v);
  }
  if (kind == kDivide && zeroDivisor(*this, right, true))
    return 0.0L;
  const long double r = feOperandFloating(right);
  const long double l = feOperandFloating(left);
  return fitFloating(*this, feFoldFloating(kind, l, r, doubleResult(type)));
}

int64_t FeConvertExpr::integerValue() const {
  if (!operand)
    return 0;
  if (feIsFloatingType(operand->type))
    return fitInteger(
        *this, feTruncateFloating(operand->floatingValue(), type && type->size() <= 4 ? 32 : 64));
  return fitInteger(*this, operand->integerValue());
}

long double FeConvertExpr::floatingValue() const {
  return operand ? fitFloating(*this, feOperandFloating(operand)) : 0.0L;
}

} // namespace orx::fe
