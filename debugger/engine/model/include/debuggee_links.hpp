// What the engine core asks of the debuggee process and the debuggee object.
#pragma once

#include <cstdint>

class Process {
public:
  virtual void halt() = 0;
  // Whether the debuggee needs no start to a first stop.
  virtual bool no_start_needed() = 0;
  virtual ~Process() = default;
};

class Debuggee {
public:
  virtual void halt() = 0;
  virtual uint32_t program_status() = 0;
  // Action 5 stop, 2 pass.
  virtual void set_exception_action(uint32_t code, uint32_t action) = 0;
  virtual ~Debuggee() = default;
};
