// The driver's paths: normalizing, source directory and drive, precompiled names.
#include "driver/fe_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "crtsys.h"
#include <fstream>

namespace {

// Each `..` removes the component kept before it: in `a\b\..\..\x.h` the first drops `b`, the
// second `a`, leaving `x.h`. A leading `..` has nothing to remove and stays, while a lone `.` goes
// wherever it stands.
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
  // A name without a directory gives `.\`. The separator after a directory is dropped, but a root
  // keeps it, since `c:` alone means the current directory of that drive.
  EXPECT_EQ(feSourceDirectory("a.cpp"), ".\\");
  EXPECT_EQ(feSourceDirectory("c:a.cpp"), "c:");
  EXPECT_EQ(feSourceDirectory("c:\\a.cpp"), "c:\\");
  EXPECT_EQ(feSourceDirectory("\\a.cpp"), "\\");
  // Only a single leading separator takes the drive, and it stays `/` or `\` as written. UNC and
  // relative names pass through unchanged.
  EXPECT_EQ(feWithDrive("\\inc", 'x'), "x:\\inc");
  EXPECT_EQ(feWithDrive("/inc", 'x'), "x:/inc");
  EXPECT_EQ(feWithDrive("\\\\server\\share", 'x'), "\\\\server\\share");
  EXPECT_EQ(feWithDrive("inc", 'x'), "inc");
}

TEST(FePathsTest, PrecompiledName) {
  EXPECT_EQ(fePrecompiledName(""), "rudurev.uro");
  EXPECT_EQ(fePrecompiledName("c:"), "c:rudurev.uro");
  // ORX_TEST_TMPDIR must be set, because getenv's result goes straight into a std::string.
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/pch";
  mkdir(dir.c_str(), 0755);
  EXPECT_EQ(fePrecompiledName(dir + "\\"), dir + "\\rudurev.uro");
  // Nothing called `none` is created in the directory, so the name is taken as a file and kept.
  EXPECT_EQ(fePrecompiledName(dir + "/none"), dir + "/none");
}

TEST(FePathsTest, PrecompiledNameOfDirectoryChain) {
  // A directory named like the precompiled file gets one more step.
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/pch2";
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/rudurev.uro").c_str(), 0755);
  // The given name is a directory, so the default name is added; that is a directory too, so it is
  // added once more. The second result doesn't exist, which ends the chain.
  EXPECT_EQ(fePrecompiledName(dir), dir + "\\rudurev.uro\\rudurev.uro");
}

TEST(FePathsTest, NameRules) {
  EXPECT_TRUE(feIsDirectoryName(nullptr));
  EXPECT_TRUE(feIsDirectoryName(""));
  EXPECT_TRUE(feIsDirectoryName("x:"));
  EXPECT_TRUE(feIsDirectoryName("a\\"));
  EXPECT_TRUE(feIsDirectoryName("a/"));
  EXPECT_FALSE(feIsDirectoryName("a"));
  EXPECT_FALSE(feIsDirectoryName("x:a"));
  EXPECT_EQ(feIdlName("d:/src/a.cpp", false), "d:\\src\\a.idl");
  EXPECT_EQ(feIdlName("d:/src/a.cpp", true), "a.idl");
  EXPECT_EQ(feIdlName("noext", false), "noext.idl");
  EXPECT_EQ(feReplaceExtension("a.b.c", "o"), "a.b.o");
  EXPECT_EQ(feReplaceExtension("a", "o"), "a.o");
  EXPECT_EQ(feJoinPath("c:\\d", "e.h"), "c:\\d\\e.h");
  // A dot in a directory component is no extension, whichever separator follows it.
  EXPECT_TRUE(feHasNoExtension("c:\\a.b\\c"));
  EXPECT_TRUE(feHasNoExtension("a.b/c"));
  EXPECT_FALSE(feHasNoExtension("c:\\a\\c.h"));
  EXPECT_EQ(feDirectoryPart("c:\\a\\b/c.h"), "c:\\a\\b");
  EXPECT_EQ(feDirectoryPart("c:\\a/b\\c.h"), "c:\\a/b");
  // With no separator at all, the result is the first character plus a colon, even though this
  // name has no drive.
  EXPECT_EQ(feDirectoryPart("zed.h"), "z:");
  std::string t = "AbC\\D";
  feLowerCase(t);
  EXPECT_EQ(t, "abc\\d");
  EXPECT_EQ(mbsLastChar("a\\b\\c", '\\'), 3u);
  EXPECT_EQ(feFirstChar("a\\b\\c", '\\'), 1u);
  EXPECT_EQ(feFirstChar("abc", '\\'), std::string::npos);
  t = "a/b/c";
  feReplaceChar(t, '/', '\\');
  EXPECT_EQ(t, "a\\b\\c");
  EXPECT_EQ(feSameTextNoCase("C:\\Inc", "c:\\INC"), 1);
  EXPECT_EQ(feSameTextNoCase("C:\\Inc", "c:\\INCX"), 0);
  unsigned char bytes[] = {1, 2, 3, 4, 5};
  feReverseBytes(bytes, 5);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(bytes[2], 3);
  // The length leaves out the terminating null.
  EXPECT_EQ(feTovHeader().length, 6u);
  EXPECT_STREQ(feTovHeader().text, "tov.hh");
}

// Restores the working directory, drive and kept path state.
struct PathStateGuard {
  char saved[4096];
  // This initializer runs before the constructor body, so the drive is saved before the reset.
  unsigned disk = _SysGetCurrentDisk();
  PathStateGuard() {
    EXPECT_NE(getcwd(saved, sizeof saved), nullptr);
    feResetPathState();
  }
  // The reset comes last, so that whatever path state is built next starts from the restored
  // directory and drive.
  ~PathStateGuard() {
    EXPECT_EQ(chdir(saved), 0);
    _SysSetCurrentDisk(disk);
    feResetPathState();
  }
};

TEST(FePathsTest, FullPath) {
  PathStateGuard guard;
  // Drives count from A as 1, which makes X 24 and C 3.
  ASSERT_EQ(_SysSetCurrentDisk(24), 0); // x
  EXPECT_EQ(feCurrentDrive(), 'x');
  EXPECT_EQ(feFullPath("\\inc\\a.h"), "x:\\inc\\a.h");
  EXPECT_EQ(feFullPath("/inc/a.h"), "x:/inc/a.h");
  EXPECT_EQ(feFullPath("d:a.h"), "d:a.h");
  EXPECT_EQ(feFullPath("\\\\srv\\share\\a.h"), "\\\\srv\\share\\a.h");

  ASSERT_EQ(_SysSetCurrentDisk(3), 0); // C
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/full";
  mkdir(dir.c_str(), 0755);
  std::ofstream(dir + "/x.h") << "int x;\n";
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // The directory has just changed, so path state kept from the checks above must be dropped
  // before it is asked for again.
  feResetPathState();
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The expected text comes from getcwd rather than `dir`, because getcwd resolves symbolic links.
  // `/t/full` would become `C:\t\full`.
  std::string cur = std::string("C:") + cwd;
  for (char &c : cur)
    if (c == '/')
      c = '\\';
  EXPECT_EQ(feCurrentDirectory(), cur);
  EXPECT_EQ(feFullPath("x.h"), cur + "\\x.h");
  // Not found: the name as given.
  EXPECT_EQ(feFullPath("nothing.h"), "nothing.h");

  // In C:\ the current directory already ends in `\`: the full name of an entry
  // there is "C:\\" + name. (x.h cannot be made in the root here; any root
  // entry shows the join.)
  ASSERT_EQ(chdir("/"), 0);
  feResetPathState();
  EXPECT_EQ(feCurrentDirectory(), "C:\\");
  // This needs a `/tmp` on the host, since a name that isn't found comes back as given.
  EXPECT_EQ(feFullPath("tmp"), "C:\\\\tmp");
}

TEST(FePathsTest, CurrentDirectoryLongerThan263) {
  PathStateGuard guard;
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR"));
  // Six levels of 61 characters, separator included, add 366, which passes 263 whatever the base
  // directory is.
  std::string part(60, 'd');
  for (int i = 0; i < 6; ++i) {
    dir += "/" + part;
    mkdir(dir.c_str(), 0755);
  }
  ASSERT_EQ(chdir(dir.c_str()), 0);
  feResetPathState();
  EXPECT_GT(feCurrentDirectory().size(), 263u);
  // The last 61 characters are one separator and the 60-character name, so the end of a long path
  // isn't cut off.
  EXPECT_EQ(feCurrentDirectory().substr(feCurrentDirectory().size() - 61), "\\" + part);
}

TEST(FePathsTest, DriveRecords) {
  PathStateGuard guard;
  ASSERT_EQ(_SysSetCurrentDisk(24), 0);
  // Every used drive compares names exactly here; the UNC record is one of its
  // own.
  EXPECT_TRUE(pathDriveIsKind2("d:\\a"));
  // Comparing addresses shows that both names share one record, not just equal contents; the case
  // of the drive letter doesn't matter.
  EXPECT_EQ(&feDriveRecord("D:\\b"), &feDriveRecord("d:\\a"));
  // A rooted name without a drive uses the current drive's record, hence the switch to x above.
  EXPECT_EQ(&feDriveRecord("\\a"), &feDriveRecord("x:\\a"));
  EXPECT_EQ(&feDriveRecord("\\\\s\\a"), &feDriveRecord("\\\\t\\b"));
  EXPECT_NE(&feDriveRecord("\\\\s\\a"), &feDriveRecord("x:\\a"));
  EXPECT_EQ(feDriveRecord("q:x").kind, kFeDriveExact);
}

TEST(FePathsTest, FileSize) {
  std::string f = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/size.txt";
  // The temporary stream closes at the end of the statement, so all five bytes are written before
  // the size is read.
  std::ofstream(f) << "12345";
  EXPECT_EQ(feFileSize(f), 5);
  // The same file is found through a `c:` prefix and backslashes.
  std::string w = "c:" + f;
  for (char &c : w)
    if (c == '/')
      c = '\\';
  EXPECT_EQ(feFileSize(w), 5);
  EXPECT_EQ(feFileSize(f + ".none"), -1);
}

// A trail byte equal to `\` is part of its character in multibyte mode.
TEST(FePathsTest, MultibyteModeStepsWholeCharacters) {
  const char *saved = std::getenv("LC_ALL");
  // Copied because the setenv below may invalidate the pointer from getenv.
  std::string keep = saved ? saved : "";
  setenv("LC_ALL", "ja_JP.SJIS", 1);
  const std::string dbcs = "\x95\\"; // lead byte 0x95, trail byte 0x5c
  struct Restore {
    std::string keep;
    bool had;
    ~Restore() {
      feSetMultibyteMode(false);
      // `had` tells an unset variable from an empty one, which `keep` alone can't.
      if (had)
        setenv("LC_ALL", keep.c_str(), 1);
      else
        unsetenv("LC_ALL");
    }
  } restore{keep, saved != nullptr};

  feSetMultibyteMode(false);
  // Bytewise, the string is `a`, `b`, 0x95, 0x5c, so the trail byte at index 3 matches.
  EXPECT_EQ(mbsLastChar("ab" + dbcs, '\\'), 3u);
  EXPECT_TRUE(feIsDirectoryName(("dir" + dbcs).c_str()));

  feSetMultibyteMode(true);
  EXPECT_EQ(mbsLastChar("ab" + dbcs, '\\'), std::string::npos);
  EXPECT_EQ(mbsLastChar("a\\b" + dbcs, '\\'), 1u);
  EXPECT_FALSE(feIsDirectoryName(("dir" + dbcs).c_str()));
  // The trail byte isn't a separator here, so the dot belongs to the last component and counts as
  // an extension.
  EXPECT_TRUE(feHasNoExtension("x." + dbcs + "y") == false);
  EXPECT_EQ(feDirectoryPart("d\\" + dbcs + "x.h"), "d");
  std::string p = "a\\" + dbcs + "\\..\\x.h";
  feNormalizePath(p);
  EXPECT_EQ(p, "a\\x.h");
  // The literal is split because `A` and `B` are hex digits and would join the escape. 0x95 pairs
  // with `A`, so only `B` is lowered.
  std::string t = "\x95"
                  "A"
                  "B";
  feLowerCase(t);
  EXPECT_EQ(t, "\x95"
               "Ab");
  // `/` is below the Shift-JIS trail byte range, yet it is kept: the byte after a lead byte is
  // skipped whatever it is.
  std::string r = "a/" + std::string("\x95/");
  feReplaceChar(r, '/', '\\');
  EXPECT_EQ(r, "a\\\x95/");
}

} // namespace
