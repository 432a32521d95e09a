// Preprocessor runs one after another give the same output.
#include "pp_test_support.h"

#include <gtest/gtest.h>

namespace {

std::string expansion(const std::string &text) { return pptest::runText(text, {}, false).out; }

// G(2) becomes 2 + 1, so the group is read, and __LINE__ stands on the fourth line of the text.
TEST(PpCycleTest, RepeatedRunsGiveIdenticalOutput) {
  const std::string text =
      "#define F(a, b) a ## b + #a\n#define G(a) a + 1\n#if G(2) > 2\nF(x, y) __LINE__\n#endif\n";
  const std::string first = expansion(text);
  ASSERT_EQ(first, "xy + \"x\" 4\n");
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(expansion(text), first) << i;
}

// The first text leaves X defined and its #if open. A definition that outlived the run would turn
// the second output into 1 and defined.
TEST(PpCycleTest, SecondRunIsUnaffectedByTheFirst) {
  const std::string a = "#define X 1\n#if 1\nX\n";
  const std::string b = "X\n#ifdef X\ndefined\n#endif\n";
  const std::string fresh = expansion(b);
  expansion(a);
  EXPECT_EQ(expansion(b), fresh);
  EXPECT_EQ(fresh, "X\n");
}

} // namespace
