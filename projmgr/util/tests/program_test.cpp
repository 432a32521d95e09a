// Programs started with environment blocks; environment entries.
#include "test_files.h"

#include <gtest/gtest.h>

#include "iphplat.hpp"

#include <iexcept.hpp>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Starts a helper program through IphStartProgram and compares the bytes it dumps with the
// arguments and environment it was given; further tests edit environment blocks in memory and
// query the platform. The helper's path comes from ORX_ENVDUMP, which must be set before the run.
// Its first argument is the dump file and its second the exit code it ends with, so a test sees
// both what the child received and what the caller got back. Platform flags, beep counts and
// setenv changes belong to the process and outlast a test.
std::string envdump() { return std::getenv("ORX_ENVDUMP"); }

// Puts a NUL after each entry and one more at the end: {"A=1", "C=1"} gives 4 + 4 + 1 = 9 bytes.
IString block(std::initializer_list<const char *> entries) {
  std::string text;
  for (const char *e : entries)
    text.append(e).push_back('\0');
  text.push_back('\0');
  return IString(text);
}

TEST(StartProgram, BlockAndArgumentsReachTheChild) {
  const std::string dir = folder();
  const std::string out = dir + "/out.bin";
  const IString environment = block({"=C:=C:\\work", "ALPHA=1", "Beta=two words", "ZED="});
  IPH_ULONG code = 99;
  const IPH_ULONG rc = IphStartProgram("", envdump(), IString(out) + " 3 \"a b\" c\\\"d \"\"", 4,
                                       environment, 0, 0, &code, 0, 0, 0);
  EXPECT_EQ(rc, 3u);
  EXPECT_EQ(code, 3u); // stored as well as returned
  std::string expected;
  for (const std::string &arg :
       {envdump(), out, std::string("3"), std::string("a b"), std::string("c\"d"), std::string()})
    expected.append(arg).push_back('\0');
  expected.push_back('\0');
  // The block ends in two NULs and the dump in one, so the last byte is left off. The NUL added
  // before it is an empty string that parts the arguments from the environment.
  expected.append(environment.str(), 0, environment.length() - 1);
  // The temporary stream closes at the end of this statement, so cmp finds the file complete.
  std::ofstream(dir + "/expected.bin", std::ios::binary) << expected;
  EXPECT_EQ(std::system(("cmp -s '" + out + "' '" + dir + "/expected.bin'").c_str()), 0);
  EXPECT_EQ(readBytes(out), expected);
}

TEST(StartProgram, WaitingEmptyNamesAndBlanks) {
  const std::string dir = folder();
  EXPECT_EQ(IphStartProgram("", "", "x", 4, "", 0, 0, nullptr, 0, 0, 0), 87u);
  // Without an exit-code place the call does not wait.
  EXPECT_EQ(IphStartProgram("t", envdump(), IString(dir + "/nowait.bin") + " 5", 4, "", 0, 1,
                            nullptr, 0, 0, 1),
            0u);
  // A program in a folder whose name holds a blank.
  std::filesystem::create_directories(dir + "/with blank");
  std::filesystem::copy_file(envdump(), dir + "/with blank/envdump");
  IPH_ULONG code = 0;
  EXPECT_EQ(IphStartProgram("", IString(dir + "/with blank/envdump"),
                            IString(dir + "/blank.bin") + " 7", 4, "", 0, 0, &code, 0, 0, 0),
            7u);
  // rfind with position 0 tests the start alone, and the NUL after the path shows that argument
  // zero was not split at the blank.
  EXPECT_EQ(readBytes(dir + "/blank.bin").rfind(dir + "/with blank/envdump" + '\0', 0), 0u);
  EXPECT_NE(IphStartProgram("", IString(dir + "/missing program"), "", 4, "", 0, 0, &code, 0, 0, 0),
            0u);
  // The caller's environment when the block is empty.
  ::setenv("ORX_INHERITED", "yes", 1);
  EXPECT_EQ(IphStartProgram("", envdump(), IString(dir + "/inherit.bin") + " 0", 4, "", 0, 0, &code,
                            0, 0, 0),
            0u);
  // The length 19 is 17 characters and two NULs; without it the literal would end at its leading
  // NUL. That NUL also pins the match to the start of an entry.
  EXPECT_NE(readBytes(dir + "/inherit.bin").find(std::string("\0ORX_INHERITED=yes\0", 19)),
            std::string::npos);
}

TEST(EnvironmentBlock, AddingEntries) {
  IString env = block({"A=1", "C=1"});
  UtilAddEnvironVar(env, "B=1");
  EXPECT_EQ(env, block({"A=1", "B=1", "C=1"}));
  // Names match without regard to case, and the new spelling replaces the old one in place.
  UtilAddEnvironVar(env, "c=2");
  EXPECT_EQ(env, block({"A=1", "B=1", "c=2"}));
  UtilAddEnvironVar(env, "Z=9");
  // Four entries of 4 bytes make 16: after an insertion at the end the block closes with one NUL,
  // not two.
  EXPECT_EQ(env.str(), std::string("A=1\0B=1\0c=2\0Z=9\0", 16));
  // The walk brings the block back into its normal form first.
  UtilAddEnvironVar(env, "=C:=C:\\x");
  EXPECT_EQ(env.str(), std::string("=C:=C:\\x\0A=1\0B=1\0c=2\0Z=9\0\0", 26));
  UtilAddEnvironVar(env, "=C:=D:\\y");
  EXPECT_EQ(env.str(), std::string("=C:=D:\\y\0A=1\0B=1\0c=2\0Z=9\0\0", 26));
  IString empty;
  UtilAddEnvironVar(empty, "Q=1");
  EXPECT_EQ(empty.str(), std::string("Q=1\0", 4));
}

TEST(EnvironmentBlock, CurrentDirectoriesAndTheProcessBlock) {
  IString env = block({"A=1"});
  UtilSetCurrentDir(env);
  char cwd[1024];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string text = env.str();
  EXPECT_EQ(text.rfind("=C:=" + std::string(cwd) + '\0', 0), 0u);
  EXPECT_NE(text.find("=Z:="), std::string::npos);
  EXPECT_EQ(text.find("=A:"), std::string::npos);
  EXPECT_EQ(text.find("=B:"), std::string::npos);
  EXPECT_LT(text.find("=Z:="), text.find("A=1"));
  const IString own = IphGetEnvironment();
  // Keeps length() - 2 below from wrapping round in unsigned arithmetic.
  ASSERT_GE(own.length(), 2u);
  EXPECT_EQ(own.str().substr(own.length() - 2), std::string(2, '\0'));
  ::setenv("ORX_SEEN_IN_BLOCK", "1", 1);
  EXPECT_NE(IphGetEnvironment().str().find("ORX_SEEN_IN_BLOCK=1"), std::string::npos);
}

TEST(PlatformQueries, FlagsNamesAndBeeps) {
  EXPECT_TRUE(IphPlatform::isWin32());
  EXPECT_TRUE(IphPlatform::isWinNT());
  EXPECT_EQ(IphPlatform::maxCmdLineLength(), 250u);
  // The flags have the form of GetVersion's result: the high bit marks a system other than NT, and
  // the low byte holds the major version, 4 here and 3 below.
  IphPlatform::setFlags(0xC0000004u); // Windows 95
  EXPECT_TRUE(IphPlatform::isWin95());
  EXPECT_EQ(IphPlatform::maxCmdLineLength(), 128u);
  IphPlatform::setFlags(0x80000003u); // Win32s
  EXPECT_TRUE(IphPlatform::isWin32S());
  EXPECT_EQ(IphPlatform::maxCmdLineLength(), 250u);
  // Puts the real flags back, since they are static and later callers in this process would see
  // the Win32s value.
  IphPlatform::setFlags(GetVersion());
  EXPECT_TRUE(IphPlatform::isNTNewShell());
  EXPECT_EQ(IphIsDBCS(), 0u);
  const DWORD beeps = OrxBeepCount();
  EXPECT_EQ(IphBeep(500, 200), 0u);
  EXPECT_EQ(OrxBeepCount(), beeps + 1);
  EXPECT_THROW(IphBeep(1, 1), IAccessError);
  IPH_ULONG type = 0;
  EXPECT_EQ(IphGetAppType("x.exe", &type), 0u);
  EXPECT_EQ(type, 256u);
  EXPECT_EQ(IphGetAppType("", &type), 87u);
  EXPECT_EQ(IphGetAppType("x.exe", nullptr), 87u);
  // Ties the test to the name of the built program: renaming the executable makes this line fail.
  EXPECT_EQ(getMyExecutableName(0), "orxwutl1_host_tests");
}

TEST(CopyFile, CopiesAndMakesWritable) {
  const std::string dir = folder();
  std::ofstream(dir + "/src.txt") << "content";
  ::chmod((dir + "/src.txt").c_str(), 0444);
  EXPECT_EQ(IphCopyFile(IString(dir + "/dst.txt"), IString(dir + "/src.txt")), 1);
  EXPECT_EQ(readBytes(dir + "/dst.txt"), "content");
  EXPECT_EQ(std::filesystem::status(dir + "/dst.txt").permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::owner_write);
  EXPECT_THROW(IphCopyFile(IString(dir + "/x.txt"), IString(dir + "/none.txt")), IAccessError);
}

} // namespace
