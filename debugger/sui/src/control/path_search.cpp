// The folders of a path-list variable, searched in order.
#include "control/path_search.hpp"

#include <cstdlib>
#include <sys/stat.h>

namespace {
// Splits the variable at colons and semicolons and stops at the first folder that holds the file.
// An unset variable finds nothing.
constexpr std::size_t kLongestPath = 260;
}

bool foundOnPath(const char *variable, const std::string &name) {
  const char *path = std::getenv(variable);
  if (!path)
    return false;
  const std::string folders = path;
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find_first_of(":;", start);
    if (end == std::string::npos)
      end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string file = folder + "/" + name;
      struct stat info {};
      // Paths of 260 characters or more are passed over, and a directory of that name does not
      // count as found.
      if (file.size() < kLongestPath && ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return true;
    }
    start = end + 1;
  }
  return false;
}
