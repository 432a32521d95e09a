// Reading the solution files of the search path for the kind page.
#include "installed_solutions.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <strings.h>

namespace {
bool sameName(const std::string &a, const std::string &b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool isSolutionFile(const std::filesystem::path &path) {
  const std::string extension = path.extension().string();
  return sameName(extension, ".slx");
}

std::string withoutLineEnd(std::string line) {
  // The file is read in binary mode, so the "\r" of a DOS line end survives getline; "\x1A" is the
  // old DOS end-of-file character.
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == '\x1A'))
    line.pop_back();
  return line;
}

// The Info section's name and the comment lines the file starts with.
InstalledSolution readSolution(const std::filesystem::path &path) {
  InstalledSolution found{path.filename().string(), {}, {}};
  std::ifstream in(path, std::ios::binary);
  bool leading = true, inInfo = false;
  for (std::string line; std::getline(in, line);) {
    line = withoutLineEnd(line);
    if (leading && !line.empty() && line[0] == '*') {
      // Skips the run of stars and blanks: "** Batch program" gives "Batch program". A line of
      // nothing but stars gives an empty text and adds nothing to the description.
      const std::string text = line.substr(line.find_first_not_of("* ") == std::string::npos
                                               ? line.size()
                                               : line.find_first_not_of("* "));
      if (!text.empty())
        found.description += (found.description.empty() ? "" : " ") + text;
      continue;
    }
    // Any other line, even an empty one, ends the description; later "*" lines are not collected.
    leading = false;
    if (!line.empty() && line[0] == '-')
      inInfo = line == "-Info";
    else if (inInfo && line.rfind("+name=", 0) == 0)
      found.name = line.substr(6);
  }
  if (found.name.empty())
    found.name = found.file;
  return found;
}
} // namespace

std::vector<InstalledSolution> installedSolutions(const std::string &searchPath,
                                                  const std::vector<std::string> &excluded) {
  std::vector<InstalledSolution> solutions;
  // Starting with the excluded names lets one test drop both exclusions and repeats from later
  // folders.
  std::vector<std::string> seen(excluded);
  size_t start = 0;
  while (start <= searchPath.size()) {
    size_t end = searchPath.find(';', start);
    if (end == std::string::npos)
      end = searchPath.size();
    std::string folder = searchPath.substr(start, end - start);
    // For "a;b" the folders start at 0 and 2, and the final start of 4 passes the size of 3 and
    // ends the loop. Empty entries, as from ";;" or a trailing ";", are skipped.
    start = end + 1;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty())
      continue;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that can't be opened yields no entries instead of an
    // exception, and the search goes on.
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file(error) && isSolutionFile(entry.path()))
        files.push_back(entry.path());
    // A directory is listed in no particular order; sorting keeps the result the same from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path &file : files) {
      const std::string name = file.filename().string();
      if (std::any_of(seen.begin(), seen.end(),
                      [&](const std::string &other) { return sameName(other, name); }))
        continue;
      seen.push_back(name);
      solutions.push_back(readSolution(file));
    }
  }
  return solutions;
}
