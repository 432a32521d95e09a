// What the engine core asks of the debuggee process and the debuggee object.
#pragma once

#include "process.hpp"

#include <cstdint>

class Debuggee {
public:
  virtual void halt() = 0;
  virtual uint32_t program_status() = 0;
  // Action 5 stop, 2 pass.
  virtual void set_exception_action(uint32_t code, uint32_t action) = 0;
  virtual ~Debuggee() = default;
};
