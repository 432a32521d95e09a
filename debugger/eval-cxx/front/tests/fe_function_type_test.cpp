// Function types: copies, value types, the placeholder type and default arguments.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

class FunctionTypes : public ::testing::Test {
protected:
  void SetUp() override { feResetMessageCounts(); }
  void TearDown() override {
    feResetMessageCounts();
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  // A function of int parameters, DEFAULTS[i] the text of parameter i's default (or null).
  static FeFunctionType *function(std::initializer_list<const char *> defaults) {
    FeFunctionType *f = feNewFunctionType(feBuiltinType('v'));
    for (const char *d : defaults)
      f->params.push_back(FeParamEntry{feBuiltinType('i'), nullptr, d});
    return f;
  }
  testing::ScopedIdentTables tables;
  testing::RecordingDiagnostics diagnostics;
  FeSrcPos where{1, 0, 4, 2};
};

TEST_F(FunctionTypes, CopiesAndValueTypes) {
  FeType *i = feBuiltinType('i');
  FeFunctionType *f = feNewFunctionType(FeType::referenceTo(i));
  EXPECT_EQ(f->valueType, FeType::pointerTo(i, nullptr));
  f->params.push_back(FeParamEntry{i});
  f->qualifiers = 0x20;
  f->linkage = 3;
  FeFunctionType *copy = feCopyFunctionType(*f);
  EXPECT_NE(copy, f);
  EXPECT_EQ(copy->result, f->result);
  EXPECT_EQ(copy->params.size(), 1u);
  EXPECT_EQ(copy->linkage, 3);
  EXPECT_EQ(copy->qualifiers, 0x20);
  copy->setReturnType(i, nullptr);
  EXPECT_EQ(copy->valueType, i);
  EXPECT_EQ(f->result, FeType::referenceTo(i));
  EXPECT_TRUE(feNullNode()->kindWord & kFeKindPlaceholder);
  EXPECT_EQ(feNullNode(), feNullNode());
}

// A copied function type has plain parameters; cloned parameters keep their defaults.
TEST_F(FunctionTypes, CopiesDropDefaultsAndClonesKeepThem) {
  FeFunctionType *f = function({nullptr, "2"});
  FeFunctionType *copy = feCopyFunctionType(*f);
  ASSERT_EQ(copy->params.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(copy->params[i].type, f->params[i].type);
    EXPECT_EQ(copy->params[i].defaultText, nullptr);
  }
  EXPECT_STREQ(f->params[1].defaultText, "2");
  const std::vector<FeParamEntry> clones = feCloneParams(f->params);
  ASSERT_EQ(clones.size(), 2u);
  EXPECT_EQ(clones[0].defaultText, nullptr);
  EXPECT_STREQ(clones[1].defaultText, "2");
  EXPECT_EQ(clones[1].type, f->params[1].type);
  EXPECT_TRUE(feCloneParams({}).empty());
}

// Clones of a default copy its tokens and count its expression and scopes; releasing the clones
// gives the counts back.
TEST_F(FunctionTypes, ClonedDefaultsCountWhatTheyShare) {
  FeFunctionType *f = function({nullptr});
  FeExpr *e = makeIntConstExpr(nullptr, where, 7, 0, feBuiltinType('i'));
  FeScope *outer = std::make_unique<FeScope>(nullptr).release();
  feRetain(outer); // ours
  FeScope *inner = std::make_unique<FeScope>(outer).release();
  FeToken *t1 = std::make_unique<FeToken>(177).release();
  FeToken *t2 = std::make_unique<FeToken>(201).release();
  t1->next = t2;
  t2->prev = t1;
  FeParamWithDefault &given = f->params[0].defaultArgument;
  given.setExpression(e);
  given.setSavedTokens(t1, inner, outer);
  EXPECT_EQ(e->refCount, 1);
  EXPECT_EQ(inner->refCount, 1);
  EXPECT_EQ(outer->refCount, 3); // ours, the inner scope's and the default's
  {
    const std::vector<FeParamEntry> clones = feCloneParams(f->params);
    const FeParamWithDefault &c = clones[0].defaultArgument;
    EXPECT_EQ(c.expression(), e);
    EXPECT_EQ(e->refCount, 2);
    EXPECT_EQ(inner->refCount, 2);
    ASSERT_NE(c.tokens(), nullptr);
    EXPECT_NE(c.tokens(), t1);
    EXPECT_EQ(c.tokens()->kind, 177);
    ASSERT_NE(c.tokens()->next, nullptr);
    EXPECT_EQ(c.tokens()->next->kind, 201);
    EXPECT_EQ(c.tokens()->next->prev, c.tokens());
    EXPECT_TRUE(clones[0].hasDefault());
    // A plain copy of the type takes none of it.
    FeFunctionType *copy = feCopyFunctionType(*f);
    EXPECT_FALSE(copy->params[0].hasDefault());
    EXPECT_EQ(e->refCount, 2);
  }
  EXPECT_EQ(e->refCount, 1);
  EXPECT_EQ(inner->refCount, 1);
  // The type's destruction releases the default: the inner scope goes and lets the outer go.
  feFunctionTypesClear();
  EXPECT_EQ(outer->refCount, 1);
  feRelease(outer);
}

// A redeclaration's default expression moves into the first declaration's type.
TEST_F(FunctionTypes, MergedDefaultsMoveTheExpression) {
  FeVarDecl decl(identLookup("f", -1, true), nullptr);
  decl.state &= ~0x40u;
  FeFunctionType *first = function({nullptr});
  decl.type = first;
  FeFunctionType *again = function({"5"});
  FeExpr *e = makeIntConstExpr(nullptr, where, 5, 0, feBuiltinType('i'));
  again->params[0].defaultArgument.setExpression(e);
  again->mergeDefaultArguments(&decl, where, true);
  EXPECT_EQ(first->params[0].defaultArgument.expression(), e);
  EXPECT_FALSE(again->params[0].hasDefault());
  EXPECT_EQ(e->refCount, 1);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(FunctionTypes, DefaultArgumentsAreMerged) {
  FeVarDecl decl(identLookup("f", -1, true), nullptr);
  decl.state &= ~0x40u;
  FeFunctionType *first = function({nullptr, "2"});
  first->mergeDefaultArguments(nullptr, where, false);
  decl.type = first;
  FeFunctionType *again = function({"1", nullptr});
  again->mergeDefaultArguments(&decl, where, true);
  EXPECT_STREQ(first->params[0].defaultText, "1");
  EXPECT_STREQ(first->params[1].defaultText, "2");
  EXPECT_EQ(again->params[0].defaultText, nullptr);
  EXPECT_TRUE(diagnostics.reports.empty());
  // The same default once more.
  function({"1", nullptr})->mergeDefaultArguments(&decl, where, false);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3069});
  diagnostics.clear();
  decl.flags |= 0x80000000u;
  function({"1", nullptr})->mergeDefaultArguments(&decl, where, true);
  EXPECT_TRUE(diagnostics.reports.empty());
}

TEST_F(FunctionTypes, DefaultsMustEndTheList) {
  function({"1", nullptr})->mergeDefaultArguments(nullptr, where, false);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3149});
  diagnostics.clear();
  // A first declaration takes its own type.
  FeVarDecl decl(identLookup("g", -1, true), nullptr);
  decl.state |= 0x40;
  FeFunctionType *f = function({nullptr, "2"});
  f->mergeDefaultArguments(&decl, where, false);
  EXPECT_EQ(decl.type, f);
  EXPECT_TRUE(diagnostics.reports.empty());
  // A redeclaration that leaves a gap before the old default.
  decl.state &= ~0x40u;
  FeVarDecl other(identLookup("h", -1, true), nullptr);
  other.state &= ~0x40u;
  other.type = function({nullptr, nullptr, "3"});
  function({"1", nullptr, nullptr})->mergeDefaultArguments(&other, where, false);
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3149});
}

} // namespace
} // namespace orx::fe
