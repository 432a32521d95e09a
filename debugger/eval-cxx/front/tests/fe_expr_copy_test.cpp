// Deep copies of expression trees, ending a copy pass, and the walks over operands.
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_scope.h"

#include <gtest/gtest.h>

#include <memory>

namespace orx::fe {
namespace {

// Builds a position with just the line set, which the tests use as a label to recognise a node
// after it has been copied.
FeSrcPos line(int n) {
  FeSrcPos p;
  p.line = n;
  return p;
}

// Supplies two nested scopes, inner inside outer, and helpers for building small trees. References
// held in a test body are gone before TearDown runs, so its live count check catches any node that
// a copy pass or walk left behind.
class ExprCopy : public ::testing::Test {
protected:
  void SetUp() override {
    feStoreCounted(outer, std::make_unique<FeScope>(nullptr).release());
    feStoreCounted(inner, std::make_unique<FeScope>(outer).release());
  }
  void TearDown() override {
    feStoreCounted(inner, static_cast<FeScope *>(nullptr));
    feStoreCounted(outer, static_cast<FeScope *>(nullptr));
    EXPECT_EQ(feLiveExprCount(), live_);
  }
  // The leaf comes back with count 0 and no owner. The caller has to store it in a holder or a
  // list, or it shows up as a leftover in TearDown.
  FeExpr *leaf(int at, FeScope *s = nullptr) {
    return std::make_unique<FeThisExpr>(s, line(at)).release();
  }
  // T must have left and right fields. The same leaf may be passed for both sides, which gives it
  // a count of 2.
  template <class T> T *binary(FeExpr *l, FeExpr *r, int at = 1) {
    auto n = std::make_unique<T>(nullptr, line(at));
    feStoreExpr(n->left, l);
    feStoreExpr(n->right, r);
    return n.release();
  }
  // Steps 1 to 4 of a copy pass; the result has count 0 and is held by the returned reference.
  FeExpr *copyPass(FeExpr *source, FeScope *k, const FeSrcPos &p) {
    FeExpr *c = source->copyFor(k, p);
    // Holds the root while the marks are cleared, so that dropping them can't take its last count.
    feRetain(c);
    source->clearCloneMarks();
    // Lowered by hand and not through feRelease, so the node is handed back alive at 0 and the
    // caller takes the first real count.
    --c->refCount;
    return c;
  }
  FeScope *outer = nullptr;
  FeScope *inner = nullptr;
  // Initialised with the fixture, before SetUp and the test body create anything.
  long live_ = feLiveExprCount();
};

TEST_F(ExprCopy, ANodeReachedTwiceIsCopiedOnce) {
  FeExpr *a = leaf(2);
  FeExprRef sum(binary<FeAddExpr>(a, a));
  FeExprRef copy(copyPass(sum.node, inner, line(9)));
  auto *c = dynamic_cast<FeAddExpr *>(copy.node);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, sum.node);
  EXPECT_EQ(c->left, c->right);
  EXPECT_NE(c->left, a);
  // One count for each side of the copied sum. A higher number would mean that a mark still held
  // the copy.
  EXPECT_EQ(c->left->refCount, 2);
  EXPECT_EQ(copy.node->refCount, 1); // ours only: the pass left it at 0
  EXPECT_EQ(sum.node->attached, nullptr);
  EXPECT_EQ(a->attached, nullptr);
  EXPECT_EQ(a->refCount, 2);
}

TEST_F(ExprCopy, TheCopyCountIsZeroAfterAPass) {
  FeExprRef sum(binary<FeAddExpr>(leaf(2), leaf(3)));
  FeExpr *c = copyPass(sum.node, inner, line(9));
  EXPECT_EQ(c->refCount, 0);
  // Takes ownership of the zero-count copy so that it is freed at the end of the test.
  FeExprRef hold(c);
}

// Runs each flag combination on the root and on the left operand, since the two get their
// positions by different rules but must treat flags alike.
TEST_F(ExprCopy, FieldsOfTheCopyFollowTheirRules) {
  struct Case {
    const char *what;
    uint32_t sourceFlags;
    uint32_t copyFlags;
  } cases[] = {
      {"rewritten is dropped", kFeExprRewritten, 0},
      {"check done is kept", kFeExprChecked, kFeExprChecked},
      {"both", kFeExprRewritten | kFeExprChecked, kFeExprChecked},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    FeExprRef sum(binary<FeAddExpr>(leaf(2, outer), leaf(3)));
    // Both bits are cleared first, so a case starts from its own flags and not from whatever the
    // constructor set.
    sum.node->flags = (sum.node->flags & ~(kFeExprRewritten | kFeExprChecked)) | k.sourceFlags;
    auto *left = static_cast<FeAddExpr *>(sum.node)->left;
    left->flags |= k.sourceFlags;
    FeExprRef copy(copyPass(sum.node, inner, line(9)));
    auto *c = static_cast<FeAddExpr *>(copy.node);
    EXPECT_EQ(c->flags & (kFeExprRewritten | kFeExprChecked), k.copyFlags);
    EXPECT_EQ(c->left->flags & (kFeExprRewritten | kFeExprChecked), k.copyFlags);
    // The root takes the position given; the operands keep theirs; all take the scope.
    EXPECT_EQ(c->position.line, 9);
    EXPECT_EQ(c->left->position.line, 2);
    EXPECT_EQ(c->right->position.line, 3);
    EXPECT_EQ(c->scope, inner);
    EXPECT_EQ(c->left->scope, inner);
    EXPECT_EQ(left->scope, outer);
    EXPECT_EQ(c->left->attached, nullptr);
  }
}

// A null operand has to be passed over by both the copying and the clearing of marks.
TEST_F(ExprCopy, AMissingOperandStaysMissing) {
  FeExprRef neg(std::make_unique<FeNegateExpr>(nullptr, line(1)).release());
  FeExprRef copy(copyPass(neg.node, inner, line(1)));
  EXPECT_EQ(static_cast<FeNegateExpr *>(copy.node)->operand, nullptr);
}

TEST_F(ExprCopy, ConditionalAndCallOperandsAreCopiedInOrder) {
  auto cond = std::make_unique<FeConditionalExpr>(nullptr, line(1));
  // Placed under the nested conditional and again in the argument list, so the pass must recognise
  // it across two different parents and two kinds of storage.
  FeExpr *shared = leaf(4);
  feStoreExpr(cond->condition, leaf(2));
  feStoreExpr(cond->middle, shared);
  feStoreExpr(cond->last, leaf(3));
  auto call = std::make_unique<FeCallExpr>(nullptr, line(1));
  feStoreExpr(call->operand, cond.release());
  call->args.append(leaf(5));
  call->args.append(shared);
  FeExprRef source(call.release());
  FeExprRef copy(copyPass(source.node, inner, line(9)));
  auto *c = static_cast<FeCallExpr *>(copy.node);
  auto *cc = dynamic_cast<FeConditionalExpr *>(c->operand);
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->condition->position.line, 2);
  EXPECT_EQ(cc->last->position.line, 3);
  EXPECT_NE(cc->middle, shared);
  ASSERT_EQ(c->args.size(), 2u);
  EXPECT_EQ(c->args.first->node->position.line, 5);
  EXPECT_EQ(c->args.first->next->node, cc->middle); // shared in the source, shared in the copy
  // The walk over the list must not leave its cursor on an element.
  EXPECT_EQ(c->args.cursor, nullptr);
  EXPECT_EQ(shared->attached, nullptr);
}

// The second pass gives new operands only because the first cleared its marks; a mark left behind
// would hand out the first copy again.
TEST_F(ExprCopy, RepeatedPassesGiveIndependentCopies) {
  FeExprRef sum(binary<FeAddExpr>(leaf(2), leaf(3)));
  FeExprRef one(copyPass(sum.node, inner, line(9)));
  FeExprRef two(copyPass(sum.node, inner, line(9)));
  auto *a = static_cast<FeAddExpr *>(one.node);
  auto *b = static_cast<FeAddExpr *>(two.node);
  EXPECT_NE(a->left, b->left);
  EXPECT_NE(a->right, b->right);
}

// The walk goes through both levels of binary nodes and clears the new-expression itself, but
// stops there: the initializer inside its list keeps the mark.
TEST_F(ExprCopy, ClearCheckedReachesOperandsButNotNewExpressionLists) {
  auto inNew = leaf(5);
  auto fresh = std::make_unique<FeNewExpr>(nullptr, line(1));
  fresh->initializers.append(inNew);
  FeExprRef tree(binary<FeAddExpr>(binary<FeMultiplyExpr>(leaf(2), leaf(3)), fresh.release()));
  auto *add = static_cast<FeAddExpr *>(tree.node);
  auto *mul = static_cast<FeBinaryExpr *>(add->left);
  for (FeExpr *n : {tree.node, add->left, add->right, mul->left, mul->right, inNew})
    n->flags |= kFeExprChecked;
  tree.node->clearChecked();
  for (FeExpr *n : {tree.node, add->left, add->right, mul->left, mul->right})
    EXPECT_EQ(n->flags & kFeExprChecked, 0u);
  EXPECT_NE(inNew->flags & kFeExprChecked, 0u);
}

// A node whose scope is the one being left moves to that scope's parent, so inner becomes outer.
// The roots here have no scope at all, yet their operands are still reached. The second tree swaps
// the sides, which shows that a left operand that stays put does not end the walk.
TEST_F(ExprCopy, LeavingAScopeMovesOnlyItsOwnNodes) {
  FeExprRef sum(binary<FeAddExpr>(leaf(2, inner), leaf(3, outer)));
  auto *add = static_cast<FeAddExpr *>(sum.node);
  sum.node->leaveScope(inner);
  EXPECT_EQ(add->left->scope, outer);
  EXPECT_EQ(add->right->scope, outer);
  FeExprRef deeper(binary<FeAddExpr>(leaf(2, outer), leaf(3, inner)));
  deeper.node->leaveScope(inner);
  EXPECT_EQ(static_cast<FeAddExpr *>(deeper.node)->left->scope, outer);
  EXPECT_EQ(static_cast<FeAddExpr *>(deeper.node)->right->scope, outer);
}

TEST_F(ExprCopy, LeavingAScopeReachesTheCallArguments) {
  FeScope *deepest = std::make_unique<FeScope>(inner).release();
  // The test keeps its own count on this scope, because the fixture knows nothing of it.
  feRetain(deepest);
  auto call = std::make_unique<FeCallExpr>(inner, line(1));
  feStoreExpr(call->operand, leaf(2, inner));
  call->args.append(leaf(3, inner));
  call->args.append(leaf(4, deepest));
  FeExprRef tree(call.release());
  auto *c = static_cast<FeCallExpr *>(tree.node);
  tree.node->leaveScope(inner);
  EXPECT_EQ(c->scope, outer);
  EXPECT_EQ(c->operand->scope, outer);
  EXPECT_EQ(c->args.first->node->scope, outer);
  EXPECT_EQ(c->args.first->next->node->scope, deepest); // an inner scope's node keeps it
  // The argument gives up its scope first, then the test drops its own count, so the deepest scope
  // is gone before the tree and the fixture's scopes are.
  feStoreCounted(c->args.first->next->node->scope, static_cast<FeScope *>(nullptr));
  feRelease(deepest);
}

TEST_F(ExprCopy, MovingGivesTheScopeAndAPositiveLine) {
  struct Case {
    int line;
    int left, right, root; // the lines after the move
  } cases[] = {{0, 2, 3, 1}, {-4, 2, 3, 1}, {7, 7, 7, 7}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.line);
    auto sum = std::make_unique<FeAddExpr>(inner, line(1));
    feStoreExpr(sum->left, leaf(2, outer));
    feStoreExpr(sum->right, leaf(3));
    // The side effect hangs in the operand block and not in an operand field, so it checks that
    // the walk also visits the block.
    feStoreExpr(sum->operandBlock().sideEffect, leaf(4));
    FeExprRef tree(sum.release());
    auto *add = static_cast<FeAddExpr *>(tree.node);
    tree.node->moveTo(line(k.line));
    EXPECT_EQ(add->position.line, k.root);
    EXPECT_EQ(add->left->position.line, k.left);
    EXPECT_EQ(add->right->position.line, k.right);
    EXPECT_EQ(add->block->sideEffect->position.line, k.line > 0 ? k.line : 4);
    EXPECT_EQ(add->left->scope, inner);
    EXPECT_EQ(add->right->scope, inner);
    EXPECT_EQ(add->block->sideEffect->scope, inner);
  }
}

// The arguments live in a list apart from the operand, and an argument from another scope is still
// brought to the call's own.
TEST_F(ExprCopy, MovingACallMovesItsArguments) {
  auto call = std::make_unique<FeCallExpr>(inner, line(1));
  feStoreExpr(call->operand, leaf(2));
  call->args.append(leaf(3, outer));
  FeExprRef tree(call.release());
  auto *c = static_cast<FeCallExpr *>(tree.node);
  tree.node->moveTo(line(8));
  EXPECT_EQ(c->operand->position.line, 8);
  EXPECT_EQ(c->operand->scope, inner);
  EXPECT_EQ(c->args.first->node->position.line, 8);
  EXPECT_EQ(c->args.first->node->scope, inner);
}

// A call's parts are treated in two ways: operand and object are copied, while the extra part and
// the second argument list are shared by count. Two passes are made so that the counts grow with
// each copy.
TEST_F(ExprCopy, CallCopiesItsObjectAndSharesItsExtraParts) {
  // Declared before the nodes that point to it, so it outlives them.
  FeDecl member(nullptr, nullptr);
  FeExpr *object = leaf(2), *extra = leaf(3), *second = leaf(4);
  auto call = std::make_unique<FeCallExpr>(nullptr, line(1));
  feStoreExpr(call->operand, leaf(5));
  feStoreExpr(call->object, object);
  feStoreExpr(call->extra, extra);
  call->secondArgs.append(second);
  call->member = &member;
  // This bit is what ownFlagAnswer reports, so the check on the copies shows that the flag word
  // was carried over.
  call->flagWord = 0x00010000;
  call->word = 7;
  FeExprRef source(call.release());
  FeExprRef one(copyPass(source.node, inner, line(9)));
  FeExprRef two(copyPass(source.node, inner, line(9)));
  for (FeExpr *node : {one.node, two.node}) {
    auto *c = static_cast<FeCallExpr *>(node);
    ASSERT_NE(c->object, nullptr);
    EXPECT_NE(c->object, object);
    EXPECT_EQ(c->object->position.line, 2);
    EXPECT_EQ(c->object->scope, inner);
    EXPECT_EQ(c->extra, extra);
    ASSERT_NE(c->secondArgs.first, nullptr);
    EXPECT_EQ(c->secondArgs.first->node, second);
    EXPECT_EQ(c->member, &member);
    EXPECT_TRUE(c->ownFlagAnswer());
    EXPECT_EQ(c->word, 7u);
  }
  // One count per copy, beside the source's own.
  EXPECT_EQ(extra->refCount, 3);
  EXPECT_EQ(second->refCount, 3);
  // The copies link the same node through lists of their own, so the source list neither loses nor
  // gains an element.
  EXPECT_EQ(static_cast<FeCallExpr *>(source.node)->secondArgs.size(), 1u);
  EXPECT_EQ(object->attached, nullptr);
  // Without an object the copy has none.
  FeExprRef plain(std::make_unique<FeCallExpr>(nullptr, line(1)).release());
  FeExprRef plainCopy(copyPass(plain.node, inner, line(1)));
  EXPECT_EQ(static_cast<FeCallExpr *>(plainCopy.node)->object, nullptr);
  EXPECT_EQ(static_cast<FeCallExpr *>(plainCopy.node)->operand, nullptr);
}

// The thrown operand is copied, but the two built nodes are shared, giving the first a count of 2:
// one for the source and one for the copy.
TEST_F(ExprCopy, ThrowSharesItsBuiltNodes) {
  FeExpr *first = leaf(3), *second = leaf(4), *thrown = leaf(2);
  auto t = std::make_unique<FeThrowExpr>(nullptr, line(1));
  feStoreExpr(t->operand, thrown);
  feStoreExpr(t->built[0], first);
  feStoreExpr(t->built[1], second);
  t->value = 5;
  FeExprRef source(t.release());
  FeExprRef copy(copyPass(source.node, inner, line(9)));
  auto *c = static_cast<FeThrowExpr *>(copy.node);
  EXPECT_NE(c->operand, thrown);
  EXPECT_EQ(c->built[0], first);
  EXPECT_EQ(c->built[1], second);
  EXPECT_EQ(c->value, 5);
  EXPECT_EQ(first->refCount, 2);
}

// The shared leaf sits in both lists of the new-expression, so its single copy must turn up in
// both. The second half repeats this for an operand that is also an argument.
TEST_F(ExprCopy, NewAndTypeOperandListsAreCopiedInOrder) {
  auto fresh = std::make_unique<FeNewExpr>(nullptr, line(1));
  FeExpr *shared = leaf(2);
  fresh->placement.append(shared);
  fresh->initializers.append(leaf(3));
  fresh->initializers.append(shared);
  FeExprRef source(fresh.release());
  FeExprRef copy(copyPass(source.node, inner, line(9)));
  auto *s = static_cast<FeNewExpr *>(source.node);
  auto *c = static_cast<FeNewExpr *>(copy.node);
  ASSERT_EQ(c->placement.size(), 1u);
  ASSERT_EQ(c->initializers.size(), 2u);
  EXPECT_NE(c->placement.first->node, shared);
  EXPECT_EQ(c->initializers.first->node->position.line, 3);
  EXPECT_NE(c->initializers.first->node, s->initializers.first->node);
  EXPECT_EQ(c->initializers.first->next->node, c->placement.first->node);
  EXPECT_EQ(s->placement.cursor, nullptr);
  EXPECT_EQ(s->initializers.cursor, nullptr);
  EXPECT_EQ(shared->attached, nullptr); // the pass cleared the marks in both lists

  auto t = std::make_unique<FeFunctionalCastExpr>(nullptr, line(1));
  FeExpr *arg = leaf(4);
  feStoreExpr(t->operand, arg);
  t->args.append(arg); // the factory puts the operand in the list as well
  FeExprRef typeOperand(t.release());
  FeExprRef typeCopy(copyPass(typeOperand.node, inner, line(9)));
  auto *tc = static_cast<FeFunctionalCastExpr *>(typeCopy.node);
  ASSERT_EQ(tc->args.size(), 1u);
  EXPECT_NE(tc->operand, arg);
  // Operand and list entry were one node in the source. Had they been copied separately, later
  // changes to one would miss the other.
  EXPECT_EQ(tc->args.first->node, tc->operand);
  EXPECT_EQ(arg->attached, nullptr);
}

TEST_F(ExprCopy, NameSharesItsQualifier) {
  FeDecl decl(nullptr, nullptr);
  auto n = std::make_unique<FeNameExpr>(nullptr, line(1));
  feStoreCounted(n->qualifyingScope, outer);
  n->decl = &decl;
  n->word = 12;
  // Read after the source name has taken its count. The copy's own scope is inner, so the rise of
  // one comes from the shared qualifier alone.
  const int32_t before = outer->refCount;
  FeExprRef source(n.release());
  FeExprRef copy(copyPass(source.node, inner, line(9)));
  auto *c = static_cast<FeNameExpr *>(copy.node);
  EXPECT_EQ(c->qualifyingScope, outer);
  EXPECT_EQ(outer->refCount, before + 1);
  EXPECT_EQ(c->decl, &decl);
  EXPECT_EQ(c->word, 12u);
}

// The three walks differ on the object: leaving a scope skips it, moving sets its scope but not
// its line, and clearing the checks includes it.
TEST_F(ExprCopy, CallWalksTreatTheObjectApart) {
  auto call = std::make_unique<FeCallExpr>(inner, line(1));
  feStoreExpr(call->operand, leaf(2, inner));
  feStoreExpr(call->object, leaf(3, inner));
  feStoreExpr(call->extra, leaf(4, inner));
  FeExprRef tree(call.release());
  auto *c = static_cast<FeCallExpr *>(tree.node);
  // Closing a scope leaves the object alone.
  tree.node->leaveScope(inner);
  EXPECT_EQ(c->operand->scope, outer);
  EXPECT_EQ(c->object->scope, inner);
  // Moving gives the object the call's scope, not the position.
  feStoreCounted(c->object->scope, static_cast<FeScope *>(nullptr));
  tree.node->moveTo(line(8));
  EXPECT_EQ(c->object->scope, outer);
  EXPECT_EQ(c->object->position.line, 3);
  EXPECT_EQ(c->operand->position.line, 8);
  // Clearing the checks reaches the object but not the extra part.
  for (FeExpr *n : {tree.node, c->operand, c->object, c->extra})
    n->flags |= kFeExprChecked;
  tree.node->clearChecked();
  EXPECT_FALSE(c->object->flags & kFeExprChecked);
  EXPECT_FALSE(c->operand->flags & kFeExprChecked);
  EXPECT_TRUE(c->extra->flags & kFeExprChecked);
  feStoreCounted(c->extra->scope, static_cast<FeScope *>(nullptr));
}

// The qualifying scope follows the same rule as the node's scope. The second name has no scope and
// a qualifier other than the one being left, so nothing changes.
TEST_F(ExprCopy, LeavingAScopeMovesANamesQualifier) {
  auto n = std::make_unique<FeNameExpr>(inner, line(1));
  feStoreCounted(n->qualifyingScope, inner);
  FeExprRef name(n.release());
  name.node->leaveScope(inner);
  EXPECT_EQ(name.node->scope, outer);
  EXPECT_EQ(static_cast<FeNameExpr *>(name.node)->qualifyingScope, outer);
  FeExprRef other(std::make_unique<FeNameExpr>(nullptr, line(1)).release());
  feStoreCounted(static_cast<FeNameExpr *>(other.node)->qualifyingScope, outer);
  other.node->leaveScope(inner);
  EXPECT_EQ(static_cast<FeNameExpr *>(other.node)->qualifyingScope, outer);
}

} // namespace
} // namespace orx::fe
