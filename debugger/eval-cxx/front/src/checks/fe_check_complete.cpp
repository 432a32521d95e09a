// The completeness test of an operand's type and the deferred first-use check of a variable.
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

namespace orx::fe {
// Tests whether an operand's type is complete, and reports a variable used before it is set when
// the node's deferred check falls due. Marks kept on the class and on the variable hold back
// repeated reports.
bool FeExpr::checkComplete(FeType *t, int *msgOut) {
  if (msgOut)
    *msgOut = 0;
  if (!t)
    t = type;
  if (!t)
    return false;
  t = t->unqualified();
  if (t->isClass()) {
    FeClassType *cls = t->asClass();
    // A class still being defined counts as incomplete.
    if (cls->defined && !cls->beingDefined)
      return true;
    // A repeat returns false with *msgOut still 0, so callers must go by the result, not the
    // number.
    if (cls->incompleteReported)
      return false;
    if (msgOut)
      *msgOut = 3013;
    else
      feReportAtNode(*this, 3013, t->declText(nullptr, scope));
    cls->incompleteReported = true;
    return false;
  }
  if (t->isEnum() && !static_cast<FeEnumType *>(t)->defined) {
    // Inside the enumeration's own body its enumerators may be used.
    if (kindCode() == 42) {
      const FeDecl *d = static_cast<const FeNameExpr *>(this)->decl;
      if (d && d->type && (d->type->kindWord & kFeKindEnumerator))
        return true;
    }
    if (msgOut)
      *msgOut = 3013;
    else
      feReportAtNode(*this, 3013, t->declText(nullptr, scope));
    return false;
  }
  return true;
}

void FeExpr::clearPendingCheck() {
  if (!(flags & kFeExprUsePending))
    return;
  // Dropped before the tests below, so a second call on this node returns at once.
  flags &= ~kFeExprUsePending;
  if (kindCode() != 42)
    return;
  auto *var = dynamic_cast<FeVarDecl *>(static_cast<FeNameExpr *>(this)->decl);
  if (!var || (var->state & (FeVarDecl::kStateSet | FeVarDecl::kStateUseReported)))
    return;
  if (feInfoSwitch(kFeSwitchUseBeforeSet))
    feReportAtNode(*this, 3101, var->ident ? var->ident->text : "");
  // Set even when the switch is off, so turning it on later brings no report for this variable.
  var->state |= FeVarDecl::kStateUseReported;
}

} // namespace orx::fe
