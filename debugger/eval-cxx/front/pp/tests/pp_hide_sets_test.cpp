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

// Past the tables' first room (a thousand sets, two thousand answers) and after a reset: every
// set still has one number and its members, and a number from before the reset is the empty set.
TEST(PpHideSetsTest, ManySetsThroughTheTablesGrowthAndAReset) {
  PpHideSets sets;
  for (int round = 0; round < 2; ++round) {
    std::vector<PpHideSet> pairs;
    for (uint32_t a = 1; a <= 60; ++a)
      for (uint32_t b = a + 1; b <= 60; ++b)
        pairs.push_back(sets.add(sets.add(0, a), b));
    EXPECT_GT(sets.size(), 1770u);
    size_t k = 0;
    for (uint32_t a = 1; a <= 60; ++a)
      for (uint32_t b = a + 1; b <= 60; ++b, ++k) {
        ASSERT_EQ(sets.unite(sets.add(0, b), sets.add(0, a)), pairs[k]) << a << " " << b;
        ASSERT_TRUE(sets.contains(pairs[k], a) && sets.contains(pairs[k], b));
        ASSERT_FALSE(sets.contains(pairs[k], b + 1));
        ASSERT_EQ(sets.intersect(pairs[k], sets.add(0, a)), sets.add(0, a));
      }
    const PpHideSet last = pairs.back();
    sets.clear();
    EXPECT_EQ(sets.size(), 1u);
    EXPECT_FALSE(sets.contains(last, 60));
    EXPECT_EQ(sets.unite(last, 0), 0u);
  }
}

} // namespace

#include "../src/pp_impl.h"

namespace {

// New pairs of macros all through a long text: drain empties the table between its tokens, so
// that it holds a bounded count of sets whatever the length, and every call still expands.
TEST(PpHideSetsTest, DrainKeepsTheTableSmallOnALongText) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 100; ++i)
    text += "#define A" + std::to_string(i) + "(x) [B" + std::to_string(i) + "(x)]\n#define B" +
            std::to_string(i) + "(x) (x C)\n";
  text += "#define C c\n";
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) {
      const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(j);
      text += a + "(" + b + "(" + a + "))\n";
      expected += "[((" + a + "c)c)]\n";
    }
  orx::pp::PpOptions options;
  options.lineDirectives = false;
  orx::pp::Preprocessor pp(options, nullptr);
  pp.startText(text, "t.c");
  std::string out;
  size_t largest = 0;
  pp.drain([&](std::string_view s) {
    out.append(s);
    largest = std::max(largest, pp.impl().hideSets.size());
  });
  std::string spaced;
  for (char c : out)
    if (c != ' ')
      spaced.push_back(c);
  EXPECT_EQ(spaced, expected);
  EXPECT_LE(pp.impl().hideSets.size(), orx::pp::Preprocessor::Impl::kHideSetsKept + 64);
  EXPECT_LE(largest, orx::pp::Preprocessor::Impl::kHideSetsKept + 64);
}

} // namespace
