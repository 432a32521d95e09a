// Hook mode, and Java mode in a process without a Java VM.
#include "attach_block.hpp"
#include "orxddbg1.hpp"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string host_name() {
  std::string out = tool_output("hostname");
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
    out.pop_back();
  return out;
}

std::string program_folder() {
  fs::path self = fs::read_symlink("/proc/self/exe");
  return self.parent_path().string() + "/";
}

// A test PATH whose first folder holds the fixture front end; its log.
class FrontEnd : public ::testing::Test {
protected:
  void SetUp() override {
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    root_ = fs::temp_directory_path() / ("kicker_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    log_ = (root_ / "farfront.log").string();
    setenv("FARFRONT_LOG", log_.c_str(), 1);
    const char *path = std::getenv("PATH");
    old_path_ = path ? path : "";
    unsetenv("DER_DBG_TIMEOUT");
    // The fixture front end plays the debugger and marks the process attached for good; each
    // test starts as a process no debugger has attached to yet.
    debug_attached = 0;
    debug_started = 0;
  }
  void TearDown() override {
    for (pid_t pid : started())
      kill(pid, SIGKILL);
    setenv("PATH", old_path_.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void install_front_end(const char *mode) {
    fs::copy_file(std::getenv("FARFRONT_FIXTURE"), root_ / "bin" / "farfront",
                  fs::copy_options::overwrite_existing);
    setenv("FARFRONT_MODE", mode, 1);
    setenv("PATH", ((root_ / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  std::vector<std::string> arguments() const {
    std::vector<std::string> args;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("arg ", 0) == 0)
        args.push_back(line.substr(4));
    return args;
  }
  std::vector<pid_t> started() const {
    std::vector<pid_t> pids;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("pid ", 0) == 0)
        pids.push_back(std::atoi(line.c_str() + 4));
    return pids;
  }

  fs::path root_;
  std::string log_;
  std::string old_path_;
};

} // namespace

TEST(HookMode, DepthMovesTwoAwayFromZero) {
  struct Case {
    int depth, expected;
  } cases[] = {{0, 2}, {-1, -3}, {5, 7}, {-4, -6}};
  for (auto c : cases) {
    _debug_start(0, c.depth);
    EXPECT_EQ(debug_call_depth, c.expected) << "start " << c.depth;
    _debug_stop(2, c.depth + 1);
    EXPECT_EQ(debug_call_depth, c.depth + 1 >= 0 ? c.depth + 3 : c.depth - 1);
  }
}

TEST(HookMode, StopAndSuspendWithoutDebuggerAnswerMinusOne) {
  debug_flow_value = 42;
  EXPECT_EQ(_debug_stop(0, 0), -1);
  debug_flow_value = 42;
  EXPECT_EQ(_ms_debug_suspend(7, 3), -1);
  EXPECT_EQ(debug_call_depth, 5);
}

TEST(HookMode, ResumeSkipsTheTwoNeutralPairs) {
  debug_flow_value = 11;
  debug_call_depth = 0;
  _debug_resume(0, 4, 1, 0);
  _debug_resume(0, 4, 0, -1);
  EXPECT_EQ(debug_flow_value, 11);
  EXPECT_EQ(debug_call_depth, 0);
  _debug_resume(0, 4, 0, 7);
  EXPECT_EQ(debug_flow_value, 7);
  EXPECT_EQ(debug_call_depth, 6);
  _ms_debug_resume(0, -1, 1, -1);
  EXPECT_EQ(debug_flow_value, -1);
}

TEST(HookMode, DetachChangesNothing) {
  EXPECT_EQ(_debug_detach(0), 0);
  EXPECT_EQ(debug_attached, 0);
  EXPECT_EQ(debug_started, 0);
}

TEST(NoJavaVm, JavaModeAnswersItsFailureCodes) {
  Block b = block("1.2.3.4", 99);
  debug_call_depth = 9;
  debug_flow_value = 9;
  _debug_start(1, 3);
  _debug_resume(1, 3, 0, 7);
  EXPECT_EQ(_debug_stop(1, 0), -1);
  EXPECT_EQ(_debug_suspend(1, 0), -1);
  EXPECT_EQ(_debug_attach(1, sizeof b, &b), -8);
  EXPECT_EQ(_ms_debug_detach(1), -8);
  EXPECT_EQ(debug_call_depth, 9);
  EXPECT_EQ(debug_flow_value, 9);
}

TEST_F(FrontEnd, AttachStartsTheFrontEndWithItsCommandLine) {
  install_front_end("attach");
  Block b = block("1.2.3.4", 99);
  ASSERT_EQ(_debug_attach(0, sizeof b, &b), 0);
  EXPECT_EQ(debug_attached, 1);
  EXPECT_EQ(debug_started, 1);
  std::string pid = std::to_string(getpid());
  std::vector<std::string> expected = {"farfront",      "-s",
                                       "-qpid=" + pid,  "-qhost=1.2.3.4",
                                       "-quiport=99",   "-qtitle=" + host_name() + ":" + pid,
                                       program_folder()};
  EXPECT_EQ(arguments(), expected);

  // Attached now: the same pair answers 0 and starts nothing; another port -4.
  EXPECT_EQ(_debug_attach(0, sizeof b, &b), 0);
  Block other = block("1.2.3.4", 100);
  EXPECT_EQ(_ms_debug_attach(0, sizeof other, &other), -4);
  EXPECT_EQ(started().size(), 1u);
}

TEST_F(FrontEnd, ShortBlocksLeaveOutHostAndPort) {
  install_front_end("attach");
  Block b = block("1.2.3.4", 99);
  ASSERT_EQ(_debug_attach(0, 7, &b), 0);
  std::string pid = std::to_string(getpid());
  std::vector<std::string> expected = {
      "farfront",      "-s", "-qpid=" + pid, "-qhost=1.2.3.4", "-qtitle=" + host_name() + ":" + pid,
      program_folder()};
  EXPECT_EQ(arguments(), expected);
}

TEST_F(FrontEnd, EmptyBlockGivesNeitherOption) {
  install_front_end("attach");
  ASSERT_EQ(_debug_attach(0, 0, nullptr), 0);
  std::string pid = std::to_string(getpid());
  std::vector<std::string> expected = {"farfront", "-s", "-qpid=" + pid,
                                       "-qtitle=" + host_name() + ":" + pid, program_folder()};
  EXPECT_EQ(arguments(), expected);
}

TEST_F(FrontEnd, FrontEndThatNeverAttachesTimesOut) {
  install_front_end("never");
  setenv("DER_DBG_TIMEOUT", "2", 1);
  Block b = block("1.2.3.4", 99);
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(_debug_attach(0, sizeof b, &b), -3);
  // Two one-second sleeps, never fewer.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
  EXPECT_EQ(debug_started, 0);
  EXPECT_EQ(started().size(), 1u);
}

TEST_F(FrontEnd, FrontEndThatEndsStopsTheWait) {
  install_front_end("exit");
  Block b = block("1.2.3.4", 99);
  EXPECT_EQ(_debug_attach(0, sizeof b, &b), -3);
  EXPECT_EQ(debug_started, 0);
  EXPECT_EQ(debug_attached, 0);
}

TEST_F(FrontEnd, NoFrontEndOnPathAnswersMinusTwo) {
  setenv("PATH", (root_ / "bin").c_str(), 1);
  Block b = block("1.2.3.4", 99);
  EXPECT_EQ(_debug_attach(0, sizeof b, &b), -2);
  EXPECT_EQ(debug_started, 0);
}

TEST_F(FrontEnd, FrontEndInTheWorkingDirectoryIsNeverRun) {
  install_front_end("attach");
  fs::rename(root_ / "bin" / "farfront", root_ / "farfront");
  fs::path before = fs::current_path();
  fs::current_path(root_);
  setenv("PATH", ((root_ / "bin").string() + "::.:" + old_path_).c_str(), 1);
  Block b = block("1.2.3.4", 99);
  int result = _debug_attach(0, sizeof b, &b);
  fs::current_path(before);
  EXPECT_EQ(result, -2);
  EXPECT_TRUE(started().empty());
}

TEST_F(FrontEnd, LongFolderWithQuoteKeepsItsArgument) {
  install_front_end("attach");
  fs::path folder = root_ / "with \"quote\" and \\ back\\";
  for (int i = 0; i < 6; ++i)
    folder /= std::string(200, 'a' + i);
  fs::create_directories(folder);
  fs::copy_file(std::getenv("ATTACH_PROBE"), folder / "probe");
  std::string out = tool_output("'" + (folder / "probe").string() + "'");
  EXPECT_EQ(out, "0\n");
  std::vector<std::string> args = arguments();
  ASSERT_EQ(args.size(), 7u);
  EXPECT_GT(args.back().size(), 1200u);
  EXPECT_EQ(args.back(), folder.string() + "/");
}
