// The file dialog's view of a folder: its subfolders and the files of the
// type, read from the disk and sorted; entering folders; what a typed name
// stands for.
#include "windows/file_dialog_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace win32::file_dialog;
using Names = std::vector<std::string>;

// Each test gets its own small folder tree on the real disk, and the functions of the dialog's
// folder view are run against it. SetUp builds the tree under root_ before each test, with mixed
// case, dot names and a nested folder. The tests then list it by pattern, walk it with enter, and
// split typed text with place_of.
class FileDialogFolder : public ::testing::Test {
protected:
  void SetUp() override {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + info->test_suite_name() + "." +
            info->name();
    // Clears what an earlier run left, since the tests compare whole listings and one stray file
    // would fail them.
    fs::remove_all(root_);
    fs::create_directories(root_ + "/Sub/deeper");
    fs::create_directories(root_ + "/alpha");
    fs::create_directories(root_ + "/.hidden");
    // Sub must already exist for Sub/inner.txt to be created. Each temporary stream closes its
    // file at the end of the statement.
    for (const char *name : {"b.txt", "A.TXT", "c.dat", "readme", ".profile", "Sub/inner.txt"})
      std::ofstream(root_ + "/" + name) << name;
  }
  std::string root_;
};

// Patterns are split at ";", trimmed of blanks and matched without regard to case, so " *.dat ;
// read* " gives c.dat and readme. "*.*" also takes readme, which has no dot. Dot names stay out
// even with an empty pattern.
TEST_F(FileDialogFolder, ListsFoldersAndFilesOfTheTypeSorted) {
  const struct {
    const char *patterns;
    Names files;
  } cases[] = {
      {"", {"A.TXT", "b.txt", "c.dat", "readme"}},
      {"*.*", {"A.TXT", "b.txt", "c.dat", "readme"}},
      {"*.txt", {"A.TXT", "b.txt"}},
      {"*.dat;*.TXT", {"A.TXT", "b.txt", "c.dat"}},
      {" *.dat ; read* ", {"c.dat", "readme"}},
      {"?.dat", {"c.dat"}},
      {"*.exe", {}},
  };
  for (const auto &c : cases) {
    const Listing listing = list_folder(root_, c.patterns);
    EXPECT_EQ(listing.error, "") << c.patterns;
    // Folders ignore the pattern. ".." leads, then case is ignored: by byte value "Sub" would come
    // before "alpha".
    EXPECT_EQ(listing.folders, (Names{"..", "alpha", "Sub"})) << c.patterns;
    EXPECT_EQ(listing.files, c.files) << c.patterns;
  }
}

// Programs have no ".exe" here: the program type lists the files that may
// run (a program the compiler made, a script), and "*.exe" files still.
TEST_F(FileDialogFolder, TheProgramTypeListsFilesThatRun) {
  const std::string program = root_ + "/inventory";
  ASSERT_EQ(std::system(("cp /bin/true " + program).c_str()), 0);
  std::ofstream(root_ + "/run.sh") << "#!/bin/sh\n";
  // A stream creates the file without the execute bit; run.sh needs it to be listed for "*.exe".
  // OLD.EXE goes without and is matched by its name.
  fs::permissions(root_ + "/run.sh", fs::perms::owner_exec, fs::perm_options::add);
  std::ofstream(root_ + "/OLD.EXE") << "MZ";
  const struct {
    const char *patterns;
    Names files;
  } cases[] = {
      {"*.EXE", {"inventory", "OLD.EXE", "run.sh"}},
      {"*.exe;*.txt", {"A.TXT", "b.txt", "inventory", "OLD.EXE", "run.sh"}},
      {"inv*.exe", {"inventory"}},
      {"*.txt", {"A.TXT", "b.txt"}},
      {"*", {"A.TXT", "b.txt", "c.dat", "inventory", "OLD.EXE", "readme", "run.sh"}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(list_folder(root_, c.patterns).files, c.files) << c.patterns;
}

TEST_F(FileDialogFolder, EntersFoldersAndGoesUp) {
  std::string at = enter(root_, "Sub");
  EXPECT_EQ(at, root_ + "/Sub");
  Listing listing = list_folder(at, "*.txt");
  EXPECT_EQ(listing.folders, (Names{"..", "deeper"}));
  EXPECT_EQ(listing.files, Names{"inner.txt"});
  // Going up drops the last part: root_/Sub/deeper becomes root_/Sub.
  at = enter(enter(at, "deeper"), "..");
  EXPECT_EQ(at, root_ + "/Sub");
  EXPECT_EQ(enter(at, ".."), root_);
  // The root has no "..", and going up from it stays there.
  EXPECT_EQ(enter("/", ".."), "/");
  listing = list_folder("/", "");
  // Stops the test here if the list is empty, because front() on an empty vector is undefined.
  ASSERT_FALSE(listing.folders.empty());
  EXPECT_NE(listing.folders.front(), "..");
}

TEST_F(FileDialogFolder, AFolderThatCannotBeReadIsTold) {
  // Two failures: a path that does not exist, and a regular file used as a folder.
  for (const std::string &folder : {root_ + "/missing", root_ + "/b.txt"}) {
    const Listing listing = list_folder(folder, "");
    EXPECT_NE(listing.error.find("Cannot read the folder " + folder + ": "), std::string::npos)
        << listing.error;
    EXPECT_TRUE(listing.folders.empty());
    EXPECT_TRUE(listing.files.empty());
  }
}

// The text splits into a folder and a last part. An existing folder leaves the name empty; a
// missing folder or file keeps its spelling, as with "nowhere/x.txt".
TEST_F(FileDialogFolder, TypedNamesStandForAFolderAndANameOrPattern) {
  const struct {
    std::string typed;
    std::string folder, name;
  } cases[] = {
      {"b.txt", root_, "b.txt"},
      {"sub\\INNER.txt", root_ + "/Sub", "inner.txt"}, // the case of the disk
      {"Sub", root_ + "/Sub", ""},
      {"Sub/deeper/", root_ + "/Sub/deeper", ""},
      {"..", fs::path(root_).parent_path().string(), ""},
      {"*.dat", root_, "*.dat"},
      {"Sub\\*.txt", root_ + "/Sub", "*.txt"},
      {root_ + "/alpha/new.txt", root_ + "/alpha", "new.txt"},
      {"nowhere/x.txt", root_ + "/nowhere", "x.txt"},
      {"/top.txt", "/", "top.txt"},
  };
  for (const auto &c : cases) {
    const Place place = place_of(root_, c.typed);
    EXPECT_EQ(place.folder, c.folder) << c.typed;
    EXPECT_EQ(place.name, c.name) << c.typed;
  }
  EXPECT_TRUE(has_wildcards("*.txt"));
  EXPECT_TRUE(has_wildcards("a?"));
  EXPECT_FALSE(has_wildcards("plain.txt"));
}

} // namespace
