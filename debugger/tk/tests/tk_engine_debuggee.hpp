// Helpers of the end-to-end tests on the qemu-i386 debuggees: symbol
// addresses from nm and the engine's message of a reply.
#pragma once

#include "tk_test_support.hpp"

#include "tool_output.h"

#include <sstream>
#include <string>

namespace tk_test {

// The address nm gives SYMBOL of FILE; 0 when absent.
inline uint32_t nm_address(const std::string &file, const std::string &symbol) {
  std::istringstream lines(tool_output("nm '" + file + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address, kind, name;
    words >> address >> kind >> name;
    if (name == symbol)
      return uint32_t(std::stoul(address, nullptr, 16));
  }
  return 0;
}

// The engine's message text of the reply to TOKEN.
inline std::string message(uint16_t token) {
  const char *text = nullptr;
  return dbs_get_msg(0, token, 1, &text) == 0 && text != nullptr ? text : "";
}

} // namespace tk_test
