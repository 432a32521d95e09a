// The checks of `=`, the compound assignments and the plain store, over names the fixture
// declares, with the generation switch off as a compiler checks them (and on, as the evaluator).
#include "fakes/fe_expr_shape.h"
#include "fakes/fe_source_test.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_decl_spec.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"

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
                                 "var s2 3Foo\n"
                                 "class Foo size 8\n"
                                 "member m i @0\n"
                                 "member b i @4 width 3 bit 0\n"
                                 "member ub Ui @4 width 3 bit 0\n"
                                 "class Holder size 8\n"
                                 "member cr RCi @0\n"
                                 "member v i @4\n"
                                 "var ph P6Holder\n";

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
  // The parsed, unchecked tree of TEXT.
  FeExpr *parsed(const std::string &text) {
    feed(text);
    return feParseExpression(0);
  }
  // The type of the checked TEXT.
  FeType *typeOf(const std::string &text) {
    FeExprRef e(parsed(text));
    e.node->check(0, e.node);
    return e.node->type;
  }
  // Checks the assignment of VALUE to TARGET (FLAGS kFeAssignInit: an initialization) in ROOT.
  // TARGET = VALUE checked as written in SCOPE.
  bool checkAssign(FeExpr *target, FeExpr *value, uint32_t flags = 0, FeScope *scope = nullptr) {
    feStoreExpr(root, makeAssignExpr(scope, FeSrcPos{1, 0, 1, 3}, target, value));
    root->flags = (root->flags & ~kFeExprGenerated) | flags;
    messages.clear();
    return root->check(0, root);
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

// A temporary of the target's own type is constructed in the target's place: the assignment
// disappears and its flags move to the value, whose temporary now stands for the target.
TEST_F(AssignCheck, ATemporaryOfTheTargetsTypeIsConstructedInItsPlace) {
  generateEnabled() = false;
  FeType *foo = typeOf("s");
  ASSERT_NE(foo, nullptr);
  FeClassType *cls = foo->asClass();
  ASSERT_NE(cls, nullptr);
  const FeSrcPos at{1, 0, 1, 5};
  enum Value { Bare, Built, ThroughPointer };
  struct Case {
    const char *name;
    Value value;
    uint32_t flags;
    bool constructors;
    bool targetMarked; // the target's operands-checked flag
    bool elided;
  };
  const Case cases[] = {
      {"an initialization", Bare, kFeAssignInit, false, false, true},
      {"an initialization of a class with constructors", Bare, kFeAssignInit, true, false, true},
      {"an object built on the temporary", Built, kFeAssignInit, false, false, true},
      {"an assignment to a class without constructors", Bare, 0, false, false, true},
      {"an assignment to a class with constructors", Bare, 0, true, false, false},
      {"a target whose operands were checked", Bare, kFeAssignInit, false, true, false},
      {"a copy of the object a pointer points to", ThroughPointer, kFeAssignInit, false, false,
       false},
  };
  for (const Case &k : cases) {
    const uint32_t savedFlags = cls->classFlags;
    if (k.constructors)
      cls->classFlags |= FeClassType::kHasConstructors;
    FeExpr *temp = makeTypedLeafExpr(nullptr, at, foo);
    FeExpr *operand = nullptr;
    if (k.value == ThroughPointer) {
      // A value read through a pointer: no temporary of its own.
      operand = makeIndirectExpr(
          nullptr, at, makeTypedLeafExpr(nullptr, at, FeType::pointerTo(foo, nullptr)));
      operand->type = foo;
      operand->flags |= kFeExprChecked;
      temp->setPrimaryOperand(operand);
    }
    FeExpr *value = temp;
    if (k.value == Built) {
      // *p with the temporary as its base operand, as a constructor call builds it.
      FeExpr *pointer = makeTypedLeafExpr(nullptr, at, FeType::pointerTo(foo, nullptr));
      value = makeIndirectExpr(nullptr, at, pointer);
      feStoreExpr(value->operandBlock().baseOperand, temp);
    }
    FeExpr *target = parsed("s");
    if (k.targetMarked)
      target->flags |= kFeExprOperandsChecked;
    EXPECT_TRUE(checkAssign(target, value, k.flags)) << k.name;
    cls->classFlags = savedFlags;
    EXPECT_EQ(messageText(), "") << k.name;
    ASSERT_NE(root->type, nullptr) << k.name;
    if (!k.elided) {
      EXPECT_EQ(root->kindCode(), 1) << k.name;
      EXPECT_EQ(*temp->operandHolder(), operand) << k.name;
      continue;
    }
    EXPECT_EQ(root, value) << k.name;
    EXPECT_EQ(*temp->operandHolder(), target) << k.name;
    EXPECT_EQ(shape(temp), "#52(s)") << k.name;
    const uint32_t moved = kFeExprLvalue | kFeExprLvalueCompanion | kFeExprModifiable;
    EXPECT_EQ(root->flags & moved, moved) << k.name;
    EXPECT_NE(root->flags & kFeExprOperandsChecked, 0u) << k.name;
  }
}

// A reference member initialized from a value that needs a temporary: 3475, outside class
// scopes only, and not for a value the reference binds to directly.
TEST_F(AssignCheck, AReferenceMemberBoundToATemporaryIsReported) {
  generateEnabled() = false;
  const FeSrcPos at{1, 0, 1, 9};
  FeScope classScope(nullptr, true);
  classScope.refCount = kFePinnedCount; // nodes made while it is current never free it
  struct Case {
    const char *name;
    const char *target;
    const char *value; // null: the constant 5
    bool inClassScope;
    uint32_t flags;
    const char *messages;
  };
  const Case cases[] = {
      {"a constant", "ph->cr", nullptr, false, kFeAssignInit, "3475(Holder::cr)"},
      {"an lvalue", "ph->cr", "x", false, kFeAssignInit, ""},
      {"in a class scope", "ph->cr", nullptr, true, kFeAssignInit, ""},
      // The constant needs a temporary (3224 at this language level), but for no member.
      {"a variable of reference type", "r", nullptr, false, kFeAssignInit, "3224(int,int&)"},
      {"a member that is no reference", "ph->v", nullptr, false, kFeAssignInit, ""},
  };
  for (const Case &k : cases) {
    FeExpr *target = parsed(k.target);
    FeExpr *value =
        k.value ? parsed(k.value) : makeIntConstExpr(nullptr, at, 5, 0, feBuiltinType('i'));
    feParserContext().currentScope = k.inClassScope ? &classScope : nullptr;
    checkAssign(target, value, k.flags);
    feParserContext().currentScope = nullptr;
    EXPECT_EQ(messageText(), k.messages) << k.name;
    EXPECT_NE(root->type, nullptr) << k.name; // a warning: the check goes on
  }
}

// A class whose copy assignment must be generated is refused 3209, except inside the body of a
// function named operator=, where the same-class store is a plain copy.
TEST_F(AssignCheck, AGeneratedCopyAssignmentIsRefusedOutsideOperatorAssign) {
  generateEnabled() = false;
  FeType *foo = typeOf("s");
  ASSERT_NE(foo, nullptr);
  FeClassType *cls = foo->asClass();
  const uint32_t savedFlags = cls->classFlags;
  cls->classFlags |= FeClassType::kNeedsGeneratedAssign;
  FeFunctionDecl assign(feOperatorIdent(173), nullptr);
  FeFunctionDecl other(identLookup("run", -1, true), nullptr);
  struct Case {
    const char *name;
    FeDecl *function; // the function the assignment's block belongs to
    bool nested;      // the assignment lies in a block inside that function's block
    const char *messages;
  };
  const Case cases[] = {
      {"outside any function", nullptr, false, "3209(Foo)"},
      {"in another function", &other, false, "3209(Foo)"},
      {"in operator=", &assign, false, ""},
      {"in a block of operator=", &assign, true, ""},
  };
  for (const Case &k : cases) {
    auto *body = new FeBlockScope(nullptr);
    feRetain(body);
    body->function = k.function;
    FeScope *where = body;
    if (k.nested)
      where = new FeBlockScope(body);
    checkAssign(parsed("s"), parsed("s2"), 0, where);
    EXPECT_EQ(messageText(), k.messages) << k.name;
    ASSERT_NE(root->type, nullptr) << k.name; // the check goes on after 3209
    EXPECT_EQ(shape(root), "=(s,s2)") << k.name;
    feStoreExpr(root, nullptr);
    feRelease(body);
  }
  cls->classFlags = savedFlags;
}

} // namespace
} // namespace orx::fe
