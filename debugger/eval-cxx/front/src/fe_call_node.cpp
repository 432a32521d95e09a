// The call node's own operations: the guard of the generic check (a call is checked by the code
// that builds and matches it), the walks over its callee, object and arguments.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"

namespace orx::fe {

bool FeCallExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  feReportAtNode(*this, 3348);
  return false;
}

bool feCheckBuiltCall(FeExpr &call) {
  auto *c = dynamic_cast<FeCallExpr *>(&call);
  if (!c || (c->flags & kFeExprChecked))
    return c != nullptr;
  c->flags |= kFeExprChecked;
  bool ok = true;
  if (c->operand)
    ok = c->operand->check(0, c->operand);
  if (c->object)
    ok = c->object->check(0, c->object) && ok;
  for (FeExprLink *l = c->args.first; l && l->node; l = l->next)
    ok = l->node->check(0, l->node) && ok;
  return ok;
}

void FeCallExpr::visitOperands() {
  if (sideEffectMark)
    return;
  sideEffectMark = 1;
  if (operand)
    operand->visitOperands();
  if (object)
    object->visitOperands();
  if (block && block->sideEffect)
    block->sideEffect->visitOperands();
  if (block && block->left)
    block->left->visitOperands();
  for (FeExprLink *l = args.first; l && l->node; l = l->next) {
    args.cursor = l; // a walk started inside an argument sees the position
    l->node->visitOperands();
  }
}

void FeCallExpr::hoistPass(FeExpr *&holder) {
  if (flags & kFeExprHoisted)
    return;
  if (object)
    object->hoistPass(object);
  for (FeExprLink *l = args.first; l && l->node; l = l->next) {
    args.cursor = l;
    l->node->hoistPass(l->node);
  }
  if (operand)
    operand->hoistPass(operand);
  FeExpr::hoistPass(holder);
}

} // namespace orx::fe
