// Runs a child program (plirun) with its own environment and input; with a
// pty, the child's controlling terminal is a fresh pseudo-terminal whose
// output is kept apart from the child's standard output.
#pragma once

#include <string>
#include <vector>

namespace plitest {

struct ChildResult {
  int status = -1; // exit status; 128 + signal when killed
  std::string out;
  std::string terminal;
};

// ENV entries "NAME=value" are added to the test's environment.
ChildResult runChild(const std::vector<std::string> &args, const std::vector<std::string> &env,
                     const std::string &input = "", bool with_pty = false);

// The path of plirun beside the test program.
std::string pliRunPath();

} // namespace plitest
