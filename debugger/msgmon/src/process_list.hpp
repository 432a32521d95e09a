// The running processes, as the debugger's process lister gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ProcessEntry {
  uint32_t pid;
  std::string name;
};

namespace ProcessList {
// One entry per running process.
std::vector<ProcessEntry> collect();
} // namespace ProcessList
