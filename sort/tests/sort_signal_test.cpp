// A sort interrupted by a signal, or ended by a fault: its work files go, its output is not
// left half-written, and it ends with 255 and message 42.
#include "sort_test_support.h"
#include "vlqnsort.h"

#include <cfenv>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

extern char **environ;

using namespace sorttest;

namespace {

struct Trapped : ::testing::Test {
  std::string dir, tdir;
  void SetUp() override {
    dir = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    tdir = dir + "/T";
    std::filesystem::create_directories(tdir);
    // T2 = 1 MiB: a few MB of input make several work files.
    useOptionFile(dir + "/vlqnsort.ini", "--t2 1048576");
  }
  // The index of the per-sort directories in use: gone once no sort uses one.
  std::string index() const {
    return std::string(std::getenv("ORX_CONFIG_DIR")) + "/vlqnsort-work";
  }
  // Starts the sort with WORDS after its name, its input the pipe FEED (whose reading end is
  // closed here) and its messages written to ERR.
  pid_t startSort(const std::vector<std::string> &words, int feed[2], const std::string &err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
    posix_spawn_file_actions_addclose(&actions, feed[1]);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string program = vlqnsort();
    std::vector<std::string> words_of = {program};
    words_of.insert(words_of.end(), words.begin(), words.end());
    std::vector<char *> argv;
    for (auto &w : words_of)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(feed[0]);
    return pid;
  }
  size_t workFiles() {
    size_t n = 0;
    for (const auto &sort_dir : std::filesystem::directory_iterator(tdir))
      if (sort_dir.is_directory())
        for ([[maybe_unused]] const auto &file : std::filesystem::directory_iterator(sort_dir))
          ++n;
    return n;
  }
};

std::string words(size_t bytes) {
  std::string text;
  for (size_t k = 0; text.size() < bytes; ++k)
    text += "w" + std::to_string((k * 7919) % 100003) + " line " + std::to_string(k) + "\n";
  return text;
}

// Where the sort is when it is stopped.
enum class Phase { Input, Merge, Output };

struct StopCase {
  Phase phase;
  int signal;
  bool pipe_closed; // the reader of the output goes away instead of a signal being sent
  bool pipe_signal_blocked = false; // the write then fails with EPIPE and no signal comes
};

std::string phaseName(Phase phase) {
  return phase == Phase::Input ? "input" : phase == Phase::Merge ? "merge" : "output";
}

size_t unreadBytes(int fd) {
  int n = 0;
  return ::ioctl(fd, FIONREAD, &n) == 0 ? static_cast<size_t>(n) : 0;
}

// Input: the input comes from a pipe kept open, and work files are written. Merge: the input
// made work files and the merged output fills a pipe no one reads. Output: the input fits in
// memory and its sorted output fills that pipe. In each the sort waits when it is stopped,
// by a signal or by its output's reader going away (as under `| head -1`); SIGPIPE sent by
// another process is a signal like the others.
TEST_F(Trapped, StopSignalsEndTheSortCleanly) {
  std::vector<StopCase> cases;
  for (Phase phase : {Phase::Input, Phase::Merge, Phase::Output})
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
      cases.push_back({phase, signal, signal == SIGPIPE && phase != Phase::Input});
  cases.push_back({Phase::Merge, SIGPIPE, true, true});
  std::string big = words(3000000), small = words(200000);
  writeFile(dir + "/big.txt", big);
  writeFile(dir + "/small.txt", small);
  for (const StopCase &c : cases) {
    SCOPED_TRACE(phaseName(c.phase) + " " + strsignal(c.signal) +
                 (c.pipe_closed ? " (reader gone)" : "") +
                 (c.pipe_signal_blocked ? " (signal blocked)" : ""));
    std::string err = dir + "/stderr";
    int feed[2], drain[2];
    ASSERT_EQ(::pipe(feed), 0);
    ASSERT_EQ(::pipe(drain), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
    posix_spawn_file_actions_adddup2(&actions, drain[1], 1);
    posix_spawn_file_actions_addclose(&actions, feed[1]);
    posix_spawn_file_actions_addclose(&actions, drain[0]);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t mask;
    sigemptyset(&mask);
    if (c.pipe_signal_blocked)
      sigaddset(&mask, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    std::string program = vlqnsort();
    std::vector<std::string> words_of = {program, "-T", tdir};
    if (c.phase != Phase::Input)
      words_of.push_back(dir + (c.phase == Phase::Merge ? "/big.txt" : "/small.txt"));
    std::vector<char *> argv;
    for (auto &w : words_of)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(feed[0]);
    ::close(drain[1]);
    if (c.phase == Phase::Input) {
      ASSERT_EQ(::write(feed[1], big.data(), big.size()), static_cast<ssize_t>(big.size()));
    }
    auto reached = [&] {
      if (c.phase == Phase::Input)
        return workFiles() >= 2;
      return unreadBytes(drain[0]) > 0 && (c.phase == Phase::Output || workFiles() >= 1);
    };
    for (int k = 0; k < 200 && !reached(); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(reached());
    if (c.phase == Phase::Merge) {
      EXPECT_GE(workFiles(), 1u);
    }
    if (c.pipe_closed) {
      ::close(drain[0]);
    } else {
      ASSERT_EQ(::kill(pid, c.signal), 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(feed[1]);
    if (!c.pipe_closed)
      ::close(drain[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    // A reader that went away is not told why the sort stopped: it no longer listens.
    EXPECT_EQ(readFile(err),
              c.pipe_closed ? "" : "Velquin: 7731-042 Unexpected signal trapped by Velquin\n");
    EXPECT_TRUE(emptyDir(tdir));
    EXPECT_FALSE(std::filesystem::exists(index()));
  }
}

// A sort killed outright (no handler runs) leaves its work files; the next sort, one of an
// empty input that makes none, takes them away, found through the index of the per-sort
// directories in use, and the index with them.
TEST_F(Trapped, WhatAKilledSortLeftGoesWithTheNextSort) {
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  const pid_t pid = startSort({"-T", tdir, "-o", dir + "/out.txt"}, feed, dir + "/stderr");
  ASSERT_GT(pid, 0);
  const std::string input = words(3000000);
  ASSERT_EQ(::write(feed[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  for (int k = 0; k < 200 && workFiles() < 2; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_GE(workFiles(), 2u);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(feed[1]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(emptyDir(tdir));
  EXPECT_TRUE(std::filesystem::exists(index()));
  writeFile(dir + "/empty.txt", "");
  EXPECT_EQ(shell("'" + vlqnsort() + "' -x nomsg -T '" + tdir + "' '" + dir + "/empty.txt'"), 0);
  EXPECT_TRUE(emptyDir(tdir));
  EXPECT_FALSE(std::filesystem::exists(index()));
}

// A stopped sort removes its unfinished output: what the output's name held stays.
TEST_F(Trapped, AStoppedSortLeavesTheOutputFileAsItWas) {
  std::string input = words(3000000);
  std::string out = dir + "/out.txt", err = dir + "/stderr";
  writeFile(out, "old\n");
  int feed[2];
  ASSERT_EQ(::pipe(feed), 0);
  const pid_t pid = startSort({"-T", tdir, "-o", out}, feed, err);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::write(feed[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  for (int k = 0; k < 200 && workFiles() < 2; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(::kill(pid, SIGPIPE), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::close(feed[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(readFile(out), "old\n");
  EXPECT_TRUE(emptyDir(tdir));
}

int exit_calls = 0;
std::string exit_data;

// Gives a few MB of lines, then faults as a broken caller would.
int32_t faultingInputExit(VlqnExitDescriptor *to, VlqnExitDescriptor *from) {
  from->bytes_used = 0;
  if (++exit_calls > 60)
    ::raise(SIGSEGV);
  exit_data = words(50000 + exit_calls);
  to->address = exit_data.data();
  to->bytes_used = static_cast<int32_t>(exit_data.size());
  return VLQN_UE_OK;
}

TEST_F(Trapped, AFaultRemovesTheWorkFilesAndEndsTheProcess) {
  std::string out = dir + "/out.txt";
  auto sort = [&] {
    std::vector<std::string> words_of = {"vlqnsort", "-T", tdir, "-o", out};
    std::vector<char *> argv;
    for (auto &w : words_of)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    Velquin_Command(static_cast<int>(words_of.size()), argv.data(), nullptr, nullptr,
                    faultingInputExit, nullptr, nullptr, nullptr);
  };
  EXPECT_EXIT(sort(), ::testing::ExitedWithCode(255),
              "Velquin: 7731-042 Unexpected signal trapped by Velquin");
  EXPECT_TRUE(emptyDir(tdir));
  EXPECT_FALSE(std::filesystem::exists(index()));
  EXPECT_FALSE(std::filesystem::exists(out));
}

// A floating-point exception outside a floating sum: internal error 1026, and the process
// ends as at a fault.
int floating_calls = 0;
int32_t floatingFaultInputExit(VlqnExitDescriptor *to, VlqnExitDescriptor *from) {
  from->bytes_used = 0;
  if (++floating_calls > 60) {
    feenableexcept(FE_DIVBYZERO);
    volatile double zero = 0;
    volatile double quotient = 1 / zero;
    (void)quotient;
  }
  exit_data = words(50000 + floating_calls);
  to->address = exit_data.data();
  to->bytes_used = static_cast<int32_t>(exit_data.size());
  return VLQN_UE_OK;
}

TEST_F(Trapped, AFloatingPointExceptionOutsideASumIsInternalError1026) {
  std::string out = dir + "/out.txt";
  auto sort = [&] {
    std::vector<std::string> words_of = {"vlqnsort", "-T", tdir, "-o", out};
    std::vector<char *> argv;
    for (auto &w : words_of)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    Velquin_Command(static_cast<int>(words_of.size()), argv.data(), nullptr, nullptr,
                    floatingFaultInputExit, nullptr, nullptr, nullptr);
  };
  EXPECT_EXIT(sort(), ::testing::ExitedWithCode(255),
              "^Velquin: 7731-254 Velquin internal error occurred, error code = 1026\n$");
  EXPECT_TRUE(emptyDir(tdir));
  EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
