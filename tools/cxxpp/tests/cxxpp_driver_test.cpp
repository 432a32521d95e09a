// cxxpp through the driver: include search order, include names, option lists, exit codes.
#include "cxxpp_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using cxxpptest::capture;
using cxxpptest::cxxpp;
using cxxpptest::env;
using cxxpptest::Output;


std::string dir(const std::string &name) {
  std::string d = env("ORX_TEST_TMPDIR") + "/" + name;
  mkdir(d.c_str(), 0755);
  return d;
}

void write(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The driver's form of a path: current drive "c:", `\` separators.
std::string driverForm(const std::string &posix) {
  std::string out = "c:";
  for (char c : posix)
    out += c == '/' ? '\\' : c;
  return out;
}

TEST(CxxppDriverTest, QuotedIncludesSearchSourceDirThenIThenInclude) {
  std::string top = dir("order");
  std::string src = dir("order/src");
  std::string sub = dir("order/src/sub");
  std::string i1 = dir("order/i1");
  std::string i2 = dir("order/i2");
  std::string envDir = dir("order/env");
  write(src + "/main.c", "#include \"sub/a.h\"\n#include <only_env.h>\n#include <in_src.h>\n");
  write(sub + "/a.h", "#include \"b.h\"\n");
  write(sub + "/b.h", "includer_dir\n"); // gcc takes this one
  write(i2 + "/b.h", "from_i2 __FILE__\n");
  write(envDir + "/b.h", "from_env\n");
  write(envDir + "/only_env.h", "only_env\n");
  write(src + "/in_src.h", "in_src\n");
  write(envDir + "/in_src.h", "angle_skips_source_dir\n");
  std::string cmd = "INCLUDE='" + envDir + "' " + cxxpp() + " -E -P -I '" + i1 + ";" + i2 + "' " +
                    src + "/main.c 2>&1";
  Output o = capture(cmd);
  EXPECT_EQ(o.status, 0) << o.text;
  std::string file = driverForm(i2 + "/b.h");
  std::string quoted;
  for (char c : file) {
    quoted += c;
    if (c == '\\')
      quoted += c;
  }
  EXPECT_EQ(o.text, "from_i2 \"" + quoted + "\"\nonly_env\nangle_skips_source_dir\n");
  // gcc searches the includer's directory first.
  Output g =
      capture("gcc -E -P -undef -nostdinc -x c -I " + i2 + " " + src + "/main.c 2>/dev/null");
  EXPECT_NE(g.text.find("includer_dir"), std::string::npos) << g.text;
  (void)top;
}

TEST(CxxppDriverTest, WithoutIncludeAnEnvOnlyHeaderIsMissing) {
  std::string d = dir("noenv");
  write(d + "/main.c", "#include <nowhere.h>\nafter\n");
  Output o = capture("env -u INCLUDE " + cxxpp() + " -E -P " + d + "/main.c 2>&1");
  EXPECT_NE(o.text.find("(pp 55) [<nowhere.h>]"), std::string::npos) << o.text;
  EXPECT_NE(o.text.find("after"), std::string::npos) << o.text;
}

TEST(CxxppDriverTest, DefineAndUndefineListsInOrder) {
  std::string d = dir("defs");
  write(d + "/main.c", "A B C\n");
  Output o = capture(cxxpp() + " -E -P -DA=1 -UA -UB -DB=2 -DC " + d + "/main.c");
  EXPECT_EQ(o.text, "A 2 1\n");
}

TEST(CxxppDriverTest, ExitCodesAndOptionMessages) {
  Output missing = capture(cxxpp() + " -E " + env("ORX_TEST_TMPDIR") + "/none.c 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.text.find("(pp 27)"), std::string::npos) << missing.text;
  std::string d = dir("nest");
  write(d + "/main.c", "x\n");
  Output bad = capture(cxxpp() + " -E -P --nesting 0 " + d + "/main.c 2>&1");
  EXPECT_EQ(bad.status, 0);
  EXPECT_NE(bad.text.find("3305 [0] [nestinc]"), std::string::npos) << bad.text;
  EXPECT_NE(bad.text.find("x"), std::string::npos) << bad.text;
}

} // namespace
