// The check of the subscript: pointer[integral] or integral[pointer] (the pointer is put on the
// left), the element type, and the rewrite of a pointer subscript into *(p + i).
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"
#include "types/fe_type_helpers.h"

namespace orx::fe {
namespace {

// Types a subscript in one pass: both operands are checked, a class operand is offered to an
// overloaded operator, and the pointer side is moved to the left so that the later steps find it
// in one place. After the element type passes, control splits. A pointer subscript is replaced in
// holder by an unchecked addition under an indirection, and that tree's own check finishes the
// work, while an array subscript, or one whose mode carries kKeepSubscript, stays and gets its
// type here.
constexpr uint32_t kSubscriptMarks = 0xe0;
constexpr uint32_t kTypedSubscript = 0x4e0;
constexpr uint32_t kCopiedFromLeft = 0x100;
constexpr uint32_t kKeepSubscript = 0x200000;

bool addressing(FeType *t) { return t->kindWord & kFeKindPointer; }
bool integralOrEnum(FeType *t) { return t->kindWord & kFeKindIntegralMask; }

} // namespace

bool FeSubscriptExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  if (!left || !right)
    return false;
  bool ok = left->check((mode & ~0x830u) | 0x200, left);
  // The right operand is checked even when the left one failed, because the call stands before `&&
  // ok`; one pass can thus report problems in both.
  if (right)
    ok = right->check((mode & kFeModeContextMask) | kFeModeFetched, right) && ok;
  if (!left || !right || !left->type || !right->type)
    return false;
  // When the operator search answers true, the result is whatever it left in holder. When it
  // answers false, the operand slots may have changed, so they are tested again before use.
  if ((left->type->kindWord | right->type->kindWord) & kFeKindInherited) {
    if (feResolveAssignOperator(holder, left, right))
      return ok && holder && holder->type;
    if (!left || !right || !left->type || !right->type)
      return false;
  }
  flags |= (left->flags | right->flags) & kFeExprSideEffects;
  // The mark survives only if both operands carry it, whereas side effects are taken over from
  // either one.
  if (!(left->flags & right->flags & kFeExprInherit))
    flags &= ~kFeExprInherit;
  flags |= left->flags & kCopiedFromLeft;
  left->clearPendingCheck();
  right->clearPendingCheck();

  FeType *l = feUnqualified(left->type);
  FeType *r = feUnqualified(right->type);
  if (!(addressing(l) && integralOrEnum(r))) {
    if (!(addressing(r) && integralOrEnum(l))) {
      feReportAtNode(*this, 3084);
      feReportAtNode(*this, 3381, left->type->declText(), right->type->declText());
      return false;
    }
    // `2[p]` becomes `p[2]`. The types are swapped along with the operands, since l is read below
    // as the pointer or array whose base is the element.
    std::swap(left, right);
    std::swap(l, r);
  }

  flags |= kSubscriptMarks;
  auto *derived = static_cast<FeDerivedType *>(l);
  FeType *element = derived->base;
  int problem = 0;
  checkComplete(element, &problem);
  FeType *bare = feUnqualified(element);
  // Elements without a size cannot be counted in.
  if (!problem && (bare->isVoid() || bare->isFunction()))
    problem = 3106;
  if (problem) {
    feReportAtNode(*this, 3106, element->declText(nullptr, scope), operatorText());
    return false;
  }

  // With a pointer p, `p[2]` becomes `*(p + 2)`, and the generated mark of this node is carried to
  // both new nodes. An array operand keeps the subscript form.
  if (!(mode & kKeepSubscript) && !l->isArray()) {
    FeExprRef self(this);
    const uint32_t generated = flags & kFeExprGenerated;
    FeExpr *sum = makeAddExpr(scope, position, left, right);
    sum->flags = (sum->flags & ~kFeExprGenerated) | generated;
    FeExpr *star = makeIndirectExpr(scope, position, sum);
    star->flags = (star->flags & ~kFeExprGenerated) | generated;
    feStoreExpr(holder, star);
    // An operand failure recorded in ok still makes the result false, even if the new tree checks
    // well.
    return holder->check(mode & ~0x830u, holder) && ok;
  }

  flags |= kTypedSubscript;
  type = element;
  typeSpelling = derived->baseTypedef;
  feMarkElementModifiable(*this, element);
  return ok;
}

} // namespace orx::fe
