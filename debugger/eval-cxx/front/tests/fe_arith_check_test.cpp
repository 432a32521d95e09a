// The shared check of the binary operators, with operand leaves and family rules that type by the
// rules of the operators (the leaves' and the families' own operations come later).
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// A leaf with a type set in advance that records the mode it was checked with.
class Leaf : public FeIntConstExpr {
public:
  Leaf(FeType *t, int64_t v, uint32_t f) : FeIntConstExpr(nullptr, FeSrcPos{1, 0, 1, 1}) {
    // The type is given from outside; passing null makes a leaf that counts as an operand in
    // error.
    type = t;
    value = v;
    flags |= f;
  }
  bool check(uint32_t mode, FeExpr *&) override {
    ++checks;
    seenMode = mode;
    flags |= kFeExprChecked;
    // A leaf without a type fails without reporting, so a message seen in a test comes from
    // somewhere else.
    return type != nullptr;
  }
  long double floatingValue() const override { return static_cast<long double>(value); }
  uint32_t seenMode = 0;
  int checks = 0;
};

// The family rules: arithmetic operators take the usual arithmetic type and fold their operands;
// logical operators give int; a division by zero loses its type when its value is asked.
template <class Op> class Typed : public Op {
public:
  Typed() : Op(nullptr, FeSrcPos{1, 0, 3, 7}) {}
  void decideType(FeExpr *&result, uint32_t, FeType *l, FeType *r) override {
    // Counts how often the shared check gets as far as typing the operator; zero shows that it
    // gave up earlier.
    ++decides;
    if (Op::kKind == 3 || Op::kKind == 4)
      result->setType(feBuiltinType('i'));
    else
      result->setType(feUsualArithmeticType(l, r, this->position));
  }
  int64_t integerValue() const override {
    // Both operands are evaluated before the switch, even for && and ||. Asking for the value of 0
    // && 6 / 0 would therefore report the division, which lets a test notice an unwanted fold.
    const int64_t a = this->left->integerValue(), b = this->right->integerValue();
    switch (Op::kKind) {
    case 3:
      return a && b;
    case 4:
      return a || b;
    case 16:
      return a + b;
    case 17:
      return a - b;
    case 19:
      // Returning here keeps the host from dividing by zero. The type has to be dropped through a
      // const_cast because the value is asked through a const method.
      if (b == 0) {
        feReportAtNode(*this, 3157);
        const_cast<Typed *>(this)->setType(nullptr);
        return 0;
      }
      return a / b;
    default:
      // Operators without a case of their own, comparisons and shifts included, fold to the
      // product, so tests of those look at types, flags and messages and not at values.
      return a * b;
    }
  }
  long double floatingValue() const override {
    return this->left->floatingValue() * this->right->floatingValue();
  }
  int decides = 0;
};

// Builds small operator trees under root, checks them and keeps the messages in diags. The leaves
// record how they were checked, and the Typed operators count how often they were typed, so a test
// can see which steps the shared check took as well as its result.
class ArithCheck : public ::testing::Test {
protected:
  void SetUp() override {
    groups.switches[6] = 1;
    // The global pointer is aimed at a member of this fixture, so the earlier one is saved and
    // must be put back before the fixture goes away.
    savedGroups = feMessageGroups();
    feMessageGroups() = &groups;
  }
  void TearDown() override {
    feMessageGroups() = savedGroups;
    // One test switches this off; it is set again here whether or not that test got to its end.
    feAllowNonIntegralConstants() = true;
    // The tree is let go before the cache is cleared, because its nodes point at built-in types.
    feStoreExpr(root, nullptr);
    feBuiltinTypeCacheClear();
  }
  Leaf *leaf(FeType *t, int64_t v = 0, uint32_t f = 0) { return new Leaf(t, v, f); }
  Leaf *constant(int64_t v) {
    // A zero constant carries the zero flag too, as a folded zero does.
    return leaf(feBuiltinType('i'), v, v == 0 ? kFeExprConstant | kFeExprZero : kFeExprConstant);
  }
  Leaf *variable(FeType *t = feBuiltinType('i')) { return leaf(t); }
  // Makes OP the root over L and R, checks it with mode 0.
  template <class Op> Typed<Op> *check(Leaf *l, Leaf *r, uint32_t mode = 0) {
    auto *op = new Typed<Op>();
    feStoreExpr(op->left, l);
    feStoreExpr(op->right, r);
    // Storing the new operator lets go of the tree from the previous check, so pointers from an
    // earlier call must not be used after this.
    feStoreExpr(root, op);
    // Root is passed as the holder too, so a check may put another node in its place; the operator
    // returned below need not be the root then.
    lastOk = root->check(mode, root);
    return op;
  }
  // Declared first and so destroyed last, after the other members.
  testing::ScopedIdentTables tables;
  RecordingDiagnostics diags;
  FeMessageGroups groups;
  FeMessageGroups *savedGroups = nullptr;
  FeExpr *root = nullptr;
  bool lastOk = false;
};

TEST_F(ArithCheck, ShortCircuitModesAndFlags) {
  struct Case {
    const char *text;
    int kind; // 3 && or 4 ||
    int64_t leftValue;
    bool floatingLeft;
    bool rightNotEvaluated;
    bool zero;
  };
  // A left operand of 0 settles && and a left operand of 1 settles ||, so the right one is not
  // evaluated. The floating 1.0 does not settle || here, although its value is not zero.
  const Case cases[] = {
      {"0 && x", 3, 0, false, true, true},    {"1 && x", 3, 1, false, false, false},
      {"1 || x", 4, 1, false, true, false},   {"0 || x", 4, 0, false, false, false},
      {"1.0 || x", 4, 1, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Leaf *l = constant(c.leftValue);
    if (c.floatingLeft)
      l->type = feBuiltinType('d');
    Leaf *r = variable();
    // The cast gives both branches one pointer type, which the conditional operator needs.
    FeExpr *op = c.kind == 3 ? static_cast<FeExpr *>(check<FeLogicalAndExpr>(l, r, 0x8000))
                             : check<FeLogicalOrExpr>(l, r, 0x8000);
    // The caller passes 0x8000 and the operands also get 0x80. An operand that is not evaluated
    // gets 0x2000 on top: 0x8080 | 0x2000 is 0xa080.
    EXPECT_EQ(l->seenMode, 0x8080u);
    EXPECT_EQ(r->seenMode, c.rightNotEvaluated ? 0xa080u : 0x8080u);
    ASSERT_EQ(root, op);
    EXPECT_EQ(op->type, feBuiltinType('i'));
    // 0 && x is known to be zero without being a constant, since x is a variable; the two flags
    // are separate.
    EXPECT_EQ(!!(op->flags & kFeExprZero), c.zero);
    EXPECT_FALSE(op->flags & kFeExprConstant);
    EXPECT_FALSE(op->flags & (kFeExprLvalue | kFeExprLvalueCompanion | kFeExprModifiable));
  }
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(ArithCheck, ModeKeepsOnlyTheContextBits) {
  Leaf *l = variable(), *r = variable();
  // Passing all bits shows the mask: 0x2000, which marks an operand as not evaluated, gets through
  // to the operands, while a bit such as 0x4000 is dropped.
  check<FeAddExpr>(l, r, 0xffffffff);
  EXPECT_EQ(l->seenMode, 0x1ba083u);
  EXPECT_EQ(r->seenMode, 0x1ba083u);
}

TEST_F(ArithCheck, ConstantAndZeroFlags) {
  // The flags follow the folded value: 2 + 3 is constant only, 2 - 2 is constant and zero, and one
  // variable operand takes both flags away.
  auto *sum = check<FeAddExpr>(constant(2), constant(3));
  EXPECT_EQ(sum->flags & (kFeExprConstant | kFeExprZero | kFeExprNotConstantExpr), kFeExprConstant);
  auto *diff = check<FeSubtractExpr>(constant(2), constant(2));
  EXPECT_EQ(diff->flags & (kFeExprConstant | kFeExprZero), kFeExprConstant | kFeExprZero);
  auto *mixed = check<FeAddExpr>(constant(2), variable());
  EXPECT_FALSE(mixed->flags & (kFeExprConstant | kFeExprZero));
}

TEST_F(ArithCheck, FloatingConstantsFollowTheSwitch) {
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    feAllowNonIntegralConstants() = allow;
    Leaf *a = leaf(feBuiltinType('d'), 1, kFeExprConstant);
    Leaf *b = leaf(feBuiltinType('d'), 2, kFeExprConstant);
    auto *product = check<FeMultiplyExpr>(a, b);
    // The type is double either way. With the switch on, the product is constant but also marked
    // as no constant expression; with it off, it gets neither flag.
    EXPECT_EQ(product->type, feBuiltinType('d'));
    EXPECT_EQ(product->flags & (kFeExprConstant | kFeExprNotConstantExpr),
              allow ? kFeExprConstant | kFeExprNotConstantExpr : 0u);
  }
}

TEST_F(ArithCheck, DivisionByZeroOnlyWhenEvaluated) {
  // Two constant operands make the check fold, and the fold reports 3157 and drops the type, so
  // the check as a whole fails.
  auto *div = check<FeDivideExpr>(constant(6), constant(0));
  EXPECT_EQ(diags.numbers(), std::vector<int>{3157});
  EXPECT_EQ(div->type, nullptr);
  EXPECT_FALSE(lastOk);
  diags.clear();

  // 0 && 6 / 0: the division is checked as not evaluated and never folded.
  auto *inner = new Typed<FeDivideExpr>();
  feStoreExpr(inner->left, constant(6));
  feStoreExpr(inner->right, constant(0));
  auto *conj = new Typed<FeLogicalAndExpr>();
  feStoreExpr(conj->left, constant(0));
  feStoreExpr(conj->right, inner);
  feStoreExpr(root, conj);
  root->check(0, root);
  EXPECT_TRUE(diags.reports.empty());
  // The type is still there because the value was never asked; a fold would have cleared it.
  EXPECT_EQ(inner->type, feBuiltinType('i'));
  EXPECT_TRUE(conj->flags & kFeExprZero);
}

TEST_F(ArithCheck, CheckedOnceAndOperandErrorsAreSilent) {
  Leaf *shared = variable();
  auto *op = check<FeAddExpr>(shared, variable());
  EXPECT_TRUE(lastOk);
  // The second check succeeds without typing the operator or checking its operands again, as the
  // two counts show.
  EXPECT_TRUE(root->check(0, root));
  EXPECT_EQ(op->decides, 1);
  EXPECT_EQ(shared->checks, 1);

  // The leaf without a type fails, so the operator is neither typed nor given a message of its
  // own.
  auto *bad = check<FeAddExpr>(leaf(nullptr), variable());
  EXPECT_FALSE(lastOk);
  EXPECT_EQ(bad->decides, 0);
  EXPECT_EQ(bad->type, nullptr);
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(ArithCheck, Rejections) {
  FeClassType cls(identLookup("Cls", -1, true));
  // The class must count as complete, or 3013 would be reported ahead of the refusal.
  cls.defined = true;
  auto *withClass = check<FeAddExpr>(variable(&cls), variable());
  ASSERT_EQ(diags.numbers(), std::vector<int>{3054});
  // The inserts are the operator, then the left type, then the right type.
  EXPECT_EQ(diags.insert(0, 0), "+");
  EXPECT_EQ(diags.insert(0, 1), "Cls");
  EXPECT_EQ(diags.insert(0, 2), "int");
  EXPECT_EQ(withClass->type, nullptr);
  EXPECT_FALSE(lastOk);
  EXPECT_EQ(withClass->decides, 0);
  diags.clear();

  FeType overloaded;
  overloaded.kindWord = kFeKindPlaceholder;
  auto *withName = check<FeLessExpr>(variable(), variable(&overloaded));
  EXPECT_EQ(diags.numbers(), std::vector<int>{3317});
  EXPECT_EQ(diags.insert(0, 0), "<none>");
  EXPECT_EQ(withName->type, nullptr);
}

TEST_F(ArithCheck, TwoEnumerations) {
  FeEnumType a(identLookup("EA", -1, true)), b(identLookup("EB", -1, true));
  auto *mixed = check<FeAddExpr>(variable(&a), variable(&b));
  // Mixing two enumerations is reported, but the addition still gets its type int, unlike the
  // refusals above.
  ASSERT_EQ(diags.numbers(), std::vector<int>{3137});
  EXPECT_EQ(diags.insert(0, 0), "+");
  EXPECT_EQ(mixed->type, feBuiltinType('i'));
  diags.clear();
  check<FeAddExpr>(variable(&a), variable(&a));
  // The same mix with the switch off gives no message; with it on, only operands of one
  // enumeration were silent.
  groups.switches[6] = 0;
  check<FeAddExpr>(variable(&a), variable(&b));
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(ArithCheck, Seg16PointerOperandsAreWidened) {
  FeType *c = feBuiltinType('c');
  FeType *seg = FeType::pointerTo(c, nullptr, true);
  FeType *qualified = FeType::qualifiedVariant(true, false, seg, nullptr);
  // The left type has no qualifiers and is widened: the check puts a generated conversion in its
  // place. The qualified right one keeps its type.
  Leaf *l = variable(seg);
  auto *op = check<FeSubtractExpr>(l, variable(qualified));
  ASSERT_NE(op->left, l);
  EXPECT_EQ(op->left->kindCode(), FeConvertExpr::kKind);
  // Types are compared by address, so this relies on pointerTo giving the same type again for the
  // same arguments.
  EXPECT_EQ(op->left->type, FeType::pointerTo(c, nullptr, false));
  EXPECT_TRUE(op->left->flags & kFeExprGenerated);
  EXPECT_EQ(op->right->type, qualified);
}

TEST_F(ArithCheck, SideEffectsAndInherit) {
  auto *op = check<FeAddExpr>(leaf(feBuiltinType('i'), 0, kFeExprSideEffects), variable());
  EXPECT_TRUE(op->flags & kFeExprSideEffects);
  EXPECT_TRUE(op->flags & kFeExprInherit);
  Leaf *plain = variable();
  // The result keeps this flag only if both operands have it, so it is taken from one side. A side
  // effect on one side is enough to mark the result.
  plain->flags &= ~kFeExprInherit;
  auto *op2 = check<FeAddExpr>(variable(), plain);
  EXPECT_FALSE(op2->flags & (kFeExprInherit | kFeExprSideEffects));
}

TEST_F(ArithCheck, IndirectionInPlaceIsCheckedAsAValue) {
  Leaf *target = variable(FeType::referenceTo(feBuiltinType('i')));
  feStoreExpr(root, target);
  // The holder is rewritten: root now names an indirection at the leaf's position, with the leaf
  // as its operand. The leaf is checked just once on the way.
  EXPECT_TRUE(feIndirectInPlace(0xffffffff, root));
  ASSERT_NE(root, target);
  EXPECT_EQ(root->kindCode(), FeIndirectExpr::kKind);
  EXPECT_EQ(*root->operandHolder(), target);
  EXPECT_EQ(root->position.line, target->position.line);
  EXPECT_TRUE(root->flags & kFeExprChecked);
  EXPECT_EQ(target->checks, 1);
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

TEST_F(ArithCheck, IncompleteClassReportedAtTheFirstUseOnly) {
  FeClassType declared(identLookup("Declared", -1, true));
  check<FeAddExpr>(variable(&declared), variable());
  check<FeSubtractExpr>(variable(&declared), variable());
  // 3013 at the first use only, then the operator's own refusal each time.
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3013, 3054, 3054}));
  EXPECT_EQ(diags.insert(0, 0), "Declared");

  // A class still being defined counts as incomplete; the caller may take the message.
  FeClassType open(identLookup("Open", -1, true));
  // Both marks are set, which shows that being defined wins over defined.
  open.defined = open.beingDefined = true;
  Leaf *probe = variable(&open);
  feStoreExpr(root, probe);
  int message = -1;
  // With somewhere to put the number, the message goes to the caller; the -1 set before shows that
  // it was really written.
  EXPECT_FALSE(probe->checkComplete(nullptr, &message));
  EXPECT_EQ(message, 3013);
  open.beingDefined = false;
  // Qualifiers do not hide the class: the qualified variant is complete as soon as the class is.
  EXPECT_TRUE(probe->checkComplete(FeType::qualifiedVariant(true, false, &open)));

  // An enumeration whose body is being read is incomplete, except for its own enumerators.
  FeEnumType reading(identLookup("Reading", -1, true));
  reading.defined = false;
  diags.clear();
  // Unlike a class, an unfinished enumeration is reported at each use, hence 3013 twice.
  EXPECT_FALSE(probe->checkComplete(&reading));
  EXPECT_FALSE(probe->checkComplete(&reading));
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3013, 3013}));
  EXPECT_TRUE(probe->checkComplete(feBuiltinType('i')));
}

TEST_F(ArithCheck, UseBeforeSetReportedOncePerVariable) {
  groups.switches[5] = 1;
  FeVarDecl var(identLookup("v", -1, true), nullptr);
  var.type = feBuiltinType('i');
  // Each call makes a separate node for the same variable with its use still pending, so what the
  // two share is only the declaration.
  const auto nameOf = [&]() {
    auto *n = new FeNameExpr(nullptr, FeSrcPos{1, 0, 1, 1});
    n->decl = &var;
    n->type = var.type;
    n->flags |= kFeExprUsePending;
    return n;
  };
  FeExpr *first = nullptr, *second = nullptr;
  feStoreExpr(first, nameOf());
  feStoreExpr(second, nameOf());
  // The first call reports 3101, and the second finds the variable already reported. Both still
  // clear their own pending flag.
  first->clearPendingCheck();
  second->clearPendingCheck();
  EXPECT_EQ(diags.numbers(), std::vector<int>{3101});
  EXPECT_EQ(diags.insert(0, 0), "v");
  EXPECT_FALSE(first->flags & kFeExprUsePending);
  EXPECT_FALSE(second->flags & kFeExprUsePending);
  // A variable given a value first is never reported.
  FeVarDecl set(identLookup("w", -1, true), nullptr);
  set.state |= FeVarDecl::kStateSet;
  auto *n = new FeNameExpr(nullptr, FeSrcPos{1, 0, 1, 1});
  n->decl = &set;
  n->flags |= kFeExprUsePending;
  FeExpr *third = nullptr;
  feStoreExpr(third, n);
  diags.clear();
  third->clearPendingCheck();
  EXPECT_TRUE(diags.reports.empty());
  // These holders are locals that TearDown does not know, and the nodes point at declarations on
  // the stack, so they are let go before the test returns.
  feStoreExpr(first, nullptr);
  feStoreExpr(second, nullptr);
  feStoreExpr(third, nullptr);
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// A leaf that records when it was checked, and may fail with a message of its own.
class OrderedLeaf : public Leaf {
public:
  OrderedLeaf(int &clock, int message = 0)
      : Leaf(message ? nullptr : feBuiltinType('i'), 0, 0), clock_(clock), message_(message) {}
  // The order of the first check (a checked node is not checked again).
  bool check(uint32_t mode, FeExpr *&holder) override {
    // Zero means not checked yet, which works because the clock is raised before it is read and so
    // starts at 1.
    if (!order)
      order = ++clock_;
    if (message_)
      feReportAtNode(*this, message_);
    return Leaf::check(mode, holder);
  }
  int order = 0;

private:
  int &clock_;
  int message_;
};

template <class Op> Op *over(FeExpr *l, FeExpr *r) {
  Op *op;
  // Typed operators have a default constructor and the front end's own ones take a position. The
  // choice must be made at compile time, since the other form would not compile.
  if constexpr (std::is_default_constructible_v<Op>)
    op = new Op();
  else
    op = new Op(nullptr, FeSrcPos{1, 0, 3, 7});
  feStoreExpr(op->left, l);
  feStoreExpr(op->right, r);
  return op;
}

TEST_F(ArithCheck, ANodeUnderTwoParentsIsCheckedOnce) {
  Leaf *a = variable();
  auto *shared = over<Typed<FeAddExpr>>(a, variable());
  auto *p1 = over<Typed<FeMultiplyExpr>>(shared, variable());
  // The same node is stored under both parents, so the walk from the root reaches it twice, but
  // only the first visit does any work.
  auto *p2 = over<Typed<FeSubtractExpr>>(shared, variable());
  feStoreExpr(root, over<Typed<FeAddExpr>>(p1, p2));
  EXPECT_TRUE(root->check(0, root));
  EXPECT_EQ(shared->decides, 1);
  EXPECT_EQ(a->checks, 1);
  EXPECT_EQ(p1->type, feBuiltinType('i'));
  EXPECT_EQ(p2->type, feBuiltinType('i'));
}

TEST_F(ArithCheck, AnOperandInErrorGivesOneMessageInAll) {
  int clock = 0;
  auto *inner = over<Typed<FeAddExpr>>(new OrderedLeaf(clock, 3090), variable());
  auto *middle = over<Typed<FeLessExpr>>(inner, variable());
  // The leaf reports 3090 at the bottom; the addition, the comparison and the root above it each
  // lose their type without adding a message.
  feStoreExpr(root, over<Typed<FeLogicalOrExpr>>(variable(), middle));
  EXPECT_FALSE(root->check(0, root));
  EXPECT_EQ(diags.numbers(), std::vector<int>{3090});
  EXPECT_EQ(inner->type, nullptr);
  EXPECT_EQ(middle->type, nullptr);
  EXPECT_EQ(root->type, nullptr);
  EXPECT_EQ(middle->decides, 0);
}

TEST_F(ArithCheck, ResultsAreNeverLvalues) {
  // The operands carry these flags so that an operator copying them from either side would be
  // noticed.
  const uint32_t lv = kFeExprLvalue | kFeExprModifiable;
  // Each check replaces the root, so each result is looked at before the next.
  const auto expectValue = [](FeExpr *op) {
    SCOPED_TRACE(op->operatorSpelling());
    EXPECT_NE(op->type, nullptr);
    EXPECT_FALSE(op->flags & (kFeExprLvalue | kFeExprLvalueCompanion | kFeExprModifiable));
  };
  expectValue(check<FeAddExpr>(leaf(feBuiltinType('i'), 0, lv), leaf(feBuiltinType('i'), 0, lv)));
  expectValue(check<FeShiftLeftExpr>(leaf(feBuiltinType('i'), 0, lv), variable()));
  expectValue(check<FeBitAndExpr>(leaf(feBuiltinType('i'), 0, lv), variable()));
  expectValue(check<FeEqualExpr>(leaf(feBuiltinType('i'), 0, lv), variable()));
  expectValue(check<FeGreaterExpr>(variable(), leaf(feBuiltinType('i'), 0, lv)));
}

// Checks the front end's own assignment operators instead of the Typed ones, with generation
// switched on or off by each test. The leaves share one clock, so the order of their checks can be
// compared.
class StoreChecks : public ArithCheck {
protected:
  // Errors end generation, as the evaluator's settings have it.
  void SetUp() override {
    ArithCheck::SetUp();
    feResetMessageCounts();
    feDiagnosticSettings().haltThreshold = 8;
  }
  void TearDown() override {
    // These settings are global, so they go back to their defaults before the base class takes
    // down the rest.
    generateEnabled() = false;
    feDiagnosticSettings() = FeDiagnosticSettings{};
    feResetMessageCounts();
    ArithCheck::TearDown();
  }
  template <class Op> Op *store(uint32_t extraFlags = 0) {
    // New leaves are made for each call, but the clock runs on, so orders are only meaningful
    // relative to its present value.
    target = new OrderedLeaf(clock);
    target->flags |= kFeExprLvalue | kFeExprModifiable; // a variable
    value = new OrderedLeaf(clock);
    Op *op = over<Op>(target, value);
    op->flags |= extraFlags;
    feStoreExpr(root, op);
    lastOk = root->check(0, root);
    return op;
  }
  int clock = 0;
  OrderedLeaf *target = nullptr;
  OrderedLeaf *value = nullptr;
};

TEST_F(StoreChecks, RefusedWhileGenerating) {
  const auto expectRefused = [&](FeExpr *op, int message, const char *insert) {
    EXPECT_FALSE(lastOk);
    ASSERT_EQ(diags.numbers(), std::vector<int>{message});
    EXPECT_EQ(diags.insert(0, 0), insert);
    EXPECT_EQ(op->type, nullptr);
    // The arguments are evaluated before the call, so target and value are the leaves of the store
    // being examined.
    EXPECT_EQ(target->checks + value->checks, 0); // refused before the operands
    EXPECT_FALSE(generateEnabled());              // the error ends generation
    diags.clear();
    feResetMessageCounts(); // the next expression
    // The error has just switched generation off; without this the next assignment would not be
    // refused.
    generateEnabled() = true;
  };
  generateEnabled() = true;
  expectRefused(store<FeAssignExpr>(), 3347, "=");
  expectRefused(store<FeAddAssignExpr>(), 3347, "+=");
  expectRefused(store<FeShiftRightAssignExpr>(), 3347, ">>=");
  // An assignment the front end built itself names no operator.
  expectRefused(store<FeAssignExpr>(kFeExprGenerated), 3349, "<none>");
}

TEST_F(StoreChecks, TheRightOperandIsCheckedFirst) {
  // With generation off the assignment is not refused, and the check gets as far as the operands.
  generateEnabled() = false;
  for (int compound = 0; compound < 2; ++compound) {
    SCOPED_TRACE(compound);
    if (compound)
      store<FeMultiplyAssignExpr>();
    else
      store<FeAssignExpr>();
    EXPECT_TRUE(diags.reports.empty());
    // Each pass moves the clock by two: the value gets 1 and the target 2 in the first pass, then
    // 3 and 4 in the second.
    EXPECT_EQ(value->order, clock - 1);
    EXPECT_EQ(target->order, clock);
  }
}

} // namespace
} // namespace orx::fe
