// Conversions of expressions to types: ranks, messages and the trees that applying leaves.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_conversion.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_member_pointer.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// A counted holder of one expression for the length of a test.

class Conversions : public ::testing::Test {
protected:
  // The message counts, the conversion cache, the message groups and the compatibility level are
  // reached through free functions and outlive a single test. The first two are emptied here as
  // well as in TearDown, so a test starts clean whatever ran before it; the other two are saved
  // here and put back there.
  void SetUp() override {
    feResetMessageCounts();
    feConversionCacheClear();
    // Report 3108 depends on this switch, so the tests that expect it need it on. The narrowing
    // test turns it off for its last step and then expects silence.
    groups.switches[15] = 1;
    previousGroups = feMessageGroups();
    // feMessageGroups() gives a reference to the current pointer, so this assignment installs the
    // fixture's own groups, and a test can flip a switch at any moment. The old pointer must be
    // restored before the fixture dies, or the front end would keep an address inside a destroyed
    // object.
    feMessageGroups() = &groups;
    savedCompat = feCompatLevel();
  }
  void TearDown() override {
    feCompatLevel() = savedCompat;
    feMessageGroups() = previousGroups;
    // Left to the fixture's destructor, the classes would go only after TearDown. Clearing them
    // here runs their destructors before the function and builtin types are cleared, and before
    // the live expressions are counted.
    classes.clear();
    feConversionCacheClear();
    feResetMessageCounts();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
    // By now the expression holders local to the test body are gone, so a conversion that leaks or
    // wrongly keeps a node makes the count differ and fails the test that caused it.
    EXPECT_EQ(feLiveExprCount(), liveAtStart);
  }
  // The class is marked defined; a test that needs one merely declared clears the flag afterwards.
  // The second number of a base entry is the offset of the base: with {base, 4, 0} a conversion
  // leaves a node in the tree, with offset 0 it leaves none.
  FeClassType *make(const char *name, std::vector<FeBaseEntry> bases = {}) {
    classes.push_back(std::make_unique<FeClassType>(identLookup(name, -1, true)));
    classes.back()->bases = std::move(bases);
    classes.back()->defined = true;
    return classes.back().get();
  }
  // A value of TYPE made by the user (not by the front end).
  static FeExpr *value(FeType *type, uint32_t marks = 0) {
    // The generated mark is cleared first and the caller's marks are added after it, so a caller
    // can still ask for it: value(fn, kFeExprGenerated) has it, value(fn) does not. The mark
    // changes results, both for functions flagged 0x8 and for the 3571 report.
    FeExpr *e = makeTypedLeafExpr(nullptr, FeSrcPos{1, 0, 3, 4}, type);
    e->flags = (e->flags & ~kFeExprGenerated) | marks | kFeExprChecked;
    return e;
  }
  // A copy of the object a pointer points to: a value, but no temporary of its own.
  static FeExpr *copyThroughPointer(FeType *type) {
    FeExpr *star = makeIndirectExpr(nullptr, FeSrcPos{1, 0, 3, 4}, value(FeType::pointerTo(type, nullptr)));
    // Nothing runs a check over this hand-built tree, so the type of the dereference and the
    // checked mark have to be filled in here.
    star->type = type;
    star->flags |= kFeExprChecked;
    FeExpr *e = value(type);
    e->setPrimaryOperand(star);
    return e;
  }
  // The number is stored as given and not fitted to TYPE, so the caller must pass one that TYPE
  // can hold. Zero also gets kFeExprZero, as in intConstant(0, i), which converts to a pointer
  // where intConstant(1, i) does not.
  static FeExpr *intConstant(int64_t v, FeType *type) {
    FeExpr *e = makeIntConstExpr(nullptr, FeSrcPos{1, 0, 3, 4}, 0, 0, type);
    static_cast<FeIntConstExpr *>(e)->value = v;
    e->flags = (e->flags & ~kFeExprGenerated) | kFeExprConstant | (v ? 0u : uint32_t{kFeExprZero});
    return e;
  }
  // The type is double whatever the precision of the argument. The node carries both
  // kFeExprConstant and kFeExprNotConstantExpr, and a conversion to int must still fold it.
  static FeExpr *floatConstant(long double v) {
    FeExpr *e = makeFloatConstExpr(nullptr, FeSrcPos{1, 0, 3, 4}, v);
    e->type = feBuiltinType('d');
    e->flags = (e->flags & ~kFeExprGenerated) | kFeExprConstant | kFeExprNotConstantExpr;
    return e;
  }
  // A conversion function of CLS to RESULT.
  void conversionFunction(FeClassType *cls, FeType *result, uint8_t qualifiers = 0) {
    FeFunctionType *fn = feNewFunctionType(result);
    // With the default 0 the function is not const, so a const object cannot use it: the same
    // request that ranks 6 on a plain object ranks 0 on a const one.
    fn->qualifiers = qualifiers;
    // The name is built from the result type, so two conversion functions of one class, such as
    // those to int and to long, are separate names and not overloads of one.
    const std::string name = std::string("__op") + result->encodedName();
    feDeclareVariable(identLookup(name.c_str(), -1, true), fn, cls, false, false);
  }

  // A constructor of CLS taking PARAMETER; IMPLICIT: made by the front end (a copy constructor
  // nobody wrote).
  FeFunctionDecl *constructor(FeClassType *cls, FeType *parameter, bool implicit = false) {
    // The constructor returns a pointer to its class. That is why a finished construction shows up
    // in the trees as a dereference around the call.
    FeFunctionType *fn = feNewFunctionType(FeType::pointerTo(cls, nullptr));
    fn->params.push_back(FeParamEntry{parameter});
    auto decl = std::make_unique<FeFunctionDecl>(identLookup("__ct", -1, true), cls);
    decl->type = fn;
    // The mark has to be on the declaration before it is entered below. It decides a contest with
    // a conversion function: an unmarked constructor makes applying fail with 3112, a marked one
    // gives way.
    if (implicit)
      decl->flags |= kFeDeclImplicit;
    // Ownership leaves the unique_ptr here and the declaration is handed to the class. Callers get
    // the pointer to compare with what a tree refers to and must not delete it.
    FeFunctionDecl *d = decl.release();
    // The set of constructors is passed by reference because a new class has none: the first call
    // creates it, and later calls add to it in order of declaration.
    feEnterDecl(d, cls->constructors, cls, false, kFeBindDeclared);
    return d;
  }
  static FeType *constRef(FeClassType *cls) {
    // The const belongs to the class referred to, not to the reference, so the result is the
    // parameter type of an ordinary copy constructor.
    return FeType::referenceTo(FeType::qualifiedVariant(true, false, cls));
  }

  // Members are destroyed in reverse order, so the identifier tables, declared first, outlast the
  // classes and groups that follow.
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  // Each class sits behind its own pointer, so growing the vector does not move it and the
  // addresses make() returned stay good until the vector is cleared.
  std::vector<std::unique_ptr<FeClassType>> classes;
  FeMessageGroups groups;
  FeMessageGroups *previousGroups = nullptr;
  bool savedCompat = true;
  // Read while the fixture is being built, after the members above and before SetUp or the test
  // body can create an expression.
  long liveAtStart = feLiveExprCount();
};

// Each row ranks a fresh value with applying turned off. Callers can then try several targets on
// one expression, which only works if a trial leaves the node, its type, its spelling and its
// flags alone, and reports nothing.
TEST_F(Conversions, RanksLeaveTheExpressionAsItWas) {
  FeType *c = feBuiltinType('c');
  FeType *i = feBuiltinType('i');
  FeType *l = feBuiltinType('l');
  FeType *pc = FeType::pointerTo(c, nullptr);
  FeType *cc = FeType::qualifiedVariant(true, false, c);
  FeType *pcc = FeType::pointerTo(cc, nullptr);
  FeType *ppc = FeType::pointerTo(pc, nullptr);
  FeType *ppcc = FeType::pointerTo(pcc, nullptr);
  // Adding const below the first level needs const on the levels above it. So char** to const
  // char** ranks 0, since it would let a const char* be stored through it, while char** to const
  // char* const* ranks 18.
  FeType *pcpcc = FeType::pointerTo(FeType::qualifiedVariant(true, false, pcc), nullptr);
  FeType *pv = FeType::pointerTo(feBuiltinType('v'), nullptr);
  FeType *pcv =
      FeType::pointerTo(FeType::qualifiedVariant(true, false, feBuiltinType('v')), nullptr);
  FeType *seg = FeType::pointerTo(c, nullptr, true);
  FeArrayType *arr = FeType::arrayOf(i);
  arr->bound = 10;
  FeType *pi = FeType::pointerTo(i, nullptr);
  FeType *ci = FeType::qualifiedVariant(true, false, i);
  FeType *ri = FeType::referenceTo(i);
  FeType *rci = FeType::referenceTo(ci);
  FeEnumType e(identLookup("E", -1, true));
  FeClassType *base = make("Base");
  FeClassType *derived = make("Derived", {{base, 0, 0}});
  FeClassType *vbase = make("VBase");
  // The last number sets this base apart from the plain one above. A cast from Base* down to
  // Derived* ranks 16, but one from VBase* to VDerived* is refused with rank 0 and message 3273.
  FeClassType *vderived = make("VDerived", {{vbase, 0, 1}});
  FeClassType *other = make("Other");
  FeType *pb = FeType::pointerTo(base, nullptr);
  FeType *pd = FeType::pointerTo(derived, nullptr);
  FeType *pvb = FeType::pointerTo(vbase, nullptr);
  FeType *pvd = FeType::pointerTo(vderived, nullptr);
  FeType *po = FeType::pointerTo(other, nullptr);
  FeType *rb = FeType::referenceTo(base);
  // Member pointers convert the opposite way from object pointers, because a member of Base exists
  // in every Derived. Base to Derived is implicit with rank 10; the way back needs a cast and
  // ranks 16.
  FeType *mpb = FeType::memberPointerTo(i, nullptr, base, nullptr);
  FeType *mpd = FeType::memberPointerTo(i, nullptr, derived, nullptr);
  FeType *fn = feNewFunctionType(i);
  FeType *pfn = FeType::pointerTo(fn, nullptr);
  const uint32_t lv = kFeExprLvalue | kFeExprModifiable;
  const uint32_t cast = kFeConvExplicit;
  // A reference target wants this flag or a cast. An int lvalue to int& ranks 0 without flags and
  // 18 with this one. The row that binds a const int to int& also counts on the compatibility
  // level being on; the reference test turns it off and gets 0.
  const uint32_t init = kFeConvReferenceInit;
  // Rank 0 means no conversion. In these rows 18 is the same type, added const, or an array or
  // function becoming a pointer; 14 a promotion such as char to int; 10 derived to base; 8 other
  // standard conversions; and 16 a pointer, enum or reference conversion made under the cast flag.
  // A cast does not keep the implicit rank: Derived* to Base* is 10 without it and 16 with it.
  struct Case {
    FeType *source;
    uint32_t marks;
    FeType *target;
    uint32_t flags;
    int rank;
    int message;
  } cases[] = {
      {pc, 0, pcc, 0, 18, 0},       {pcc, 0, pc, 0, 0, 0},
      {pcc, 0, pc, cast, 16, 0},    {ppc, 0, ppcc, 0, 0, 0},
      {ppc, 0, pcpcc, 0, 18, 0},    {pd, 0, pb, 0, 10, 0},
      {pd, 0, pb, cast, 16, 0},     {pb, 0, pd, 0, 0, 0},
      {pb, 0, pd, cast, 16, 0},     {pvb, 0, pvd, cast, 0, 3273},
      {po, 0, pb, 0, 0, 0},         {po, 0, pb, cast, 16, 0},
      {pc, 0, pv, 0, 8, 0},         {pcc, 0, pv, 0, 0, 0},
      {pcc, 0, pcv, 0, 8, 0},       {pc, 0, seg, 0, 17, 0},
      {arr, 0, pi, 0, 18, 0},       {i, 0, pc, 0, 0, 0},
      {i, 0, pc, cast, 16, 0},      {pc, 0, c, cast, 0, 3225},
      {pc, 0, l, cast, 8, 0},       {fn, 0, pfn, 0, 18, 0},
      {fn, 0, l, cast, 8, 0},       {mpb, 0, mpd, 0, 10, 0},
      {mpd, 0, mpb, 0, 0, 0},       {mpd, 0, mpb, cast, 16, 0},
      {i, 0, &e, 0, 0, 0},          {i, 0, &e, cast, 16, 0},
      {&e, 0, i, 0, 14, 0},         {c, 0, i, 0, 14, 0},
      {i, 0, c, 0, 8, 0},           {ci, 0, ci, 0, 18, 0},
      {ci, 0, i, 0, 18, 0},         {i, 0, ci, 0, 18, 0},
      {ci, lv, l, 0, 8, 0},         {ri, lv, l, 0, 8, 0},
      {i, lv, ri, 0, 0, 0},         {i, lv, ri, init, 18, 0},
      {ci, lv, ri, init, 18, 0},    {i, 0, rci, init, 18, 0},
      {i, 0, ri, cast, 16, 0},      {derived, lv, rb, init, 10, 0},
      {derived, 0, base, 0, 10, 0}, {base, 0, base, 0, 18, 0},
      {base, 0, derived, 0, 0, 0},  {pc, 0, feBuiltinType('v'), 0, 8, 0},
  };
  for (const Case &k : cases) {
    FeExprRef h(value(k.source, k.marks));
    FeExpr *before = h.node;
    // The flags are copied out because `before` points to the very node being ranked; reading them
    // through it afterwards would compare the node with itself.
    const uint32_t flagsBefore = before->flags;
    int message = 0;
    EXPECT_EQ(k.target->implicitRank(k.flags, h.node, nullptr, false, &message), k.rank)
        << k.source->declText() << " -> " << k.target->declText() << " flags " << k.flags;
    // The slot starts at 0 for each row and is filled for just two of the refusals, 3273 and 3225.
    // The others give rank 0 and leave it alone, so a caller cannot take an untouched slot for
    // success.
    EXPECT_EQ(message, k.message) << k.source->declText() << " -> " << k.target->declText();
    EXPECT_EQ(h.node, before);
    EXPECT_EQ(h.node->type, k.source);
    EXPECT_EQ(h.node->typeSpelling, nullptr);
    EXPECT_EQ(h.node->flags, flagsBefore);
  }
  EXPECT_TRUE(diagnostics.reports.empty());
  // A const object of a derived class converts to its base too.
  FeExprRef h(value(FeType::qualifiedVariant(true, false, derived), lv));
  EXPECT_EQ(base->implicitRank(0, h.node, nullptr, false), 10);
}

TEST_F(Conversions, FunctionsWhoseLinkageIsInTheirNameKeepTheirAddress) {
  FeFunctionType *fn = feNewFunctionType(feBuiltinType('i'));
  // This flag takes the address away from a function the user names: the pointer conversion falls
  // from 18 in the table above to 0, and even the cast to long falls from 8 to 0. The same operand
  // marked as generated still ranks 18.
  fn->functionFlags = 0x8;
  FeType *pfn = FeType::pointerTo(fn, nullptr);
  FeExprRef user(value(fn));
  EXPECT_EQ(pfn->implicitRank(0, user.node, nullptr, false), 0);
  EXPECT_EQ(feBuiltinType('l')->implicitRank(kFeConvExplicit, user.node, nullptr, false), 0);
  FeExprRef made(value(fn, kFeExprGenerated));
  EXPECT_EQ(pfn->implicitRank(0, made.node, nullptr, false), 18);
}

TEST_F(Conversions, MemberFunctionsAndNullMemberPointers) {
  FeClassType *cls = make("C");
  FeFunctionType *fn = feNewFunctionType(feBuiltinType('i'));
  // Same flag as in the previous test, but here the target is a member pointer, and an operand
  // written by the user still converts, becoming an address-of node with the member pointer's
  // type.
  fn->functionFlags = 0x8;
  FeType *mp = FeType::memberPointerTo(fn, nullptr, cls, nullptr);
  {
    FeExprRef h(value(fn));
    EXPECT_EQ(mp->implicitRank(0, h.node, nullptr, true), 18);
    EXPECT_EQ(h.node->kindCode(), 31);
    EXPECT_EQ(h.node->type, mp);
  }
  {
    FeExprRef h(intConstant(0, feBuiltinType('i')));
    EXPECT_EQ(mp->implicitRank(0, h.node, nullptr, true), 8);
    // The null value's record: no function, no adjustment.
    EXPECT_EQ(h.node->kindCode(), 0);
    EXPECT_EQ(h.node->type, mp);
    // Starting from 0 shows that the -1 checked below was really read from the record and is not a
    // leftover of the variable.
    int64_t fdisp = 0;
    EXPECT_TRUE(feStoredConstant(h.node, "__fdisp", fdisp));
    EXPECT_EQ(fdisp, -1);
    EXPECT_TRUE(h.node->flags & kFeExprZero);
  }
}

// The third argument is the typedef to leave on the node. The first conversion passes the one
// already there and keeps it; the second runs on the same node with none, so dropping const must
// also drop the spelling, or the node would go on calling itself CI while being a plain int.
TEST_F(Conversions, TypedefIsKeptOrReplacedByTheTarget) {
  FeType *i = feBuiltinType('i');
  FeType *ci = FeType::qualifiedVariant(true, false, i);
  FeTypeDecl spelled(identLookup("CI", -1, true), nullptr);
  FeExprRef h(value(ci));
  h.node->typeSpelling = &spelled;
  EXPECT_EQ(ci->implicitRank(0, h.node, &spelled, true), 18);
  EXPECT_EQ(h.node->type, ci);
  EXPECT_EQ(h.node->typeSpelling, &spelled);
  EXPECT_EQ(i->implicitRank(0, h.node, nullptr, true), 18);
  EXPECT_EQ(h.node->type, i);
  EXPECT_EQ(h.node->typeSpelling, nullptr);
}

// A missing type is also what a failed application leaves on a node, as in the ambiguous base
// test, so a later conversion has to accept such a node. Even a cast gives rank 0 and invents no
// type.
TEST_F(Conversions, NoTypeConvertsToNothing) {
  FeExprRef h(value(nullptr));
  EXPECT_EQ(feBuiltinType('i')->implicitRank(kFeConvExplicit, h.node, nullptr, true), 0);
  EXPECT_EQ(h.node->type, nullptr);
}

TEST_F(Conversions, ConstantsAreFoldedInPlace) {
  FeType *i = feBuiltinType('i');
  FeType *ui = feBuiltinType('i', kFeUnsignedMod);
  FeType *ull = feBuiltinType('L', kFeUnsignedMod);
  FeType *ll = feBuiltinType('L', kFeSignedMod);
  {
    // Widening follows the sign of the source type, not of the target. The signed -1 is extended
    // with its sign and fills all 64 bits; in the next block the unsigned 0xFFFFFFFF is extended
    // with zeros and stays 4294967295 instead of turning into -1.
    FeExprRef h(intConstant(-1, i));
    EXPECT_EQ(ull->implicitRank(0, h.node, nullptr, true), 8);
    EXPECT_EQ(h.node->kindCode(), 47);
    EXPECT_EQ(static_cast<uint64_t>(h.node->integerValue()), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(h.node->type, ull);
  }
  {
    FeExprRef h(intConstant(0xFFFFFFFFll, ui));
    EXPECT_EQ(ll->implicitRank(0, h.node, nullptr, true), 8);
    EXPECT_EQ(h.node->integerValue(), 0xFFFFFFFFll);
  }
  // Folding cuts the fraction off towards zero. -2.7 tells this from rounding down, which would
  // give -3, and 3.9 tells it from rounding to the nearest, which would give 4.
  for (const auto &[v, want] : {std::pair{2.7L, 2}, {-2.7L, -2}, {3.9L, 3}}) {
    FeExprRef h(floatConstant(v));
    EXPECT_EQ(i->implicitRank(kFeConvExplicit, h.node, nullptr, true), 8);
    ASSERT_EQ(h.node->kindCode(), 47);
    EXPECT_EQ(h.node->integerValue(), want);
    EXPECT_EQ(h.node->type, i);
  }
  diagnostics.clear(); // -1 does not fit an unsigned type: warned
  {
    // Only the low eight bits survive: 300 - 256 = 44. The loss is reported once, and the
    // conversion still succeeds with rank 8.
    FeExprRef h(intConstant(300, i));
    EXPECT_EQ(feBuiltinType('c', kFeUnsignedMod)->implicitRank(0, h.node, nullptr, true), 8);
    EXPECT_EQ(h.node->integerValue(), 44);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3108});
  }
  {
    // Folding works in the other direction as well: the integer node is replaced by a floating one
    // whose type is double, not just by a conversion node around the 7.
    FeExprRef h(intConstant(7, i));
    EXPECT_EQ(feBuiltinType('d')->implicitRank(0, h.node, nullptr, true), 8);
    ASSERT_EQ(h.node->kindCode(), 48);
    EXPECT_EQ(h.node->floatingValue(), 7.0L);
    EXPECT_EQ(h.node->type, feBuiltinType('d'));
  }
}

TEST_F(Conversions, NarrowingIsWarnedByTheSwitches) {
  FeType *c = feBuiltinType('c');
  FeType *i = feBuiltinType('i');
  FeType *l = feBuiltinType('l');
  // The report depends on the sizes. int to char loses bits and is reported, char to int loses
  // none and is silent. long to int, which have equal sizes here, is reported only when switch 11
  // is on too.
  struct Case {
    FeType *source;
    FeType *target;
    bool sameSizeSwitch;
    bool warned;
  } cases[] = {
      {i, c, false, true},
      {c, i, false, false},
      {l, i, false, false},
      {l, i, true, true},
      {feBuiltinType('d'), i, false, true},
  };
  for (const Case &k : cases) {
    // Set anew for every row, so that no row inherits the switch of the one before it.
    groups.switches[11] = k.sameSizeSwitch;
    diagnostics.clear();
    FeExprRef h(value(k.source));
    // The warning does not stop anything: the rank is nonzero and the conversion node is built
    // whether or not a report was made.
    EXPECT_NE(k.target->implicitRank(0, h.node, nullptr, true), 0);
    EXPECT_EQ(diagnostics.numbers(), k.warned ? std::vector<int>{3108} : std::vector<int>{})
        << k.source->declText() << " -> " << k.target->declText();
    EXPECT_EQ(h.node->kindCode(), 54); // a conversion node
  }
  // int to char was reported in the first row; with this switch off the same conversion says
  // nothing.
  groups.switches[15] = 0;
  diagnostics.clear();
  FeExprRef h(value(i));
  c->implicitRank(0, h.node, nullptr, true);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(Conversions, NullPointerConstantsBecomeTypedNulls) {
  FeType *i = feBuiltinType('i');
  FeType *pc = FeType::pointerTo(feBuiltinType('c'), nullptr);
  {
    // The constant is wrapped in a conversion node of the pointer type, not merely retyped, and
    // the zero mark has to survive on it so that the result can still be recognised as null.
    FeExprRef h(intConstant(0, i));
    EXPECT_EQ(pc->implicitRank(0, h.node, nullptr, true), 8);
    ASSERT_EQ(h.node->kindCode(), 54);
    EXPECT_EQ(h.node->type, pc);
    EXPECT_TRUE(h.node->flags & kFeExprZero);
  }
  {
    // (f(), 0): a value of zero that is no constant keeps its side effects.
    FeExprRef h(makeCommaExpr(nullptr, FeSrcPos{}, value(i), intConstant(0, i)));
    // The comma node was never checked, so it has no type of its own yet. Without one the refusal
    // below would prove nothing, since an untyped node converts to nothing anyway.
    h.node->type = i;
    EXPECT_EQ(pc->implicitRank(0, h.node, nullptr, false), 0);
  }
  {
    // Being a constant is not enough, the value must be zero: without a cast an int of 1 does not
    // become a pointer.
    FeExprRef h(intConstant(1, i));
    EXPECT_EQ(pc->implicitRank(0, h.node, nullptr, false), 0);
  }
}

TEST_F(Conversions, ApplyingBuildsTheConversionNodes) {
  FeType *i = feBuiltinType('i');
  FeClassType *base = make("Base");
  FeClassType *derived = make("Derived", {{base, 4, 0}}); // a base at 0 leaves no node
  FeType *pb = FeType::pointerTo(base, nullptr);
  // The array case below must give a pointer to the element type, wrapped in the same kind of node
  // as an ordinary conversion.
  FeArrayType *arr = FeType::arrayOf(i);
  arr->bound = 3;
  {
    FeExprRef h(value(FeType::pointerTo(derived, nullptr)));
    EXPECT_EQ(pb->implicitRank(0, h.node, nullptr, true), 10);
    EXPECT_EQ(h.node->kindCode(), 55);
    EXPECT_EQ(h.node->type, pb);
  }
  {
    // Going down from base to derived needs the explicit flag and leaves a kind of node different
    // from the upward path above, so code that walks the tree can tell the two directions apart.
    FeExprRef h(value(pb));
    EXPECT_EQ(
        FeType::pointerTo(derived, nullptr)->implicitRank(kFeConvExplicit, h.node, nullptr, true),
        16);
    EXPECT_EQ(h.node->kindCode(), 56);
  }
  {
    FeExprRef h(value(arr));
    EXPECT_EQ(FeType::pointerTo(i, nullptr)->implicitRank(0, h.node, nullptr, true), 18);
    EXPECT_EQ(h.node->kindCode(), 54);
  }
  {
    FeExprRef h(value(derived, kFeExprLvalue));
    EXPECT_EQ(base->implicitRank(0, h.node, nullptr, true), 10);
    EXPECT_EQ(h.node->kindCode(), 30); // the base subobject
    EXPECT_EQ(h.node->type, base);
  }
  {
    // An object with side effects is made once, in a temporary: *(Base *)&((t = f()), t).
    FeExprRef h(value(derived, kFeExprSideEffects));
    EXPECT_EQ(base->implicitRank(0, h.node, nullptr, true), 10);
    // Each step down the tree is a static_cast, which is valid only for a node of the expected
    // kind. The kinds are therefore asserted, not just expected, before the next level is read.
    ASSERT_EQ(h.node->kindCode(), 30);
    FeExpr *path = static_cast<FeIndirectExpr *>(h.node)->operand;
    ASSERT_EQ(path->kindCode(), 55);
    FeExpr *address = static_cast<FeBasePathConvertExpr *>(path)->operand;
    ASSERT_EQ(address->kindCode(), 31);
    EXPECT_EQ(static_cast<FeAddressOfExpr *>(address)->operand->kindCode(), 0);
    EXPECT_TRUE(h.node->flags & kFeExprSideEffects);
  }
}

// D contains A twice, once through B1 at offset 0 and once through B2 at offset 4, so there is no
// single address to convert to. Applying reports this itself, and clears the type so that the node
// cannot pass for converted.
TEST_F(Conversions, AmbiguousBaseLeavesNoType) {
  FeClassType *a = make("A");
  FeClassType *b1 = make("B1", {{a, 0, 0}});
  FeClassType *b2 = make("B2", {{a, 0, 0}});
  FeClassType *d = make("D", {{b1, 0, 0}, {b2, 4, 0}});
  FeExprRef h(value(FeType::pointerTo(d, nullptr)));
  EXPECT_EQ(FeType::pointerTo(a, nullptr)->implicitRank(0, h.node, nullptr, true), 0);
  EXPECT_EQ(h.node->type, nullptr);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3117});
}

// A cast between a pointer to an object-model class and a pointer to anything else but void is
// said (3571, the target's and the source's texts), also while only ranking; a compiler-made
// operand is not.
TEST_F(Conversions, CastsBetweenObjectModelAndOtherPointersWarn) {
  FeClassType *model = make("ModelClass");
  // The address of this int only makes the class info pointer non-null, which marks the class as
  // belonging to the object model. There is no class data behind it to read.
  int marker = 0;
  model->tovClassInfo = reinterpret_cast<FeTovClassData *>(&marker);
  // The guard resets the pointer when the test body ends, by whatever way out, and so before
  // TearDown destroys the class.
  struct Release { // a stand-in, not the class's to free
    FeClassType *cls;
    ~Release() { cls->tovClassInfo = nullptr; }
  } release{model};
  FeClassType *plain = make("PlainClass");
  FeType *pm = FeType::pointerTo(model, nullptr);
  FeType *pp = FeType::pointerTo(plain, nullptr);
  FeType *pi = FeType::pointerTo(feBuiltinType('i'), nullptr);
  FeType *pv = FeType::pointerTo(feBuiltinType('v'), nullptr);
  struct Case {
    FeType *target, *source;
    // The first row reports without applying, and the fifth, differing from it in being applied
    // and marked as generated, does not. The rows with void*, and the one whose class has no class
    // info, are silent as well.
    bool apply, generated, warned;
  } cases[] = {
      {pi, pm, false, false, true}, {pm, pi, true, false, true}, {pm, pv, true, false, false},
      {pv, pm, true, false, false}, {pi, pm, true, true, false}, {pi, pp, true, false, false},
  };
  for (const Case &k : cases) {
    diagnostics.clear();
    FeExprRef h(value(k.source));
    if (k.generated)
      h.node->flags |= kFeExprGenerated;
    k.target->implicitRank(kFeConvExplicit, h.node, nullptr, k.apply);
    const std::string text = std::string(k.target->declText()) + " <- " + k.source->declText();
    EXPECT_EQ(diagnostics.numbers(), k.warned ? std::vector<int>{3571} : std::vector<int>{})
        << text;
    // The inserts are read only if exactly one report was made, so a row that fails on the count
    // does not go on to read a report that is not there.
    if (k.warned && diagnostics.numbers().size() == 1) {
      EXPECT_EQ(diagnostics.insert(0, 0), k.target->declText()) << text;
      EXPECT_EQ(diagnostics.insert(0, 1), k.source->declText()) << text;
    }
  }
}

TEST_F(Conversions, CastsBetweenUnrelatedClassesNotDefinedWarn) {
  FeClassType *declaredOnly = make("DeclaredOnly");
  declaredOnly->defined = false;
  FeClassType *one = make("One");
  FeClassType *two = make("Two");
  FeType *pu = FeType::pointerTo(declaredOnly, nullptr);
  FeType *p1 = FeType::pointerTo(one, nullptr);
  FeType *p2 = FeType::pointerTo(two, nullptr);
  // Report 3098 needs three things at once: an explicit cast, switch 16 turned on, and one of the
  // two classes not defined, on either side. Each of the last three rows takes one of them away.
  // The report does not touch the rank, which is 16 for all the casts.
  struct Case {
    FeType *target, *source;
    uint32_t flags;
    bool apply;
    uint8_t switch16;
    int rank;
    bool warned;
  } cases[] = {
      {p1, pu, kFeConvExplicit, false, 1, 16, true}, // also while only ranking
      {pu, p1, kFeConvExplicit, true, 1, 16, true},
      {p1, pu, kFeConvExplicit, true, 0, 16, false}, // the switch is off
      {p1, p2, kFeConvExplicit, true, 1, 16, false}, // both defined
      {p1, pu, 0, true, 1, 0, false},                // no implicit conversion
  };
  for (const Case &k : cases) {
    diagnostics.clear();
    groups.switches[16] = k.switch16;
    FeExprRef h(value(k.source));
    EXPECT_EQ(k.target->implicitRank(k.flags, h.node, nullptr, k.apply), k.rank)
        << k.target->declText() << " <- " << k.source->declText();
    EXPECT_EQ(diagnostics.numbers(), k.warned ? std::vector<int>{3098} : std::vector<int>{})
        << k.target->declText() << " <- " << k.source->declText();
  }
  groups.switches[16] = 0;
}

TEST_F(Conversions, TypesNotDefinedAreReportedWhenApplying) {
  FeEnumType e(identLookup("E", -1, true));
  // An enum that is only declared can still be ranked without a word. Applying reports 3013 and
  // carries on, so one missing definition does not bring follow-up errors about the conversion
  // itself.
  e.defined = false;
  FeType *i = feBuiltinType('i');
  {
    FeExprRef h(value(&e));
    EXPECT_NE(i->implicitRank(0, h.node, nullptr, false), 0);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{}); // ranking only
    EXPECT_NE(feBuiltinType('c')->implicitRank(kFeConvExplicit, h.node, nullptr, true), 0);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3013}); // and the conversion goes on
    EXPECT_NE(h.node->type, nullptr);
  }
  diagnostics.clear();
  {
    // Here the source is complete and the target is the undefined one; the report is the same.
    FeEnumType f(identLookup("F", -1, true));
    FeExprRef h(value(&f));
    EXPECT_EQ(e.implicitRank(kFeConvExplicit, h.node, nullptr, true), 16);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3013});
  }
  diagnostics.clear();
  FeClassType *declaredOnly = make("DeclaredOnly");
  declaredOnly->defined = false;
  FeClassType *other = make("Other");
  // The conversion function is entered although the class is not defined, and ranking finds it.
  // Only applying complains about the missing definition.
  conversionFunction(declaredOnly, i);
  {
    FeExprRef h(value(declaredOnly));
    EXPECT_NE(i->implicitRank(0, h.node, nullptr, false), 0);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{});
    i->implicitRank(0, h.node, nullptr, true);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3013});
  }
  diagnostics.clear();
  FeClassType *later = make("Later");
  later->defined = false;
  // The reports are deliberately not cleared between the rounds, so the single 3013 after the
  // second round shows that the class is reported once and not again at its next use. The rank is
  // ignored, since Other has no conversion to Later.
  for (int round = 0; round < 2; ++round) {
    FeExprRef h(value(other));
    later->implicitRank(0, h.node, nullptr, true);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3013}); // the first use only
  }
}

TEST_F(Conversions, ReferencesBindDirectlyOrToATemporary) {
  FeType *i = feBuiltinType('i');
  FeType *ri = FeType::referenceTo(i);
  FeType *rci = FeType::referenceTo(FeType::qualifiedVariant(true, false, i));
  {
    // Binding directly to an lvalue adds no node: the same expression stays and only its type
    // becomes the reference.
    FeExprRef h(value(i, kFeExprLvalue | kFeExprModifiable));
    FeExpr *before = h.node;
    EXPECT_EQ(ri->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 18);
    EXPECT_EQ(h.node, before);
    EXPECT_EQ(h.node->type, ri);
  }
  {
    FeExprRef h(intConstant(5, i));
    EXPECT_EQ(rci->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 18);
    EXPECT_EQ(h.node->kindCode(), 30); // *((temp = 5), &temp)
    EXPECT_EQ(h.node->type, rci);
    EXPECT_TRUE(diagnostics.reports.empty());
  }
  feCompatLevel() = false;
  {
    // Without the compatibility level a const object binds to no plain reference.
    FeExprRef h(value(FeType::qualifiedVariant(true, false, i), kFeExprLvalue));
    EXPECT_EQ(ri->implicitRank(kFeConvReferenceInit, h.node, nullptr, false), 0);
  }
  {
    // A temporary bound to a plain int& goes through at both settings, but differently: rank 18
    // with report 3284 here, rank 17 with report 3224 once the compatibility level is on.
    FeExprRef h(intConstant(5, i));
    EXPECT_EQ(ri->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 18);
    ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3284});
    EXPECT_EQ(diagnostics.insert(0, 0), "int");
    EXPECT_EQ(diagnostics.insert(0, 1), "int&");
  }
  diagnostics.clear();
  feCompatLevel() = true;
  {
    FeExprRef h(intConstant(5, i));
    EXPECT_EQ(ri->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 17);
    EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3224});
    EXPECT_EQ(h.node->kindCode(), 30);
  }
}

TEST_F(Conversions, ConversionFunctions) {
  FeType *i = feBuiltinType('i');
  FeType *l = feBuiltinType('l');
  FeType *d = feBuiltinType('d');
  FeClassType *one = make("One");
  conversionFunction(one, i);
  {
    FeExprRef h(value(one));
    // The function returns int, so long needs a second, standard step and ranks 4, below the 6 of
    // a direct hit on int. Both stay under the 8 of a plain standard conversion, so a user
    // conversion loses to one.
    EXPECT_EQ(l->implicitRank(0, h.node, nullptr, false), 4);
    EXPECT_EQ(i->implicitRank(0, h.node, nullptr, false), 6);
    EXPECT_EQ(i->implicitRank(0, h.node, nullptr, true), 6);
    EXPECT_EQ(h.node->kindCode(), 37); // the call of the conversion function
    EXPECT_EQ(h.node->type, i);
  }
  {
    // A const object needs a const conversion function.
    FeExprRef h(value(FeType::qualifiedVariant(true, false, one)));
    EXPECT_EQ(i->implicitRank(0, h.node, nullptr, false), 0);
  }
  {
    // Without a target only a request of a kind of type is searched for.
    FeExprRef h(value(one));
    EXPECT_EQ(one->implicitRankFrom(0, h.node, nullptr, nullptr, false, nullptr, nullptr, nullptr),
              0);
    int best = 0;
    // A request for a kind of type works without a target: the int function answers one for an
    // integral type but not the one for a pointer further down. The rank is returned, while the
    // last argument receives a separate figure.
    EXPECT_EQ(one->findConversionFunction(kFeConvWantIntegral, h.node, nullptr, nullptr, false,
                                          nullptr, nullptr, &best),
              6);
    EXPECT_EQ(best, 16);
    EXPECT_EQ(one->findConversionFunction(kFeConvWantPointer, h.node, nullptr, nullptr, false,
                                          nullptr, nullptr, nullptr),
              0);
  }
  FeClassType *two = make("Two");
  conversionFunction(two, i);
  conversionFunction(two, l);
  FeExprRef h(value(two));
  FeConvCandidates ties;
  // int and long both convert to double equally well. Ranking still returns 4 and lists the two
  // functions as tied; applying the same conversion has to choose, so it gives 0, reports 3271
  // followed by one 3111 for each candidate, and leaves the node without a type.
  EXPECT_EQ(d->implicitRank(0, h.node, nullptr, false, nullptr, &ties), 4);
  EXPECT_EQ(ties.decls.size(), 2u);
  EXPECT_EQ(d->implicitRank(0, h.node, nullptr, true), 0);
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3271, 3111, 3111}));
  EXPECT_EQ(diagnostics.insert(0, 0), "Two");
  EXPECT_EQ(diagnostics.insert(0, 1), "double");
  EXPECT_EQ(h.node->type, nullptr);
}

TEST_F(Conversions, AConversionFunctionReturningAReferenceBindsToIt) {
  FeType *i = feBuiltinType('i');
  FeType *ri = FeType::referenceTo(i);
  FeClassType *holder = make("Holder");
  conversionFunction(holder, ri);
  FeExprRef h(value(holder));
  FeConvCandidates found;
  // Ranking hands back the one function it found and leaves the operand typed as the class.
  // Applying makes the call itself the result, with the reference as its type; a dereference on
  // top would mean that a temporary had been put in between.
  EXPECT_EQ(ri->implicitRank(kFeConvReferenceInit, h.node, nullptr, false, nullptr, &found), 6);
  EXPECT_EQ(found.decls.size(), 1u);
  EXPECT_EQ(h.node->type, holder);
  EXPECT_EQ(ri->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 6);
  EXPECT_EQ(h.node->kindCode(), 37);
  EXPECT_EQ(h.node->type, ri);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(Conversions, CopiesOfClassesThatNeedAConstructor) {
  FeClassType *plain = make("Plain");
  plain->classFlags |= 0x1;
  EXPECT_TRUE(plain->isBitwiseCopyable());
  FeClassType *assigned = make("Assigned");
  EXPECT_TRUE(assigned->isBitwiseCopyable()); // not complete yet
  assigned->classFlags |= 0x1 | 0x8000;
  // The class remembers its answer here, and 0 makes it work the answer out again. The first call
  // after this sees flag 0x8000 and answers no; clearing the flag later changes nothing, because
  // the remembered answer is used.
  assigned->bitwiseCopyable = 0;
  EXPECT_FALSE(assigned->isBitwiseCopyable());
  assigned->classFlags &= ~0x8000u;
  EXPECT_FALSE(assigned->isBitwiseCopyable()); // computed once
  FeClassType *copied = make("Copied");
  copied->classFlags |= 0x1 | 0x100000;
  // A value that is no temporary of its own (one would be constructed in the copy's place).
  FeExprRef h(copyThroughPointer(copied));
  // The class has a copy constructor that is not trivial but no constructor declared to call, so
  // the copy is refused and the reason goes to the slot.
  int message = 0;
  EXPECT_EQ(copied->implicitRank(0, h.node, nullptr, false, &message), 0);
  EXPECT_EQ(message, 3227);
  copied->classFlags |= 0x200000; // a trivial copy constructor
  // Without this reset the answer worked out before the flag changed could still be used, and the
  // copy would go on being refused.
  copied->bitwiseCopyable = 0;
  EXPECT_EQ(copied->implicitRank(0, h.node, nullptr, true), 18);
  EXPECT_EQ(h.node->kindCode(), 1); // copied into a temporary
}

TEST_F(Conversions, CallWithOneArgument) {
  FeType *i = feBuiltinType('i');
  FeExprRef call(makeCallWithArgument(value(feNewFunctionType(i)), value(i)));
  EXPECT_EQ(static_cast<FeCallExpr *>(call.node)->args.size(), 1u);
  // A null argument means an empty argument list, not a list holding a null entry.
  FeExprRef none(makeCallWithArgument(value(feNewFunctionType(i)), nullptr));
  EXPECT_EQ(static_cast<FeCallExpr *>(none.node)->args.size(), 0u);
}

TEST_F(Conversions, AnOverloadedNameSelectsTheFunctionOfTheTargetType) {
  FeType *i = feBuiltinType('i');
  FeFunctionType *ofInt = feNewFunctionType(i);
  ofInt->params.push_back(FeParamEntry{i});
  FeFunctionType *ofChar = feNewFunctionType(i);
  ofChar->params.push_back(FeParamEntry{feBuiltinType('c')});
  FeFunctionType *ofLong = feNewFunctionType(i);
  ofLong->params.push_back(FeParamEntry{feBuiltinType('l')});
  FeIdent *f = identLookup("f", -1, true);
  FeFunctionDecl first(f, nullptr);
  first.type = ofInt;
  // The two overloads form a chain, and the name nodes below refer to its head. Selecting the char
  // version therefore has to move past the first declaration.
  first.nextOverload = std::make_unique<FeFunctionDecl>(f, nullptr).release();
  first.nextOverload->type = ofChar;
  // Builds a fresh name that stands for the whole set: it points to the first declaration and has
  // the null node as its type, because no single function type applies until a target picks one.
  auto name = [&] {
    auto *n = std::make_unique<FeNameExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
    n->ident = f;
    n->decl = &first;
    n->type = feNullNode();
    return n;
  };
  FeType *pointer = FeType::pointerTo(ofChar, nullptr);
  {
    FeExprRef h(name());
    // Ranking finds the second overload by the parameter type of the target but leaves the name
    // undecided, so it can be tried against other targets. The flag that forbids picking gives 0,
    // as does a target taking long, which no overload matches.
    EXPECT_EQ(pointer->implicitRank(0, h.node, nullptr, false), 18);
    EXPECT_EQ(h.node->type, feNullNode());
    EXPECT_EQ(pointer->implicitRank(kFeConvNoOverloadPick, h.node, nullptr, false), 0);
    EXPECT_EQ(FeType::pointerTo(ofLong, nullptr)->implicitRank(0, h.node, nullptr, false), 0);
    EXPECT_EQ(pointer->implicitRank(0, h.node, nullptr, true), 18);
    ASSERT_EQ(h.node->kindCode(), 31); // the address of the selected function
    EXPECT_EQ(static_cast<FeAddressOfExpr *>(h.node)->operand->kindCode(), 42);
    // Applying has moved the name from the head of the chain to the selected function; a change of
    // type alone would leave it referring to the int version.
    EXPECT_EQ(static_cast<FeNameExpr *>(static_cast<FeAddressOfExpr *>(h.node)->operand)->decl,
              first.nextOverload);
    EXPECT_EQ(h.node->type, pointer);
  }
}

TEST_F(Conversions, TheCacheKeepsFiftyQueries) {
  FeClassType *cls = make("C");
  conversionFunction(cls, feBuiltinType('i'));
  std::vector<FeType *> targets;
  // Each bound from 1 to 51 makes a different pointer type, so each lookup is a new query and has
  // to miss.
  for (int n = 1; n <= 51; ++n) {
    FeArrayType *t = FeType::arrayOf(feBuiltinType('i'));
    t->bound = n;
    targets.push_back(FeType::pointerTo(t, nullptr));
  }
  FeConversionCacheEntry *entry = nullptr;
  for (FeType *t : targets)
    EXPECT_FALSE(feConversionCacheLookup(cls, t, 0, false, entry));
  // The first query is the 51st most recent: no longer searched.
  EXPECT_EQ(feConversionCacheSize(), 51u);
  EXPECT_FALSE(feConversionCacheLookup(cls, targets[0], 0, false, entry));
  // A search covers the 50 most recent entries. The query for targets[0] was the oldest of 51 and
  // misses, but it takes over the oldest entry instead of adding a 52nd. It is then the most
  // recent, so asking again further down finds it.
  EXPECT_EQ(feConversionCacheSize(), 51u); // the least recently used entry was reused
  EXPECT_TRUE(feConversionCacheLookup(cls, targets[50], 0, false, entry));
  EXPECT_EQ(entry->target, targets[50]);
  EXPECT_TRUE(feConversionCacheLookup(cls, targets[0], 0, false, entry));
  // A class that goes away takes its entries with it.
  classes.clear();
  // The entries are keyed by class, so they must go when the class does, or a later class at the
  // same address could match them. `entry` must not be used after this point.
  EXPECT_EQ(feConversionCacheSize(), 0u);
}

// Conversions to classes through their converting constructors.

TEST_F(Conversions, DeclaringAConstructorGivesTheClassItsSet) {
  FeClassType *num = make("Num");
  EXPECT_EQ(num->constructors, nullptr);
  EXPECT_FALSE(num->classFlags & FeClassType::kHasConstructors);
  FeFunctionDecl *first = constructor(num, feBuiltinType('i'));
  FeFunctionDecl *second = constructor(num, feBuiltinType('d'));
  ASSERT_NE(num->constructors, nullptr);
  EXPECT_TRUE(num->classFlags & FeClassType::kHasConstructors);
  // The set starts with the constructor declared first, and the next one is reached from it, so
  // the chain keeps the order of declaration.
  EXPECT_EQ(num->constructors->decl, first);
  EXPECT_EQ(first->nextDecl(), second);
}

TEST_F(Conversions, AConvertingConstructorRanksSixAndBuildsTheConstruction) {
  FeType *i = feBuiltinType('i');
  FeClassType *num = make("Num");
  FeFunctionDecl *fromInt = constructor(num, i);
  FeExprRef h(value(i, 0));
  // Kept to show that applying moves this very node into the argument list of the call: int to int
  // needs no conversion, so neither a copy nor a wrapper is expected.
  FeExpr *source = h.node;
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, false), 6);
  EXPECT_EQ(h.node, source); // ranking leaves the expression
  EXPECT_EQ(h.node->type, i);
  // Constructors are not considered under the flag that asks for one user conversion only.
  EXPECT_EQ(num->implicitRank(kFeConvNoConstructors, h.node, nullptr, false), 0);

  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 6);
  EXPECT_TRUE(diagnostics.reports.empty());
  // *(&temporary.constructor(source))
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_EQ(h.node->type, num);
  auto *call = dynamic_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand);
  ASSERT_NE(call, nullptr);
  EXPECT_TRUE(call->constructorCall);
  ASSERT_EQ(call->args.size(), 1u);
  EXPECT_EQ(call->args.first->node, source);
  // The callee is a member access whose left side is the temporary being built and whose right
  // side names the chosen constructor.
  auto *dot = dynamic_cast<FeDotExpr *>(call->operand);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(static_cast<FeNameExpr *>(dot->right)->decl, fromInt);
  EXPECT_EQ(dot->left->type, num);
}

TEST_F(Conversions, TheBestConstructorIsChosenAndATieIsNone) {
  FeClassType *num = make("Num");
  FeFunctionDecl *fromInt = constructor(num, feBuiltinType('i'));
  constructor(num, feBuiltinType('l'));
  {
    // short to int is a promotion, to long a conversion: the int constructor.
    FeExprRef h(value(feBuiltinType('s'), 0));
    EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 6);
    auto *call = static_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand);
    EXPECT_EQ(static_cast<FeNameExpr *>(static_cast<FeDotExpr *>(call->operand)->right)->decl,
              fromInt);
  }
  {
    // double converts to both alike.
    FeExprRef h(value(feBuiltinType('d'), 0));
    // double to int and double to long both rank 8, so neither constructor wins. A tie gives the
    // same message, 3208, as having no constructor that fits.
    int message = 0;
    EXPECT_EQ(num->implicitRank(0, h.node, nullptr, false, &message), 0);
    EXPECT_EQ(message, 3208);
  }
}

TEST_F(Conversions, NoConstructorLeavesTheReason) {
  FeClassType *num = make("Num");
  constructor(num, feBuiltinType('i'));
  FeClassType *other = make("Other");
  struct Case {
    FeType *source;
    int message;
  } cases[] = {
      {FeType::pointerTo(feBuiltinType('c'), nullptr), 3208}, // no constructor takes it
      {other, 3228},                                          // another class with no way to Num
  };
  for (const Case &c : cases) {
    // Applying is on, and still nothing is reported and the type stays: the reason is only left in
    // the slot. This differs from a tie between conversion functions, where applying reports by
    // itself and clears the type.
    FeExprRef h(value(c.source, kFeExprLvalue));
    int message = 0;
    EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true, &message), 0);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(h.node->type, c.source);
  }
  EXPECT_TRUE(diagnostics.reports.empty()); // the caller reports what the slot says
}

TEST_F(Conversions, AConstructorAndAConversionFunctionBothApply) {
  FeClassType *num = make("Num");
  FeClassType *src = make("Src");
  conversionFunction(src, num);
  constructor(num, constRef(src));
  FeExprRef h(value(src, kFeExprLvalue));
  // Ranking gives 6 although both ways apply. Only applying finds the conflict, reports 3112 and
  // takes the type away, so a nonzero rank does not promise that applying will succeed.
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, false), 6);
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 0);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3112});
  EXPECT_EQ(diagnostics.insert(0, 0), "Src");
  EXPECT_EQ(diagnostics.insert(0, 1), "Num");
  EXPECT_EQ(h.node->type, nullptr);
}

TEST_F(Conversions, AFrontEndMadeConstructorGivesWayToTheConversionFunction) {
  FeClassType *num = make("Num");
  FeClassType *src = make("Src");
  conversionFunction(src, num);
  // The only difference from the test before is the last argument, which marks the constructor as
  // made by the front end. The conversion function then wins and its call is the result, with no
  // temporary around it.
  constructor(num, constRef(src), true);
  FeExprRef h(value(src, kFeExprLvalue));
  EXPECT_EQ(num->implicitRank(0, h.node, nullptr, true), 6);
  EXPECT_TRUE(diagnostics.reports.empty());
  // The call of the conversion function.
  ASSERT_EQ(h.node->kindCode(), 37);
  EXPECT_FALSE(static_cast<FeCallExpr *>(h.node)->constructorCall);
  EXPECT_EQ(h.node->type, num);
}

TEST_F(Conversions, CopiesThatNeedAConstructor) {
  FeClassType *copied = make("Copied");
  copied->classFlags |= 0x1 | 0x100000; // complete, a copy constructor that is not trivial
  {
    // Without constructors the copy cannot be made.
    FeExprRef h(value(copied, kFeExprLvalue));
    int message = 0;
    EXPECT_EQ(copied->implicitRank(0, h.node, nullptr, false, &message), 0);
    EXPECT_EQ(message, 3227);
  }
  // The same class that was refused just above can be copied once it has a constructor to call.
  constructor(copied, constRef(copied));
  FeExprRef h(value(copied, kFeExprLvalue));
  EXPECT_EQ(copied->implicitRank(0, h.node, nullptr, true), 18);
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_TRUE(
      static_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand)->constructorCall);
  EXPECT_EQ(h.node->type, copied);
  // An rvalue is copied through the constructor too (its reference parameter binds directly).
  FeExprRef r(value(copied, 0));
  EXPECT_EQ(copied->implicitRank(0, r.node, nullptr, false), 18);
  // The flag bars constructors from converting, as with int to Num, but not from copying an object
  // of the same class.
  EXPECT_EQ(copied->implicitRank(kFeConvNoConstructors, r.node, nullptr, false), 18);
  // A constructor that takes the class by value would need itself to copy its argument.
  FeClassType *byValue = make("ByValue");
  byValue->classFlags |= 0x1 | 0x100000;
  constructor(byValue, byValue);
  FeExprRef v(value(byValue, kFeExprLvalue));
  int message = 0;
  // Refusing here keeps the search from going round in circles. Applying is on, yet the operand
  // keeps its type and the reason goes to the slot.
  EXPECT_EQ(byValue->implicitRank(0, v.node, nullptr, true, &message), 0);
  EXPECT_EQ(message, 3227);
  EXPECT_EQ(v.node->type, byValue);
}

TEST_F(Conversions, DerivedToABaseWithACopyConstructor) {
  FeClassType *base = make("Base");
  FeClassType *derived = make("Derived", {{base, 4, 0}});
  {
    constructor(base, constRef(base), true);
    // A front-end-made copy constructor of a plainly copyable class copies the storage: the
    // derived object's address converted to the base, dereferenced.
    FeExprRef h(value(derived, kFeExprLvalue));
    EXPECT_EQ(base->implicitRank(0, h.node, nullptr, false), 10);
    EXPECT_EQ(base->implicitRank(0, h.node, nullptr, true), 10);
    ASSERT_EQ(h.node->kindCode(), 30);
    FeExpr *address = static_cast<FeIndirectExpr *>(h.node)->operand;
    EXPECT_EQ(address->type, FeType::pointerTo(base, nullptr));
    EXPECT_NE(dynamic_cast<FeBasePathConvertExpr *>(address), nullptr);
    EXPECT_EQ(h.node->type, base);
  }
  FeClassType *userBase = make("UserBase");
  FeClassType *userDerived = make("UserDerived", {{userBase, 0, 0}});
  // This copy constructor is not marked as made by the front end, so it has to be called even
  // though the base lies at offset 0 and its storage could be copied. The rank is 10 either way;
  // only the tree differs.
  constructor(userBase, constRef(userBase));
  FeExprRef h(value(userDerived, kFeExprLvalue));
  EXPECT_EQ(userBase->implicitRank(0, h.node, nullptr, true), 10);
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_TRUE(
      static_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand)->constructorCall);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(Conversions, ACastReportsWhatTheConstructorSearchLeft) {
  FeClassType *num = make("Num");
  constructor(num, feBuiltinType('i'));
  FeExprRef h(makeCastExpr(nullptr, FeSrcPos{1, 0, 1, 2}, num,
                           value(FeType::pointerTo(feBuiltinType('c'), nullptr), kFeExprLvalue)));
  // Here the whole path is run: the constructor search leaves 3208 without reporting it, and the
  // check of the cast turns it into a report naming the target and then the source type.
  EXPECT_FALSE(h.node->check(0, h.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3208});
  EXPECT_EQ(diagnostics.insert(0, 0), "Num");
  EXPECT_EQ(diagnostics.insert(0, 1), "char*");
}

TEST_F(Conversions, FunctionalCastsOfClassesConstructATemporary) {
  FeType *i = feBuiltinType('i');
  FeClassType *pair = make("Pair");
  constructor(pair, i);
  // One argument is left out on purpose; these are the counts that an ordinary cast of a single
  // expression cannot express. They must arrive in the call unchanged.
  const size_t counts[] = {0, 2};
  for (size_t count : counts) {
    SCOPED_TRACE(count);
    auto *n = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
    n->target = pair;
    for (size_t k = 0; k < count; ++k)
      n->args.append(value(i, 0));
    FeExprRef h(n);
    EXPECT_TRUE(h.node->check(0, h.node));
    // *(&temporary.constructor(args)), an rvalue of the class.
    ASSERT_EQ(h.node->kindCode(), 30);
    EXPECT_EQ(h.node->type, pair);
    EXPECT_FALSE(h.node->flags & (kFeExprLvalue | kFeExprModifiable));
    auto *call = dynamic_cast<FeCallExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand);
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->constructorCall);
    EXPECT_EQ(call->args.size(), count);
    auto *dot = static_cast<FeDotExpr *>(call->operand);
    EXPECT_EQ(static_cast<FeNameExpr *>(dot->right)->decl, pair->constructors->decl);
    ASSERT_NE(h.node->block, nullptr);
    // The block attached to the result must refer to the same node that the constructor is called
    // on; a second temporary would leave the result and the construction talking about different
    // objects.
    EXPECT_EQ(h.node->block->baseOperand, dot->left); // the temporary
  }
  EXPECT_TRUE(diagnostics.reports.empty());
  // A class without constructors takes no list of arguments.
  FeClassType *plain = make("Plain");
  // Without constructors there is nothing to give two arguments to, so the check fails with 3080
  // instead of building a temporary.
  auto *n = std::make_unique<FeFunctionalCastExpr>(nullptr, FeSrcPos{1, 0, 1, 1}).release();
  n->target = plain;
  n->args.append(value(i, 0));
  n->args.append(value(i, 0));
  FeExprRef h(n);
  EXPECT_FALSE(h.node->check(0, h.node));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3080});
}

TEST_F(Conversions, AConstReferenceBindsToAConstructedTemporary) {
  FeType *i = feBuiltinType('i');
  FeClassType *num = make("Num");
  constructor(num, i);
  FeType *ref = constRef(num);
  FeExprRef h(value(i, 0));
  // Binding the const reference ranks the same 6 as converting to the class itself: the temporary
  // it needs costs nothing in rank.
  EXPECT_EQ(ref->implicitRank(kFeConvReferenceInit, h.node, nullptr, false), 6);
  EXPECT_EQ(ref->implicitRank(kFeConvReferenceInit, h.node, nullptr, true), 6);
  EXPECT_EQ(h.node->type, ref);
  EXPECT_TRUE(diagnostics.reports.empty());
  // The constructor call is inside what the reference binds to.
  bool constructed = false;
  // The tree is searched with a work list instead of along a fixed path, so the test holds however
  // many operand or binary nodes lie between the reference and the constructor call.
  std::vector<FeExpr *> work{h.node};
  while (!work.empty() && !constructed) {
    FeExpr *e = work.back();
    work.pop_back();
    if (auto *call = dynamic_cast<FeCallExpr *>(e))
      constructed = call->constructorCall;
    else if (auto *o = dynamic_cast<FeOperandExpr *>(e); o && o->operand)
      work.push_back(o->operand);
    else if (auto *b = dynamic_cast<FeBinaryExpr *>(e)) {
      if (b->left)
        work.push_back(b->left);
      if (b->right)
        work.push_back(b->right);
    }
  }
  EXPECT_TRUE(constructed);
}

TEST_F(Conversions, ADerivedObjectConvertsToABaseWithoutACopyConstructor) {
  // The base declares a constructor from int only: the copy constructor nobody declared copies
  // the base part.
  FeClassType *base = make("Base");
  constructor(base, feBuiltinType('i'));
  FeClassType *derived = make("Derived", {{base, 4, 0}});
  FeExprRef h(value(derived, kFeExprLvalue));
  // The int constructor cannot take a Derived, and having it declared must not hide the way to the
  // base. The rank is the usual 10, and the tree is a dereferenced base path with no constructor
  // call in it.
  EXPECT_EQ(base->implicitRank(0, h.node, nullptr, false), 10);
  EXPECT_EQ(base->implicitRank(0, h.node, nullptr, true), 10);
  ASSERT_EQ(h.node->kindCode(), 30);
  EXPECT_NE(dynamic_cast<FeBasePathConvertExpr *>(static_cast<FeIndirectExpr *>(h.node)->operand),
            nullptr);
  EXPECT_EQ(h.node->type, base);
  EXPECT_TRUE(diagnostics.reports.empty());
}

} // namespace
} // namespace orx::fe
