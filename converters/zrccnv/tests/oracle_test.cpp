// Converted scripts judged by llvm-rc-14 and windres.
#include "run_zrccnv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace zrccnv::test {
namespace {

TEST(Oracle, NativeScriptsCompileToTheExpectedResources) {
  auto work = freshDir("oracle");
  std::string command = "/usr/bin/python3 " + (sourceDir() / "oracle/rc_oracle.py").string() + " " +
                        binary().string() + " " + (sourceDir() / "corpus").string() + " " +
                        (work / "run").string() + " 2>&1";
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> chunk;
  std::size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    output.append(chunk.data(), got);
  int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("failures: 0"), std::string::npos) << output;
  // The oracle must have judged the scripts: seven conversions and one round trip, of which
  // at least nine in ten reached the comparison of resources.
  constexpr int kCases = 8;
  constexpr int kFloorPercent = 90;
  int cases = -1, compared = -1;
  auto at = output.rfind("cases ");
  ASSERT_NE(at, std::string::npos) << output;
  ASSERT_EQ(std::sscanf(output.c_str() + at, "cases %d compared %d", &cases, &compared), 2)
      << output;
  EXPECT_GE(cases, kCases) << output;
  EXPECT_GE(compared * 100, kFloorPercent * cases) << output;
}

} // namespace
} // namespace zrccnv::test
