#include "crtsys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

std::string sysFilesTempDir() {
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/crtsys_files";
  mkdir(dir.c_str(), 0755);
  return dir;
}

std::string sysFilesWindowsForm(const std::string &posix) {
  std::string out = "C:";
  for (char c : posix)
    out += c == '/' ? '\\' : c;
  return out;
}

void setModificationTime(const std::string &path, time_t when) {
  const timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

TEST(SysFilesTest, StatReportsModificationTimeSizeAndKind) {
  const std::string dir = sysFilesTempDir();
  const std::string file = dir + "/Stamp.h";
  std::ofstream(file) << "12345";
  setModificationTime(file, 1000000123);
  struct _stat st {};
  // Either separator, a drive, and another case all reach the file.
  for (const std::string &name : {file, sysFilesWindowsForm(file), dir + "/stamp.H"}) {
    SCOPED_TRACE(name);
    st = {};
    ASSERT_EQ(_stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000123);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_TRUE(S_ISREG(st.st_mode));
  }
  ASSERT_EQ(_stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(SysFilesTest, StatPrefersTheExactSpelling) {
  const std::string dir = sysFilesTempDir() + "/exact";
  mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/a.h") << "1";
  std::ofstream(dir + "/A.h") << "22";
  struct _stat st {};
  ASSERT_EQ(_stat((dir + "/A.h").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2);
  ASSERT_EQ(_stat((dir + "/a.h").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1);
}

TEST(SysFilesTest, StatFailures) {
  const std::string dir = sysFilesTempDir();
  std::ofstream(dir + "/wild.h") << "x";
  struct _stat st {};
  errno = 0;
  EXPECT_EQ(_stat((dir + "/missing.h").c_str(), &st), -1);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(_stat((dir + "/w*.h").c_str(), &st), -1); // a pattern names no file
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_stat((dir + "/nodir/x.h").c_str(), &st), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_stat(nullptr, &st), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(_stat(dir.c_str(), nullptr), -1);
}

TEST(SysFilesTest, MkdirMakesOneLevel) {
  const std::string dir = sysFilesTempDir() + "/made";
  rmdir(dir.c_str());
  ASSERT_EQ(_mkdir(sysFilesWindowsForm(dir).c_str()), 0);
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  errno = 0;
  EXPECT_EQ(_mkdir(dir.c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_EQ(_mkdir((dir + "/no/deeper").c_str()), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_mkdir(nullptr), -1);
  EXPECT_EQ(errno, EINVAL);
}

TEST(SysFilesTest, AccessModes) {
  const std::string dir = sysFilesTempDir();
  const std::string file = dir + "/access.c";
  std::ofstream(file) << "x";
  chmod(file.c_str(), 0644);
  EXPECT_EQ(_access(file.c_str(), SYS_ACCESS_EXISTS), 0);
  EXPECT_EQ(_access(sysFilesWindowsForm(file).c_str(), SYS_ACCESS_READ), 0);
  EXPECT_EQ(_access(file.c_str(), SYS_ACCESS_READ | SYS_ACCESS_WRITE), 0);
  chmod(file.c_str(), 0444);
  errno = 0;
  EXPECT_EQ(_access(file.c_str(), SYS_ACCESS_WRITE), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(_access(file.c_str(), SYS_ACCESS_READ), 0);
  chmod(file.c_str(), 0644);
  errno = 0;
  EXPECT_EQ(_access((dir + "/absent.c").c_str(), SYS_ACCESS_READ), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(_access(dir.c_str(), SYS_ACCESS_READ), 0);
}

} // namespace
