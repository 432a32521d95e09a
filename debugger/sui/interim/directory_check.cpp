// Least body of the directory test until the profile code brings its own:
// asks the file system for write access and creates nothing.
#include "directory_check.hpp"

#include <unistd.h>

bool checkDirectoryWritable(IWindow *, const std::string &directory) {
  return !directory.empty() && access(directory.c_str(), W_OK | X_OK) == 0;
}
