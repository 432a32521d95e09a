// The write test of a directory: a file of its own is created and removed
// again, so no file the user keeps there is touched.
#include "services/directory_check.hpp"

#include <windows.h>

#include <string>

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The separator the text itself uses last; '/' when it uses none.
char separatorOf(const std::string &text) {
  const size_t last = text.find_last_of("\\/");
  return last == std::string::npos ? '/' : text[last];
}

bool hasInnerDoubledSeparator(const std::string &text) {
  for (size_t i = 1; i + 1 < text.size(); ++i)
    if (isSeparator(text[i]) && isSeparator(text[i + 1]))
      return true;
  return false;
}

constexpr int kNameTries = 100;

} // namespace

bool checkDirectoryWritable(IWindow *, std::string &directory) {
  if (directory.empty() || hasInnerDoubledSeparator(directory))
    return false;
  if (!isSeparator(directory.back()))
    directory += separatorOf(directory);
  // A new file that nobody else has: created only when the name is free.
  const std::string stem = directory + "Testfile." + std::to_string(GetCurrentProcessId()) + ".";
  for (int i = 0; i < kNameTries; ++i) {
    const std::string name = stem + std::to_string(i) + ".tmp";
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      DeleteFileA(name.c_str());
      return true;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return false;
}
