// Strings compiled by llvm-rc, loaded through a library beside them.
#include "file_test_support.h"

#include <windows.h>

#include <cstdlib>

using file_test::fresh_dir;
using file_test::write_text;

namespace {

// Compiles a string table with llvm-rc, puts a library of the same base name beside the result and
// reads the strings back by id. The ids are spread over several blocks of the table, and a missing
// id and a buffer that is too short are tried as well. A second test asks a library that has no
// resource file and expects a different error.
std::string compile(const std::string &dir, const std::string &name, const std::string &script) {
  write_text(dir + "/" + name + ".rc", script);
  const std::string command =
      "cd '" + dir + "' && llvm-rc-14 /FO " + name + ".res " + name + ".rc";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return dir + "/" + name + ".res";
}

TEST(ResourceStrings, StringsOfEveryBlockComeBack) {
  const std::string dir = fresh_dir();
  // Strings are stored in blocks of 16, with id / 16 + 1 as the block number: 15 is the last of
  // block 1, 16 the first of block 2, 271 the last of block 17 and 65535 the last of block 4096.
  compile(dir, "ResLib",
          "STRINGTABLE\nBEGIN\n 1 \"First %1\"\n 15 \"Fifteen\"\n 16 \"Sixteen\"\n"
          " 10022 \"No text available\"\n 65535 \"Last\"\n 271 \"Member %1 not found\"\nEND\n");
  std::filesystem::copy_file(std::string(std::getenv("ORX_BIN_DIR")) + "/W32TestLib.so",
                             dir + "/ResLib.so");
  // The file on disk is ResLib.so, so this load also shows that letter case and the .dll extension
  // do not prevent a match.
  HMODULE lib = LoadLibraryA((dir + "/reslib.dll").c_str());
  ASSERT_NE(lib, nullptr) << GetLastError();
  const std::pair<UINT, const char *> rows[] = {{1, "First %1"},
                                                {15, "Fifteen"},
                                                {16, "Sixteen"},
                                                {271, "Member %1 not found"},
                                                {10022, "No text available"},
                                                {65535, "Last"}};
  char buffer[64];
  for (const auto &[id, text] : rows) {
    EXPECT_EQ(LoadStringA(lib, id, buffer, sizeof buffer), static_cast<int>(strlen(text)));
    EXPECT_STREQ(buffer, text);
  }
  // Id 2 falls in the same block as 1 and 15, so the block exists but its slot is empty. That
  // counts as not found, and the buffer is left as an empty string.
  EXPECT_EQ(LoadStringA(lib, 2, buffer, sizeof buffer), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_STREQ(buffer, "");
  // Four bytes hold three characters and the null, and the result is the truncated length, not the
  // full one.
  EXPECT_EQ(LoadStringA(lib, 1, buffer, 4), 3);
  EXPECT_STREQ(buffer, "Fir");
  FreeLibrary(lib);
}

TEST(ResourceStrings, ALibraryWithoutResourceFile) {
  HMODULE lib = LoadLibraryA("W32TestLib");
  ASSERT_NE(lib, nullptr);
  char buffer[8] = "x";
  EXPECT_EQ(LoadStringA(lib, 1, buffer, sizeof buffer), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  FreeLibrary(lib);
}

} // namespace
