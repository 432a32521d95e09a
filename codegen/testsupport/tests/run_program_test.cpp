// Running a program: its output, exit code, folder and environment, and the
// time limit, which ends the program and what it started.
#include "cgtest/run_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs short shell scripts through run_program and compares exit code and captured output with
// what the script must give. Each test has its own folder, which is also the working folder of the
// scripts. SetUp puts two variables into the test's own environment, so that the cases can show
// which of them a program inherits, and TearDown takes them out again.
class RunProgram : public ::testing::Test {
protected:
  void SetUp() override {
    const char *tmp = std::getenv("ORX_TEST_TMPDIR");
    root = fs::path(tmp ? tmp : "/tmp") /
           ("run_program_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
    ::setenv("RUN_PROGRAM_KEPT", "kept", 1);
    ::setenv("TMP", "/somewhere", 1);
  }
  void TearDown() override {
    ::unsetenv("RUN_PROGRAM_KEPT");
    ::unsetenv("TMP");
    fs::remove_all(root);
  }
  cgtest::RunResult sh(const std::string &script, const std::vector<std::string> &env = {},
                       bool unset_tmp = true, int timeout = 20, bool with_stderr = false) {
    return cgtest::run_program({"sh", "-c", script}, root.string(), env, unset_tmp, timeout,
                               with_stderr);
  }
  fs::path root;
};

TEST_F(RunProgram, OutputExitCodeFolderAndEnvironment) {
  // In env, "A=1" sets a variable and a bare name removes it.
  struct Case {
    std::string script;
    std::vector<std::string> env;
    bool unset_tmp;
    bool with_stderr;
    int exit_code;
    std::string out;
  };
  // ${TMP-unset} prints "unset" only for a variable that does not exist, not for an empty one. A
  // program ended by a signal gives 128 plus its number, so kill -9 gives 137.
  const Case cases[] = {
      {"echo out; echo err >&2; exit 3", {}, true, false, 3, "out\n"},
      {"echo out; echo err >&2", {}, true, true, 0, "out\nerr\n"},
      {"pwd", {}, true, false, 0, root.string() + "\n"},
      {"echo \"${TMP-unset}\"", {}, true, false, 0, "unset\n"},
      {"echo \"${TMP-unset}\"", {}, false, false, 0, "/somewhere\n"},
      {"echo \"$RUN_PROGRAM_KEPT $A\"", {"A=1"}, true, false, 0, "kept 1\n"},
      {"echo \"${RUN_PROGRAM_KEPT-unset}\"", {"RUN_PROGRAM_KEPT"}, true, false, 0, "unset\n"},
      {"echo \"$RUN_PROGRAM_KEPT\"", {"RUN_PROGRAM_KEPT=new"}, true, false, 0, "new\n"},
      {"kill -9 $$", {}, true, false, 137, ""},
  };
  for (const Case &c : cases) {
    cgtest::RunResult r = sh(c.script, c.env, c.unset_tmp, 20, c.with_stderr);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.script;
    EXPECT_EQ(r.out, c.out) << c.script;
  }
}

TEST_F(RunProgram, AProgramThatIsNotThereOrAFolderThatIsNot) {
  // The codes follow the shell's habit: 127 for a program not found, while 126 here marks a folder
  // that cannot be entered.
  EXPECT_EQ(cgtest::run_program({"no-such-program-here"}, root.string()).exit_code, 127);
  EXPECT_EQ(cgtest::run_program({"true"}, (root / "missing").string()).exit_code, 126);
}

TEST_F(RunProgram, TheTimeLimitEndsTheProgramAndWhatItStarted) {
  auto start = std::chrono::steady_clock::now();
  // The child keeps the output open: the run ends only when it is killed too.
  cgtest::RunResult r = sh("echo started; sleep 30 & sleep 30", {}, true, 1);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit_code, 137);
  EXPECT_EQ(r.out, "started\n");
  // Lies between the 1 second limit and the 30 second sleeps: waiting for the background sleep to
  // end by itself would take far longer than 10 seconds.
  EXPECT_LT(took, std::chrono::seconds(10));
}

} // namespace
