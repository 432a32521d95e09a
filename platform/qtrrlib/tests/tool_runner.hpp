// Runs a shell command with bytes on its standard input and returns its output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qtrtest {

// The folder is returned without a closing slash, so callers add one. It is not created here and
// must exist already.
inline std::string tempDir() {
  const char *d = std::getenv("ORX_TEST_TMPDIR");
  return d ? d : "/tmp";
}

// The tag names the input and output files. Two calls that may run at the same time in one folder
// need different tags, or they overwrite each other's data.
inline std::string runTool(const std::string &command, const std::string &input,
                           const std::string &tag) {
  const std::string in = tempDir() + "/" + tag + ".in";
  const std::string out = tempDir() + "/" + tag + ".out";
  {
    // The inner block closes the stream, so all input is on disk before the shell opens the file.
    std::ofstream f(in, std::ios::binary);
    f << input;
  }
  const std::string full = command + " < " + in + " > " + out;
  // A failing command marks the test as failed but does not stop it; the caller still gets
  // whatever output there is.
  EXPECT_EQ(std::system(full.c_str()), 0) << full;
  std::ifstream f(out, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace qtrtest
