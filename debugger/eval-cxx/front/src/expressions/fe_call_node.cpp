// The call node's own operations: the guard of the generic check (a call is checked by the code
// that builds and matches it), the walks over its callee, object and arguments.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"

namespace orx::fe {

namespace {

// The callee as written, for the message that refuses the call.
std::string calleeText(const FeCallExpr &call) {
  if (const auto *name = dynamic_cast<const FeNameExpr *>(call.operand); name && name->spelling)
    return name->spelling;
  return "a function";
}

} // namespace

bool FeCallExpr::check(uint32_t, FeExpr *&) {
  if (flags & kFeExprChecked)
    return true;
  feReportAtNode(*this, 3348, calleeText(*this).c_str());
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

namespace {

// Whether NODE is checked, fetched, and has a type.
bool checkedOperand(FeExpr *&node) {
  if (!(node->flags & kFeExprChecked) && !node->check(kFeModeFetched, node))
    return false;
  return node->type != nullptr;
}

} // namespace

bool feCheckMatchedMemberCall(FeExpr &call, FeFunctionType *fn) {
  auto *c = dynamic_cast<FeCallExpr *>(&call);
  auto *access = c ? dynamic_cast<FeBinaryExpr *>(c->operand) : nullptr;
  if (!fn || !access || !access->left || !access->right || !checkedOperand(access->left))
    return false;
  for (FeExprLink *l = c->args.first; l && l->node; l = l->next)
    if (!checkedOperand(l->node))
      return false;
  access->right->type = fn;
  access->right->flags |= kFeExprChecked;
  access->type = fn;
  access->flags |= kFeExprChecked;
  call.type = fn->result;
  call.typeSpelling = fn->resultTypedef;
  call.flags |= kFeExprChecked | kFeExprSideEffects;
  return true;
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

void FeCallExpr::rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&) {
  if (flags & kFeExprRewritten)
    return;
  flags |= kFeExprRewritten;
  if (operand)
    operand->rewriteOnce(word, record, operand);
  if (object)
    object->rewriteOnce(word, record, object);
  // The block's parts are walked in a local holder and stored back, so that a replacement made
  // by the walk is counted as the block's.
  for (FeExpr *FeOperandBlock::*part : {&FeOperandBlock::sideEffect, &FeOperandBlock::left}) {
    if (!block || !(block->*part))
      continue;
    FeExprRef local(block->*part);
    local.node->rewriteOnce(word, record, local.node);
    if (block)
      feStoreExpr(block->*part, local.node);
  }
  for (FeExprLink *l = args.first; l && l->node; l = l->next) {
    args.cursor = l;
    FeExprRef walked(l->node); // kept while it may replace itself in its cell
    l->node->rewriteOnce(word, record, l->node);
  }
}

} // namespace orx::fe
