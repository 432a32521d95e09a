// macro_growth_bench at a small scale: ppdrive ends alike on both sizes of every shape and the
// benchmark prints a line for each doubling (the ratios of such small runs judged by no limit);
// a limit no doubling can meet fails the run; a bad argument is refused.
#include "growth_shapes.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace macro_growth {

TEST(MacroGrowthBench, ASmallRunPrintsALineForEachShape) {
  int status = 0;
  const std::string text =
      tool_output(std::string(MACRO_GROWTH_BENCH) + " --scale 0.01 --tries 1 --limit 0 2>&1",
                  &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  for (const Shape &shape : kGrowthShapes) {
    size_t at = 0;
    for (int d = 0; d < shape.doublings; ++d) {
      at = text.find(std::string(shape.name) + " ", at);
      ASSERT_NE(at, std::string::npos) << shape.name << " " << d << "\n" << text;
      at = text.find("time ratio ", at);
      EXPECT_NE(at, std::string::npos) << shape.name << "\n" << text;
    }
  }
  // The declared variables from 80 to 640.
  EXPECT_NE(text.find("declared variables                320: "), std::string::npos) << text;
}

TEST(MacroGrowthBench, ADoublingOfTheDeclaredVariablesPastTheLimitFailsTheRun) {
  int status = 0;
  const std::string text = tool_output(
      std::string(MACRO_GROWTH_BENCH) + " --scale 0.01 --tries 1 --limit 0.01 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 1) << text;
  EXPECT_NE(text.find("declared variables: from 80 to 160 the time grew "), std::string::npos)
      << text;
  // The shapes it does not judge are printed, not refused.
  EXPECT_EQ(text.find("deep groups: from"), std::string::npos) << text;
}

TEST(MacroGrowthBench, ABadArgumentGivesTheUsageAndStatusTwo) {
  for (const char *args : {"--scale", "--scale 0", "--tries 0", "extra", "--limit -2"}) {
    int status = 0;
    const std::string text =
        tool_output(std::string(MACRO_GROWTH_BENCH) + " " + args + " 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_NE(text.find("macro_growth_bench"), std::string::npos) << args << ": " << text;
  }
}

} // namespace macro_growth
