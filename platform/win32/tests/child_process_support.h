// Runs this test program again as a child process with a role: the child
// runs only the tests named by FILTER, which act when ORX_CHILD_ROLE is set.
#pragma once

#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace child_test {

inline const char *role() {
  const char *r = std::getenv("ORX_CHILD_ROLE");
  return r != nullptr ? r : "";
}

// Answers the child's exit status (-1 when it could not run or was killed).
// LAUNCHER (a program found on PATH and its arguments, strace say) runs the child.
inline int run_child(const std::string &filter, const std::string &role,
                     const std::vector<std::string> &extra_env = {},
                     const std::vector<std::string> &extra_args = {},
                     const std::vector<std::string> &launcher = {}) {
  std::string self = "/proc/self/exe";
  if (!launcher.empty()) {
    // For the launcher, /proc/self/exe would be the launcher itself.
    self.assign(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    self.resize(length > 0 ? static_cast<size_t>(length) : 0);
  }
  std::vector<std::string> args = launcher;
  args.push_back(self);
  args.push_back("--gtest_filter=" + filter);
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  // EXTRA_ENV replaces variables of the same name.
  auto replaced = [&](const char *entry) {
    if (std::strncmp(entry, "ORX_CHILD_ROLE=", 15) == 0)
      return true;
    for (const auto &extra : extra_env) {
      const size_t name = extra.find('=') + 1;
      if (std::strncmp(entry, extra.c_str(), name) == 0)
        return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e)
    if (!replaced(*e))
      env.emplace_back(*e);
  env.push_back("ORX_CHILD_ROLE=" + role);
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char *> argv, envp;
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, argv.data(),
                     envp.data()) != 0)
    return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

} // namespace child_test
