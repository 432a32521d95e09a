// The shared check of the binary operators whose results are values: operands first (with the
// short circuit of && and ||), then operator functions, rejections, the family's typing rule and
// the constant and zero flags.
#include "fe/fe_check.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

constexpr uint32_t kFloatingMask = 0x00007000;
constexpr uint8_t kLogicalAnd = 3;
constexpr uint8_t kLogicalOr = 4;
constexpr int kEnumMixSwitch = 6;

bool integral(FeType *t) { return feUnqualified(t)->kindWord & kFeKindIntegralMask; }
bool floating(FeType *t) { return feUnqualified(t)->kindWord & kFloatingMask; }
bool floatingConstant(const FeExpr *e) { return (e->flags & kFeExprConstant) && floating(e->type); }

// An operand of a `_Seg16` pointer type is used through the ordinary pointer to the same pointee.
bool widenSeg16(FeExpr *&operand) {
  FeType *t = operand->type;
  if (!t->isPointer() || !(t->kindWord & kFeKindSeg16))
    return true;
  FeType *pointee = static_cast<FeDerivedType *>(t)->base;
  FeExpr *conv = makeConvertExpr(operand->scope, operand->position,
                                 FeType::pointerTo(pointee, nullptr, false), operand, 0);
  feStoreExpr(operand, conv);
  return operand->check(0, operand);
}

} // namespace

bool FeArithExpr::check(uint32_t mode, FeExpr *&holder) {
  // The answer is false when this check or an operand's reported an error.
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  bool ok = true;

  uint32_t m = mode & kFeModeContextMask;
  if (left)
    ok = left->check(m | kFeModeFetched, left);
  const uint8_t kind = kindCode();
  if (left && left->type) {
    const uint32_t f = left->flags;
    if (kind == kLogicalOr && (f & kFeExprConstant) && !(f & kFeExprNotConstantExpr) &&
        integral(left->type) && !(f & kFeExprZero))
      m |= kFeModeNotEvaluated;
    if (kind == kLogicalAnd && (f & kFeExprZero))
      m |= kFeModeNotEvaluated;
  }
  if (right)
    ok = right->check(m | kFeModeFetched, right) && ok;
  if (!left || !right || !left->type || !right->type)
    return ok;

  if ((left->type->kindWord | right->type->kindWord) & kFeKindInherited) {
    if (feResolveAssignOperator(holder, left, right))
      return ok && holder && holder->type;
    if (!left->type || !right->type)
      return ok;
  }

  // An incomplete class or enumeration is reported at the operand; the answer is not used.
  left->checkComplete();
  right->checkComplete();
  if ((left->flags | right->flags) & kFeExprSideEffects)
    flags |= kFeExprSideEffects;
  if (!(left->flags & right->flags & kFeExprInherit))
    flags &= ~kFeExprInherit;
  left->clearPendingCheck();
  right->clearPendingCheck();

  ok = widenSeg16(left) && ok;
  ok = widenSeg16(right) && ok;
  if (!left->type || !right->type)
    return ok;

  FeType *l = feUnqualified(left->type);
  FeType *r = feUnqualified(right->type);
  // Holds the provisional result from typing to the store into the holder (released on the way
  // out when a message ends the translation).
  FeExprRef result(this);
  if ((l->kindWord | r->kindWord) & kFeKindPlaceholder) {
    feReportAtNode(*this, 3317);
  } else if (l->isClass() || r->isClass()) {
    feReportAtNode(*this, 3054, operatorSpelling(), left->type->declText(),
                   right->type->declText());
  } else {
    if (l->isEnum() && r->isEnum() && l != r && feMessageGroups() &&
        feMessageGroups()->switches[kEnumMixSwitch])
      feReportAtNode(*this, 3137, operatorSpelling());
    l = l->underlyingType();
    r = r->underlyingType();
    decideType(result.node, mode, l, r);
  }

  FeExpr *res = result.node;
  if (res && res->type) {
    const bool bothConstant = left->flags & right->flags & kFeExprConstant;
    if (bothConstant &&
        (feAllowNonIntegralConstants() || (integral(left->type) && integral(right->type))))
      res->flags |= kFeExprConstant;
    if (m & kFeModeNotEvaluated) {
      if (kind == kLogicalAnd && (left->flags & kFeExprZero))
        res->flags |= kFeExprZero;
    } else if (res->flags & kFeExprConstant) {
      if (integral(res->type)) {
        if (res->integerValue() == 0)
          res->flags |= kFeExprZero;
      } else if (floating(res->type) && res->floatingValue() == 0.0L) {
        res->flags |= kFeExprZero;
      }
    }
    if ((res->flags & (kFeExprConstant | kFeExprZero)) &&
        (((left->flags | right->flags) & kFeExprNotConstantExpr) || floatingConstant(left) ||
         floatingConstant(right)))
      res->flags |= kFeExprNotConstantExpr;
  }
  // integerValue may have taken the type away (a constant division by zero).
  const bool typed = res && res->type;
  feStoreExpr(holder, res);
  return ok && typed;
}

// The right operand of && and || is evaluated only on one path: the walk notes it in its record.
void FeLogicalExpr::rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&) {
  if (flags & kFeExprRewritten)
    return;
  flags |= kFeExprRewritten;
  if (left)
    left->rewriteOnce(word, record, left);
  if (right)
    right->rewriteOnce(word, record, right);
  if (record)
    record->flags |= kFeRewriteConditional;
}

} // namespace orx::fe
