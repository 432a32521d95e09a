// Helpers of the end-to-end tests on the qemu-i386 debuggees: the engine's
// message of a reply (symbol addresses come from tool_output.h's nm_address).
#pragma once

#include "tk_test_support.hpp"

#include "tool_output.h"

#include <sstream>
#include <string>

namespace tk_test {

// The engine's message text of the reply to TOKEN.
inline std::string message(uint16_t token) {
  const char *text = nullptr;
  return dbs_get_msg(0, token, 1, &text) == 0 && text != nullptr ? text : "";
}

} // namespace tk_test
