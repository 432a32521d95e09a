// Interned hide sets: one number per set, whatever the order it was built in.
#include "../src/pp_hide_sets.h"

#include <gtest/gtest.h>

namespace {

using namespace orx::pp;

TEST(PpHideSetsTest, EqualSetsHaveOneNumberHoweverTheyWereBuilt) {
  PpHideSets sets;
  PpHideSet ab = sets.add(sets.add(0, 1), 2);
  PpHideSet ba = sets.add(sets.add(0, 2), 1);
  EXPECT_EQ(ab, ba);
  EXPECT_NE(ab, 0u);
  EXPECT_EQ(sets.add(ab, 1), ab); // already there
  EXPECT_EQ(sets.unite(sets.add(0, 1), sets.add(0, 2)), ab);
  EXPECT_EQ(sets.unite(sets.add(0, 2), sets.add(0, 1)), ab);
  EXPECT_EQ(sets.unite(ab, 0), ab);
  EXPECT_EQ(sets.unite(0, ab), ab);
}

TEST(PpHideSetsTest, MembershipUnionAndIntersection) {
  PpHideSets sets;
  PpHideSet a = sets.add(sets.add(0, 5), 9);
  PpHideSet b = sets.add(sets.add(0, 9), 7);
  EXPECT_TRUE(sets.contains(a, 5));
  EXPECT_FALSE(sets.contains(a, 7));
  EXPECT_FALSE(sets.contains(0, 5));
  PpHideSet u = sets.unite(a, b);
  for (uint32_t atom : {5u, 7u, 9u})
    EXPECT_TRUE(sets.contains(u, atom)) << atom;
  PpHideSet i = sets.intersect(a, b);
  EXPECT_EQ(i, sets.add(0, 9));
  EXPECT_EQ(sets.intersect(a, 0), 0u);
  EXPECT_EQ(sets.intersect(sets.add(0, 5), sets.add(0, 7)), 0u);
  // Asked again, from the remembered answers.
  EXPECT_EQ(sets.unite(b, a), u);
  EXPECT_EQ(sets.intersect(b, a), i);
}

TEST(PpHideSetsTest, ANumberTheTableNeverGaveIsTheEmptySet) {
  PpHideSets sets;
  PpHideSet a = sets.add(0, 3);
  const PpHideSet stale = 1000;
  EXPECT_FALSE(sets.contains(stale, 3));
  EXPECT_EQ(sets.unite(stale, a), a);
  EXPECT_EQ(sets.intersect(stale, a), 0u);
  EXPECT_EQ(sets.add(stale, 3), a);
}

} // namespace
