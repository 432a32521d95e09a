// The type correspondence test over arrays and functions, and the override signature test.
#include "fakes/fe_test_tables.h"
#include "fe/fe_check.h"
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
