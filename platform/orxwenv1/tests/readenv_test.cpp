/*
 * Checks the order in which readenv looks for a value: settings file, then process environment,
 * then installed default. The fixture points ORX_CONFIG_DIR at a fresh folder before each test, so
 * stored values never pass from one test to another. The environment belongs to the whole process,
 * though, and a variable set by one test stays set for later ones in the same run. A separate
 * probe program, which inherits that environment, shows that stored values cross process
 * boundaries.
 */
#include <gtest/gtest.h>

#include "orxwenv.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
// Every test gets a configuration folder of its own.
class ReadEnv : public ::testing::Test {
protected:
  void SetUp() override {
    // The process number keeps test runs going on at the same time apart, and the test name keeps
    // the tests of one run apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("orxwenv-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers come round again, so a folder left by an earlier run could bear this name
    // and bring its stored values along.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    ::setenv("ORX_CONFIG_DIR", folder_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs the probe program; answers its exit status and what it printed.
  static std::pair<int, std::string> probe(const std::string &arguments) {
    // popen hands the line to the shell, which splits the arguments at blanks; ORXWENV_PROBE must
    // be set to the program's path.
    const std::string command = std::string(std::getenv("ORXWENV_PROBE")) + " " + arguments;
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string output;
    std::array<char, 256> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
      output.append(chunk.data(), n);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code; a probe ended by a signal answers -1, which no
    // exit status equals.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  std::filesystem::path folder_;
};
} // namespace

TEST_F(ReadEnv, UnstoredValuesOfEverySectionComeFromTheEnvironment) {
  ::setenv("SOLUTION_LANG_SUPPORT", "x;DEU", 1);
  ::setenv("ORX_EMPTY_VALUE", "", 1);
  ::unsetenv("ORX_NOT_SET_AT_ALL");
  // Each answer is checked before the next call, because readenv reuses one buffer per thread.
  const char *v = readenv("SOLUTION_LANG_SUPPORT", "Plexhall");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "x;DEU");
  v = readenv("SOLUTION_LANG_SUPPORT", nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "x;DEU");
  v = readenv("ORX_EMPTY_VALUE", "Plexhall");
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "");
  // A name without an installed default ends in null, while the variable set empty above answers
  // an empty text.
  EXPECT_EQ(readenv("ORX_NOT_SET_AT_ALL", "Plexhall"), nullptr);
  EXPECT_EQ(readenv("", nullptr), nullptr);
  EXPECT_EQ(readenv(nullptr, nullptr), nullptr);
}

TEST_F(ReadEnv, AStoredValueIsSeenByAnotherProcessAndAfterBothHaveEnded) {
  ::unsetenv("PRJDIR");
  EXPECT_EQ(probe("write PRJDIR Plexhall x").first, 0);
  const auto [status, value] = probe("read PRJDIR Plexhall");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value, "x");
  // This process wrote nothing itself, and PRJDIR is cleared from its environment, so the value
  // can come only from the file.
  const char *again = readenv("PRJDIR", "Plexhall");
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again, "x");
}

TEST_F(ReadEnv, TheStoredValueComesBeforeTheEnvironmentOnlyInItsSection) {
  ::setenv("ORX_BOTH", "from-environment", 1);
  ASSERT_EQ(writeStringValue("ORX_BOTH", "Plexhall", "stored"), 1);
  EXPECT_STREQ(readenv("ORX_BOTH", "Plexhall"), "stored");
  EXPECT_STREQ(readenv("ORX_BOTH", "Common"), "from-environment");
  EXPECT_STREQ(readenv("ORX_BOTH", nullptr), "from-environment");
  ::setenv("IPH.PROJECT", "/p/a.pxp", 1);
  EXPECT_STREQ(readenv("IPH.PROJECT", nullptr), "/p/a.pxp");
}

TEST_F(ReadEnv, AStoredEmptyValueIsEmptyAndALongValueIsWhole) {
  ::setenv("ORX_EMPTIED", "from-environment", 1);
  ASSERT_EQ(writeStringValue("ORX_EMPTIED", "Plexhall", ""), 1);
  // An empty stored value still counts as found, so the search stops before it reaches
  // "from-environment".
  const char *empty = readenv("ORX_EMPTIED", "Plexhall");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  const std::string longValue(5000, 'v');
  ASSERT_EQ(writeStringValue("LONG", "Plexhall", longValue.c_str()), 1);
  EXPECT_EQ(readenv("LONG", "Plexhall"), longValue);
}

TEST_F(ReadEnv, WritesWithoutKeySectionOrValueAreRefused) {
  EXPECT_EQ(writeStringValue(nullptr, "Plexhall", "x"), 0);
  EXPECT_EQ(writeStringValue("K", nullptr, "x"), 0);
  EXPECT_EQ(writeStringValue("K", "Plexhall", nullptr), 0);
  // writeStringValue itself turns away the null arguments above, but this value passes its checks,
  // so the 0 has to come from the profile call. The file holds one "key=value" per line, and a
  // line break would split the value.
  EXPECT_EQ(writeStringValue("K", "Plexhall", "two\nlines"), 0);
  EXPECT_EQ(readenv("K", "Plexhall"), nullptr);
}

namespace {
// The folder the environment library lies in (the programs' folder).
std::filesystem::path libraryFolder() {
  return std::filesystem::path(std::getenv("ORXWENV_LIBRARY_DIR"));
}
} // namespace

// Set nowhere, the solutions' search path and the guide's folders are where
// the system installs them; set empty, they stay empty; set, they are what
// was set.
TEST_F(ReadEnv, InstalledFoldersStandForVariablesSetNowhere) {
  // With the library in /a/bin, this is /a/share/orx. The variable must have no slash at its end,
  // or parent_path would take off just the slash.
  const std::filesystem::path share = libraryFolder().parent_path() / "share" / "orx";
  struct Case {
    const char *name;
    std::string installed;
  } cases[] = {{"CONFIG_PATH", (share / "solutions").string()},
               {"IPLIFDIR", (share / "pli").string()},
               {"IPLIDIR", folder_.string()}};
  for (const Case &c : cases) {
    ::unsetenv(c.name);
    const char *value = readenv(c.name, "Plexhall");
    ASSERT_NE(value, nullptr) << c.name;
    // readenv resolves symbolic links in the library's path, so both sides are brought to one
    // form; the weak variant also accepts folders that do not exist.
    EXPECT_EQ(std::filesystem::weakly_canonical(value),
              std::filesystem::weakly_canonical(c.installed))
        << c.name;
    ::setenv(c.name, "", 1);
    ASSERT_NE(readenv(c.name, "Plexhall"), nullptr) << c.name;
    EXPECT_STREQ(readenv(c.name, "Plexhall"), "") << c.name;
    ::setenv(c.name, "/somewhere", 1);
    EXPECT_STREQ(readenv(c.name, "Plexhall"), "/somewhere") << c.name;
    ::unsetenv(c.name);
  }
  ::unsetenv("ORXWENV_NOT_A_VARIABLE");
  EXPECT_EQ(readenv("ORXWENV_NOT_A_VARIABLE", "Plexhall"), nullptr);
}
