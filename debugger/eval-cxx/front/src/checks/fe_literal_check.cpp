// The checks of the leaves: the numeric literals (constants of their type, marked zero for a zero
// value; a floating literal is a known value but no integral constant expression), the string
// literals, `this`, the `pointer : offset` form, and the target operand of a compound
// assignment.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include "types/fe_type_helpers.h"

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

namespace {
constexpr uint32_t kLiteralMarks = 0x810; // checked, an object in memory
} // namespace

bool FeStringExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kLiteralMarks;
  if (!type)
    type = kindCode() == 46 ? static_cast<FeType *>(FeType::pointerTo(feBuiltinType('w'), nullptr))
                            : FeType::arrayOf(feBuiltinType('c'));
  return true;
}

// `this` is the implicit parameter of the enclosing member function; anywhere else it has no
// meaning (3048).
bool FeThisExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  FeIdent *self = identLookup("this", -1, true);
  FeBinding *b = self ? self->lookupOrdinaryOutward(scope) : nullptr;
  if (!b || !b->decl || !b->decl->type) {
    feReportAtNode(*this, 3048);
    type = nullptr;
    return false;
  }
  type = b->decl->type;
  flags |= kFeExprLvalue | kFeExprLvalueCompanion;
  return true;
}

bool FeColonExpr::check(uint32_t mode, FeExpr *&holder) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked;
  const uint32_t m = (mode & kFeModeContextMask) | kFeModeFetched;
  bool ok = !left || left->check(m, left);
  ok = (!right || right->check(m, right)) && ok;
  if (!left || !right)
    return false;
  // An operand without a type stands for the node: its check has reported.
  if (!left->type || !right->type) {
    FeExprRef keep(!left->type ? left : right);
    feStoreExpr(holder, keep.node);
    return false;
  }
  FeType *l = feUnqualified(left->type);
  FeType *r = feUnqualified(right->type);
  if (l->isPointer() && (r->kindWord & kFeKindArithmeticOrEnumMask) && !r->isPointer()) {
    type = left->type;
    flags |= kFeExprLvalue;
    return ok;
  }
  feReportAtNode(*this, 3054, ":", left->type->declText(), right->type->declText());
  return false;
}

// The target of `a op= b` read as the left operand of `a op b`: it carries the target's type and
// stands for the object itself (its operand was checked as the assignment's target).
bool FeTypedOperandExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  flags |= kFeExprChecked | kFeExprLvalueCompanion | kFeExprLvalue | kFeExprModifiable;
  return true;
}

} // namespace orx::fe
