// cxxpp_xref_growth_bench with few declarations: cxxpp ends well on every size and the benchmark
// prints its lines; a bad argument is refused.
#include "tool_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace {

TEST(CxxppXrefGrowthBench, ASmallRunPrintsItsLines) {
  int status = 0;
  const std::string text =
      tool_output(std::string(CXXPP_XREF_GROWTH_BENCH) + " --scale 0.002 --tries 1 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  EXPECT_EQ(text.rfind("cross reference ", 0), 0u) << text;
  // 100, 200 and 400 declarations (50,000 to 200,000 scaled), each against twice as many.
  for (const char *size : {"     100: ", "     200: ", "     400: ", "     800: "})
    EXPECT_NE(text.find(size), std::string::npos) << size << text;
  EXPECT_NE(text.find("time ratio "), std::string::npos) << text;
}

TEST(CxxppXrefGrowthBench, ABadArgumentGivesTheUsageAndStatusTwo) {
  for (const char *args : {"--scale", "--scale 0", "--what"}) {
    int status = 0;
    const std::string text =
        tool_output(std::string(CXXPP_XREF_GROWTH_BENCH) + " " + args + " 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_NE(text.find("cxxpp_xref_growth_bench"), std::string::npos) << args << ": " << text;
  }
}

} // namespace
