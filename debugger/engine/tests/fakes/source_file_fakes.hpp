// Source files for tests: scripted debug facts, and a clean start for the
// session's source search.
#pragma once

#include "model/views/epdc_file.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

struct Scripted_Facts : Source_File_Facts {
  IString recorded_name() override { return name; }
  IString second_name() override { return second; }
  uint32_t expected_line_count() override { return expected; }
  std::vector<uint32_t> code_lines() override { return code; }
  IString name;
  IString second;
  uint32_t expected = 0;
  std::vector<uint32_t> code;
};

// Clears the settings the source search and tab expansion read, and gives
// an empty folder of that name under the test's temporary folder.
inline std::filesystem::path fresh_source_folder(const char *name) {
  for (const char *setting : {"ORX_DBG_TAB", "DEBUG_TAB", "ORX_DBG_TABGRID", "DEBUG_TABGRID",
                              "ORX_DBG_PATH", "DEBUG_PATH", "INCLUDE"})
    unsetenv(setting);
  std::filesystem::path folder = std::filesystem::path(std::getenv("ORX_TEST_TMPDIR")) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}
