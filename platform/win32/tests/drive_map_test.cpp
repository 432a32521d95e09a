// Drive letters mapped to folders.
#include "file_test_support.h"

#include <windows.h>

using file_test::fresh_dir;
using file_test::write_text;

namespace {

// Undoes every mapping a test made.
class DriveMap : public ::testing::Test {
protected:
  // The map belongs to the process, so a letter left behind would show up in the next test's drive
  // masks. A null folder unmaps a letter; all 26 are cleared because the tests use different ones,
  // and this runs after a failed ASSERT too.
  void TearDown() override {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      OrxMapDrive(letter, nullptr);
  }
};

// GetFullPathNameA returns the length without the NUL, 0 on failure, or the size needed when the
// buffer is too small. The last two become "<failed>", which matches no expected path.
std::string full_path(const char *name) {
  char buffer[MAX_PATH];
  const DWORD n = GetFullPathNameA(name, sizeof buffer, buffer, nullptr);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string("<failed>");
}

// Reads at most 64 bytes in one call. When the open fails, text keeps its old value; when the read
// fails, it is emptied.
bool read_through(const std::string &name, std::string &text) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  char buffer[64];
  DWORD got = 0;
  const BOOL ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(file);
  text.assign(buffer, ok ? got : 0);
  return ok != FALSE;
}

TEST_F(DriveMap, MappedLettersResolveToTheirFolder) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/Src");
  write_text(dir + "/Src/Prog.cbl", "mapped");
  // The lower-case letter and the trailing slash are deliberate: the cases below use both cases of
  // the letter, and expect "Q:" to give the folder without a slash and no path to hold a doubled
  // one.
  ASSERT_TRUE(OrxMapDrive('q', (dir + "/").c_str()));

  struct Case {
    const char *name;
    std::string full;
  } cases[] = {
      {"Q:\\Src\\Prog.cbl", dir + "/Src/Prog.cbl"},
      {"q:/Src/Prog.cbl", dir + "/Src/Prog.cbl"},
      {"Q:Src\\Prog.cbl", dir + "/Src/Prog.cbl"},
      {"Q:", dir},
      {"Q:\\", dir + "/"},
      {"Q:\\Src\\..\\x", dir + "/x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(full_path(c.name), c.full) << c.name;

  std::string text;
  // Opening finds Src/Prog.cbl although neither part is spelled as on the disk.
  ASSERT_TRUE(read_through("q:\\SRC\\prog.CBL", text));
  EXPECT_EQ(text, "mapped");
  // An unmapped letter keeps the one file tree.
  EXPECT_EQ(full_path("R:\\Src\\Prog.cbl"), "/Src/Prog.cbl");
  // Here dir is itself a rooted path, so dropping the unmapped letter leaves the real file name.
  EXPECT_TRUE(read_through("R:" + dir + "/Src/Prog.cbl", text));
}

TEST_F(DriveMap, CurrentDirectoryThroughAMappedDrive) {
  const std::string dir = fresh_dir();
  std::filesystem::create_directories(dir + "/Work");
  ASSERT_TRUE(OrxMapDrive('W', dir.c_str()));
  // The call under test moves the real working directory of the process, so it is put back at the
  // end for later tests.
  const auto before = std::filesystem::current_path();
  ASSERT_TRUE(SetCurrentDirectoryA("w:\\work"));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir + "/Work"));
  SetLastError(0);
  // A failed change must leave the directory where the last good one put it.
  EXPECT_FALSE(SetCurrentDirectoryA("W:\\Missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir + "/Work"));
  std::filesystem::current_path(before);
}

TEST_F(DriveMap, QueryAnswersMappedLettersAndTheTree) {
  EXPECT_EQ(OrxMappedDrives(), 0u);
  // Bit 0 stands for A, so 1u << 2 is C, the one tree. It is reported here though it is no
  // mapping.
  EXPECT_EQ(GetLogicalDrives(), 1u << 2);
  const std::string dir = fresh_dir();
  ASSERT_TRUE(OrxMapDrive('X', dir.c_str()));
  ASSERT_TRUE(OrxMapDrive('a', dir.c_str()));
  // X is bit 23 and A is bit 0, whichever case the letter was given in.
  EXPECT_EQ(OrxMappedDrives(), (1u << 23) | 1u);
  EXPECT_EQ(GetLogicalDrives(), (1u << 23) | (1u << 2) | 1u);
  ASSERT_TRUE(OrxMapDrive('x', nullptr));
  EXPECT_EQ(OrxMappedDrives(), 1u);
  EXPECT_EQ(full_path("X:\\a"), "/a");
}

TEST_F(DriveMap, RefusesBadLettersAndEmptyFolders) {
  // '@' and '[' are the neighbours of 'A' and 'Z' in ASCII, so they catch a range check that is
  // off by one.
  for (char letter : {'1', ':', '@', '['}) {
    SetLastError(0);
    EXPECT_FALSE(OrxMapDrive(letter, "/tmp")) << letter;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // An empty folder is an error, unlike a null one, which unmaps.
  EXPECT_FALSE(OrxMapDrive('D', ""));
  EXPECT_EQ(OrxMappedDrives(), 0u);
}

TEST_F(DriveMap, ARemovableDriveWithoutAMediumExistsButAnswersNothing) {
  // E is bit 4. The drive counts as mapped although no folder stands behind it.
  ASSERT_TRUE(OrxSetDriveNoMedium('e', TRUE));
  EXPECT_NE(GetLogicalDrives() & (1u << 4), 0u);
  EXPECT_NE(OrxMappedDrives() & (1u << 4), 0u);
  char label[32];
  SetLastError(0);
  EXPECT_FALSE(
      GetVolumeInformationA("E:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
  WIN32_FIND_DATAA found;
  EXPECT_EQ(FindFirstFileA("E:\\*", &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileAttributesA("E:\\"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CreateFileA("E:\\A.TXT", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr),
            INVALID_HANDLE_VALUE);
  // A mapping gives it a medium again; unmapped, it is gone.
  const std::string dir = fresh_dir();
  ASSERT_TRUE(OrxMapDrive('E', dir.c_str()));
  EXPECT_TRUE(
      GetVolumeInformationA("E:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
  // Unmapping must clear the state without a medium as well, or TearDown would leave the drive
  // listed.
  ASSERT_TRUE(OrxSetDriveNoMedium('E', TRUE));
  ASSERT_TRUE(OrxMapDrive('E', nullptr));
  EXPECT_EQ(OrxMappedDrives() & (1u << 4), 0u);
}

// A started program (here the test program run again) takes its drives from
// ORX_DRIVE_MAP; entries that are not "LETTER=..." are passed over.
TEST(DriveMapEnvironment, AProcessStartsWithTheDrivesOfOrxDriveMap) {
  // In this style the child is the test program started anew, not just a fork, so it goes through
  // its own start with ORX_DRIVE_MAP set. It also runs this body again up to EXPECT_EXIT.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string dir = fresh_dir();
  write_text(dir + "/Note.txt", "mapped");
  ::setenv("ORX_DRIVE_MAP", ("q=" + dir + "/;R=;bad;9=/x;").c_str(), 1);
  // Bits 16 and 17 are Q and R: "R=" names no folder and gives a drive without a medium, while
  // "bad" and "9=/x" add nothing. The exit code carries the verdict back, and GetLastError comes
  // straight after the call that sets it.
  EXPECT_EXIT(
      {
        std::string text;
        char label[32];
        const bool ok = (OrxMappedDrives() == ((1u << 16) | (1u << 17))) &&
                        read_through("Q:\\NOTE.TXT", text) && text == "mapped" &&
                        !GetVolumeInformationA("R:\\", label, sizeof label, nullptr, nullptr,
                                               nullptr, nullptr, 0) &&
                        GetLastError() == static_cast<DWORD>(ERROR_NOT_READY);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  ::unsetenv("ORX_DRIVE_MAP");
}

} // namespace
