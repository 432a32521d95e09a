// Host libraries listed by a REXX script, and the language library's name.
// This program runs with SOLUTION_LANG_SUPPORT naming a test language, TST, whose
// library it writes before the first use.
#include <gtest/gtest.h>

#include "iphfsys.hpp"
#include "iphhost.hpp"
#include "iphplat.hpp"

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string base() { return std::string(std::getenv("ORX_TEST_TMPDIR")); }

// The test language library ORXWRTST: string 10031 is the file-system type
// the platform reports for the tree the tests use, so their folders are
// host libraries.
class HostEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    const std::string dir = base() + "/language";
    std::filesystem::create_directories(dir);
    char volume[500], fileSystem[500];
    DWORD serial, component, flags;
    ASSERT_TRUE(GetVolumeInformationA("/", volume, sizeof volume, &serial, &component, &flags,
                                      fileSystem, sizeof fileSystem));
    std::ofstream(dir + "/ORXWRTST.rc")
        << "STRINGTABLE\nBEGIN\n 1 \"Test title\"\n 271 \"Member %1 is missing.\"\n"
        << " 10031 \"" << fileSystem << "\"\nEND\n";
    ASSERT_EQ(std::system(("cd '" + dir + "' && llvm-rc-14 /FO ORXWRTST.res ORXWRTST.rc").c_str()),
              0);
    std::ofstream(dir + "/ORXWRTST.msg") << "; the texts are in ORXWRTST.res\n";
    ::setenv("LD_LIBRARY_PATH", dir.c_str(), 1);
    // hidrun.EXE and ORXMDIR.CMD on the search path.
    const std::string fixtures =
        std::string(std::getenv("ORX_SOURCE_DIR")) + "/projmgr/util/tests/fixtures";
    ::setenv("PATH", (fixtures + ":" + std::getenv("PATH")).c_str(), 1);
  }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

// A new folder of the running test's own, each call (see test_files.h).
std::string folder() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = base() + "/" + info->test_suite_name() + "." + info->name() + "-XXXXXX";
  // A parameterised test's name holds a slash.
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path());
  if (::mkdtemp(dir.data()) == nullptr)
    ADD_FAILURE() << "no folder " << dir;
  return dir;
}

std::vector<std::string> members(const std::string &library, const std::string &listing,
                                 const char *rc = "0") {
  std::ofstream(library + "/listing.txt") << listing;
  ::setenv("ORX_HOST_LISTING", (library + "/listing.txt").c_str(), 1);
  ::setenv("ORX_HOST_RC", rc, 1);
  IPHFileSystem path(IString(library), 1);
  std::vector<std::string> names;
  for (IString name = path.findFirstName(67); !name.isEmpty(); name = path.findNextName())
    names.push_back(name.str());
  path.findClose();
  return names;
}

TEST(LanguageLibrary, NamesOfTheTestLanguage) {
  EXPECT_STREQ(resourceFileName(), "ORXWRTST");
  EXPECT_FALSE(isGerman());
}

TEST(HostLibrary, MembersAndAliasesSorted) {
  const std::string lib = folder();
  std::ofstream(lib + "/alx.cbl") << "x";
  IString pattern = IString(lib) + "\\*";
  EXPECT_TRUE(IphIsDirectoryOnHost(pattern));
  IString floppy = "A:\\x";
  EXPECT_FALSE(IphIsDirectoryOnHost(floppy));
  const std::string heading = "LIBRARY HEADER\n  --MEMBERS--\n";
  EXPECT_EQ(members(lib, heading + "MEMB2\nMEMB1  ALIAS(ALX)  more words\n"),
            (std::vector<std::string>{"ALX.CBL", "MEMB1.CBL", "MEMB2.CBL"}));
  EXPECT_EQ(
      members(lib, heading + "ALX ALIAS(S1,\n S2,S3\n S4) x\n\nMEMB0\n"),
      (std::vector<std::string>{"ALX.CBL", "MEMB0.CBL", "S1.CBL", "S2.CBL", "S3.CBL", "S4.CBL"}));
  EXPECT_EQ(members(lib, heading + "ALX\n THE FOLLOWING ALIAS NAMES EXIST WITHOUT TRUE NAMES\n" +
                             "ALIAS(Q1,Q2)\nPLAIN WORDS\nALIAS(Q3,\n Q4)\n"),
            (std::vector<std::string>{"ALX.CBL", "Q1.CBL", "Q2.CBL", "Q3.CBL", "Q4.CBL"}));
  // Lines before the heading are not members.
  EXPECT_EQ(members(lib, "NOTAMEMBER\n--MEMBERS--\nALX\n"), (std::vector<std::string>{"ALX.CBL"}));
}

TEST(HostLibrary, FailuresOfTheListing) {
  const std::string lib = folder();
  std::ofstream(lib + "/alx.cbl") << "x";
  EXPECT_TRUE(members(lib, "--MEMBERS--\nALX\n", "1").empty());
  WIN32_FIND_DATAA data;
  const std::string pattern = lib + "\\*";
  EXPECT_EQ(FindFirstFileHost(pattern.c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), 1003u);
  ::setenv("ORX_HOST_RC", "0", 1);
  // The first member has no file: a message box names it.
  OrxResetMessageBoxes();
  std::ofstream(lib + "/listing.txt") << "--MEMBERS--\nNOFILE\n";
  EXPECT_EQ(FindFirstFileHost(pattern.c_str(), &data), INVALID_HANDLE_VALUE);
  ASSERT_EQ(OrxMessageBoxCount(), 1u);
  ORX_MESSAGE_BOX_RECORD box;
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &box));
  EXPECT_STREQ(box.caption, "Test title");
  EXPECT_EQ(std::string(box.text), "Member " + lib + "/NOFILE is missing.");
  // No temporary listing is left behind.
  EXPECT_EQ(FindCloseHost(INVALID_HANDLE_VALUE), 0);
  EXPECT_EQ(FindCloseHost(nullptr), 1);
}

TEST(HostLibrary, RecordsOfTheSearch) {
  const std::string lib = folder();
  std::ofstream(lib + "/m1.cbl") << "x";
  std::ofstream(lib + "/listing.txt") << "--MEMBERS--\nM2\nM1\n";
  ::setenv("ORX_HOST_LISTING", (lib + "/listing.txt").c_str(), 1);
  ::setenv("ORX_HOST_RC", "0", 1);
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileHost((lib + "\\*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "M1.CBL");
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(data.nFileSizeLow, 0u);
  EXPECT_TRUE(FindNextFileHost(search, &data));
  EXPECT_STREQ(data.cFileName, "M2.CBL");
  EXPECT_FALSE(FindNextFileHost(search, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_EQ(FindCloseHost(search), 1);
}

} // namespace
