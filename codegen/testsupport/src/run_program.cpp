// Running programs from tests and sweep tools.
//
// A child is started with posix_spawn, not fork and exec: the sweeps start
// thousands from test processes of tens of megabytes, and a fork copies
// their page tables and has every page the test writes afterwards fault.
// The time limit is kept here, as `timeout -s KILL` kept it (a process of
// its own for every run): the child leads a process group of its own, and
// the whole group is killed at the limit.
#include "cgtest/run_program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace cgtest {

namespace {

// The output the child wrote to READ_FD until it ended; its group is killed
// when it has not ended by DEADLINE (none when null).
std::string read_until_end(int pid, int read_fd,
                           const std::chrono::steady_clock::time_point *deadline) {
  std::string out;
  char buf[4096];
  bool killed = false;
  for (;;) {
    int wait_ms = -1;
    if (deadline != nullptr && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    pollfd p{read_fd, POLLIN, 0};
    int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0) {
      ::kill(-pid, SIGKILL);
      killed = true;
      continue;
    }
    ssize_t n = ::read(read_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

RunResult finish_child(int pid, int read_fd,
                       const std::chrono::steady_clock::time_point *deadline) {
  RunResult result;
  result.out = read_until_end(pid, read_fd, deadline);
  ::close(read_fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// The environment of this process with ENV's "NAME=value" entries set
// ("NAME" alone unsets it) and TMP unset when UNSET_TMP.
std::vector<std::string> child_environment(const std::vector<std::string> &env, bool unset_tmp) {
  std::vector<std::string> out;
  auto name_of = [](const std::string &entry) { return entry.substr(0, entry.find('=')); };
  for (char **e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    std::string name = name_of(entry);
    if (unset_tmp && name == "TMP")
      continue;
    bool replaced = false;
    for (const std::string &change : env)
      replaced = replaced || name_of(change) == name;
    if (!replaced)
      out.push_back(entry);
  }
  for (const std::string &change : env)
    if (change.find('=') != std::string::npos)
      out.push_back(change);
  return out;
}

} // namespace

RunResult collect_child(int pid, int read_fd) { return finish_child(pid, read_fd, nullptr); }

RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd,
                      const std::vector<std::string> &env, bool unset_tmp, int timeout_seconds,
                      bool with_stderr) {
  RunResult result;
  struct stat st {};
  if (argv.empty() || ::stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    result.exit_code = 126;
    return result;
  }
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0)
    return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  if (with_stderr)
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  std::vector<std::string> args = argv, environment = child_environment(env, unset_tmp);
  std::vector<char *> arg_ptrs, env_ptrs;
  for (std::string &a : args)
    arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  for (std::string &e : environment)
    env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);
  pid_t pid = 0;
  int error = ::posix_spawnp(&pid, arg_ptrs[0], &actions, &attr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipefd[1]);
  if (error != 0) {
    ::close(pipefd[0]);
    // As a shell or `timeout` gives it: not found, or found and not run.
    result.exit_code = error == ENOENT ? 127 : 126;
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  return finish_child(pid, pipefd[0], &deadline);
}

} // namespace cgtest
