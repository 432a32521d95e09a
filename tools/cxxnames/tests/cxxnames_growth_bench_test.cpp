// cxxnames_growth_bench with few names: cxxnames ends well on every size and the benchmark
// prints its lines (the ratios of such small runs judged by no limit); a limit no doubling can
// meet fails the run; a bad argument is refused.
#include "tool_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

TEST(CxxnamesGrowthBench, ASmallRunPrintsItsLines) {
  int status = 0;
  const std::string text = tool_output(
      std::string(CXXNAMES_GROWTH_BENCH) + " --scale 0.0125 --tries 1 --limit 0 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_EQ(text.rfind("long refused qualifier ", 0), 0u) << text;
  EXPECT_NE(text.find("     500: "), std::string::npos) << text;
  EXPECT_NE(text.find("    1000: "), std::string::npos) << text;
  EXPECT_NE(text.find("time ratio "), std::string::npos) << text;
  // The repeated qualifier's three doublings, the first at 16,000 qualifiers scaled down.
  EXPECT_NE(text.find("\nrepeated qualifier "), std::string::npos) << text;
  EXPECT_NE(text.find("     200: "), std::string::npos) << text;
  EXPECT_NE(text.find("    1600: "), std::string::npos) << text;
  // The back-referenced arguments' three doublings, from 8,000 scaled down.
  EXPECT_NE(text.find("\nback-referenced arguments "), std::string::npos) << text;
  EXPECT_NE(text.find("     100: "), std::string::npos) << text;
  EXPECT_NE(text.find("     800: "), std::string::npos) << text;
}

TEST(CxxnamesGrowthBench, ADoublingPastTheLimitFailsTheRun) {
  int status = 0;
  const std::string text = tool_output(
      std::string(CXXNAMES_GROWTH_BENCH) + " --scale 0.0125 --tries 1 --limit 0.01 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 1) << text;
  EXPECT_NE(text.find("the time grew "), std::string::npos) << text;
  EXPECT_NE(text.find(", more than 0.01"), std::string::npos) << text;
}

TEST(CxxnamesGrowthBench, ABadArgumentGivesTheUsageAndStatusTwo) {
  for (const char *args : {"--scale", "--scale 0", "--what", "--limit", "--limit -1"}) {
    int status = 0;
    const std::string text =
        tool_output(std::string(CXXNAMES_GROWTH_BENCH) + " " + args + " 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_NE(text.find("cxxnames_growth_bench"), std::string::npos) << args << ": " << text;
  }
}

} // namespace
