/*
 * Checks the drive, current-directory, path-search, path-attribute and page-allocation calls of
 * crtsys.h by running them against real directories, files and memory. The path tests share one
 * temporary directory, and most expected paths come from passing what getcwd reports through
 * windowsForm. The working directory and the current drive belong to the whole process, so the
 * tests that move them hold a CwdGuard; without it a later test would start on another drive or in
 * another directory. Failures are compared by exact number in nearly every case.
 */
#include "crtsys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string windowsForm(const std::string &posix) {
  std::string out = "C:";
  for (char c : posix)
    out += c == '/' ? '\\' : c;
  return out;
}

// ORX_TEST_TMPDIR must be set, since a std::string cannot be made from a null pointer, and must
// name an existing directory, because mkdir adds one level only. The result of mkdir is ignored,
// so a directory left by an earlier test is simply used again.
std::string tempDir() {
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/crtsys_paths";
  mkdir(dir.c_str(), 0755);
  return dir;
}

// Restores the working directory and drive after a test that moves them.
struct CwdGuard {
  char saved[4096];
  unsigned disk = _SysGetCurrentDisk();
  CwdGuard() { EXPECT_NE(getcwd(saved, sizeof saved), nullptr); }
  ~CwdGuard() {
    EXPECT_EQ(chdir(saved), 0);
    _SysSetCurrentDisk(disk);
  }
};

TEST(SysPathsTest, CurrentDiskAndDirectory) {
  CwdGuard guard;
  // Drives count from 1 for A, so 3 is C and 24 is X; 0 and 27 lie just outside the range and are
  // refused.
  EXPECT_EQ(_SysGetCurrentDisk(), 3u);
  EXPECT_EQ(_SysSetCurrentDisk(27), 15);
  EXPECT_EQ(_SysSetCurrentDisk(0), 15);
  ASSERT_EQ(_SysSetCurrentDisk(24), 0);
  EXPECT_EQ(_SysGetCurrentDisk(), 24u);

  std::string dir = tempDir();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  char cwd[4096];
  // The expected path is read back from the system, as dir may pass through a symbolic link that
  // getcwd resolves.
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  std::string expect = windowsForm(cwd);
  expect[0] = 'X';
  char buf[4096];
  unsigned len = sizeof buf;
  ASSERT_EQ(_SysGetCurrentDir(0, buf, &len), 0);
  EXPECT_EQ(std::string(buf), expect);
  EXPECT_EQ(len, expect.size());
  // len is capacity going in and length coming out, without the terminator on success, so it is
  // set again before the next call.
  len = sizeof buf;
  ASSERT_EQ(_SysGetCurrentDir(3, buf, &len), 0);
  EXPECT_EQ(buf[0], 'C');

  // Too small: the size needed comes back and the buffer is untouched.
  char small[4] = "abc";
  len = sizeof small;
  EXPECT_EQ(_SysGetCurrentDir(0, small, &len), 111);
  EXPECT_EQ(len, expect.size() + 1);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(_SysGetCurrentDir(27, buf, &len), 15);

  ASSERT_EQ(chdir("/"), 0);
  len = sizeof buf;
  ASSERT_EQ(_SysGetCurrentDir(0, buf, &len), 0);
  EXPECT_STREQ(buf, "X:\\");
}

TEST(SysPathsTest, SearchPath) {
  CwdGuard guard;
  std::string dir = tempDir();
  std::string sub = dir + "/sub";
  mkdir(sub.c_str(), 0755);
  std::ofstream(dir + "/here.h") << "x";
  std::ofstream(sub + "/there.h") << "y";
  ASSERT_EQ(chdir(dir.c_str()), 0);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string cur = windowsForm(cwd);

  char buf[4096];
  ASSERT_EQ(_SysSearchPath(5, ".;", "here.h", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), cur + "\\here.h");
  // Later list entries, either separator.
  std::string list = ".;" + sub;
  ASSERT_EQ(_SysSearchPath(5, list.c_str(), "there.h", buf, sizeof buf), 0);
  // The directory comes back as the list spells it, forward slashes kept; only the joining
  // separator is a backslash.
  EXPECT_EQ(std::string(buf), sub + "\\there.h");
  EXPECT_EQ(_SysSearchPath(5, ".;", "missing.h", buf, sizeof buf), 2);
  // A rooted name is looked at only as it is.
  std::string rooted = dir + "/here.h";
  ASSERT_EQ(_SysSearchPath(5, ".;", rooted.c_str(), buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), rooted);
  EXPECT_EQ(_SysSearchPath(5, ".;", "\\no\\such\\here.h", buf, sizeof buf), 2);
  // The buffer must hold the whole path.
  EXPECT_EQ(_SysSearchPath(5, ".;", "here.h", buf, static_cast<unsigned>(cur.size() + 7)), 111);
  // "\here.h" adds seven characters and the terminator one: with a cur of 20 characters, 27 bytes
  // are too few and 28 are enough.
  EXPECT_EQ(_SysSearchPath(5, ".;", "here.h", buf, static_cast<unsigned>(cur.size() + 8)), 0);
  EXPECT_EQ(_SysSearchPath(5, nullptr, "here.h", buf, sizeof buf), 87);
  // The list as an environment variable's name.
  setenv("CRTSYS_TEST_PATH", sub.c_str(), 1);
  ASSERT_EQ(_SysSearchPath(1, "CRTSYS_TEST_PATH", "there.h", buf, sizeof buf), 0);
  EXPECT_EQ(std::string(buf), sub + "\\there.h");
  unsetenv("CRTSYS_TEST_PATH");

  // At the root the directory already ends in a separator; the join still adds
  // one.
  ASSERT_EQ(chdir("/"), 0);
  // This needs a /tmp on the machine, and shows that a directory satisfies the search as a file
  // does.
  ASSERT_EQ(_SysSearchPath(5, ".;", "tmp", buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "C:\\\\tmp");
}

TEST(SysPathsTest, PathAttributes) {
  std::string dir = tempDir();
  std::ofstream(dir + "/file.txt") << "x";
  unsigned attr = 0xff;
  ASSERT_EQ(_SysGetPathAttr(dir.c_str(), &attr), 0);
  EXPECT_EQ(attr & SYS_ATTR_DIRECTORY, SYS_ATTR_DIRECTORY);
  std::string file = windowsForm(dir + "/file.txt");
  // attr still holds the directory bit from the call above, so the check below also proves that
  // the call clears it.
  ASSERT_EQ(_SysGetPathAttr(file.c_str(), &attr), 0);
  EXPECT_EQ(attr & SYS_ATTR_DIRECTORY, 0u);
  std::string missing = dir + "/nothing";
  EXPECT_EQ(_SysGetPathAttr(missing.c_str(), &attr), 2);
  std::string deep = dir + "/nothing/deeper";
  EXPECT_NE(_SysGetPathAttr(deep.c_str(), &attr), 0);
  EXPECT_EQ(_SysGetPathAttr(nullptr, &attr), 87);
}

TEST(SysAllocMemTest, PageBlocksZeroedAndWritable) {
  void *block = nullptr;
  ASSERT_EQ(_SysAllocMem(&block, 1048576, SYS_MEM_COMMIT), 0);
  ASSERT_NE(block, nullptr);
  auto *bytes = static_cast<unsigned char *>(block);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1048575], 0);
  std::memset(bytes, 0xab, 1048576);
  EXPECT_EQ(_SysFreeMem(block, 1048576), 0);
  // A size that is not a page multiple is rounded up.
  ASSERT_EQ(_SysAllocMem(&block, 10, SYS_MEM_COMMIT), 0);
  static_cast<unsigned char *>(block)[4095] = 1;
  EXPECT_EQ(_SysFreeMem(block, 10), 0);
  EXPECT_EQ(_SysAllocMem(&block, 0, SYS_MEM_COMMIT), 87);
  EXPECT_EQ(_SysAllocMem(nullptr, 4096, SYS_MEM_COMMIT), 87);
  void *huge = nullptr;
  // With a 64-bit unsigned long this rounds up to 2^64 - 8192 without wrapping, so the request
  // stays impossibly large instead of becoming a small one.
  EXPECT_EQ(_SysAllocMem(&huge, ~0ul - 8192, SYS_MEM_COMMIT), 8);
  EXPECT_EQ(huge, nullptr);
}

} // namespace
