// The checks of `=`, the compound assignments and the plain store, over names the fixture
// declares, with the generation switch off as a compiler checks them (and on, as the evaluator).
#include "fakes/fe_expr_shape.h"
#include "fakes/fe_source_test.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace orx::fe {
namespace {

using testing::shape;

constexpr const char *kFixture = "var x i\n"
                                 "var u Ui\n"
                                 "var c Ci\n"
                                 "var pc PCi\n"
                                 "var r Ri\n"
                                 "var s 3Foo\n"
                                 "class Foo size 8\n"
                                 "member m i @0\n"
                                 "member b i @4 width 3 bit 0\n"
                                 "member ub Ui @4 width 3 bit 0\n";

// Every call node of the tree, shared ones once.
void collectCalls(FeExpr *e, std::set<FeExpr *> &calls) {
  if (!e)
    return;
  if (e->kindCode() == 37)
    calls.insert(e);
  for (FeExpr **h : {e->operandHolder(), e->leftHolder(), e->rightHolder()})
    collectCalls(*h, calls);
}

class AssignCheck : public testing::SourceTest {
protected:
  AssignCheck() : SourceTest(kFixture) {}
  void SetUp() override {
    SourceTest::SetUp();
    savedGenerate_ = generateEnabled();
    savedGroups_ = feMessageGroups();
    feMessageGroups() = &groups;
  }
  void TearDown() override {
    feStoreExpr(root, nullptr);
    generateEnabled() = savedGenerate_;
    feMessageGroups() = savedGroups_;
    SourceTest::TearDown();
  }
  // Parses TEXT into ROOT and checks it with MODE; the messages as number(inserts).
  std::string check(const std::string &text, uint32_t mode = 0) {
    feed(text);
    feStoreExpr(root, feParseExpression(0));
    messages.clear();
    if (root)
      root->check(mode, root);
    return messageText();
  }
  std::string messageText() const {
    std::string out;
    for (const testing::SourceMessage &m : messages) {
      out += (out.empty() ? "" : " ") + std::to_string(m.number) + "(";
      for (size_t i = 0; i < m.inserts.size(); ++i)
        out += (i ? "," : "") + m.inserts[i];
      out += ")";
    }
    return out;
  }
  FeExpr *root = nullptr;
  FeMessageGroups groups;

private:
  bool savedGenerate_ = false;
  FeMessageGroups *savedGroups_ = nullptr;
};

TEST_F(AssignCheck, TableOfTextsMessagesAndTrees) {
  struct Case {
    const char *text;
    const char *messages;
    const char *tree; // null: the root has no type
  };
  const Case cases[] = {
      {"x = 1", "", "=(x,1)"},
      {"x += 1", "", "+=(x,+(once(x),1))"},
      {"u <<= 2", "", "<<=(u,<<(once(u),2))"},
      {"s += 1", "3054(+=,Foo,int)", nullptr},
      {"s.b = 8", "3135(Foo::b:3)", "=(.(s,b),8)"},
      {"s.b = -4", "", "=(.(s,b),-(4))"},
      {"s.ub = 8", "3136(Foo::ub:3)", "=(.(s,ub),8)"},
      {"*pc = 1", "3276()", nullptr},
      {"c = 1", "3277(c)", nullptr},
      {"r = 1", "", "=(*(r),1)"},
      {"1 = x", "3058(=)", nullptr},
  };
  groups.switches[kFeSwitchBitFieldRange] = 1;
  generateEnabled() = false;
  for (const Case &k : cases) {
    EXPECT_EQ(check(k.text), k.messages) << k.text;
    ASSERT_NE(root, nullptr) << k.text;
    if (k.tree) {
      EXPECT_NE(root->type, nullptr) << k.text;
      EXPECT_EQ(shape(root), k.tree) << k.text;
    } else {
      EXPECT_EQ(root->type, nullptr) << k.text;
    }
  }
}

// A call of `int *f()` that its own check has already matched.
class MatchedCall : public FeCallExpr {
public:
  MatchedCall() : FeCallExpr(nullptr, FeSrcPos{1, 0, 1, 2}) {
    type = FeType::pointerTo(feBuiltinType('i'), nullptr);
  }
  bool check(uint32_t, FeExpr *&) override {
    flags |= kFeExprChecked | kFeExprSideEffects;
    return true;
  }
};

TEST_F(AssignCheck, CompoundTargetIsEvaluatedOnce) {
  generateEnabled() = false;
  const FeSrcPos at{1, 0, 1, 6};
  FeExpr *target = makeIndirectExpr(nullptr, at, new MatchedCall());
  FeExpr *one = makeIntConstExpr(nullptr, at, 1, 0, feBuiltinType('i'));
  feStoreExpr(root, makeBinary<FeAddAssignExpr>(nullptr, at, target, one));
  root->flags &= ~kFeExprGenerated;
  target->flags &= ~kFeExprGenerated;
  messages.clear();
  EXPECT_TRUE(root->check(0, root));
  EXPECT_EQ(messageText(), "");
  ASSERT_NE(root->type, nullptr);
  std::set<FeExpr *> calls;
  collectCalls(root, calls);
  EXPECT_EQ(calls.size(), 1u) << shape(root);
  EXPECT_EQ(shape(root), "+=(*(call(-)),+(once(*(call(-))),1))");
  // The plain operator's left operand stands for the target node itself.
  auto *store = dynamic_cast<FeAssignExpr *>(root);
  ASSERT_NE(store, nullptr);
  FeExpr *plain = store->right;
  ASSERT_EQ(plain->kindCode(), 16);
  EXPECT_EQ(*(*plain->leftHolder())->operandHolder(), store->left);
  EXPECT_EQ(root->type->declText(), std::string("int"));
}

TEST_F(AssignCheck, BitFieldRangeNeedsItsMessageGroup) {
  generateEnabled() = false;
  EXPECT_EQ(check("s.b = 8"), "");
  groups.switches[kFeSwitchNarrowing] = 1;
  EXPECT_EQ(check("s.b = 8"), "3135(Foo::b:3)");
  EXPECT_EQ(check("s.b = 3"), "");
  EXPECT_EQ(check("s.ub = 7"), "");
}

TEST_F(AssignCheck, AssignmentAsConditionOnlyWithItsGroup) {
  generateEnabled() = false;
  EXPECT_EQ(check("x = 1", kFeModeCondition), "");
  EXPECT_NE(root->type, nullptr);
  groups.switches[kFeSwitchAssignInCondition] = 1;
  EXPECT_EQ(check("x = 1", kFeModeCondition), "3107()");
  EXPECT_NE(root->type, nullptr); // the check goes on
  EXPECT_EQ(check("x = 1"), "");
}

TEST_F(AssignCheck, InitializationOfAConstTargetIsAccepted) {
  generateEnabled() = false;
  EXPECT_EQ(check("c = 1"), "3277(c)");
  feed("c");
  FeExpr *target = feParseExpression(0);
  FeExpr *one = makeIntConstExpr(nullptr, FeSrcPos{1, 0, 1, 5}, 1, 0, feBuiltinType('i'));
  feStoreExpr(root, makeAssignExpr(nullptr, FeSrcPos{1, 0, 1, 3}, target, one));
  root->flags = (root->flags & ~kFeExprGenerated) | kFeAssignInit;
  messages.clear();
  EXPECT_TRUE(root->check(0, root));
  EXPECT_EQ(messageText(), "");
  EXPECT_EQ(root->type->declText(), std::string("const int"));
}

// `this` may be read but not stored to.
class ThisLeaf : public FeThisExpr {
public:
  explicit ThisLeaf(FeType *t) : FeThisExpr(nullptr, FeSrcPos{1, 0, 1, 1}) { type = t; }
  bool check(uint32_t, FeExpr *&) override {
    flags |= kFeExprChecked | kFeExprLvalue;
    return true;
  }
};

TEST_F(AssignCheck, StoreToThisIsRefused) {
  generateEnabled() = false;
  FeType *ptr = FeType::pointerTo(feBuiltinType('i'), nullptr);
  FeExpr *p = makeIntConstExpr(nullptr, FeSrcPos{1, 0, 1, 8}, 0, 0, ptr);
  feStoreExpr(root, makeAssignExpr(nullptr, FeSrcPos{1, 0, 1, 6}, new ThisLeaf(ptr), p));
  root->flags &= ~kFeExprGenerated;
  messages.clear();
  EXPECT_FALSE(root->check(0, root));
  EXPECT_EQ(messageText(), "3394(this)");
}

TEST_F(AssignCheck, WhileGeneratingStoresAreRefusedFirst) {
  generateEnabled() = true;
  EXPECT_EQ(check("x = 1"), "3347(=)");
  EXPECT_EQ(root->type, nullptr);
  generateEnabled() = true;
  EXPECT_EQ(check("s += 1"), "3347(+=)"); // before the class operand's 3054
  generateEnabled() = true;
  feed("x");
  FeExpr *target = feParseExpression(0);
  feStoreExpr(root,
              makeAssignExpr(nullptr, FeSrcPos{}, target,
                             makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, feBuiltinType('i'))));
  messages.clear();
  root->check(0, root);
  EXPECT_EQ(messageText(), "3349()");
}

} // namespace
} // namespace orx::fe
