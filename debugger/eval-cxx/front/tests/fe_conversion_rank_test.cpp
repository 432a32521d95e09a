// The type correspondence test over arrays and functions, and the override signature test.
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"
#include "fe/fe_type_print.h"

#include <gtest/gtest.h>

#include <memory>

namespace orx::fe {
namespace {

class Correspondence : public ::testing::Test {
protected:
  void TearDown() override {
    feCovariantReturns() = true;
    feFunctionTypesClear();
    feBuiltinTypeCacheClear();
  }
  static FeFunctionType *function(FeType *result, std::initializer_list<FeType *> params,
                                  uint8_t qualifiers = 0, bool varargs = false) {
    FeFunctionType *f = feNewFunctionType(result);
    for (FeType *p : params)
      f->params.push_back(FeParamEntry{p});
    f->qualifiers = qualifiers;
    f->varargs = varargs;
    return f;
  }
  testing::ScopedIdentTables tables;
};

TEST_F(Correspondence, ArraysAndFunctions) {
  FeType *i = feBuiltinType('i');
  FeType *c = feBuiltinType('c');
  FeArrayType *a10 = FeType::arrayOf(i);
  a10->bound = 10;
  FeArrayType *b10 = FeType::arrayOf(i);
  b10->bound = 10;
  FeArrayType *a11 = FeType::arrayOf(i);
  a11->bound = 11;
  EXPECT_EQ(feConversionRank(a10, b10), 18);
  EXPECT_EQ(feConversionRank(a10, a11), 0);
  EXPECT_EQ(feConversionRank(function(i, {i, c}), function(i, {i, c})), 18);
  EXPECT_EQ(feConversionRank(function(i, {i}), function(i, {i, i})), 0);
  EXPECT_EQ(feConversionRank(function(i, {i}), function(i, {i}, 0, true)), 0);
  EXPECT_EQ(feConversionRank(function(i, {}), function(feBuiltinType('l'), {})), 0);
  // Member functions of different qualifiers never correspond; volatile counts too.
  EXPECT_EQ(feConversionRank(function(i, {}, kFeQualConst), function(i, {})), 0);
  EXPECT_EQ(feConversionRank(function(i, {}, kFeQualVolatile), function(i, {})), 0);
  EXPECT_EQ(feConversionRank(function(i, {}, kFeQualVolatile), function(i, {}, kFeQualVolatile)),
            18);
}

TEST_F(Correspondence, TypeParametersAreBoundOnFirstComparison) {
  auto parameter = [](const char *name, uint32_t index) {
    return std::make_unique<FeTemplateTypeParamDecl>(identLookup(name, -1, true), nullptr, index);
  };
  FeType *i = feBuiltinType('i');
  FeType *v = feBuiltinType('v');
  auto t = parameter("T", 0);
  EXPECT_EQ(feConversionRank(nullptr, i, false, t.get(), nullptr), 18);
  EXPECT_FALSE(t->flags & kFeDeclUnboundParam);
  EXPECT_EQ(t->type, i);
  // Bound, it stands for its type, on either side.
  EXPECT_EQ(feConversionRank(feBuiltinType('c'), nullptr, false, nullptr, t.get()), 0);
  EXPECT_EQ(feConversionRank(nullptr, i, false, t.get(), nullptr), 18);
  // Through a pointer's base as written.
  auto u = parameter("U", 0);
  FeType *pl = FeType::pointerTo(feBuiltinType('l'), nullptr);
  EXPECT_EQ(feConversionRank(FeType::pointerTo(v, u.get()), pl), 18);
  EXPECT_EQ(u->type, feBuiltinType('l'));
  // Two unbound parameters correspond at the same place of their lists.
  auto a0 = parameter("A0", 0), b0 = parameter("B0", 0), b1 = parameter("B1", 1);
  EXPECT_EQ(feConversionRank(nullptr, nullptr, false, a0.get(), b0.get()), 18);
  EXPECT_EQ(feConversionRank(nullptr, nullptr, false, a0.get(), b1.get()), 0);
  EXPECT_TRUE(a0->flags & kFeDeclUnboundParam);
  // Nothing is bound to a type that itself has an unbound parameter.
  EXPECT_EQ(feConversionRank(nullptr, FeType::pointerTo(v, b1.get()), false, a0.get(), nullptr), 0);
  EXPECT_TRUE(a0->flags & kFeDeclUnboundParam);
}

TEST_F(Correspondence, OverrideSignatures) {
  FeType *i = feBuiltinType('i');
  FeClassType base(identLookup("Base", -1, true));
  FeClassType derived(identLookup("Derived", -1, true));
  derived.bases.push_back({&base, 0, 0});
  FeClassType other(identLookup("Other", -1, true));
  auto ptr = [](FeType *t) -> FeType * { return FeType::pointerTo(t, nullptr); };
  auto cref = [](FeType *t) -> FeType * {
    return FeType::referenceTo(FeType::qualifiedVariant(true, false, t));
  };
  EXPECT_EQ(feMatchOverrideSignature(function(i, {i}), function(i, {i})), 18);
  EXPECT_EQ(feMatchOverrideSignature(function(i, {i}), function(i, {feBuiltinType('c')})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(i, {i}), function(i, {feBuiltinType('c')}), 0,
                                     nullptr, false),
            18);
  EXPECT_EQ(feMatchOverrideSignature(function(i, {}, kFeQualConst), function(i, {})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&derived), {}), function(ptr(&base), {})), 18);
  EXPECT_EQ(feMatchOverrideSignature(function(cref(&derived), {}), function(cref(&base), {})), 18);
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&other), {}), function(ptr(&base), {})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&base), {}), function(ptr(&derived), {})), 0);
  EXPECT_EQ(feMatchOverrideSignature(function(&derived, {}), function(&base, {})), 0);
  feCovariantReturns() = false;
  EXPECT_EQ(feMatchOverrideSignature(function(ptr(&derived), {}), function(ptr(&base), {})), 0);
}

} // namespace
} // namespace orx::fe
