// What the cxxpp tests share: the program's path and running a shell command.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace cxxpptest {

inline std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

inline std::string cxxpp() { return env("ORX_BIN_DIR") + "/cxxpp"; }

struct Output {
  int status = -1; // the exit code; -1 when the command did not exit normally
  std::string text;
};

// Runs CMD through the shell and collects its standard output.
inline Output capture(const std::string &cmd) {
  Output o;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p)
    return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    o.text.append(buf, n);
  int rc = pclose(p);
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return o;
}

} // namespace cxxpptest
