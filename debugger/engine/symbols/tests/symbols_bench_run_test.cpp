// symbols_bench runs over a small count and prints the six ratios that tools/bench-ratio reads.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

TEST(Symbols_Bench, SmallRunPrintsItsRatios) {
  FILE *pipe = popen((std::string(SYMBOLS_BENCH) + " --items 1000 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    text += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
  for (const char *line :
       {"ratio build ascending ", "ratio lookup ascending ", "ratio build descending ",
        "ratio lookup descending ", "ratio build shuffled ", "ratio lookup shuffled "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  FILE *refused = popen((std::string(SYMBOLS_BENCH) + " --items 3 2>/dev/null").c_str(), "r");
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(WEXITSTATUS(pclose(refused)), 2);
}

} // namespace
