// Member functions and overload sets in class scopes, the naming class of a member, and the
// redeclaration checks that depend on the parser's context.
#include "fakes/fe_fixture_symbols.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace orx::fe {
namespace {

struct MemberFunctionTest : ::testing::Test {
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  std::unique_ptr<testing::FixtureSymbols> symbols;
  std::vector<std::unique_ptr<FeClassType>> classes;
  FeType intType;

  void SetUp() override {
    feScopeSettings() = FeScopeSettings{};
    feParserContext() = FeParserContext{};
    feResetMessageCounts();
    symbols = std::make_unique<testing::FixtureSymbols>(
        "class B size 8\nclass V size 8\nclass D size 16\nclass E size 16\n"
        "class O size 4\nclass Outer size 4\nclass P size 4\nclass In size 4\n");
  }
  void TearDown() override {
    for (auto &c : classes)
      feStoreCounted(c->enclosing, static_cast<FeScope *>(nullptr));
    // Derived classes go first: their bindings name the bases' declarations.
    while (!classes.empty())
      classes.pop_back();
    feTearDownFileLevel();
    feParserContext() = FeParserContext{};
    feResetMessageCounts();
  }
  FeIdent *id(const char *s) { return identLookup(s, -1, true); }
  FeClassType *makeClass(const char *name, uint8_t key = 68) {
    classes.push_back(std::make_unique<FeClassType>(id(name), key));
    classes.back()->symbolSource = symbols->classNode(name);
    return classes.back().get();
  }
  // A function member of CLS, entered by the test (the class destroys it).
  FeFunctionDecl *function(FeClassType *cls, const char *name, bool isVirtual = false) {
    auto f = std::make_unique<FeFunctionDecl>(id(name), cls);
    if (isVirtual)
      f->flags |= kFeDeclVirtual;
    f->setMemberOffset(0);
    return f.release();
  }
};

TEST_F(MemberFunctionTest, InheritedFunctionsGetTheirBindingClasses) {
  FeClassType *b = makeClass("B"), *v = makeClass("V"), *d = makeClass("D"), *e = makeClass("E");
  feEnterDecl(function(b, "f"), b, false, kFeBindDeclared)->setOffset(5);
  feEnterDecl(function(v, "g"), v, false, kFeBindDeclared)->setOffset(7);
  d->bases = {{b, 0, 0}};
  e->bases = {{v, 4, 1}};

  FeBinding *f = id("f")->findOrdinary(d);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, kFeBindViaNonVirtualBases);
  EXPECT_EQ(typeid(*f), typeid(FeMemberBinding));
  EXPECT_EQ(f->decl, id("f")->findOrdinary(b)->decl);

  FeBinding *g = id("g")->findOrdinary(e);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(typeid(*g), typeid(FeVirtualBaseFunctionBinding));
  EXPECT_EQ(g->kind, kFeBindViaVirtualBase);
  EXPECT_EQ(g->virtualBase(), v);
  EXPECT_EQ(g->offset(), 0u); // the slot word of the base's binding
  g->setOffset(0x12345);      // the slot word holds 16 bits
  EXPECT_EQ(g->offset(), 0x2345u);
  EXPECT_EQ(g->slot, 0x2345u);
}

TEST_F(MemberFunctionTest, HidingFunctionKeepsTheHiddenOnesAndTheirVirtualOverloads) {
  FeClassType *b = makeClass("B"), *d = makeClass("D");
  FeFunctionDecl *first = function(b, "f", true);
  FeFunctionDecl *plain = function(b, "f");
  FeFunctionDecl *third = function(b, "f", true);
  FeBinding *inB = feEnterDecl(first, b, false, kFeBindDeclared);
  feEnterDecl(plain, inB, b, false, kFeBindDeclared);
  feEnterDecl(third, inB, b, false, kFeBindDeclared);
  d->bases = {{b, 0, 0}};
  FeBinding *inherited = id("f")->findOrdinary(d);
  ASSERT_NE(inherited, nullptr);
  ASSERT_EQ(inherited->kind, kFeBindViaNonVirtualBases);

  FeBinding *own = feEnterDecl(function(d, "f"), d, true, kFeBindDeclared);
  ASSERT_EQ(typeid(*own), typeid(FeMemberFunctionBinding));
  EXPECT_EQ(own->hiddenBindings(), inherited);
  EXPECT_EQ(inherited->link, nullptr);
  EXPECT_EQ(d->members.head, own); // the inherited binding left the class's list
  EXPECT_EQ(d->members.tail, own);
  EXPECT_EQ(id("f")->findOrdinary(d), own);
  std::vector<const FeDecl *> recorded;
  for (FeBinding *r = own->functionRecords(); r; r = r->link) {
    EXPECT_EQ(r->kind, kFeBindViaNonVirtualBases);
    recorded.push_back(r->decl);
  }
  std::sort(recorded.begin(), recorded.end());
  std::vector<const FeDecl *> expected{first, third};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(recorded, expected); // the virtual overloads only
  own->setOffset(3);
  EXPECT_EQ(own->offset(), 3u);
  EXPECT_EQ(own->declaredOffset(), 0u); // the declaration's own offset
}

TEST_F(MemberFunctionTest, OverloadSetsChainFromTheBinding) {
  FeClassType *b = makeClass("B");
  FeFunctionDecl *one = function(b, "h");
  FeFunctionDecl *two = function(b, "h");
  FeFunctionDecl *early = function(b, "h");
  early->marks = 0x80;
  FeBinding *binding = feEnterDecl(one, b, false, kFeBindDeclared);
  EXPECT_EQ(feEnterDecl(two, binding, b, false, kFeBindDeclared), binding);
  EXPECT_EQ(feEnterDecl(early, binding, b, false, kFeBindDeclared), binding);
  std::vector<const FeDecl *> chain;
  for (const FeDecl *d = binding->decl->firstDecl(); d; d = d->nextDecl())
    chain.push_back(d);
  EXPECT_EQ(chain, (std::vector<const FeDecl *>{early, one, two}));
  EXPECT_EQ(b->members.head, binding); // one binding for the set
  EXPECT_EQ(b->members.tail, binding);
  // The class destroys the binding's declaration, which takes the rest of the set along.
}

TEST_F(MemberFunctionTest, FunctionsMakeNoMemberOrderRecords) {
  feScopeSettings().memberOrder = true;
  FeClassType *b = makeClass("B");
  feEnterDecl(function(b, "f"), b, false, kFeBindDeclared);
  EXPECT_EQ(b->memberOrder, nullptr);
  auto *m = std::make_unique<FeMemberVarDecl>(id("m"), b).release();
  feEnterDecl(m, b, false, kFeBindDeclared);
  ASSERT_NE(b->memberOrder, nullptr);
  EXPECT_EQ(b->memberOrder->member, m);
}

TEST_F(MemberFunctionTest, NamingClass) {
  FeClassType *base = makeClass("B"), *derived = makeClass("D"), *other = makeClass("O");
  derived->bases = {{base, 0, 0}};
  FeMemberVarDecl member(id("m"), base);
  FeVarDecl global(id("g"), nullptr);
  auto *block = std::make_unique<FeLocalScope>(1, derived).release();
  feRetain(block);

  // a class given
  EXPECT_EQ(feNamingClass(derived, &member, block), derived);
  EXPECT_EQ(feNamingClass(base, &member, block), nullptr); // the member's own class
  EXPECT_EQ(feNamingClass(base, &global, nullptr), base);
  // none given: the nearest class when the member's class is one of its bases
  EXPECT_EQ(feNamingClass(nullptr, &member, block), derived);
  EXPECT_EQ(feNamingClass(nullptr, &member, other), base);
  EXPECT_EQ(feNamingClass(nullptr, &member, nullptr), base);
  EXPECT_EQ(feNamingClass(nullptr, &global, block), nullptr);
  block->close();
  feRelease(block);
}

TEST_F(MemberFunctionTest, RedeclarationAcrossClassScopesAndTemplatePatterns) {
  feScopeSettings().redeclarationSearch = true;
  FeClassType *outer = makeClass("Outer");
  FeVarDecl fresh(id("fresh"), outer);
  fresh.position.line = 3;
  // The file level is searched; the marked class context makes that worth a message.
  EXPECT_TRUE(feCheckRedeclaration(&fresh, outer));
  EXPECT_TRUE(diagnostics.reports.empty());
  feParserContext().classContextMarked = true;
  EXPECT_TRUE(feCheckRedeclaration(&fresh, outer));
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3116});
  EXPECT_EQ(diagnostics.insert(0, 0), "fresh");
  diagnostics.clear();
  feParserContext().classContextMarked = false;

  // Inside a template pattern the parser's current scope is searched instead.
  FeClassType *pattern = makeClass("P", 104);
  auto *current = std::make_unique<FeLocalScope>(1, nullptr).release();
  feRetain(current);
  feDeclareVariable(id("x"), &intType, current, false, true);
  feParserContext().currentScope = current;
  FeVarDecl x(id("x"), pattern);
  EXPECT_FALSE(feCheckRedeclaration(&x, pattern));
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3023, 3378}));
  diagnostics.clear();
  feParserContext().currentScope = nullptr;
  feScopeSettings().redeclarationSearch = false;

  // A class inside a pattern meets the pattern's tags that share their type.
  FeClassType *inner = makeClass("In");
  feStoreCounted(inner->enclosing, static_cast<FeScope *>(pattern));
  FeType paramType, otherType;
  FeBinding *param = feDeclareTypeName(id("T"), &paramType, pattern);
  FeTypeDecl sameType(id("T"), inner), otherTypeDecl(id("T"), inner);
  sameType.type = &paramType;
  otherTypeDecl.type = &otherType;
  EXPECT_TRUE(feCheckRedeclaration(&otherTypeDecl, inner)); // bit 16 clear: not a hit
  param->decl->flags |= kFeDeclSharedType;
  EXPECT_TRUE(feCheckRedeclaration(&sameType, inner));
  EXPECT_TRUE(diagnostics.reports.empty());
  EXPECT_FALSE(feCheckRedeclaration(&otherTypeDecl, inner));
  EXPECT_EQ(diagnostics.numbers(), (std::vector<int>{3023, 3378}));
  current->close();
  feRelease(current);
}

} // namespace
} // namespace orx::fe
