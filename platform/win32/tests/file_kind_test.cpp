// What a handle's file is (regular, pipe) is learned when the handle is made: reads and
// writes on it make no stat calls. strace counts the calls of a child that makes N of each.
#include "file_test_support.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr const char *kRole = "ORX_FILE_KIND_CHILD";

// The child: N one-byte reads from a regular file and from a pipe, N one-byte writes.
void makeCalls(const std::string &dir, int n) {
  file_test::write_text(dir + "/in.bin", std::string(static_cast<size_t>(n), 'r'));
  HANDLE in = CreateFileA((dir + "/in.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out =
      CreateFileA((dir + "/out.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(in, INVALID_HANDLE_VALUE);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(
      ::write(fds[1], std::string(static_cast<size_t>(n), 'p').data(), static_cast<size_t>(n)), n);
  ::close(fds[1]);
  ASSERT_EQ(::dup2(fds[0], 0), 0);
  HANDLE pipe = GetStdHandle(STD_INPUT_HANDLE);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  char c = 0;
  DWORD done = 0;
  for (int k = 0; k < n; ++k) {
    ASSERT_TRUE(ReadFile(in, &c, 1, &done, nullptr));
    ASSERT_EQ(done, 1u);
    ASSERT_TRUE(ReadFile(pipe, &c, 1, &done, nullptr));
    ASSERT_EQ(done, 1u);
    ASSERT_EQ(c, 'p');
    ASSERT_TRUE(WriteFile(out, &c, 1, &done, nullptr));
  }
  // The regular file reads to its end in one call; the pipe answers what it has.
  ASSERT_TRUE(ReadFile(in, &c, 1, &done, nullptr));
  EXPECT_EQ(done, 0u);
  CloseHandle(in);
  CloseHandle(out);
  EXPECT_EQ(file_test::read_text(dir + "/out.bin"), std::string(static_cast<size_t>(n), 'p'));
}

TEST(FileKind, ChildCalls) {
  const char *args = std::getenv(kRole);
  if (args == nullptr)
    return; // a role of FileKind.StatCallsDoNotGrowWithReads
  std::istringstream in(args);
  std::string dir;
  int n = 0;
  in >> dir >> n;
  makeCalls(dir, n);
}

// System calls by name of the child making N calls of each kind.
std::map<std::string, long> countCalls(const std::string &dir, int n) {
  const std::string table = dir + "/calls." + std::to_string(n);
  // Under strace, /proc/self/exe would be strace itself.
  std::string self(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  self.resize(length > 0 ? static_cast<size_t>(length) : 0);
  std::vector<std::string> args{"strace",
                                "-f",
                                "-c",
                                "-U",
                                "calls,name",
                                "-e",
                                "trace=%%stat,read,write",
                                "-o",
                                table,
                                self,
                                "--gtest_filter=FileKind.ChildCalls"};
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e)
    env.emplace_back(*e);
  env.push_back(std::string(kRole) + "=" + dir + " " + std::to_string(n));
  std::vector<char *> argv, envp;
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  std::map<std::string, long> calls;
  int spawned = ::posix_spawnp(&pid, "strace", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "strace is needed";
  if (spawned != 0)
    return calls;
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed, n = " << n;
  std::istringstream lines(file_test::read_text(table));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    long count = 0;
    std::string name;
    if (fields >> count >> name && name != "total")
      calls[name] = count;
  }
  return calls;
}

long statCalls(const std::map<std::string, long> &calls) {
  long total = 0;
  for (const auto &[name, count] : calls)
    if (name.find("stat") != std::string::npos)
      total += count;
  return total;
}

TEST(FileKind, StatCallsDoNotGrowWithReads) {
  if (std::getenv(kRole) != nullptr)
    return;
  const std::string dir = file_test::fresh_dir();
  auto few = countCalls(dir, 10);
  auto many = countCalls(dir, 10000);
  // Each read and write reached the system.
  EXPECT_GE(many["read"] - few["read"], 2 * 9000);
  EXPECT_GE(many["write"] - few["write"], 9000);
  EXPECT_GT(statCalls(few), 0) << "strace counted no stat calls at all";
  EXPECT_LT(statCalls(many) - statCalls(few), 10)
      << "stat calls: " << statCalls(few) << " for 10 calls, " << statCalls(many) << " for 10000";
}

} // namespace
