// The checks of casts, functional casts and dynamic casts.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_message_text.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace orx::fe {
namespace {

// Builds operands and casts by hand as if they had been parsed, and checks them through a
// FeExprRef. check gets the holder's own pointer and may put another node there, so the tests read
// the outcome from h.node and not from the node they made.
class CastChecks : public ::testing::Test {
protected:
  void SetUp() override { feResetMessageCounts(); }
  // Runs while the members still exist, so the identifier tables are in place when the classes go.
  // The holders are locals of the test bodies and are gone by now, so a higher count of live
  // expressions means that a test leaked one.
  void TearDown() override {
    classes.clear();
    feResetMessageCounts();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  // The fixture owns the class, and the pointer stays valid until TearDown. The class counts as
  // defined; a test that wants one merely declared clears that field afterwards.
  FeClassType *make(const char *name, std::vector<FeBaseEntry> bases = {}, uint32_t flags = 0) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    classes.back()->bases = std::move(bases);
    classes.back()->classFlags |= flags;
    classes.back()->defined = true;
    return classes.back().get();
  }
  // An operand that already counts as checked and as written in the source. The marks add what a
  // case needs, such as kFeExprLvalue.
  static FeExpr *value(FeType *type, uint32_t marks = 0) {
    FeExpr *e = makeTypedLeafExpr(nullptr, FeSrcPos{1, 0, 2, 3}, type);
    e->flags = (e->flags & ~kFeExprGenerated) | marks | kFeExprChecked;
    return e;
  }
  static FeExpr *cast(FeType *target, FeExpr *operand) {
    FeExpr *c = makeCastExpr(nullptr, FeSrcPos{1, 0, 2, 1}, target, operand);
    // The mark changes what is reported: the alignment test below expects no warning for a cast
    // that carries it.
    c->flags &= ~kFeExprGenerated; // written in the source
    return c;
  }
  static FeExpr *dynamicCast(FeType *target, FeExpr *operand) {
    // The raw node belongs to the caller, who hands it to a FeExprRef at once.
    auto *n = std::make_unique<FeDynamicCastExpr>(nullptr, FeSrcPos{1, 0, 2, 1}).release();
    n->target = target;
    feStoreExpr(n->operand, operand);
    return n;
  }

  // Declared before the classes and so destroyed after them, since the classes are named by
  // identifiers looked up in these tables.
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::vector<std::unique_ptr<FeClassType>> classes;
  // Taken when the fixture is constructed, so that TearDown compares with the count before the
  // test and does not rely on zero.
  long liveAtStart = feLiveExprCount();
};

// 3.9 cast to int drops its fraction and folds to 3. The holder then has an integer constant in
// place of the cast, marked as the result of an explicit cast and not an lvalue.
TEST_F(CastChecks, AFoldedConstantTakesTheCastsPlace) {
  FeExpr *f = makeFloatConstExpr(nullptr, FeSrcPos{}, 3.9L);
  f->type = feBuiltinType('d');
  FeExprRef h(cast(feBuiltinType('i'), f));
  EXPECT_TRUE(h.node->check(0, h.node));
  // An assertion that ends the test, because the next line reads the node as an integer constant.
  ASSERT_EQ(h.node->kindCode(), 47);
  EXPECT_EQ(h.node->integerValue(), 3);
  EXPECT_EQ(h.node->type, feBuiltinType('i'));
  EXPECT_TRUE(h.node->flags & kFeExprExplicitResult);
  EXPECT_FALSE(h.node->flags & kFeExprLvalue);
}

// The message depends on the operand: a pointer cast to char gives 3225, a class object cast to
// int gives 3055.
TEST_F(CastChecks, FailedCastsReportTheBestMessage) {
  FeType *pi = FeType::pointerTo(feBuiltinType('i'), nullptr);
  {
    FeExprRef h(cast(feBuiltinType('c'), value(pi)));
    EXPECT_FALSE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->kindCode(), 23); // the node stays, without a type
    EXPECT_EQ(h.node->type, nullptr);
    ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3225});
    // The first insert is the type asked for and the second the type of the operand.
    EXPECT_EQ(diagnostics.insert(0, 0), "char");
    EXPECT_EQ(diagnostics.insert(0, 1), "int*");
  }
  // The reports pile up in the fixture, and without this the index 0 below would still mean the
  // first block's report.
  diagnostics.clear();
  {
    FeClassType *s = make("S");
    FeExprRef h(cast(feBuiltinType('i'), value(s)));
    EXPECT_FALSE(h.node->check(0, h.node));
    ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3055});
    EXPECT_EQ(diagnostics.insert(0, 1), "S");
  }
}

// The operand is a long and the target a reference to int. The result is an lvalue that can also
// be modified, although the operand carried the lvalue mark alone.
TEST_F(CastChecks, CastsToReferencesGiveLvalues) {
  FeType *i = feBuiltinType('i');
  FeExprRef h(cast(FeType::referenceTo(i), value(feBuiltinType('l'), kFeExprLvalue)));
  EXPECT_TRUE(h.node->check(0, h.node));
  EXPECT_TRUE(h.node->flags & kFeExprLvalue);
  EXPECT_TRUE(h.node->flags & kFeExprModifiable);
}

// The mark is set by hand before a single cast. The cast fails with 3175 and leaves the mark
// cleared, which shows that the report has used it up.
TEST_F(CastChecks, AbstractClassesAreListedOnce) {
  FeClassType *a = make("Abstract");
  a->abstractMark = true;
  FeExprRef first(cast(a, value(a)));
  EXPECT_FALSE(first.node->check(0, first.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3175});
  EXPECT_FALSE(a->abstractMark);
}

// Without arguments, int() gives a temporary of int. With two arguments there is nothing for a
// plain type to do with the second, and the check fails with 3080, naming the target.
TEST_F(CastChecks, FunctionalCasts) {
  FeType *i = feBuiltinType('i');
  {
    auto *n = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
    n->target = i;
    FeExprRef h(n);
    EXPECT_TRUE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->kindCode(), 52); // a temporary of int
    EXPECT_EQ(h.node->type, i);
  }
  {
    auto *n = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
    n->target = i;
    n->args.append(makeIntConstExpr(nullptr, FeSrcPos{}, 1, 0, i));
    n->args.append(makeIntConstExpr(nullptr, FeSrcPos{}, 2, 0, i));
    FeExprRef h(n);
    EXPECT_FALSE(h.node->check(0, h.node));
    ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3080});
    EXPECT_EQ(diagnostics.insert(0, 0), "int");
  }
}

// Casting to a class or enum that is merely declared fails with 3013, while a pointer to such a
// class is accepted.
TEST_F(CastChecks, CastsToTypesNotDefinedFailOnce) {
  FeClassType *declaredOnly = make("DeclaredOnly");
  declaredOnly->defined = false;
  FeClassType *known = make("Known");
  // Each round builds a new cast, so what silences the second report is remembered outside the
  // expression. The cast still fails in the second round, with no type and no message.
  for (int round = 0; round < 2; ++round) {
    diagnostics.clear();
    FeExprRef h(cast(declaredOnly, value(known)));
    EXPECT_FALSE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->type, nullptr);
    // The class is reported at its first use only.
    EXPECT_EQ(diagnostics.numbers(), round ? std::vector<int>{} : std::vector<int>{3013});
  }
  // Declared before the holder of the cast that points to it, and so destroyed after that holder.
  FeEnumType e(identLookup("E", -1, true));
  e.defined = false;
  diagnostics.clear();
  FeExprRef h(cast(&e, value(feBuiltinType('i'))));
  EXPECT_FALSE(h.node->check(0, h.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3013});
  // A pointer to a class not defined is an ordinary cast.
  diagnostics.clear();
  FeExprRef p(cast(FeType::pointerTo(declaredOnly, nullptr),
                   value(FeType::pointerTo(feBuiltinType('v'), nullptr))));
  EXPECT_TRUE(p.node->check(0, p.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{});
}

// Runs a table of target and source types through the check and compares the outcome, the message,
// the node left in the holder and whether a run-time check remains. Two more parts cover
// object-model classes and the mark of a cast to void*.
TEST_F(CastChecks, DynamicCasts) {
  FeClassType *a = make("A");
  FeClassType *b1 = make("B1", {{a, 0, 0}});
  FeClassType *b2 = make("B2", {{a, 0, 0}});
  // A is reached through both B1 and B2, so the cast from Twice to A has two possible results and
  // fails with 3117.
  FeClassType *twice = make("Twice", {{b1, 0, 0}, {b2, 4, 0}});
  // Poly gets a flag that Plain does not. Casting down from Poly is accepted as a run-time check,
  // while the same cast from Plain fails with 3681.
  FeClassType *poly = make("Poly", {}, 0x1000000);
  FeClassType *plain = make("Plain");
  FeClassType *fromPoly = make("FromPoly", {{poly, 4, 0}});
  FeClassType *fromPlain = make("FromPlain", {{plain, 0, 0}});
  // Carries the same flag as Poly, so its rows fail for the missing definition and not with 3681.
  FeClassType *declaredOnly = make("DeclaredOnly", {}, 0x1000000);
  declaredOnly->defined = false;
  FeType *i = feBuiltinType('i');
  auto ptr = [](FeType *t) -> FeType * { return FeType::pointerTo(t, nullptr); };
  FeType *constFromPoly = FeType::qualifiedVariant(true, false, fromPoly);
  FeType *constPoly = FeType::qualifiedVariant(true, false, poly);
  // Kind 81 is the dynamic cast itself still in place, 55 the conversion that replaces an upcast,
  // 52 the operand left alone and 30 the indirection that an accepted reference cast leaves.
  // Adding const on the way up is accepted, dropping it gives 3682. When neither class is defined
  // the message is 3684, so the source's problem wins over the target's.
  struct Case {
    FeType *target;
    FeType *source;
    uint32_t marks;
    int message;  // 0: accepted
    uint8_t kind; // the node left in the holder
    bool runTime; // kept as a run-time check
  } cases[] = {
      {ptr(poly), ptr(fromPoly), 0, 0, 55, false},          // an upcast converts
      {ptr(a), ptr(twice), 0, 3117, 81, false},             // A reached twice
      {ptr(fromPoly), ptr(poly), 0, 0, 81, true},           // checked at run time
      {ptr(fromPlain), ptr(plain), 0, 3681, 81, false},     // not polymorphic
      {ptr(feBuiltinType('v')), ptr(poly), 0, 0, 81, true}, // the most-derived object
      {ptr(feBuiltinType('v')), ptr(plain), 0, 3681, 81, false},
      {FeType::referenceTo(fromPoly), poly, 0, 3685, 81, false}, // not an lvalue
      {FeType::referenceTo(fromPoly), poly, kFeExprLvalue, 0, 30, true},
      {ptr(poly), ptr(constFromPoly), 0, 3682, 81, false},
      {ptr(constPoly), ptr(fromPoly), 0, 0, 55, false},
      {ptr(i), ptr(poly), 0, 3679, 81, false},
      {i, poly, 0, 3678, 81, false},
      {ptr(fromPoly), poly, 0, 3677, 81, false},
      {ptr(poly), ptr(poly), 0, 0, 52, false},            // a plain cast: the operand stays
      {ptr(poly), ptr(declaredOnly), 0, 3684, 81, false}, // the source class is not defined
      {ptr(declaredOnly), ptr(poly), 0, 3683, 81, false}, // the target class is not defined
      {ptr(declaredOnly), ptr(declaredOnly), 0, 3684, 81, false},
      {ptr(feBuiltinType('v')), ptr(declaredOnly), 0, 3684, 81, false},
      {FeType::referenceTo(declaredOnly), poly, kFeExprLvalue, 3683, 81, false},
  };
  for (const Case &k : cases) {
    diagnostics.clear();
    FeExprRef h(dynamicCast(k.target, value(k.source, k.marks)));
    auto *node = static_cast<FeDynamicCastExpr *>(h.node);
    feRetain(node); // inspected after the holder may have replaced it
    const bool ok = h.node->check(0, h.node);
    // Names the row in a failure, for example "Poly* <- FromPoly*".
    const std::string what = std::string(k.target->declText()) + " <- " + k.source->declText();
    EXPECT_EQ(ok, k.message == 0) << what;
    EXPECT_EQ(diagnostics.numbers(), k.message ? std::vector<int>{k.message} : std::vector<int>{})
        << what;
    EXPECT_EQ(h.node->kindCode(), k.kind) << what;
    // Read from the retained dynamic cast and not from the holder: an upcast has put another node
    // there, and so has an accepted reference cast.
    EXPECT_EQ(node->sourceClass != nullptr, k.runTime) << what;
    // The indirection of a reference cast is left out, since its type is not compared with the
    // reference type that was asked for.
    if (k.message == 0 && k.kind != 30) {
      EXPECT_EQ(h.node->type, k.target) << what;
    }
    // Balances the feRetain above; without it the node would stay alive and the count in TearDown
    // would not match.
    FeExpr *gone = node;
    feRelease(gone);
  }
  // Between a class of the object model and an ordinary one: 3697, naming the object-model class.
  FeClassType *model = make("ModelPoly", {{poly, 0, 0}}, 0x1000000);
  // Only its address is used, to make tovClassInfo non-null and so mark the class as one of the
  // object model.
  int marker = 0;
  model->tovClassInfo = reinterpret_cast<FeTovClassData *>(&marker);
  // A destructor does the reset because ASSERT_EQ below can leave the test early. It still runs
  // before TearDown destroys the class.
  struct Release { // a stand-in, not the class's to free
    FeClassType *cls;
    ~Release() { cls->tovClassInfo = nullptr; }
  } release{model};
  // ModelPoly is the target in the first pair and the source in the second, yet the third insert
  // names it both times.
  for (const auto &[target, source] :
       {std::pair<FeType *, FeType *>{ptr(model), ptr(poly)}, {ptr(fromPoly), ptr(model)}}) {
    diagnostics.clear();
    FeExprRef cast(dynamicCast(target, value(source)));
    EXPECT_FALSE(cast.node->check(0, cast.node));
    ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3697});
    EXPECT_EQ(diagnostics.insert(0, 2), "ModelPoly");
    EXPECT_EQ(cast.node->type, nullptr);
  }
  // The most-derived mark of a cast to void*.
  FeExprRef h(dynamicCast(ptr(feBuiltinType('v')), value(ptr(poly))));
  h.node->check(0, h.node);
  // The node can be read as a dynamic cast because a cast to void* keeps its node, as the table
  // row for void* and Poly shows.
  EXPECT_EQ(static_cast<FeDynamicCastExpr *>(h.node)->byte, 1);
}

} // namespace
} // namespace orx::fe

namespace orx::fe {
namespace {

// Casts to pointers whose objects are aligned more strictly than the address or the source
// pointer promises, under the same-size warning switch.
TEST_F(CastChecks, MisalignedPointersAreWarnedUnderTheSwitch) {
  // The switches are reached through a global pointer, so the test puts its own object there and
  // remembers the previous one.
  FeMessageGroups groups;
  FeMessageGroups *previous = feMessageGroups();
  feMessageGroups() = &groups;
  FeType *c = feBuiltinType('c');
  FeType *i = feBuiltinType('i');
  FeType *pc = FeType::pointerTo(c, nullptr);
  FeType *pi = FeType::pointerTo(i, nullptr);
  FeType *pd = FeType::pointerTo(feBuiltinType('d'), nullptr);
  FeType *pll = FeType::pointerTo(feBuiltinType('L'), nullptr);
  FeType *pv = FeType::pointerTo(feBuiltinType('v'), nullptr);
  FeType *pci = FeType::pointerTo(FeType::qualifiedVariant(true, false, i), nullptr);
  // The value goes straight into the 64-bit field, and the marks make the number an already
  // checked constant, so that the check can test it as an address.
  auto number = [&](int64_t v) {
    FeExpr *e = makeIntConstExpr(nullptr, FeSrcPos{1, 0, 2, 3}, 0, 0, i);
    static_cast<FeIntConstExpr *>(e)->value = v;
    e->flags = (e->flags & ~kFeExprGenerated) | kFeExprConstant | kFeExprChecked;
    return e;
  };
  // A number is warned about when it is not a multiple of the target's alignment: 6 leaves 2 for
  // int, and 4 leaves 4 for double. A pointer is warned about when its own target promises less:
  // char* promises 1 where int* needs 4, and int* promises 4 where long long* needs 8. The value
  // field is unused when a source type is given.
  struct Case {
    FeType *target;
    FeType *source; // null: the number
    int64_t value;
    bool switchOn;
    bool generated;
    bool warned;
  } cases[] = {
      {pi, nullptr, 6, true, false, true},   // not a multiple of 4
      {pi, nullptr, 8, true, false, false},  //
      {pc, nullptr, 7, true, false, false},  // any address holds a char
      {pd, nullptr, 4, true, false, true},   // double aligns to 8
      {pi, nullptr, 6, false, false, false}, // switch off
      {pi, pc, 0, true, false, true},        // char* to int*
      {pci, pc, 0, true, false, true},       // the target's qualifiers do not count
      {pi, pi, 0, true, false, false},       //
      {pc, pi, 0, true, false, false},       // to a less strict type
      {pll, pi, 0, true, false, true},       // long long aligns to 8 in the generic description
      {pi, pv, 0, true, false, false},       // the source's alignment is not known
      {pi, pc, 0, true, true, false},        // made by the front end
      {pi, pc, 0, false, false, false},      // switch off
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.target->declText() + std::string(" from ") +
                 (k.source ? k.source->declText() : std::to_string(k.value)));
    // The object is shared by the rows, so each row sets the switch anew, both on and off.
    groups.switches[11] = k.switchOn;
    diagnostics.reports.clear();
    FeExprRef h(cast(k.target, k.source ? value(k.source) : number(k.value)));
    // Set here because the cast helper has just cleared it.
    if (k.generated)
      h.node->flags |= kFeExprGenerated;
    EXPECT_TRUE(h.node->check(0, h.node));
    EXPECT_EQ(h.node->type, k.target); // the warning never changes the outcome
    if (k.warned) {
      ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3133});
      // Compared with the message table's own text, so the test does not depend on its wording.
      EXPECT_EQ(diagnostics.insert(0, 0), feMessageText(3040));
    } else {
      EXPECT_TRUE(diagnostics.reports.empty());
    }
  }
  // The global must not go on pointing at groups, which ends with this test.
  feMessageGroups() = previous;
}

} // namespace
} // namespace orx::fe
