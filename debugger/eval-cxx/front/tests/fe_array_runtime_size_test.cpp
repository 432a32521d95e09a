// Arrays whose size is known only at run time, and the element count of nested arrays.
#include "fakes/fe_test_tables.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

class ArrayRuntimeSize : public ::testing::Test {
protected:
  void TearDown() override { feBuiltinTypeCacheClear(); }
  static FeArrayType *array(FeType *element, int32_t bound) {
    FeArrayType *a = FeType::arrayOf(element);
    a->bound = bound;
    return a;
  }
  testing::ScopedIdentTables tables;
};

TEST_F(ArrayRuntimeSize, NestedBoundsMultiplyAndUnknownOnesAreSkipped) {
  FeType *i = feBuiltinType('i');
  struct Case {
    FeArrayType *type;
    uint64_t elements;
  };
  FeArrayType *row = array(i, 4);
  const Case cases[] = {
      {array(i, 7), 7},
      {array(row, 3), 12},
      {array(array(i, 4), -1), 4},
      {array(FeType::qualifiedVariant(true, false, array(i, 5)), 2), 10},
      {array(array(array(i, 2), 3), 0), 0},
  };
  for (const Case &c : cases) {
    uint64_t n = 99;
    EXPECT_FALSE(c.type->isRuntimeSized(&n)) << c.type->declText();
    EXPECT_EQ(n, c.elements) << c.type->declText();
  }
  EXPECT_FALSE(row->isRuntimeSized());
}

TEST_F(ArrayRuntimeSize, ABoundExpressionOrALayoutResultMakesItRuntimeSized) {
  FeType *i = feBuiltinType('i');
  FeArrayType *withBound = array(i, -1);
  feStoreExpr(withBound->boundExpr, makeIntConstExpr(nullptr, FeSrcPos{}, 3, 0, i, 0));
  EXPECT_TRUE(withBound->isRuntimeSized());
  FeArrayType *laidOut = array(i, 2);
  laidOut->layoutResult = 1;
  EXPECT_TRUE(laidOut->isRuntimeSized());
  // An outer array of a runtime-sized one is judged by its own fields and the element type.
  FeArrayType *outer = array(array(i, 2), 3);
  uint64_t n = 0;
  EXPECT_FALSE(outer->isRuntimeSized(&n));
  EXPECT_EQ(n, 6u);
  feStoreExpr(withBound->boundExpr, nullptr);
  EXPECT_FALSE(withBound->isRuntimeSized());
}

} // namespace
} // namespace orx::fe
