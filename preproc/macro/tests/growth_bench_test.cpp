// macro_growth_bench at a small scale: ppdrive ends alike on both sizes of every shape and the
// benchmark prints a line for each; a bad argument is refused.
#include "growth_shapes.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

namespace macro_growth {

TEST(MacroGrowthBench, ASmallRunPrintsALineForEachShape) {
  int status = 0;
  const std::string text =
      tool_output(std::string(MACRO_GROWTH_BENCH) + " --scale 0.01 --tries 1 2>&1", &status);
  ASSERT_TRUE(WIFEXITED(status)) << text;
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  for (const Shape &shape : kGrowthShapes) {
    const size_t at = text.find(std::string(shape.name) + " ");
    ASSERT_NE(at, std::string::npos) << shape.name << "\n" << text;
    EXPECT_NE(text.find("time ratio ", at), std::string::npos) << shape.name << "\n" << text;
  }
}

TEST(MacroGrowthBench, ABadArgumentGivesTheUsageAndStatusTwo) {
  for (const char *args : {"--scale", "--scale 0", "--tries 0", "extra"}) {
    int status = 0;
    const std::string text =
        tool_output(std::string(MACRO_GROWTH_BENCH) + " " + args + " 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    EXPECT_NE(text.find("macro_growth_bench"), std::string::npos) << args << ": " << text;
  }
}

} // namespace macro_growth
