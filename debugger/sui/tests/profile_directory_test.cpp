// The profile directory, the profile and settings file names, and moving
// the directory without losing a file.
#include "sui_fixture.hpp"

#include <iprofile.hpp>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Checks how the control object names its profile and settings files, finds its profile directory
// at startup and moves the files to another one. Each test has a connected control object and two
// folders, old and new, under a private root. The directory is also remembered under a key in the
// user profile, which lies outside that root and would carry over between tests, so it is removed
// both before and after each one. The move tests fill the old folder with the same four files,
// call moveProfileDirectory() and compare both folders.
class ProfileDirectory : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    forgetKey();
    root_ = testPath("profdir");
    fs::remove_all(root_);
    fs::create_directories(root_ / "old");
    fs::create_directories(root_ / "new");
  }
  void TearDown() override {
    forgetKey();
    fs::remove_all(root_);
    ControlTest::TearDown();
  }
  // Looks for the key first, because most tests here call this when nothing has been stored.
  static void forgetKey() {
    IProfile &profile = IProfile::userProfile();
    if (profile.containsKeyName("MORVA INI PATH 01", "MORVA 01"))
      profile.deleteElementWithKey("MORVA INI PATH 01", "MORVA 01");
  }
  static void write(const fs::path &file, const std::string &content) {
    std::ofstream(file, std::ios::binary) << content;
  }
  static std::string content(const fs::path &file) {
    const auto bytes = fileBytes(file);
    return std::string(bytes.begin(), bytes.end());
  }
  // Sets the names and the directory by hand, so the move tests do not depend on the naming code.
  // Two files have the profile suffix, one is the settings file, and the last belongs to another
  // language and must never be moved.
  void oldDirectoryWithFiles() {
    control_->profileFileSuffix = ".@wb";
    control_->settingsFileName = "dbgui.@wy";
    control_->profileDirectory_ = (root_ / "old").string() + "/";
    write(root_ / "old" / "PROG.@wb", "profile");
    write(root_ / "old" / "OTHER.@wb", "other");
    write(root_ / "old" / "dbgui.@wy", "settings");
    write(root_ / "old" / "PROG.@wp", "another language");
  }
  fs::path root_;
};

TEST_F(ProfileDirectory, FileNamesFollowThePlatformAndTheLanguage) {
  struct Case {
    int platform, language;
    const char *suffix, *settings;
  };
  // The first letter after the @ follows the platform and the second the language. Platforms 6 and
  // 3 give w and v, while language 6 gives b for profiles and y for settings in both rows.
  const Case cases[] = {
      {6, 6, ".@wb", "dbgui.@wy"}, {4, 4, ".@ap", "dbgui.@ax"}, {1, 10, ".@oj", "dbgui.@oz"},
      {5, 2, ".@xa", "dbgui.@xz"}, {2, 3, ".@ma", "dbgui.@mz"}, {3, 6, ".@vb", "dbgui.@vy"},
  };
  control_->programBaseName = "dbgui";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.suffix);
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_debug_engine_platform 0 " +
                                   std::to_string(c.platform) + "\n"));
    control_->languageKind = c.language;
    control_->buildSettingsFileNames();
    EXPECT_EQ(control_->profileFileSuffix, c.suffix);
    EXPECT_EQ(control_->settingsFileName, c.settings);
  }
  // Counted beforehand so that only the box raised by the unknown platform is judged. Platform 7
  // has no letter, so the names shrink to .@b and .@y with the language letter alone.
  const std::size_t before = boxes().size();
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_debug_engine_platform 0 7\n"));
  control_->languageKind = 6;
  control_->buildSettingsFileNames();
  EXPECT_EQ(control_->profileFileSuffix, ".@b");
  EXPECT_EQ(control_->settingsFileName, "dbgui.@y");
  // The unknown platform is reported, and the names are still made.
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_STREQ(shown.back().caption, "Assert - platformLetter(platform)");
  EXPECT_STREQ(shown.back().text, "FileName:  ipcobwin\nLineNumber:  3120");
}

TEST_F(ProfileDirectory, TheFirstRunMakesTheDirectoryAndTheSecondReadsTheKey) {
  const fs::path made = fs::path(std::getenv("ORX_CONFIG_DIR")) / "dprofile";
  // The folder must be absent, and SetUp has removed the key, so the call has to fall back to the
  // default place, create it and store it.
  fs::remove_all(made);
  control_->setUpProfileDirectory();
  EXPECT_EQ(control_->profileDirectory(), made.string() + "/");
  EXPECT_EQ(control_->initialProfileDirectory, made.string() + "/");
  EXPECT_TRUE(fs::is_directory(made));
  const IString stored = IProfile::userProfile().elementWithKey("MORVA INI PATH 01", "MORVA 01");
  EXPECT_EQ(std::string(stored.data()), made.string() + "/");
  // The second run takes what the key says.
  IProfile::userProfile().addOrReplaceElementWithKey(
      "MORVA INI PATH 01", ((root_ / "new").string() + "/").c_str(), "MORVA 01");
  // A new control object stands for the second run. It can learn the new folder only from the key,
  // since nothing else is carried over.
  make({});
  connect();
  control_->setUpProfileDirectory();
  EXPECT_EQ(control_->profileDirectory(), (root_ / "new").string() + "/");
  // Lies in the configuration folder and not under the test root, so TearDown would not remove it.
  fs::remove_all(made);
}

TEST_F(ProfileDirectory, MovingTakesTheProfilesAndTheSettingsFile) {
  oldDirectoryWithFiles();
  // Passed without a closing slash; the directory and the stored key must both end up with one.
  control_->moveProfileDirectory((root_ / "new").string());
  EXPECT_EQ(control_->profileDirectory(), (root_ / "new").string() + "/");
  EXPECT_EQ(content(root_ / "new" / "PROG.@wb"), "profile");
  EXPECT_EQ(content(root_ / "new" / "OTHER.@wb"), "other");
  EXPECT_EQ(content(root_ / "new" / "dbgui.@wy"), "settings");
  EXPECT_FALSE(fs::exists(root_ / "old" / "PROG.@wb"));
  EXPECT_FALSE(fs::exists(root_ / "old" / "dbgui.@wy"));
  // Another language's profile stays.
  EXPECT_TRUE(fs::exists(root_ / "old" / "PROG.@wp"));
  EXPECT_FALSE(fs::exists(root_ / "new" / "PROG.@wp"));
  const IString stored = IProfile::userProfile().elementWithKey("MORVA INI PATH 01", "MORVA 01");
  EXPECT_EQ(std::string(stored.data()), (root_ / "new").string() + "/");
}

TEST_F(ProfileDirectory, AnotherSpellingOfTheSameDirectoryLosesNothing) {
  oldDirectoryWithFiles();
  // All three spellings name the old folder. If they were compared as plain text, each would look
  // like a move, and deleting the source after the copy would remove the only file.
  for (const std::string &same : {(root_ / "old").string() + "/", (root_ / "old").string() + "/./",
                                  (root_ / "new" / ".." / "old").string()}) {
    SCOPED_TRACE(same);
    control_->moveProfileDirectory(same);
    EXPECT_EQ(content(root_ / "old" / "PROG.@wb"), "profile");
    EXPECT_EQ(content(root_ / "old" / "dbgui.@wy"), "settings");
    // Four entries are the files made at the start, so no temporary copy was left behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "old"), fs::directory_iterator()), 4);
  }
}

// Failure is handled for each file separately: the profile whose copy is blocked stays in the old
// folder, while the other one still moves.
TEST_F(ProfileDirectory, AFileThatCannotBeCopiedStaysWhereItWas) {
  oldDirectoryWithFiles();
  // A directory stands where the copy of PROG.@wb would be made.
  fs::create_directory(root_ / "new" / ("PROG.@wb." + std::to_string(getpid()) + ".new"));
  control_->moveProfileDirectory((root_ / "new").string() + "/");
  EXPECT_EQ(content(root_ / "old" / "PROG.@wb"), "profile");
  EXPECT_FALSE(fs::exists(root_ / "new" / "PROG.@wb"));
  EXPECT_EQ(content(root_ / "new" / "OTHER.@wb"), "other");
  EXPECT_FALSE(fs::exists(root_ / "old" / "OTHER.@wb"));
}

} // namespace
