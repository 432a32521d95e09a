// Helpers of the golden-file tests that run ppdrive: reading files, quoting shell words, and
// comparing a run's streams with the reviewed file (ORX_UPDATE_GOLDEN=1 writes it instead).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pp::test {

inline std::string slurp(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string shellQuoted(const std::string &text) {
  std::string out = "'";
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Compares text with the golden file; a mismatch prints `diff -u` and fails the test.
inline void expectGolden(const std::string &text, const std::filesystem::path &golden,
                         const std::filesystem::path &work) {
  const char *update = std::getenv("ORX_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  if (text == slurp(golden))
    return;
  std::ofstream(work / "actual.txt", std::ios::binary) << text;
  std::system(("diff -u " + shellQuoted(golden.string()) + " " +
               shellQuoted((work / "actual.txt").string()))
                  .c_str());
  ADD_FAILURE() << "streams differ from " << golden;
}

} // namespace pp::test
