// Test-only: the system's process table as ps shows it, and a child program
// that ends with its owner.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace test_processes {

// pid → parent pid, from `ps -eo pid=,ppid=`; empty when ps cannot run.
inline std::map<uint32_t, uint32_t> ps_parents() {
  std::map<uint32_t, uint32_t> shown;
  FILE *ps = ::popen("ps -eo pid=,ppid=", "r");
  if (ps == nullptr)
    return shown;
  unsigned long pid = 0, parent = 0;
  while (std::fscanf(ps, "%lu %lu", &pid, &parent) == 2)
    shown[static_cast<uint32_t>(pid)] = static_cast<uint32_t>(parent);
  ::pclose(ps);
  return shown;
}

// A program found on PATH, killed and reaped when the object goes; pid 0
// when it could not start.
class Child {
public:
  explicit Child(std::vector<std::string> args) {
    std::vector<char *> argv;
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      pid_ = 0;
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child &) = delete;
  Child &operator=(const Child &) = delete;
  uint32_t pid() const { return static_cast<uint32_t>(pid_); }

private:
  pid_t pid_ = 0;
};

} // namespace test_processes
