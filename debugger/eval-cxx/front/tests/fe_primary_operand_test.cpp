// The first-operand setter, the base-operand search and the temporary query of the nodes.
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>

namespace orx::fe {
namespace {

// Checks how expression nodes take a first operand, find their base operand and answer whether
// they yield a temporary. The small factories below return nodes that a test either holds in an
// FeExprRef or hands to a parent, and the parent's counted fields then keep them alive. Most
// checks build a tiny tree by hand; the comma cases also run check, after which the base operand
// is asked for.
const FeSrcPos kOperandAt{1, 0, 2, 3};

// A leaf that records the address-taken marks it is given.
class MarkedLeaf : public FeThisExpr {
public:
  MarkedLeaf() : FeThisExpr(nullptr, kOperandAt) {}
  // Counts calls instead of setting a flag, so a mark passed down twice would show as 2.
  void markAddressTaken() override { ++marks; }
  int marks = 0;
};

FeExpr *temp() { return makeTypedLeafExpr(nullptr, kOperandAt, feBuiltinType('i')); }
FeExpr *constant() { return makeIntConstExpr(nullptr, kOperandAt, 1, 0, feBuiltinType('i')); }

TEST(PrimaryOperand, ReplacesTheFirstOperandCounted) {
  FeExprRef node(temp());
  FeExprRef old(constant());
  node.node->setPrimaryOperand(old.node);
  // One count belongs to `old` and one to the node's operand field.
  EXPECT_EQ(old.node->refCount, 2);
  FeExprRef now(constant());
  node.node->setPrimaryOperand(now.node);
  EXPECT_EQ(*node.node->operandHolder(), now.node);
  EXPECT_EQ(old.node->refCount, 1); // released by the node
  EXPECT_EQ(now.node->refCount, 2);
  // A two-operand node's first operand is its left one.
  FeExprRef comma(makeCommaExpr(nullptr, kOperandAt, constant(), constant()));
  // Remembered before the store, to show that replacing the left operand leaves the right one
  // alone.
  FeExpr *right = *comma.node->rightHolder();
  comma.node->setPrimaryOperand(now.node);
  EXPECT_EQ(*comma.node->leftHolder(), now.node);
  EXPECT_EQ(*comma.node->rightHolder(), right);
}

TEST(PrimaryOperand, PassesTheAddressMarkDownAndTheCarriedMarkUp) {
  struct Case {
    uint32_t nodeFlags;
    uint32_t operandFlags;
    int marks;
    bool carried;
  };
  // The two marks travel in opposite directions and independently. A node with kFeNameAddressTaken
  // calls markAddressTaken on its new operand once, and an operand with kFeExprCarriedUp sets the
  // same flag on the node; the last row does both at once.
  const Case cases[] = {
      {0, 0, 0, false},
      {kFeNameAddressTaken, 0, 1, false},
      {0, kFeExprCarriedUp, 0, true},
      {kFeNameAddressTaken, kFeExprCarriedUp, 1, true},
  };
  for (const Case &k : cases) {
    FeExprRef node(temp());
    // The carried flag is cleared first, so finding it set afterwards proves that it came from the
    // operand.
    node.node->flags = (node.node->flags & ~kFeExprCarriedUp) | k.nodeFlags;
    auto *leaf = new MarkedLeaf();
    leaf->flags |= k.operandFlags;
    node.node->setPrimaryOperand(leaf);
    EXPECT_EQ(leaf->marks, k.marks) << k.nodeFlags << " " << k.operandFlags;
    EXPECT_EQ((node.node->flags & kFeExprCarriedUp) != 0, k.carried)
        << k.nodeFlags << " " << k.operandFlags;
  }
}

TEST(BaseOperand, FollowsTypedLeavesToTheFirstWithoutOperand) {
  FeExprRef alone(temp());
  EXPECT_EQ(alone.node->baseOperand(), alone.node);

  FeExprRef outer(temp());
  FeExpr *inner = temp();
  outer.node->setPrimaryOperand(inner);
  // The walk goes from outer to inner and stops there, because inner has no operand and is
  // therefore its own base.
  EXPECT_EQ(outer.node->baseOperand(), inner);

  FeExprRef onValue(temp());
  onValue.node->setPrimaryOperand(constant());
  EXPECT_EQ(onValue.node->baseOperand(), nullptr); // the chain meets another kind

  // Another node answers its block's base operand, or none.
  FeExprRef value(constant());
  EXPECT_EQ(value.node->baseOperand(), nullptr);
  FeExpr *base = temp();
  feStoreExpr(value.node->operandBlock().baseOperand, base);
  EXPECT_EQ(value.node->baseOperand(), base);
  // Its block's base operand takes precedence over a typed leaf's own chain.
  FeExpr *other = temp();
  feStoreExpr(outer.node->operandBlock().baseOperand, other);
  EXPECT_EQ(outer.node->baseOperand(), other);
}

TEST(BaseOperand, ACheckedCommaTakesItsRightOperandsUnlessItHasOne) {
  FeExpr *last = temp();
  FeExprRef comma(makeCommaExpr(nullptr, kOperandAt, constant(), last));
  ASSERT_TRUE(comma.node->check(0, comma.node));
  // The right operand is a typed leaf without an operand, so its base operand is itself, and the
  // comma answers with that node.
  EXPECT_EQ(comma.node->baseOperand(), last);

  FeExprRef onValue(makeCommaExpr(nullptr, kOperandAt, temp(), constant()));
  ASSERT_TRUE(onValue.node->check(0, onValue.node));
  // The temporary on the left does not count: the right operand is a constant, which has no base
  // operand.
  EXPECT_EQ(onValue.node->baseOperand(), nullptr);

  FeExpr *own = temp();
  FeExprRef kept(makeCommaExpr(nullptr, kOperandAt, constant(), temp()));
  // Stored before check runs. The right operand could supply a base of its own, so getting `own`
  // back shows that check keeps an existing one.
  feStoreExpr(kept.node->operandBlock().baseOperand, own);
  ASSERT_TRUE(kept.node->check(0, kept.node));
  EXPECT_EQ(kept.node->baseOperand(), own);
}

TEST(NeedsTemporary, TheNodesThatYieldATemporary) {
  auto built = [] {
    FeExpr *object = makeIndirectExpr(nullptr, kOperandAt, constant());
    // The indirection is over a plain constant, so only this stored base operand can make the
    // answer true.
    feStoreExpr(object->operandBlock().baseOperand, temp());
    return object;
  };
  auto initialised = [] {
    FeExpr *t = temp();
    t->setPrimaryOperand(constant());
    return t;
  };
  auto boundToTemporary = [] {
    FeExpr *t = temp();
    // The same node t is used twice, as the target of the initialising assignment and under the
    // address-of, so the two parents share it by count.
    FeExpr *init = makeAssignExpr(nullptr, kOperandAt, t, constant(), kFeAssignInit);
    FeExpr *pair =
        makeCommaExpr(nullptr, kOperandAt, init, makeAddressOfExpr(nullptr, kOperandAt, t));
    return makeIndirectExpr(nullptr, kOperandAt, pair);
  };
  struct Case {
    const char *name;
    FeExpr *node;
    bool answer;
  };
  // The rows come in contrasting pairs. A comma is judged by its right operand alone, and an
  // indirection looks through an address-of, even one at the end of a comma, while the address-of
  // by itself answers false. A temporary that has been given a constant as its operand no longer
  // counts as one.
  const Case cases[] = {
      {"a temporary", temp(), true},
      {"a temporary standing for a constant", initialised(), false},
      {"a constant", constant(), false},
      {"a comma ending in a temporary", makeCommaExpr(nullptr, kOperandAt, constant(), temp()),
       true},
      {"a comma ending in a constant", makeCommaExpr(nullptr, kOperandAt, temp(), constant()),
       false},
      {"*&temporary",
       makeIndirectExpr(nullptr, kOperandAt, makeAddressOfExpr(nullptr, kOperandAt, temp())), true},
      {"*((t = 1), &t)", boundToTemporary(), true},
      {"*&constant",
       makeIndirectExpr(nullptr, kOperandAt, makeAddressOfExpr(nullptr, kOperandAt, constant())),
       false},
      {"an object built on a temporary", built(), true},
      {"&temporary", makeAddressOfExpr(nullptr, kOperandAt, temp()), false},
  };
  for (const Case &k : cases) {
    // Each node gets its holder here, so a whole tree is released at the end of its turn.
    FeExprRef hold(k.node);
    EXPECT_EQ(k.node->needsTemporary(), k.answer) << k.name;
  }
}

} // namespace
} // namespace orx::fe
