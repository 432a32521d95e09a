// Runs a command of the test's tools and takes its output.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace imgconv::test {

// Runs COMMAND with the shell; its standard output, and its exit status in
// *STATUS (-1 when it did not exit).
inline std::string runCommand(const std::string &command, int *status = nullptr) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  const int rc = ::pclose(pipe);
  if (status)
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline std::string quoted(const std::filesystem::path &p) { return "'" + p.string() + "'"; }

} // namespace imgconv::test
