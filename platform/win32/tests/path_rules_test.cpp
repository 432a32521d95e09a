// Path rules: the open table, case, full names and search lists.
#include "file_test_support.h"

#include <windows.h>

#include <algorithm>
#include <unistd.h>

using file_test::fresh_dir;
using file_test::read_text;
using file_test::write_text;

namespace {

std::string backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// The cast to unsigned char matters for bytes above 0x7F, for which toupper is undefined when char
// is signed.
std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// One row of the open table. An empty EXPECTED marks a row that must fail, so a file with no
// content cannot be described here, and ERROR is read only for such rows.
struct OpenCase {
  std::string name;     // name given to CreateFileA
  std::string expected; // content read, or empty when it must fail
  DWORD error;          // expected error when it fails
};

// One table for the name rules: separators, drive prefixes, case-insensitive
// matching per component, exact names first, missing files and folders, and
// the MAX_PATH limit.
TEST(PathRules, OpenTable) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/Data/Sub");
  write_text(dir + "/Data/Sub/File.TXT", "mixed");
  // This name and CASE.txt differ only in case, so the test needs a file system that keeps them
  // apart. The .bak file checks that a longer name is no match for its beginning.
  write_text(dir + "/Data/Sub/case.txt", "lower");
  write_text(dir + "/Data/Sub/CASE.txt", "upper");
  write_text(dir + "/Data/Sub/Case.TXT.bak", "other");
  // The last component alone has MAX_PATH characters, so the whole name is over the limit and must
  // be refused for its length, not reported as missing.
  const std::string long_name = dir + "/" + std::string(MAX_PATH, 'x');
  // Drive letters C: and z: lead to the same tree. For Case.txt neither file matches exactly, and
  // CASE.txt wins because 'C' (0x43) sorts before 'c' (0x63). A missing last component gives "file
  // not found", while a missing folder, or a file used as a folder, gives "path not found".
  const std::vector<OpenCase> cases = {
      {dir + "/Data/Sub/File.TXT", "mixed", 0},
      {backslashed(dir + "/Data/Sub/File.TXT"), "mixed", 0},
      {dir + "/Data\\Sub/File.TXT", "mixed", 0},
      {"C:" + backslashed(dir) + "\\DATA\\sub\\file.txt", "mixed", 0},
      {"z:" + dir + "/data/SUB/FILE.txt", "mixed", 0},
      {upper(dir) == dir ? dir + "/data/sub/file.txt"
                         : upper(dir + "/data/sub/file.txt"),
       "mixed", 0},
      {dir + "/Data/Sub/case.txt", "lower", 0},
      {dir + "/Data/Sub/CASE.txt", "upper", 0},
      {dir + "/Data/Sub/Case.txt", "upper",
       0}, // no exact name: first in byte order
      {dir + "/Data/Sub/Missing.txt", "", ERROR_FILE_NOT_FOUND},
      {dir + "/NoSuchDir/File.TXT", "", ERROR_PATH_NOT_FOUND},
      {dir + "/Data/Sub/File.TXT/x", "", ERROR_PATH_NOT_FOUND},
      {long_name, "", ERROR_FILENAME_EXCED_RANGE},
      {"", "", ERROR_PATH_NOT_FOUND},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // A value that no row expects is planted, so a failing call has to set its error itself.
    SetLastError(12345);
    HANDLE h =
        CreateFileA(c.name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    // Failing rows end here, as there is no handle to read or close.
    if (c.expected.empty()) {
      EXPECT_EQ(h, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), c.error);
      continue;
    }
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    char buffer[32] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &got, nullptr));
    EXPECT_EQ(std::string(buffer, got), c.expected);
    EXPECT_TRUE(CloseHandle(h));
  }
}

// New files take the folder's real case and keep the name given.
TEST(PathRules, CreateInMiscasedFolderKeepsName) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/Out");
  // CREATE_NEW fails if the file exists, so success also shows that the name was free. The folder
  // is given as OUT although it is called Out.
  HANDLE h = CreateFileA(("c:" + backslashed(dir) + "\\OUT\\New.Log").c_str(),
                         GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(std::filesystem::exists(dir + "/Out/New.Log"));
  // A second folder spelled OUT must not have appeared beside the real one.
  EXPECT_FALSE(std::filesystem::exists(dir + "/OUT"));
}

TEST(PathRules, FullPathNames) {
  const std::string cwd = std::filesystem::current_path().string();
  struct Case {
    std::string name, full, file_part;
  };
  // A bare drive letter stands for the current directory, and "d:rel" is relative to it whatever
  // the letter. A ".." removes the component before it, so /a/b/../c.txt becomes /a/c.txt, and at
  // the root it has no effect. A trailing slash is kept, and the name then has no file part.
  const std::vector<Case> cases = {
      {"X:", cwd, cwd.substr(cwd.rfind('/') + 1)},
      {"c:", cwd, cwd.substr(cwd.rfind('/') + 1)},
      {"C:\\a\\b\\..\\c.txt", "/a/c.txt", "c.txt"},
      {"/a/./b//c", "/a/b/c", "c"},
      {"rel\\x.y", cwd + "/rel/x.y", "x.y"},
      {"d:rel/x.y", cwd + "/rel/x.y", "x.y"},
      {"\\..\\..\\z", "/z", "z"},
      {"/tmp/dir/", "/tmp/dir/", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[MAX_PATH];
    // Starts as a non-null value so that the null expected for a trailing slash must really be
    // written by the call.
    char *part = reinterpret_cast<char *>(1);
    const DWORD n =
        GetFullPathNameA(c.name.c_str(), sizeof buffer, buffer, &part);
    ASSERT_EQ(n, c.full.size());
    EXPECT_EQ(std::string(buffer), c.full);
    if (c.file_part.empty())
      EXPECT_EQ(part, nullptr);
    else
      EXPECT_EQ(std::string(part), c.file_part);
  }
  // Too small: the size needed with the NUL, nothing written.
  char small[4] = {'#', '#', '#', '#'};
  // "/abcdef" has 7 characters, and the NUL makes 8.
  EXPECT_EQ(GetFullPathNameA("/abcdef", sizeof small, small, nullptr), 8u);
  EXPECT_EQ(small[0], '#');
  // The buffer is exactly one byte short: "/abc" needs 5 with the NUL, which is what the sum comes
  // to.
  EXPECT_EQ(GetFullPathNameA("/abc", sizeof small, small, nullptr),
            8u - 3u - 1u + 1u);
  char fits[5];
  // Five bytes are just enough. On success the count leaves out the NUL, so the answer is 4 here
  // but 5 above.
  EXPECT_EQ(GetFullPathNameA("/abc", sizeof fits, fits, nullptr), 4u);
  EXPECT_STREQ(fits, "/abc");
}

// The name the engine's canonical form (upper case, '\\') stands for, as the
// file system has it; none for a missing file.
TEST(PathRules, LongPathNamesAreTheFileSystems) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/srv/Prog");
  write_text(dir + "/srv/Prog/inventory", "program");
  // An empty EXPECTED marks the missing file. The other rows check that folder and file names both
  // come back in their stored case, also when the name given was already right.
  const struct {
    std::string name, expected;
  } cases[] = {
      {backslashed(upper(dir + "/srv/prog/inventory")), dir + "/srv/Prog/inventory"},
      {dir + "/srv/Prog/inventory", dir + "/srv/Prog/inventory"},
      {upper(dir + "/SRV/PROG"), dir + "/srv/Prog"},
      {dir + "/srv/Prog/missing", ""},
  };
  for (const auto &c : cases) {
    char buffer[MAX_PATH] = {};
    // A failed call answers 0, which makes the string empty and so matches the missing row.
    const DWORD n = GetLongPathNameA(c.name.c_str(), buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, n), c.expected) << c.name;
    if (c.expected.empty()) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << c.name;
    }
  }
  char small[4];
  // When the buffer is too small, the answer is the size needed, including the NUL.
  EXPECT_EQ(GetLongPathNameA(dir.c_str(), small, sizeof small), dir.size() + 1);
}

TEST(PathRules, SearchPathLists) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/One");
  std::filesystem::create_directories(dir + "/Two/Sub");
  write_text(dir + "/Two/Target.Dat", "t");
  write_text(dir + "/Two/Sub/X.C", "x");
  write_text(dir + "/Two/noext.cfg", "c");
  write_text(dir + "/One/Engine.so", "so");
  write_text(dir + "/One/msgenu.msg", "msg");
  // The list mixes the forms a caller may give: backslashes, an empty entry, a drive prefix and
  // folders in the wrong case. The empty entry must not end the search, since most of the files
  // lie in the folder after it.
  const std::string list = backslashed(dir) + "\\one;;C:" + dir + "/TWO";
  struct Case {
    std::string name;
    const char *extension;
    std::string found; // empty: not found
  };
  // The extension is added only to a name that has none: "noext" finds noext.cfg, while
  // "target.dat" is not turned into target.dat.txt. A .DLL name may be answered by a .so or a .msg
  // file. The last row gives a full path, which is resolved without the list.
  const std::vector<Case> cases = {
      {"TARGET.DAT", nullptr, dir + "/Two/Target.Dat"},
      {"target.dat", ".txt", dir + "/Two/Target.Dat"},
      {"noext", ".CFG", dir + "/Two/noext.cfg"},
      {"SUB\\x.c", nullptr, dir + "/Two/Sub/X.C"},
      {"ENGINE.DLL", nullptr, dir + "/One/Engine.so"},
      {"MSGENU.DLL", nullptr, dir + "/One/msgenu.msg"},
      {"missing.dat", nullptr, ""},
      {backslashed(dir) + "\\two\\target.dat", nullptr,
       dir + "/Two/Target.Dat"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char buffer[MAX_PATH];
    char *part = nullptr;
    SetLastError(0);
    const DWORD n = SearchPathA(list.c_str(), c.name.c_str(), c.extension,
                                sizeof buffer, buffer, &part);
    if (c.found.empty()) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
      continue;
    }
    ASSERT_EQ(n, c.found.size());
    EXPECT_EQ(std::string(buffer), c.found);
    // The part pointer must lead into the result at its last component, after the final slash.
    EXPECT_EQ(std::string(part), c.found.substr(c.found.rfind('/') + 1));
  }
  // A buffer too small answers the size needed with the NUL.
  char small[8] = "unused";
  // The buffer holds 8 bytes, far fewer than the path needs, and has to keep its old content.
  const std::string target = dir + "/Two/Target.Dat";
  EXPECT_EQ(SearchPathA(list.c_str(), "target.dat", nullptr, sizeof small,
                        small, nullptr),
            target.size() + 1);
  EXPECT_STREQ(small, "unused");
  // 260 characters or more are refused, never copied.
  const std::string long_name(300, 'n');
  // Cleared first, so that the error checked below can only come from the refused name.
  SetLastError(0);
  EXPECT_EQ(SearchPathA(list.c_str(), long_name.c_str(), nullptr, sizeof small,
                        small, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST(PathRules, SearchPathDefaultOrderUsesCurrentDirectoryAndPath) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/bin");
  write_text(dir + "/bin/Tool.Cmd", "t");
  write_text(dir + "/here.txt", "h");
  // The PATH value is copied because the pointer from getenv may no longer be valid after setenv.
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string old_cwd = std::filesystem::current_path().string();
  setenv("PATH", (dir + "/bin").c_str(), 1);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  char buffer[MAX_PATH];
  // A null list asks for the default search. TOOL.CMD can be found only through PATH, and HERE.TXT
  // only through the current directory.
  const DWORD a =
      SearchPathA(nullptr, "TOOL.CMD", nullptr, sizeof buffer, buffer, nullptr);
  // The result is copied because the next search reuses the buffer.
  const std::string tool = a ? buffer : "";
  const DWORD b =
      SearchPathA(nullptr, "HERE.TXT", nullptr, sizeof buffer, buffer, nullptr);
  const std::string here = b ? buffer : "";
  // Directory and PATH are restored before the results are compared, so a mismatch does not leave
  // the process changed for later tests.
  ASSERT_EQ(chdir(old_cwd.c_str()), 0);
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(tool, dir + "/bin/Tool.Cmd");
  EXPECT_EQ(here, dir + "/here.txt");
}

TEST(PathRules, SearchPathReadsTheHostsColonSeparatedPath) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/one");
  std::filesystem::create_directories(dir + "/two");
  write_text(dir + "/two/Tool.Cmd", "t");
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The file is in the second folder only, so it is found only if PATH is split at the colon.
  setenv("PATH", (dir + "/one:" + dir + "/two").c_str(), 1);
  char buffer[MAX_PATH];
  const DWORD n = SearchPathA(nullptr, "TOOL.CMD", nullptr, sizeof buffer, buffer, nullptr);
  const std::string tool = n ? buffer : "";
  setenv("PATH", old_path.c_str(), 1);
  EXPECT_EQ(tool, dir + "/two/Tool.Cmd");
  // A Windows list keeps ';' even when a folder name holds ':'.
  const std::string list = dir + "/one;" + dir + "/two";
  EXPECT_NE(SearchPathA(list.c_str(), "tool.cmd", nullptr, sizeof buffer, buffer, nullptr), 0u);
}

TEST(PathRules, CurrentTempAndWindowsFolders) {
  char buffer[MAX_PATH];
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), cwd.size());
  EXPECT_EQ(std::string(buffer), cwd);
  // Two bytes cannot hold the directory, so the answer is its length plus one for the NUL.
  EXPECT_EQ(GetCurrentDirectoryA(2, buffer), cwd.size() + 1);

  const std::string dir = fresh_dir();
  const char *old_tmp = std::getenv("TMP");
  // The copy is needed for restoring the value, and old_tmp itself then serves only to tell
  // whether TMP was set at all.
  const std::string saved = old_tmp ? old_tmp : "";
  setenv("TMP", dir.c_str(), 1);
  const DWORD n = GetTempPathA(sizeof buffer, buffer);
  const std::string temp = buffer;
  if (old_tmp)
    setenv("TMP", saved.c_str(), 1);
  else
    unsetenv("TMP");
  // The answer counts the slash added at the end but not the NUL.
  EXPECT_EQ(n, dir.size() + 1);
  EXPECT_EQ(temp, dir + "/");

  // Number 0 asks the call to choose a number and create the file. Only the first three characters
  // of the prefix are used, so "orxtmp" gives a name that starts with "orx".
  const UINT number = GetTempFileNameA(dir.c_str(), "orxtmp", 0, buffer);
  ASSERT_NE(number, 0u);
  const std::string made = buffer;
  EXPECT_EQ(made.substr(0, dir.size() + 4), dir + "/orx");
  EXPECT_EQ(made.substr(made.size() - 4), ".TMP");
  EXPECT_TRUE(std::filesystem::exists(made));
  // The first file still exists, so its number is taken and another must be chosen.
  const UINT second = GetTempFileNameA(dir.c_str(), "orx", 0, buffer);
  EXPECT_NE(second, number);
  // A number given by the caller is used as it is, written in hexadecimal, and no file is created.
  EXPECT_EQ(GetTempFileNameA(dir.c_str(), "ab", 0x1234, buffer), 0x1234u);
  EXPECT_EQ(std::string(buffer), dir + "/ab1234.TMP");
  EXPECT_FALSE(std::filesystem::exists(buffer));

  EXPECT_GT(GetWindowsDirectoryA(buffer, sizeof buffer), 0u);
  // ORX_CONFIG_DIR must be set in the environment of the test run, since it stands in for the
  // Windows folder and its value is compared as a C string.
  EXPECT_EQ(std::string(buffer), std::getenv("ORX_CONFIG_DIR"));
}

} // namespace
