// Deep copies of expression trees and the walks that end a copy pass or clear the checks.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <vector>

namespace orx::fe {
namespace {

// The operand fields that a copy replaces, in field order.
std::vector<FeExpr **> copiedFields(FeExpr &n) {
  // Returns the addresses of the fields, so that callers can store through them. The order is
  // fixed per class, which lets copyFor pair field i of the source with field i of the copy.
  if (auto *c = dynamic_cast<FeConditionalExpr *>(&n))
    return {&c->condition, &c->middle, &c->last};
  if (auto *b = dynamic_cast<FeBinaryExpr *>(&n))
    return {&b->left, &b->right};
  // Must come before the general operand case: a call is an operand node too, and would otherwise
  // lose its object here.
  if (auto *c = dynamic_cast<FeCallExpr *>(&n))
    return {&c->operand, &c->object};
  if (auto *o = dynamic_cast<FeOperandExpr *>(&n))
    return {&o->operand};
  // Leaves and other classes without listed operands end the walks here.
  return {};
}

// The lists that a copy rebuilds, in field order (the call's second list is shared).
std::vector<FeExprList *> copiedLists(FeExpr &n) {
  // The copy's lists already have their own links from clone(), so nodes can be replaced in them
  // without touching the source's lists.
  if (auto *c = dynamic_cast<FeCallExpr *>(&n))
    return {&c->args};
  if (auto *t = dynamic_cast<FeFunctionalCastExpr *>(&n))
    return {&t->args};
  if (auto *e = dynamic_cast<FeNewExpr *>(&n))
    return {&e->placement, &e->initializers};
  return {};
}

// The list the walks visit: only the call's arguments.
FeExprList *walkedList(FeExpr &n) {
  // Narrower than copiedLists: the walks that use it do not enter the lists of a new expression or
  // a functional cast.
  if (auto *c = dynamic_cast<FeCallExpr *>(&n))
    return &c->args;
  return nullptr;
}

} // namespace

FeExpr *feCloneOrReuse(FeExpr *node, FeScope *scope) {
  if (!node)
    return nullptr;
  // An attached node is the copy made earlier in this pass. A subtree reached by two paths is thus
  // copied once, and both paths in the copy meet at the same new node. Marks left from an earlier
  // pass would bring back its old copies, so clearCloneMarks has to run in between.
  if (node->attached)
    return node->attached;
  return node->copyFor(scope, node->position);
}

// Works in three stages: take a shallow clone, attach it to the source as the mark, then replace
// the shared operands by copies. The result has no owner but that mark, so the caller must store
// it before the marks are cleared.
FeExpr *FeExpr::copyFor(FeScope *k, const FeSrcPos &p) {
  FeExpr *c = clone(); // the class's own words, operands and lists shared
  // Restores the flags that copyInto filtered out, so a deep copy keeps its checked and hoisted
  // marks.
  c->flags = flags;
  c->type = type;
  c->typeSpelling = typeSpelling;
  feStoreOperandDesc(c->operandDesc, operandDesc);
  feStoreExpr(c->attached, attached);
  // All four parts are shared at first. The left and side-effect parts are replaced by copies
  // below, while the base operand and the right part stay shared with the source.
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
  // The copy has a block whenever the source has one, since operandBlock() created it above.
  if (block && block->left)
    feStoreExpr(c->block->left, feCloneOrReuse(block->left, k));
  if (block && block->sideEffect)
    feStoreExpr(c->block->sideEffect, feCloneOrReuse(block->sideEffect, k));
  // Both nodes have the same class, so the two vectors have equal length and matching order.
  std::vector<FeExpr **> from = copiedFields(*this), to = copiedFields(*c);
  for (size_t i = 0; i < from.size(); ++i)
    feStoreExpr(*to[i], feCloneOrReuse(*from[i], k));
  for (FeExprList *list : copiedLists(*c)) {
    for (FeExprLink *l = list->first; l; l = l->next)
      feStoreExpr(l->node, feCloneOrReuse(l->node, k));
    // A null cursor makes the next append start from the head and walk to the end.
    list->cursor = nullptr;
  }
  for (FeExprList *list : copiedLists(*this))
    list->cursor = nullptr; // walked to its end
  return c;
}

// Follows the paths that copyFor took and drops each mark. The mark is a counted reference, so a
// copy that nothing else holds goes from 1 to 0 and is destroyed here.
void FeExpr::clearCloneMarks() {
  feStoreExpr(attached, nullptr);
  if (block && block->sideEffect)
    block->sideEffect->clearCloneMarks();
  if (block && block->left)
    block->left->clearCloneMarks();
  for (FeExpr **f : copiedFields(*this))
    if (*f)
      (*f)->clearCloneMarks();
  for (FeExprList *list : copiedLists(*this))
    for (FeExprLink *l = list->first; l && l->node; l = l->next)
      l->node->clearCloneMarks();
}

// Clears the operands first and this node last. Parts in the operand block are not visited.
void FeExpr::clearChecked() {
  for (FeExpr **f : copiedFields(*this))
    if (*f)
      (*f)->clearChecked();
  if (FeExprList *list = walkedList(*this))
    for (FeExprLink *l = list->first; l && l->node; l = l->next)
      l->node->clearChecked();
  flags &= ~kFeExprChecked;
}

void FeExpr::moveTo(const FeSrcPos &p) {
  // The scope is stored before the recursive call, because moveTo hands the node's own scope on to
  // its children.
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
  // If left and right are linked to each other, moving one could otherwise pass on a scope that
  // the other has not received yet.
  if (dynamic_cast<FeBinaryExpr *>(this)) {
    // Both operands take the scope before either is moved.
    for (FeExpr **f : fields)
      if (*f)
        feStoreCounted((*f)->scope, scope);
    for (FeExpr **f : fields)
      if (*f)
        (*f)->moveTo(p);
  } else {
    // Compared by field address below, so that the object is told apart from the callee even when
    // both fields hold the same node.
    auto *call = dynamic_cast<FeCallExpr *>(this);
    for (FeExpr **f : fields) {
      if (!*f)
        continue;
      if (call && f == &call->object)
        feStoreCounted((*f)->scope, scope); // the object keeps its own position
      else
        place(*f);
    }
  }
  // Call arguments take both the scope and the position. A link with a null node ends the walk.
  if (FeExprList *list = walkedList(*this))
    for (FeExprLink *l = list->first; l && l->node; l = l->next)
      place(l->node);
}

// The base class handles this node and the callee; the argument list is added here because the
// base does not know of it.
void FeCallExpr::leaveScope(FeScope *s) {
  FeOperandExpr::leaveScope(s);
  for (FeExprLink *l = args.first; l && l->node; l = l->next)
    l->node->leaveScope(s);
}

// Finds the first implicit declaration named in the tree, from left to right. For a + b with both
// implicit the answer is the one of a.
FeDecl *FeExpr::markedDecl() {
  if (auto *b = dynamic_cast<FeBinaryExpr *>(this)) {
    FeDecl *d = b->left ? b->left->markedDecl() : nullptr;
    return d ? d : b->right ? b->right->markedDecl() : nullptr;
  }
  // Tested before the general operand case, so that a functional cast is searched through its
  // arguments and not through its operand.
  if (auto *t = dynamic_cast<FeFunctionalCastExpr *>(this)) {
    for (FeExprLink *l = t->args.first; l && l->node; l = l->next)
      if (FeDecl *d = l->node->markedDecl())
        return d;
    return nullptr;
  }
  if (auto *n = dynamic_cast<FeNameExpr *>(this)) {
    FeDecl *d = n->resolvedDecl();
    return d && (d->flags & kFeDeclImplicit) ? d : nullptr;
  }
  // A unary operator ends the search, and the test has to precede the operand case that would look
  // below it.
  if (dynamic_cast<FeUnaryExpr *>(this))
    return nullptr;
  if (auto *o = dynamic_cast<FeOperandExpr *>(this))
    return o->operand ? o->operand->markedDecl() : nullptr;
  return nullptr;
}

// Answers two questions in one walk. The result tells whether some visited node has a side-effect
// part that is not based on the target, and owner receives the node whose part is based on it.
bool FeExpr::sideEffectUser(FeExpr *target, FeExpr **owner) {
  bool own = false;
  if (block && block->sideEffect) {
    FeExpr *base = block->sideEffect->block ? block->sideEffect->block->baseOperand : nullptr;
    if (base == target) {
      if (owner)
        *owner = this;
    } else {
      own = true;
    }
  }
  auto ask = [target, owner](FeExpr *n) { return n && n->sideEffectUser(target, owner); };
  if (auto *c = dynamic_cast<FeConditionalExpr *>(this)) {
    // All three are asked before the results are joined. Joining the calls directly with || would
    // stop at the first true one and could miss the owner further on.
    const bool a = ask(c->condition), b = ask(c->middle), d = ask(c->last);
    return a || b || d || own;
  }
  if (auto *b = dynamic_cast<FeBinaryExpr *>(this)) {
    const bool left = ask(b->left);
    return ask(b->right) || left || own;
  }
  if (auto *call = dynamic_cast<FeCallExpr *>(this)) {
    const bool callee = ask(call->operand);
    const bool object = ask(call->object);
    for (FeExprLink *l = call->args.first; l && l->node; l = l->next)
      if (ask(l->node))
        return true;
    return callee || object || own;
  }
  if (dynamic_cast<FeUnaryExpr *>(this))
    return ask(static_cast<FeUnaryExpr *>(this)->operand) || own;
  if (auto *o = dynamic_cast<FeOperandExpr *>(this))
    return ask(o->operand) || own;
  return own;
}

// The value f changes on the way down: address-of asks its operand with 1 and indirection asks
// with 0. For *&x asked with 1, the indirection asks &x with 0, which asks x with 1, so the two
// cancel out. For *p the name p is asked with 0 and answers false.
bool FeExpr::operandFlagTest(uint8_t f) {
  auto ask = [](FeExpr *n, uint8_t g) { return n && n->operandFlagTest(g); };
  // The condition is left out, since its value does not become the value of the whole expression.
  if (auto *c = dynamic_cast<FeConditionalExpr *>(this))
    return ask(c->middle, f) || ask(c->last, f);
  if (auto *b = dynamic_cast<FeBinaryExpr *>(this)) {
    if (dynamic_cast<FeStoreExpr *>(this) || dynamic_cast<FeAddExpr *>(this) ||
        dynamic_cast<FeSubtractExpr *>(this))
      return ask(b->left, f) || ask(b->right, f);
    // A comma expression has the value of its right operand, so the left one has no say.
    if (dynamic_cast<FeCommaExpr *>(this))
      return ask(b->right, f);
    if (dynamic_cast<FeDotExpr *>(this) || dynamic_cast<FeArrowMemberPtrExpr *>(this) ||
        dynamic_cast<FeDotMemberPtrExpr *>(this))
      return ask(b->left, f);
    // For (&x)->m the address-of is skipped and x itself is asked with the unchanged f, the same
    // path that x.m takes.
    if (dynamic_cast<FeArrowExpr *>(this)) {
      if (b->left && b->left->kindCode() == FeAddressOfExpr::kKind)
        return ask(static_cast<FeOperandExpr *>(b->left)->operand, f);
      return ask(b->left, f);
    }
    if (dynamic_cast<FeSubscriptExpr *>(this))
      return ask(b->left, 1);
    return false;
  }
  if (auto *call = dynamic_cast<FeCallExpr *>(this))
    return call->ownFlagAnswer();
  // Besides answering, this passes the address-taken mark down to the operand, so the test can
  // change the tree. A leaf without an operand answers true for a nonzero f.
  if (auto *temp = dynamic_cast<FeTypedLeafExpr *>(this)) {
    if (f == 0)
      return false;
    if (!temp->operand)
      return true;
    if (flags & kFeNameAddressTaken)
      temp->operand->markAddressTaken();
    return temp->operand->operandFlagTest(1);
  }
  if (auto *n = dynamic_cast<FeNameExpr *>(this)) {
    // A name needs both marks, tested and taken; with either one absent the answer is false.
    if (f == 0 || !(flags & kFeNameAddressTested) || !(flags & kFeNameAddressTaken))
      return false;
    // Without a declaration or its type nothing can rule the name out, so the answer is true.
    if (!n->decl || !n->decl->type)
      return true;
    return !(n->decl->type->unqualified()->kindWord & kFeKindNoNameOperandTest);
  }
  if (dynamic_cast<FeUnaryExpr *>(this) || dynamic_cast<FeSizeofExpr *>(this))
    return false;
  if (auto *a = dynamic_cast<FeAddressOfExpr *>(this))
    return ask(a->operand, 1);
  if (auto *i = dynamic_cast<FeIndirectExpr *>(this))
    return f != 0 && ask(i->operand, 0);
  if (auto *o = dynamic_cast<FeOperandExpr *>(this))
    return ask(o->operand, f);
  return false;
}

} // namespace orx::fe
