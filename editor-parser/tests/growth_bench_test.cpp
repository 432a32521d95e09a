// pliscan_growth_bench at a small scale: lsdrive ends well on both sizes of every shape and the
// benchmark prints a line for each; a bad argument is refused.
#include "tool_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

TEST(PliscanGrowthBench, ASmallRunPrintsALineForEachShape) {
  int status = 0;
  const std::string text =
      tool_output(std::string(PLISCAN_GROWTH_BENCH) + " --scale 0.01 --tries 1 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  for (const char *shape : {"margin_past_32_bits", "margins_without_room", "broken_or"}) {
    const size_t at = text.find(std::string(shape) + " ");
    ASSERT_NE(at, std::string::npos) << shape << "\n" << text;
    EXPECT_NE(text.find("time ratio ", at), std::string::npos) << shape << "\n" << text;
  }
}

TEST(PliscanGrowthBench, ABadArgumentGivesTheUsageAndStatusTwo) {
  for (const char *args : {"--scale", "--tries 0", "extra"}) {
    int status = 0;
    const std::string text =
        tool_output(std::string(PLISCAN_GROWTH_BENCH) + " " + args + " 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_NE(text.find("pliscan_growth_bench"), std::string::npos) << args << ": " << text;
  }
}

} // namespace
