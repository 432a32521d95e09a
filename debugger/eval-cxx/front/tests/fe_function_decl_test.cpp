// Function declarations: matching a function type against an overload chain, the parameter type
// comparison, return-type and linkage checks, and the chain's upkeep.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace orx::fe {
namespace {

using testing::RecordingDiagnostics;

// Hand-built function types are compared with existing declarations, starting from single
// parameters, going on to whole parameter lists and then to a walk along nextOverload; the
// remaining cases edit the chain and check names and linkage. For whole functions, code 0 means
// the same function, 1 another one, 2 a difference only in a parameter's outer qualification, and
// 3 a near miss. Single parameters use another scale, where 1 is the outer difference and 2 the
// mismatch. Diagnostics are recorded apart from the codes, so a result of 0 can still come with
// reports.
class FunctionDeclTest : public ::testing::Test {
protected:
  // A destructor's body runs before the members are destroyed, so the type cache is cleared while
  // the identifier tables still exist.
  ~FunctionDeclTest() override { feBuiltinTypeCacheClear(); }

  FeFunctionType *fn(FeType *result, std::initializer_list<FeType *> params, uint8_t linkage = 0) {
    // Each call builds a separate type object, so two equal signatures match by their structure
    // and not by their address.
    FeFunctionType *f = feNewFunctionType(result);
    for (FeType *p : params)
      f->params.push_back(FeParamEntry{p});
    f->linkage = linkage;
    return f;
  }
  std::unique_ptr<FeFunctionDecl> decl(FeFunctionType *type) {
    auto d = std::make_unique<FeFunctionDecl>(identLookup("f", -1, true), nullptr);
    d->type = type;
    d->position.line = 3;
    return d;
  }
  FeType *i() { return feBuiltinType('i'); }
  FeArrayType *array(FeType *element, int32_t bound) {
    FeArrayType *a = FeType::arrayOf(element);
    // A bound of -1 stands for an array of unknown bound.
    a->bound = bound;
    return a;
  }

  testing::ScopedIdentTables tables;
  FeSrcPos here{1, 9, 2};
};

TEST_F(FunctionDeclTest, ParameterTypesMatchLevelByLevel) {
  FeType *ci = FeType::qualifiedVariant(true, false, i());
  // The order within a pair matters: int[3] against an unknown bound answers 0, but the reverse
  // answers 2. Below a pointer there is no outer level left, so a const that would answer 1 on a
  // plain int answers 2 there.
  const struct {
    FeType *a, *b;
    int answer;
  } cases[] = {
      {i(), i(), 0},
      {i(), ci, 1},                       // outer qualification only
      {i(), FeType::referenceTo(i()), 1}, // outer reference only
      {i(), feBuiltinType('l'), 2},
      {FeType::pointerTo(i(), nullptr), FeType::pointerTo(ci, nullptr), 2}, // inner qualification
      {array(i(), 3), array(i(), -1), 0}, // an unknown bound on the second side matches any
      {array(i(), -1), array(i(), 3), 2},
      {array(i(), 3), array(i(), 4), 2},
      {FeType::pointerTo(array(i(), 3), nullptr), FeType::pointerTo(array(i(), 3), nullptr), 0},
      {FeType::pointerTo(fn(i(), {i()}), nullptr), FeType::pointerTo(fn(i(), {i()}), nullptr), 0},
      {FeType::pointerTo(fn(i(), {i()}), nullptr),
       FeType::pointerTo(fn(i(), {feBuiltinType('c')}), nullptr), 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(feParamTypeMatch(c.a, c.b), c.answer) << c.a->declText() << " / " << c.b->declText();
}

TEST_F(FunctionDeclTest, CompatibilityCodes) {
  RecordingDiagnostics diags;
  auto f = decl(fn(i(), {i()}));
  EXPECT_EQ(f->compatible(fn(i(), {i()}), 0, nullptr, &here, false, false), 0);
  EXPECT_EQ(f->compatible(fn(i(), {FeType::qualifiedVariant(true, false, i())}), 0, nullptr, &here,
                          false, false),
            2);
  EXPECT_EQ(f->compatible(fn(i(), {feBuiltinType('l')}), 0, nullptr, &here, false, false), 1);
  EXPECT_EQ(f->compatible(fn(i(), {i(), i()}), 0, nullptr, &here, false, false), 1);
  // Reporting was on in all four calls. Differing parameters just make another overload, which is
  // no error.
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(FunctionDeclTest, UnknownBoundMatchesEarlierDeclaration) {
  // The earlier declaration plays the second side of the parameter comparison, the one whose
  // unknown bound matches any array.
  auto f = decl(fn(i(), {FeType::pointerTo(array(i(), -1), nullptr)}));
  // f(int (*)[]) first, f(int (*)[3]) after it: the earlier unknown bound matches.
  EXPECT_EQ(f->compatible(fn(i(), {FeType::pointerTo(array(i(), 3), nullptr)}), 0, nullptr, &here,
                          false, true),
            0);
  // Not the other way round.
  auto g = decl(fn(i(), {FeType::pointerTo(array(i(), 3), nullptr)}));
  // The earlier bound is 3 here, so the unknown bound in the new type does not match and the
  // result is another function.
  EXPECT_EQ(g->compatible(fn(i(), {FeType::pointerTo(array(i(), -1), nullptr)}), 0, nullptr, &here,
                          false, true),
            1);
}

TEST_F(FunctionDeclTest, DifferentReturnTypeReportsBothPlaces) {
  RecordingDiagnostics diags;
  auto f = decl(fn(i(), {i()}));
  // The parameters agree, so this is still the same function with code 0; the conflict shows only
  // in the reports.
  EXPECT_EQ(f->compatible(fn(feBuiltinType('l'), {i()}), 0, nullptr, &here, false, false), 0);
  ASSERT_EQ(diags.numbers(), (std::vector<int>{3184, 3377}));
  // The new return type is the first insert and the earlier declaration's is the third.
  EXPECT_EQ(diags.insert(0, 0), "long");
  EXPECT_EQ(diags.insert(0, 2), "int");
  diags.clear();
  // Quiet, or without a real position, nothing is checked.
  EXPECT_EQ(f->compatible(fn(feBuiltinType('l'), {i()}), 0, nullptr, &here, false, true), 0);
  FeSrcPos none{};
  EXPECT_EQ(f->compatible(fn(feBuiltinType('l'), {i()}), 0, nullptr, &none, false, false), 0);
  EXPECT_TRUE(diags.reports.empty());
  // A virtual function with another return type is another function.
  f->flags |= kFeDeclVirtual;
  EXPECT_EQ(f->compatible(fn(feBuiltinType('l'), {i()}), 0, nullptr, &here, false, false), 1);
  // The virtual flag changes the code from 0 to 1, but the reports are still made.
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3184, 3377}));
}

TEST_F(FunctionDeclTest, LinkageChecks) {
  RecordingDiagnostics diags;
  auto f = decl(fn(i(), {i()}, 0));
  // The linkage is passed twice, in the type and as its own argument. Going from 0 to 1 is
  // accepted silently, while 0 to 2 and 3 to 2 below are reported, all three with code 0.
  EXPECT_EQ(f->compatible(fn(i(), {i()}, 1), 1, nullptr, &here, false, false), 0);
  EXPECT_TRUE(diags.reports.empty());
  EXPECT_EQ(f->compatible(fn(i(), {i()}, 2), 2, nullptr, &here, false, false), 0);
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3251, 3377}));
  diags.clear();
  auto c = decl(fn(i(), {i()}, 3));
  EXPECT_EQ(c->compatible(fn(i(), {i()}, 2), 2, nullptr, &here, false, false), 0);
  EXPECT_EQ(diags.numbers(), (std::vector<int>{3072, 3377}));
  diags.clear();
  // Another parameter list under C-like linkages on both sides is a near miss.
  auto d = decl(fn(i(), {feBuiltinType('d')}, 2));
  // Double against int would normally give 1; with linkage 2 on both sides it gives 3, and nothing
  // is reported.
  EXPECT_EQ(d->compatible(fn(i(), {i()}, 2), 2, nullptr, &here, false, false), 3);
  EXPECT_TRUE(diags.reports.empty());
}

TEST_F(FunctionDeclTest, MatchWalksTheChain) {
  auto head = decl(fn(i(), {feBuiltinType('d')}));
  // The entries are released from their unique_ptr because a declaration deletes the rest of its
  // chain, so head will free both.
  FeFunctionDecl *second = decl(fn(i(), {FeType::qualifiedVariant(true, false, i())})).release();
  FeFunctionDecl *third = decl(fn(i(), {i()})).release();
  head->nextOverload = second;
  second->nextOverload = third;
  // Starts at a value that is no result code, so the checks show that it was written.
  int code = -1;
  // The const int entry is met first and would give 2, but the walk goes on to the exact match
  // behind it.
  EXPECT_EQ(matchOverload(head.get(), &code, fn(i(), {i()}), 0, nullptr, &here, false, true),
            third);
  EXPECT_EQ(code, 0);
  // The volatile int differs from both second and third only in outer qualification, and the
  // earlier of the two is returned.
  EXPECT_EQ(matchOverload(head.get(), &code, fn(i(), {FeType::qualifiedVariant(false, true, i())}),
                          0, nullptr, &here, false, true),
            second);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(matchOverload(head.get(), &code, fn(i(), {feBuiltinType('c')}), 0, nullptr, &here,
                          false, true),
            nullptr);
  EXPECT_EQ(code, 1);
  // An entry marked as outside the chain ends the walk.
  second->flags |= 0x80000000u;
  // The third entry would still match exactly, but it lies behind the marked one and is not
  // reached.
  EXPECT_EQ(matchOverload(head.get(), &code, fn(i(), {i()}), 0, nullptr, &here, false, true),
            nullptr);
  EXPECT_EQ(code, 1);
}

TEST_F(FunctionDeclTest, ChainUpkeep) {
  FeIdent *name = identLookup("f", -1, true);
  FeFunctionRecord binding;
  auto *a = new FeFunctionDecl(name, nullptr);
  auto *b = new FeFunctionDecl(name, nullptr);
  a->type = b->type = fn(i(), {});
  binding.decl = a;
  feAddToOverloadSet(&binding, b);
  ASSERT_EQ(a->nextOverload, b);
  // The chain entry is appended once.
  FeFunctionDecl *entry = a->findOrAppendChainEntry();
  // The chain is now a, b, entry, with the marked entry at the tail.
  EXPECT_EQ(b->nextOverload, entry);
  EXPECT_TRUE(entry->marks & FeFunctionDecl::kChainEntry);
  EXPECT_EQ(a->findOrAppendChainEntry(), entry);
  // A new declaration takes the place of the head.
  auto *c = new FeFunctionDecl(name, nullptr);
  c->type = a->type;
  // The new head takes over both the binding and the old head's successor.
  feRelinkOverload(c, a, &binding);
  EXPECT_EQ(binding.decl, c);
  EXPECT_EQ(c->nextOverload, b);
  EXPECT_EQ(a->nextOverload, nullptr);
  // Its link is null by now, so deleting it does not take b and the marked entry along.
  delete a;
  // An unmarked entry goes before the marked one.
  auto *d = new FeFunctionDecl(name, nullptr);
  FeFunctionDecl *head = c;
  feInsertChainEntry(d, &head);
  // The order is now c, b, d, entry: the marked entry stays last.
  EXPECT_EQ(b->nextOverload, d);
  EXPECT_EQ(d->nextOverload, entry);
  delete c; // owns the rest of the chain
}

TEST_F(FunctionDeclTest, ExternalNamesAndPlacement) {
  FeFreeFuncDecl f(identLookup("__PureVirtualCalled", -1, true), nullptr);
  f.flags |= kFeDeclVirtual;
  FeFreeFuncDecl g(identLookup("g", -1, true), nullptr);
  EXPECT_FALSE(g.flags & kFeDeclVirtual);
  EXPECT_TRUE(g.flags & FeExternDecl::kFlagExtern);
  g.type = fn(i(), {}, 2);
  EXPECT_STREQ(g.externalName(), "g"); // C-like linkage keeps the spelling
  g.setExternalName("_g1");
  EXPECT_STREQ(g.externalName(), "_g1");
  EXPECT_EQ(g.placementFirst(), 0u);
  // Only the low eight bits are kept, 0x1ff becoming 0xff, and the ninth must not spill into the
  // first placement.
  g.setPlacementSecond(0x1ff);
  EXPECT_EQ(g.placementFirst(), 0u);
  EXPECT_EQ(g.placementSecondFlags(), 0xff);
  // A copy carries over both the placement flags and the name that was set explicitly.
  FeFunctionDecl copy(g);
  EXPECT_EQ(copy.placementSecondFlags(), 0xff);
  EXPECT_STREQ(copy.externalName(), "_g1");
  FeExternObjectDecl object(identLookup("o", -1, true), nullptr);
  EXPECT_EQ(object.overloadHead(), nullptr);
  EXPECT_STREQ(object.externalName(), "o");
}

TEST_F(FunctionDeclTest, InternalLinkage) {
  FeFreeFuncDecl f(identLookup("f", -1, true), nullptr);
  f.storage = kFeStatic;
  EXPECT_TRUE(f.hasInternalLinkage());
  f.storage = kFeExtern;
  // This flag gives internal linkage by itself, as the last check shows, but an explicit extern
  // storage overrides it.
  f.flags |= 0x00200000;
  EXPECT_FALSE(f.hasInternalLinkage());
  f.storage = 0;
  EXPECT_TRUE(f.hasInternalLinkage());
}

} // namespace
} // namespace orx::fe
