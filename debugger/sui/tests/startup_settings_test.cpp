// The start-up histories and the record's stored form.
#include "settings/profile_stream.hpp"
#include "settings/startup_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Keeps the stored order and the empty slots, so a comparison also checks position and the fixed
// length of five.
std::vector<std::string> programs(const StartupSettings &settings) {
  std::vector<std::string> names;
  for (const IString &name : settings.programHistory)
    names.emplace_back(name.data(), name.length());
  return names;
}

TEST(StartupSettingsHistory, ProgramsMoveUpOrPushTheOldestOut) {
  struct Case {
    const char *name;
    std::vector<std::string> started;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"three in turn", {"P1", "P2", "P3"}, {"P3", "P2", "P1", "", ""}},
      {"one again moves up", {"P1", "P2", "P3", "P2"}, {"P2", "P3", "P1", "", ""}},
      {"the first of six is gone",
       {"P1", "P2", "P3", "P4", "P5", "P6"},
       {"P6", "P5", "P4", "P3", "P2"}},
      {"the top one again", {"P1", "P2", "P2"}, {"P2", "P1", "", "", ""}},
      // An empty entry matches an empty program like any other text.
      {"an empty program", {"P1", ""}, {"", "P1", "", "", ""}},
  };
  // Every case starts from an empty history. P1, P2, P3 leaves P3, P2, P1; P2 again is found in
  // the second slot and goes to the front, giving P2, P3, P1 without a duplicate.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StartupSettings settings;
    for (const std::string &program : c.started)
      settings.addToHistory(IString(program), IString(program + " args"));
    EXPECT_EQ(programs(settings), c.expected);
  }
}

// The two histories are parallel by index and must shift together. After three starts the
// parameters are c, b, a; P2 again drops its old b and puts new before c and a.
TEST(StartupSettingsHistory, AProgramAgainTakesItsNewParameters) {
  StartupSettings settings;
  settings.addToHistory("P1", "a");
  settings.addToHistory("P2", "b");
  settings.addToHistory("P3", "c");
  settings.addToHistory("P2", "new");
  EXPECT_STREQ(settings.parameterHistory[0].data(), "new");
  EXPECT_STREQ(settings.parameterHistory[1].data(), "c");
  EXPECT_STREQ(settings.parameterHistory[2].data(), "a");
}

class StartupSettingsFile : public ::testing::Test {
protected:
  void SetUp() override { file_ = (fs::temp_directory_path() / "startup-settings.bin").string(); }
  void TearDown() override { fs::remove(file_); }
  std::string file_;
};

TEST_F(StartupSettingsFile, WritesItsLayoutAndReadsTheChoicesBackAsDefaults) {
  StartupSettings written;
  written.addToHistory("pg", "x");
  written.jobText = "J";
  written.setInitialStop(1);
  written.setRestoreProfile(0);
  {
    // The block ends the writer before the file is opened for reading.
    ProfileOutputStream out(file_);
    written.write(out);
    ASSERT_TRUE(out.good());
  }
  std::ifstream in(file_, std::ios::binary);
  const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
  // Two four-byte words come first, then every text as a four-byte little-endian length and its
  // characters without a terminator. Program and parameters alternate, so the four unused history
  // slots add eight zero lengths: 24 bytes plus 32 make 56.
  std::vector<unsigned char> expected = {0,   0, 0, 0, 1, 0,   0,   0, 1, 0, 0, 0,
                                         'J', 2, 0, 0, 0, 'p', 'g', 1, 0, 0, 0, 'x'};
  for (int i = 0; i < 8; ++i)
    expected.insert(expected.end(), {0, 0, 0, 0});
  EXPECT_EQ(bytes, expected);

  ProfileInputStream stream(file_);
  StartupSettings read(false);
  // The 7 shows that reading sets the field itself. The setters got 1 and 0 before writing, yet
  // the fields are 0 and 1 after reading; the texts come back as written.
  read.setInitialStop(7);
  read.read(stream);
  EXPECT_TRUE(stream.good());
  EXPECT_EQ(read.initialStop, 0);
  EXPECT_EQ(read.restoreProfile, 1);
  EXPECT_STREQ(read.jobText.data(), "J");
  EXPECT_EQ(programs(read), programs(written));
  EXPECT_STREQ(read.parameterHistory[0].data(), "x");
}

} // namespace
