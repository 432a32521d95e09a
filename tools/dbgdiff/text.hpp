// Small text helpers the driver's files share.
#pragma once

#include <string>

namespace dbgdiff {

// TEXT without the blanks around it.
inline std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace dbgdiff
