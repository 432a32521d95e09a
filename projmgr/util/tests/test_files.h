// Files of the tests: a folder of each test's own, and whole files read and written.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// An empty folder named after the running test, below the test program's temporary folder.
inline std::string folder() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string dir = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/" +
                          info->test_suite_name() + "." + info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void writeBytes(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
