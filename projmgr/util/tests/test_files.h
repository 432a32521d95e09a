// Files of the tests: a folder of each test's own, and whole files read and written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

// A new empty folder named after the running test, below the test program's temporary
// folder: each call a folder of its own, so that a test run again in the same process
// (--gtest_repeat) finds no file, and no object kept by a file's name, of its last run.
inline std::string folder() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" + info->test_suite_name() +
                    "." + info->name() + "-XXXXXX";
  // A parameterised test's name holds a slash.
  std::filesystem::create_directories(std::filesystem::path(dir).parent_path());
  if (::mkdtemp(dir.data()) == nullptr)
    ADD_FAILURE() << "no folder " << dir;
  return dir;
}

inline void writeBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
