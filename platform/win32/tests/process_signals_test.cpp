// A stop signal the process was started ignoring (nohup's SIGHUP) stays ignored: the console
// control handlers are not told of it, and the programs it starts, tied or not, ignore it too.
// One the process ignores only later, for itself, is not handed on: a new process starts with
// the default actions, as before.
#include "process_child_support.h"

#include "win32/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kernel_test;

namespace start_signals_test {

std::string text_of(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The mask of the signals this process ignores, as /proc tells it.
unsigned long long ignored_mask() {
  std::istringstream status(text_of("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigIgn:", 0) == 0)
      return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

bool in_mask(unsigned long long mask, int signo) { return (mask >> (signo - 1) & 1) != 0; }

std::atomic<int> events_seen{0}; // a bit for each console event the routine was told

BOOL WINAPI note_event(DWORD event) {
  events_seen.fetch_or(1 << event);
  return TRUE;
}

std::string self_line(const std::string &test) {
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  return "\"" + exe + "\" --gtest_brief=1 --gtest_filter=" + test;
}

} // namespace start_signals_test

using namespace start_signals_test;

// Child role: writes the mask of the signals it ignores to ORX_CHILD_IGNORED_FILE.
TEST(ChildRole, ReportIgnoredSignals) {
  const char *file = child_variable("ORX_CHILD_IGNORED_FILE");
  if (file == nullptr)
    return;
  std::ofstream(file) << ignored_mask() << "\n";
  std::exit(0);
}

// Child role: with ORX_CHILD_SIGNALS_REPORT, ignores SIGQUIT for itself, puts a console control
// handler in place and sends itself SIGHUP and then SIGTERM; once the handler has been told of
// SIGTERM, starts ChildRole.ReportIgnoredSignals, plainly and tied. The report: the events the
// handler was told, whether the process ignores SIGHUP, and the masks of the two it started.
TEST(ChildRole, SignalsAtTheStart) {
  const char *report = child_variable("ORX_CHILD_SIGNALS_REPORT");
  if (report == nullptr)
    return;
  std::signal(SIGQUIT, SIG_IGN);
  ASSERT_TRUE(SetConsoleCtrlHandler(note_event, TRUE));
  ::kill(::getpid(), SIGHUP);
  ::kill(::getpid(), SIGTERM);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((events_seen.load() & (1 << CTRL_SHUTDOWN_EVENT)) == 0 &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int seen = events_seen.load();
  const bool hang_up_ignored = in_mask(ignored_mask(), SIGHUP);
  std::string masks;
  for (const bool tied : {false, true}) {
    const std::string file = std::string(report) + (tied ? ".tied" : ".plain");
    std::string line = self_line("ChildRole.ReportIgnoredSignals");
    std::string block = environment_block({{"ORX_CHILD_IGNORED_FILE", file}});
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started = tied ? OrxCreateTiedProcessA(nullptr, line.data(), 0, block.data(),
                                                      nullptr, &startup, &info)
                              : CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                                               block.data(), nullptr, &startup, &info);
    ASSERT_TRUE(started) << "error " << GetLastError();
    ASSERT_EQ(finish_child(info), 0u);
    const std::string mask = text_of(file);
    masks += " " + mask.substr(0, mask.find('\n'));
  }
  std::ofstream(report) << seen << " " << hang_up_ignored << masks << "\n";
  std::exit(0);
}

// The role run by the test binary itself, started with SIGHUP ignored (as nohup starts it) or
// with the default actions; its report.
class StartSignals : public ::testing::TestWithParam<bool> {
protected:
  std::string run_role(bool nohup) {
    const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string report =
        dir + "/signals_report_" + std::to_string(::getpid()) + (nohup ? "_nohup" : "_plain");
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args;
    if (nohup)
      args.push_back("/usr/bin/nohup");
    args.insert(args.end(), {exe, "--gtest_brief=1", "--gtest_filter=ChildRole.SignalsAtTheStart"});
    std::vector<char *> argv;
    for (std::string &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (char **e = environ; *e != nullptr; ++e)
      envp.push_back(*e);
    std::string named = "ORX_CHILD_SIGNALS_REPORT=" + report;
    envp.push_back(named.data());
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), envp.data()), 0);
    posix_spawnattr_destroy(&attributes);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string text = text_of(report);
    for (const char *part : {"", ".plain", ".tied"})
      std::filesystem::remove(report + part);
    return text;
  }
};

TEST_P(StartSignals, WhatTheProcessWasStartedIgnoringStaysIgnored) {
  const bool nohup = GetParam();
  std::istringstream report(run_role(nohup));
  int seen = 0;
  bool hang_up_ignored = false;
  unsigned long long plain = 0, tied = 0;
  ASSERT_TRUE(report >> seen >> hang_up_ignored >> plain >> tied) << report.str();
  EXPECT_TRUE(seen & (1 << CTRL_SHUTDOWN_EVENT)) << "SIGTERM did not reach the handler";
  EXPECT_EQ((seen & (1 << CTRL_CLOSE_EVENT)) != 0, !nohup) << "SIGHUP and the handler";
  EXPECT_EQ(hang_up_ignored, nohup);
  for (const unsigned long long mask : {plain, tied}) {
    EXPECT_EQ(in_mask(mask, SIGHUP), nohup) << "SIGHUP in the started program";
    EXPECT_FALSE(in_mask(mask, SIGQUIT)) << "ignored only later, SIGQUIT is handed on";
  }
}

INSTANTIATE_TEST_SUITE_P(Started, StartSignals, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "UnderNohup" : "Plainly"; });
