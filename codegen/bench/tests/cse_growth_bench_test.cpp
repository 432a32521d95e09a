// cse_growth_bench at a small scale: the back end compiles both procedures at both levels and
// the benchmark prints a line for each level; a bad argument is refused.
#include "tool_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

TEST(CseGrowthBench, ASmallRunCompilesBothSizesAndPrintsBothLevels) {
  int status = 0;
  const std::string text =
      tool_output(std::string(CSE_GROWTH_BENCH) + " --scale 0.02 --tries 1 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  for (const char *line : {"level 1 ", "level 3 "}) {
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("time ratio ", at), std::string::npos) << text;
  }
  EXPECT_NE(text.find("   400: "), std::string::npos) << text;
  EXPECT_NE(text.find("  6400: "), std::string::npos) << text;
}

TEST(CseGrowthBench, ABadArgumentGivesTheUsageAndStatusTwo) {
  int status = 0;
  const std::string text = tool_output(std::string(CSE_GROWTH_BENCH) + " --scale 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(text.find("usage: cse_growth_bench"), std::string::npos) << text;
}

} // namespace
