// The class library's trace: scopes and lines in the file named by
// ORX_CLASSLIB_TRACE, nothing without it.
#include "itrace.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::string read(const std::string &path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ITraceTest, ScopesAndLinesAreIndentedByTheOpenScopesOfTheThread) {
  const std::string file = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/itrace.txt";
  // A file left by an earlier run would spoil both the check that nothing is written and the exact
  // comparison at the end.
  std::filesystem::remove(file);
  ::unsetenv("ORX_CLASSLIB_TRACE");
  {
    // The scope closes inside this block, so its leaving line is covered by the check too.
    ITrace off("off()");
    ITrace::write("not written");
    EXPECT_FALSE(ITrace::isTraceEnabled());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  ::setenv("ORX_CLASSLIB_TRACE", file.c_str(), 1);
  {
    ITrace outer("main(int,char**,char**)");
    {
      ITrace inner("KenGuideBook::addEmptyPages()");
      ITrace::write("KenGuideBook::addEmptyPages()");
      // Another thread has scopes of its own.
      std::thread([] { ITrace::write("other thread"); }).join();
    }
    // The inner scope has closed, so one open scope is left and the line gets two blanks.
    ITrace::write(std::string("back"));
  }
  ::unsetenv("ORX_CLASSLIB_TRACE");
  // Each open scope adds two blanks. The join fixes the order: the other thread's line comes
  // before the inner scope closes, without indent.
  EXPECT_EQ(read(file), "+main(int,char**,char**)\n"
                        "  +KenGuideBook::addEmptyPages()\n"
                        "    KenGuideBook::addEmptyPages()\n"
                        "other thread\n"
                        "  -KenGuideBook::addEmptyPages()\n"
                        "  back\n"
                        "-main(int,char**,char**)\n");
}

} // namespace
