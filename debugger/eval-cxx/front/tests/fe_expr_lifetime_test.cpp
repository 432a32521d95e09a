// Counting and destruction of expression nodes, with nodes that log their destruction.
#include "fe/fe_expr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// One entry per destroyed LoggedNode, in the order the destructors ran.
struct Death {
  std::string name;
  int32_t count; // the count inside the destructor
};
// Global because the destructors have no other way to report to the test. It keeps growing until
// someone clears it: the fixture does so before a test, and a test with several blocks has to do
// it between them.
std::vector<Death> gDeaths;

class LoggedNode : public FeThisExpr {
public:
  explicit LoggedNode(std::string n) : FeThisExpr(nullptr, lineOne()), name(std::move(n)) {}
  // The body runs before the base class's destructor, so a node logs itself before its base
  // releases anything.
  ~LoggedNode() override { gDeaths.push_back({name, refCount}); }
  static FeSrcPos lineOne() {
    FeSrcPos p;
    p.line = 1;
    return p;
  }
  std::string name;
};

// Gives up ownership at once, so the node comes back with nobody counting it. The first
// feStoreExpr or append takes it to 1. A node that is never stored stays alive and fails the count
// in TearDown.
FeExpr *logged(const char *name) { return std::make_unique<LoggedNode>(name).release(); }

std::vector<std::string> deathOrder() {
  std::vector<std::string> out;
  for (const Death &d : gDeaths)
    out.push_back(d.name);
  return out;
}

class ExprLifetime : public ::testing::Test {
protected:
  void SetUp() override { gDeaths.clear(); }
  void TearDown() override { EXPECT_EQ(feLiveExprCount(), live_); }
  // Taken when the fixture is constructed, before the test body runs, so TearDown compares with
  // the nodes alive at that point and not with zero.
  long live_ = feLiveExprCount();
  FeSrcPos at = LoggedNode::lineOne();
};

TEST_F(ExprLifetime, StoringAFieldsOwnValueKeepsTheNode) {
  FeExpr *field = nullptr;
  feStoreExpr(field, logged("x"));
  // The field holds the single count here. Releasing the old value before counting the new one
  // would take it from 1 to 0 and destroy the node that is being stored.
  feStoreExpr(field, field);
  EXPECT_EQ(field->refCount, 1);
  EXPECT_TRUE(gDeaths.empty());
  feStoreExpr(field, nullptr);
  ASSERT_EQ(gDeaths.size(), 1u);
  // The destructor sees -1 and not 0, which tells a node being destroyed from a new one that
  // nobody has stored yet.
  EXPECT_EQ(gDeaths[0].count, -1);
}

TEST_F(ExprLifetime, ABinaryNodeWithOneNodeTwiceReleasesItTwice) {
  FeExpr *x = nullptr;
  feStoreExpr(x, logged("x"));
  FeExpr *sum = nullptr;
  feStoreExpr(sum, std::make_unique<FeAddExpr>(nullptr, at).release());
  auto *add = static_cast<FeAddExpr *>(sum);
  feStoreExpr(add->left, x);
  feStoreExpr(add->right, x);
  // One count for x itself and one for each of the two operand fields.
  EXPECT_EQ(x->refCount, 3);
  // Destroying the sum has to lower x once per field, 3 - 2 = 1. Treating equal operands as one
  // release would leave 2 and keep the node alive after x is emptied.
  feStoreExpr(sum, nullptr);
  EXPECT_EQ(x->refCount, 1);
  EXPECT_TRUE(gDeaths.empty());
  feStoreExpr(x, nullptr);
  EXPECT_EQ(gDeaths.size(), 1u);
}

// A node held by an operand field and by an operand block dies with the second release, once.
TEST_F(ExprLifetime, SharedByAFieldAndABlock) {
  // A plain pointer here, not a counted holder: the two stores below bring the count to 1 and then
  // 2, and x must not be used once both holders are gone.
  FeExpr *x = logged("x");
  FeExpr *neg = nullptr, *other = nullptr;
  feStoreExpr(neg, std::make_unique<FeNegateExpr>(nullptr, at).release());
  feStoreExpr(other, std::make_unique<FeThisExpr>(nullptr, at).release());
  feStoreExpr(static_cast<FeNegateExpr *>(neg)->operand, x);
  feStoreExpr(other->operandBlock().sideEffect, x);
  feStoreExpr(neg, nullptr);
  EXPECT_TRUE(gDeaths.empty());
  EXPECT_EQ(x->refCount, 1);
  feStoreExpr(other, nullptr);
  ASSERT_EQ(gDeaths.size(), 1u);
  EXPECT_EQ(gDeaths[0].count, -1);
}

// Each class releases its own fields in its order, then its base's.
TEST_F(ExprLifetime, ReleaseOrders) {
  {
    // The unique_ptr destroys the node at the end of the block without a counted release, so the
    // log shows just what the destructor does with the fields.
    auto add = std::make_unique<FeAddExpr>(nullptr, at);
    feStoreExpr(add->left, logged("left"));
    feStoreExpr(add->right, logged("right"));
    FeOperandBlock &b = add->operandBlock();
    feStoreExpr(b.baseOperand, logged("base"));
    feStoreExpr(b.sideEffect, logged("side"));
    feStoreExpr(b.left, logged("block left"));
    feStoreExpr(b.right, logged("block right"));
  }
  // The operator's own fields go first, last one first, and then the operand block's four, again
  // in the reverse of the order in which they were filled above.
  EXPECT_EQ(deathOrder(), (std::vector<std::string>{"right", "left", "block right", "block left",
                                                    "side", "base"}));
  // The log would otherwise still start with the six names from the block before.
  gDeaths.clear();
  {
    auto c = std::make_unique<FeConditionalExpr>(nullptr, at);
    feStoreExpr(c->condition, logged("condition"));
    feStoreExpr(c->middle, logged("true"));
    feStoreExpr(c->last, logged("false"));
  }
  EXPECT_EQ(deathOrder(), (std::vector<std::string>{"false", "true", "condition"}));
  gDeaths.clear();
  {
    auto n = std::make_unique<FeNewExpr>(nullptr, at);
    n->placement.append(logged("p1"));
    n->placement.append(logged("p2"));
    n->initializers.append(logged("i1"));
  }
  // The two lists go in reverse order, initializers before placement, but the nodes within a list
  // go from front to back: p1 before p2.
  EXPECT_EQ(deathOrder(), (std::vector<std::string>{"i1", "p1", "p2"}));
  gDeaths.clear();
  {
    auto call = std::make_unique<FeCallExpr>(nullptr, at);
    feStoreExpr(call->operand, logged("callee"));
    call->args.append(logged("a1"));
    feStoreExpr(call->object, logged("object"));
    feStoreExpr(call->extra, logged("extra"));
    call->secondArgs.append(logged("s1"));
  }
  // Again the reverse of the filling order, with the two lists taking their turn among the single
  // fields: secondArgs first, args between object and operand.
  EXPECT_EQ(deathOrder(), (std::vector<std::string>{"s1", "extra", "object", "a1", "callee"}));
  gDeaths.clear();
  {
    auto t = std::make_unique<FeThrowExpr>(nullptr, at);
    feStoreExpr(t->operand, logged("thrown"));
    feStoreExpr(t->built[0], logged("first built"));
    feStoreExpr(t->built[1], logged("second built"));
  }
  // The built array is released from the higher index down, and the operand after it.
  EXPECT_EQ(deathOrder(), (std::vector<std::string>{"second built", "first built", "thrown"}));
}

TEST_F(ExprLifetime, ListsAppendInOrderAndEmptyInOrder) {
  FeExprList list;
  list.append(logged("a"));
  EXPECT_EQ(list.first, list.cursor);
  list.append(logged("b"));
  list.append(logged("c"));
  std::vector<std::string> walked;
  // Walks with the list's own cursor on purpose. The loop leaves it null, which is the state that
  // the next append has to cope with.
  for (list.cursor = list.first; list.cursor && list.cursor->node; list.cursor = list.cursor->next)
    walked.push_back(static_cast<LoggedNode *>(list.cursor->node)->name);
  EXPECT_EQ(walked, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.cursor, nullptr);
  // After a walk the next append still links after the last cell.
  list.append(logged("d"));
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(static_cast<LoggedNode *>(list.first->next->next->next->node)->name, "d");
  // An append leaves the cursor on the cell it added, whatever the cursor was before.
  EXPECT_EQ(list.cursor, list.first->next->next->next);
  list.clear();
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.cursor, nullptr);
  EXPECT_EQ(deathOrder(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

} // namespace
} // namespace orx::fe
