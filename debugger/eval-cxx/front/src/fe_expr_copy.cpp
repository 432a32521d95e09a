// Deep copies of expression trees and the walks that end a copy pass or clear the checks.
#include "fe/fe_expr.h"
#include "fe/fe_scope.h"

#include <vector>

namespace orx::fe {
namespace {

// The operand fields that a copy replaces, in field order.
std::vector<FeExpr **> copiedFields(FeExpr &n) {
  if (auto *c = dynamic_cast<FeConditionalExpr *>(&n))
    return {&c->condition, &c->middle, &c->last};
  if (auto *b = dynamic_cast<FeBinaryExpr *>(&n))
    return {&b->left, &b->right};
  if (auto *o = dynamic_cast<FeOperandExpr *>(&n))
    return {&o->operand};
  return {};
}

// The argument list that a copy rebuilds (the call's arguments).
FeExprList *copiedList(FeExpr &n) {
  if (auto *c = dynamic_cast<FeCallExpr *>(&n))
    return &c->args;
  return nullptr;
}

} // namespace

FeExpr *feCloneOrReuse(FeExpr *node, FeScope *scope) {
  if (!node)
    return nullptr;
  if (node->attached)
    return node->attached;
  return node->copyFor(scope, node->position);
}

FeExpr *FeExpr::copyFor(FeScope *k, const FeSrcPos &p) {
  FeExpr *c = clone(); // the class's own words, operands and lists shared
  c->flags = flags;
  c->type = type;
  c->typeSpelling = typeSpelling;
  c->operandDesc = operandDesc;
  feStoreExpr(c->attached, attached);
  if (block) {
    FeOperandBlock &b = c->operandBlock();
    feStoreExpr(b.baseOperand, block->baseOperand);
    feStoreExpr(b.sideEffect, block->sideEffect);
    feStoreExpr(b.left, block->left);
    feStoreExpr(b.right, block->right);
  }
  c->refCount = 0;
  feStoreCounted(c->scope, k);
  c->flags &= ~kFeExprRewritten;
  c->position = p;
  // Marked before any operand is copied, so that a second path to this node reuses the copy.
  feStoreExpr(attached, c);
  if (block && block->left)
    feStoreExpr(c->block->left, feCloneOrReuse(block->left, k));
  if (block && block->sideEffect)
    feStoreExpr(c->block->sideEffect, feCloneOrReuse(block->sideEffect, k));
  std::vector<FeExpr **> from = copiedFields(*this), to = copiedFields(*c);
  for (size_t i = 0; i < from.size(); ++i)
    feStoreExpr(*to[i], feCloneOrReuse(*from[i], k));
  if (FeExprList *list = copiedList(*c)) {
    for (FeExprLink *l = list->first; l; l = l->next)
      feStoreExpr(l->node, feCloneOrReuse(l->node, k));
    list->cursor = nullptr;
  }
  return c;
}

void FeExpr::clearCloneMarks() {
  feStoreExpr(attached, nullptr);
  if (block && block->sideEffect)
    block->sideEffect->clearCloneMarks();
  if (block && block->left)
    block->left->clearCloneMarks();
  for (FeExpr **f : copiedFields(*this))
    if (*f)
      (*f)->clearCloneMarks();
  if (FeExprList *list = copiedList(*this))
    for (FeExprLink *l = list->first; l && l->node; l = l->next)
      l->node->clearCloneMarks();
}

void FeExpr::clearChecked() {
  for (FeExpr **f : copiedFields(*this))
    if (*f)
      (*f)->clearChecked();
  if (FeExprList *list = copiedList(*this))
    for (FeExprLink *l = list->first; l && l->node; l = l->next)
      l->node->clearChecked();
  flags &= ~kFeExprChecked;
}

void FeExpr::moveTo(const FeSrcPos &p) {
  auto place = [this, &p](FeExpr *n) {
    feStoreCounted(n->scope, scope);
    n->moveTo(p);
  };
  if (p.line > 0)
    position = p;
  if (block && block->sideEffect)
    place(block->sideEffect);
  if (block && block->left)
    place(block->left);
  std::vector<FeExpr **> fields = copiedFields(*this);
  if (dynamic_cast<FeBinaryExpr *>(this)) {
    // Both operands take the scope before either is moved.
    for (FeExpr **f : fields)
      if (*f)
        feStoreCounted((*f)->scope, scope);
    for (FeExpr **f : fields)
      if (*f)
        (*f)->moveTo(p);
  } else {
    for (FeExpr **f : fields)
      if (*f)
        place(*f);
  }
  if (FeExprList *list = copiedList(*this))
    for (FeExprLink *l = list->first; l && l->node; l = l->next)
      place(l->node);
}

} // namespace orx::fe
