// Asks a real compiler whether it accepts a source text (written into a fresh temporary folder).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace orx::fe::testing {

// Whether COMMAND (the file's path appended) exits 0 on TEXT written as NAME.
inline bool compilerAccepts(const std::string &command, const char *name, const std::string &text) {
  std::string dir = (std::filesystem::temp_directory_path() / "fe_oracle_XXXXXX").string();
  if (!mkdtemp(dir.data()))
    return false;
  const std::string file = std::string(dir) + "/" + name;
  {
    std::ofstream out(file);
    out << text;
  }
  const int rc = std::system((command + " " + file + " 2>/dev/null").c_str());
  std::remove(file.c_str());
  rmdir(dir.c_str());
  return rc == 0;
}

} // namespace orx::fe::testing
