// Runs a python3 script of a test on its input and returns what it prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace cobtest {

// The tag names both files, so scripts that may run at the same time in one directory need
// different tags.
inline std::string runPython(const char *script, const std::string &input, const std::string &tag) {
  const char *tmp = std::getenv("ORX_TEST_TMPDIR");
  const std::string dir = tmp ? tmp : "/tmp";
  const std::string scriptPath = dir + "/" + tag + ".py";
  const std::string inputPath = dir + "/" + tag + ".in";
  FILE *f = std::fopen(scriptPath.c_str(), "w");
  std::fputs(script, f);
  std::fclose(f);
  f = std::fopen(inputPath.c_str(), "w");
  std::fputs(input.c_str(), f);
  // Closing flushes the input before Python opens it.
  std::fclose(f);
  FILE *p = popen(("/usr/bin/python3 " + scriptPath + " < " + inputPath).c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t n = 0;
  while (p && (n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
    output.append(buffer, n);
  // A script that ends with a non-zero status fails the test, but whatever it printed is still
  // returned.
  EXPECT_EQ(p ? pclose(p) : -1, 0);
  return output;
}

} // namespace cobtest
