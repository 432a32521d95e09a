// The programs of the DWARF corpus the tests read (ORX_DWARF_CORPUS_DIR): its files without
// an extension (the others are their sources and objects).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dbgtwin_tests {

// The corpus's folder, or "" when it is not built.
inline std::string dwarf_corpus_folder() {
  const char *folder = std::getenv("ORX_DWARF_CORPUS_DIR");
  if (folder == nullptr || !std::filesystem::is_directory(folder))
    return "";
  return folder;
}

inline std::vector<std::string> dwarf_corpus_programs(const std::string &folder) {
  std::vector<std::string> programs;
  for (const std::filesystem::directory_entry &entry :
       std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file() && !entry.path().has_extension())
      programs.push_back(entry.path().string());
  }
  return programs;
}

} // namespace dbgtwin_tests
