// Test-only: the system's process table as ps shows it, and a child program
// that ends with its owner.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

// The processes below this one whose program file is named PROGRAM (say
// "qemu-i386"): tests run side by side, so other test programs' children do
// not count.
inline std::vector<uint32_t> own_descendants_named(const std::string &program) {
  const std::map<uint32_t, uint32_t> parents = ps_parents();
  const auto self = static_cast<uint32_t>(::getpid());
  std::vector<uint32_t> found;
  for (const auto &[pid, parent] : parents) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(file, first, '\0');
    if (std::filesystem::path(first).filename() != program)
      continue;
    for (uint32_t up = parent; up > 1;) {
      if (up == self) {
        found.push_back(pid);
        break;
      }
      const auto next = parents.find(up);
      if (next == parents.end())
        break;
      up = next->second;
    }
  }
  return found;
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
