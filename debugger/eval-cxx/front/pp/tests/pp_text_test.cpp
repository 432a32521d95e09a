// A token's spelling: short ones held inline, long ones shared by their copies; every edit
// leaves the copies as they were.
#include "pp/pp_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using orx::pp::PpText;

// Lengths on both sides of the inline limit.
const size_t kLengths[] = {0, 1, 18, 19, 20, 21, 64, 1000};

// The letters repeat after 26, so sample(28) ends in "zab"; a different first letter keeps two
// samples distinguishable once joined.
std::string sample(size_t n, char first = 'a') {
  std::string s;
  for (size_t i = 0; i < n; ++i)
    s.push_back(static_cast<char>(first + i % 26));
  return s;
}

TEST(PpText, HoldsWhatItWasGivenTerminated) {
  for (size_t n : kLengths) {
    std::string s = sample(n);
    PpText t(s);
    EXPECT_EQ(t.size(), n);
    EXPECT_EQ(t, s);
    // Building a string from the bare pointer stops at the first NUL, so this fails if the
    // terminator is missing or misplaced.
    EXPECT_EQ(std::string(t.c_str()), s);
    EXPECT_EQ(t.empty(), n == 0);
  }
}

TEST(PpText, CopiesStayWhenTheOriginalChangesOrGoes) {
  for (size_t n : kLengths) {
    std::string s = sample(n);
    std::vector<PpText> copies;
    {
      // The inner block destroys the original before the copies are compared, so they must keep
      // their characters alive without it.
      PpText original(s);
      for (int i = 0; i < 3; ++i)
        copies.push_back(original);
      PpText assigned;
      assigned = original;
      copies.push_back(std::move(assigned));
      // The edit comes while four copies exist, so an append written into shared characters would
      // show up in them below.
      original.append("tail");
      EXPECT_EQ(original, s + "tail");
      original.clear();
      EXPECT_TRUE(original.empty());
    }
    for (const PpText &c : copies)
      EXPECT_EQ(c, s) << n;
    // An assignment that released its old characters before taking the new ones would lose the
    // text here.
    copies[0] = copies[0]; // itself
    EXPECT_EQ(copies[0], s);
    copies[1] = copies[2]; // two copies of one block
    EXPECT_EQ(copies[1], s);
  }
}

TEST(PpText, MovingLeavesTheSourceEmpty) {
  for (size_t n : kLengths) {
    PpText a(sample(n));
    PpText b(std::move(a));
    EXPECT_TRUE(a.empty()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    EXPECT_EQ(b, sample(n));
    PpText c("x");
    c = std::move(b);
    EXPECT_TRUE(b.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(c, sample(n));
  }
}

TEST(PpText, EditsAcrossTheInlineLimit) {
  for (size_t n : kLengths) {
    for (size_t m : kLengths) {
      std::string left = sample(n, 'a');
      std::string right = sample(m, 'A');
      PpText t(left);
      // The second holder makes the append below work on text that may be shared, and shows
      // whether it leaked into the copy.
      PpText keep = t;
      t += right;
      EXPECT_EQ(t, left + right);
      EXPECT_EQ(keep, left);
      t.assign(right);
      EXPECT_EQ(t, right);
      // The view points into the very text being replaced, so the characters must be read before
      // they are overwritten or released. With m = 19 the cut is at 9 and ten characters stay;
      // with m = 0 the text stays empty.
      t = std::string_view(t).substr(t.size() / 2); // a part of its own characters
      EXPECT_EQ(t, right.substr(m / 2));
      t.push_back('!');
      EXPECT_EQ(t.back(), '!');
      t.pop_back();
      EXPECT_EQ(t, right.substr(m / 2));
    }
  }
}

TEST(PpText, ComparesAndJoinsLikeAString) {
  PpText a("abc");
  EXPECT_TRUE(a == "abc");
  EXPECT_TRUE("abc" == a);
  EXPECT_TRUE(a == std::string("abc"));
  EXPECT_TRUE(a != "abd");
  EXPECT_TRUE(a < PpText("abd"));
  EXPECT_EQ(a + "d", "abcd");
  EXPECT_EQ("<" + a + ">", "<abc>");
  EXPECT_EQ(a.find('c'), 2u);
  EXPECT_EQ(a.substr(1), "bc");
  std::string s = a;
  EXPECT_EQ(s, "abc");
}

} // namespace
