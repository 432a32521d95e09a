#include "fe_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

TEST(FePathsTest, Normalize) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {{"c:\\a\\b\\..\\c\\.\\d.h", "c:\\a\\c\\d.h"},
               {".\\x.h", "x.h"},
               {"..\\x.h", "..\\x.h"},
               {"a\\b\\..\\..\\x.h", "x.h"},
               {"\\inc\\x.h", "\\inc\\x.h"}};
  for (const Case &c : cases) {
    std::string p = c.in;
    feNormalizePath(p);
    EXPECT_EQ(p, c.out) << c.in;
  }
}

TEST(FePathsTest, SourceDirectoryAndDrive) {
  EXPECT_EQ(feSourceDirectory("d:\\src\\a.cpp"), "d:\\src");
  EXPECT_EQ(feSourceDirectory("a.cpp"), ".\\");
  EXPECT_EQ(feSourceDirectory("c:a.cpp"), "c:");
  EXPECT_EQ(feSourceDirectory("c:\\a.cpp"), "c:\\");
  EXPECT_EQ(feSourceDirectory("\\a.cpp"), "\\");
  EXPECT_EQ(feWithDrive("\\inc", 'x'), "x:\\inc");
  EXPECT_EQ(feWithDrive("/inc", 'x'), "x:/inc");
  EXPECT_EQ(feWithDrive("\\\\server\\share", 'x'), "\\\\server\\share");
  EXPECT_EQ(feWithDrive("inc", 'x'), "inc");
}

TEST(FePathsTest, PrecompiledName) {
  EXPECT_EQ(fePrecompiledName(""), "rudurev.uro");
  EXPECT_EQ(fePrecompiledName("c:"), "c:rudurev.uro");
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/pch";
  mkdir(dir.c_str(), 0755);
  EXPECT_EQ(fePrecompiledName(dir + "\\"), dir + "\\rudurev.uro");
  EXPECT_EQ(fePrecompiledName(dir + "/none"), dir + "/none");
}

} // namespace
