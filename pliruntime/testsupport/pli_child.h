// Runs a child program (plirun) with its own environment and input; with a
// pty, the child's controlling terminal is a fresh pseudo-terminal whose
// output is kept apart from the child's standard output.
#pragma once

#include <functional>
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

// What BODY writes to standard output (file descriptor 1) while it runs.
std::string captureStdout(const std::function<void()> &body);

// The path of NAME beside the test program (plirun, the fixture libraries).
std::string besideTest(const std::string &name);
inline std::string pliRunPath() { return besideTest("plirun"); }
// True while the library at besideTest(NAME) is loaded in this process.
bool fixtureLoaded(const std::string &name);

} // namespace plitest
