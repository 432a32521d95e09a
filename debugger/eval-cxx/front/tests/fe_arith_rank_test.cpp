// Ranks of conversions to built-in, void and enumeration types.
#include "fakes/fe_test_tables.h"
#include "fe/fe_ident.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

// Calls feArithmeticRank on one source and target pair at a time and compares the returned rank
// and the message number it leaves behind. In the table 18 stands for the same type, 14 for
// widenings such as short to int, 8 for other allowed conversions, 16 for casts of numbers or of
// another enumeration to an enumeration, and 0 for no conversion. TearDown empties the built-in
// type cache and the function types while the identifier tables, a member, still exist.
class ArithmeticRank : public ::testing::Test {
protected:
  void TearDown() override {
    feBuiltinTypeCacheClear();
    feFunctionTypesClear();
  }
  orx::fe::testing::ScopedIdentTables tables;
};

TEST_F(ArithmeticRank, TableOfSourcesAndTargets) {
  // Two enumerations with different names, so that a conversion between them ranks 0 without a
  // cast and 16 with one. The table keeps their addresses, so they have to outlive the loop.
  FeEnumType e(identLookup("E", -1, true));
  FeEnumType other(identLookup("F", -1, true));
  FeType *i = feBuiltinType('i');
  FeType *ui = feBuiltinType('i', kFeUnsignedMod);
  FeType *s = feBuiltinType('s');
  FeType *c = feBuiltinType('c');
  FeType *uc = feBuiltinType('c', kFeUnsignedMod);
  FeType *l = feBuiltinType('l');
  FeType *f = feBuiltinType('f');
  FeType *d = feBuiltinType('d');
  FeType *r = feBuiltinType('r');
  FeType *w = feBuiltinType('w');
  FeType *v = feBuiltinType('v');
  FeType *pc = FeType::pointerTo(c, nullptr);
  FeType *fn = feNewFunctionType(i);
  // Qualifiers do not count: const int to int and back both rank 18. A reference is looked
  // through, so int& to short ranks 8 just as int to short does.
  FeType *ci = FeType::qualifiedVariant(true, false, i);
  FeType *ri = FeType::referenceTo(i);
  struct Case {
    FeType *source;
    FeType *target;
    bool cast;
    int rank;
    int message;
  } cases[] = {
      {i, i, false, 18, 0},      {s, i, false, 14, 0},   {c, i, false, 14, 0},
      {uc, i, false, 14, 0},     {i, s, false, 8, 0},    {i, ui, false, 8, 0},
      {i, l, false, 8, 0},       {i, c, false, 8, 0},    {f, d, false, 14, 0},
      {d, f, false, 8, 0},       {d, r, false, 8, 0},    {i, d, false, 8, 0},
      {d, i, false, 8, 0},       {w, i, false, 14, 0},   {w, feUnsignedShortType(), false, 14, 0},
      {&e, i, false, 14, 0},     {&e, l, false, 8, 0},   {&e, s, false, 8, 0},
      {&e, d, false, 8, 0},      {i, &e, false, 0, 0},   {i, &e, true, 16, 0},
      {d, &e, true, 16, 0},      {&e, &e, false, 18, 0}, {&other, &e, false, 0, 0},
      {&other, &e, true, 16, 0}, {pc, c, true, 0, 3225}, {pc, s, true, 0, 3225},
      {pc, l, true, 8, 0},       {pc, i, true, 8, 0},    {pc, i, false, 0, 0},
      {pc, d, true, 0, 0},       {pc, &e, true, 8, 0},   {pc, &e, false, 0, 0},
      {fn, l, true, 8, 0},       {fn, c, true, 0, 3225}, {fn, l, false, 0, 0},
      {i, v, false, 8, 0},       {pc, v, false, 8, 0},   {&e, v, false, 8, 0},
      {v, v, false, 18, 0},      {v, i, false, 0, 0},    {ci, i, false, 18, 0},
      {i, ci, false, 18, 0},     {ri, s, false, 8, 0},   {ci, d, false, 8, 0},
  };
  for (const Case &k : cases) {
    // Starts at 0 for each case, because rank 0 alone is ambiguous: char* cast to char gives 0
    // with 3225, while char* to int without a cast gives 0 and no message.
    int message = 0;
    // The function takes the target first, whereas the table lists the source first.
    EXPECT_EQ(feArithmeticRank(k.target, k.source, k.cast, &message), k.rank)
        << k.source->declText() << " -> " << k.target->declText() << (k.cast ? " (cast)" : "");
    EXPECT_EQ(message, k.message) << k.source->declText() << " -> " << k.target->declText();
  }
}

TEST_F(ArithmeticRank, OtherTargetsAreLeftToTheirOwnRules) {
  FeType *i = feBuiltinType('i');
  // -1 means the target is of a kind not ranked here, which differs from 0, the answer for a null
  // source with an int target.
  EXPECT_EQ(feArithmeticRank(FeType::pointerTo(i, nullptr), i), -1);
  EXPECT_EQ(feArithmeticRank(i, nullptr), 0);
  // A null message slot is allowed.
  EXPECT_EQ(feArithmeticRank(feBuiltinType('c'), FeType::pointerTo(i, nullptr), true), 0);
}

} // namespace
} // namespace orx::fe
