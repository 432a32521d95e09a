// The parameter type identity used when names are compressed.
#include "../src/declarations/fe_same_param_type.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

TEST(SameParamType, OneObjectOrAnExactCorrespondence) {
  testing::ScopedIdentTables tables;
  FeType *i = feBuiltinType('i');
  FeArrayType *three = FeType::arrayOf(i), *again = FeType::arrayOf(i);
  three->bound = again->bound = 3;
  const struct {
    FeType *a, *b;
    bool same;
  } cases[] = {
      {i, i, true},
      {three, again, true}, // two objects, one type
      {i, feBuiltinType('l'), false},
      {feBuiltinType('w'), feBuiltinType('w', kFeSignedMod), false}, // one representation only
      {FeType::qualifiedVariant(true, false, i), i, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(feSameParamType(FeParamEntry{c.a}, FeParamEntry{c.b}), c.same)
        << c.a->declText() << " / " << c.b->declText();
  feBuiltinTypeCacheClear();
}

} // namespace
} // namespace orx::fe
