// Programs the guide's tests start: their output and status, and the
// arguments the project manager's stand-in was started with.
#pragma once

#include "test_files.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The output of COMMAND (a shell command) and its exit status.
inline std::pair<std::string, int> run(const std::string &command) {
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The NUL-separated arguments in DUMP, the file the argument-dumping
// stand-in writes once it was started (waited for).
inline std::vector<std::string> startedWith(const std::string &dump) {
  for (int i = 0; i < 3000 && !std::filesystem::exists(dump); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::vector<std::string> arguments;
  const std::string bytes = readBytes(dump);
  for (size_t at = 0, end; (end = bytes.find('\0', at)) != std::string::npos && end > at;
       at = end + 1)
    arguments.push_back(bytes.substr(at, end - at));
  return arguments;
}
