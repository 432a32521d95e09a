// Blocks made and read by the python oracle of the block layout.
#pragma once

#include "cobol_options.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

inline std::string blockTool() {
  return std::string("/usr/bin/python3 ") + std::getenv("ORX_BLOCK_TOOL");
}

inline std::string runTool(const std::string &arguments) {
  std::string out;
  FILE *pipe = ::popen((blockTool() + " " + arguments).c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << arguments;
  return out;
}

// A new file below the test's temporary folder, its name beginning with STEM.
inline std::string tempName(const char *stem) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("orx." + std::string(stem) + "_XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  ::close(fd);
  return pattern;
}

// A new folder below the test's temporary folder, its name beginning with STEM.
inline std::filesystem::path tempFolder(const char *stem) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("orx." + std::string(stem) + "_XXXXXX")).string();
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
}

inline std::string quoted(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::vector<char> readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The python writer's default block with ASSIGNMENTS ("field=value") applied.
inline orxvcopt::COBOL_OPTIONS pythonBlock(const std::vector<std::string> &assignments = {}) {
  const std::string path = tempName("block");
  runTool("defaults " + path);
  std::string command = "set " + path + " " + path;
  for (const std::string &a : assignments)
    command += " " + quoted(a);
  runTool(command);
  const std::vector<char> bytes = readFile(path);
  std::remove(path.c_str());
  orxvcopt::COBOL_OPTIONS block{};
  EXPECT_EQ(bytes.size(), sizeof block);
  std::memcpy(&block, bytes.data(), std::min(bytes.size(), sizeof block));
  return block;
}

// The python reader's FIELD=VALUE lines of BLOCK.
inline std::string pythonDump(const void *block, size_t size) {
  const std::string path = tempName("dump");
  std::ofstream(path, std::ios::binary).write(static_cast<const char *>(block), size);
  const std::string out = runTool("dump " + path);
  std::remove(path.c_str());
  return out;
}
