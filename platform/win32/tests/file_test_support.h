// Helpers for the file and path tests: a fresh folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace file_test {

inline std::string fresh_dir() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  const char *base = std::getenv("ORX_TEST_TMPDIR");
  std::string dir = std::string(base ? base : "/tmp") + "/" +
                    info->test_suite_name() + "." + info->name();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void write_text(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

} // namespace file_test
