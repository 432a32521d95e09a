// Running programs from tests and sweep tools: exit code and output, under
// a time limit.
#pragma once

#include <string>
#include <vector>

namespace cgtest {

struct RunResult {
  int exit_code = -1;
  std::string out;
};

// The output a child wrote to READ_FD (the read end of its pipe, closed
// here) until it ended, and its exit code.
RunResult collect_child(int pid, int read_fd);

// Runs ARGV in CWD (its process group killed at the time limit), with
// ENV's "NAME=value" entries set ("NAME" alone unsets it) and TMP unset
// when UNSET_TMP. OUT is what it wrote to its standard output, and to its
// standard error too with WITH_STDERR.
RunResult run_program(const std::vector<std::string> &argv, const std::string &cwd,
                      const std::vector<std::string> &env = {}, bool unset_tmp = true,
                      int timeout_seconds = 20, bool with_stderr = false);

} // namespace cgtest
