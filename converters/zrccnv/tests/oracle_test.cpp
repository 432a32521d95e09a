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
}

} // namespace
} // namespace zrccnv::test
