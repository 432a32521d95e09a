// A shell command of a test: its output (standard error with it) and exit status.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

struct ShellOutcome {
  int status = -1;
  std::string output;
};

// The shell's standard output of COMMAND and its exit status.
inline ShellOutcome shellOutput(const std::string &command) {
  ShellOutcome run;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return run;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// COMMAND run in FOLDER (a name that may hold blanks), standard error with its output.
inline ShellOutcome shellIn(const std::string &folder, const std::string &command) {
  return shellOutput("cd '" + folder + "' && " + command + " 2>&1");
}

// The lines of TEXT that run gcc.
inline std::vector<std::string> compilerLines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("gcc ", 0) == 0)
      lines.push_back(line);
  return lines;
}
