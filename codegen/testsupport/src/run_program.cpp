// Running programs from tests and sweep tools.
#include "cgtest/run_program.h"

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace cgtest {

RunResult collect_child(int pid, int read_fd) {
  RunResult result;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(read_fd, buf, sizeof buf)) > 0)
    result.out.append(buf, static_cast<size_t>(n));
  ::close(read_fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd,
                      const std::vector<std::string> &env, bool unset_tmp, int timeout_seconds,
                      bool with_stderr) {
  RunResult result;
  int pipefd[2];
  if (::pipe(pipefd) != 0)
    return result;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    if (with_stderr)
      ::dup2(pipefd[1], 2);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    if (::chdir(cwd.c_str()) != 0)
      ::_exit(126);
    if (unset_tmp)
      ::unsetenv("TMP");
    for (const std::string &e : env) {
      auto eq = e.find('=');
      if (eq == std::string::npos)
        ::unsetenv(e.c_str());
      else
        ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    std::vector<std::string> full = {"timeout", "-s", "KILL", std::to_string(timeout_seconds)};
    full.insert(full.end(), argv.begin(), argv.end());
    std::vector<char *> args;
    for (std::string &a : full)
      args.push_back(a.data());
    args.push_back(nullptr);
    ::execvp("timeout", args.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  return collect_child(pid, pipefd[0]);
}

} // namespace cgtest
