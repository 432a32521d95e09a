// What the engine core asks of the debuggee's operating-system layer.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <vector>

// One kind of debuggee exception the front end can filter.
class Exception_Kind {
public:
  // 2 pass, 5 stop, other values.
  virtual uint8_t default_action() const = 0;
  virtual IString name() const = 0;
  virtual std::vector<uint32_t> allowed_actions() const = 0;
  virtual ~Exception_Kind() = default;
};

class Debuggee_OS {
public:
  virtual std::vector<Exception_Kind *> exception_kinds() = 0;
  virtual ~Debuggee_OS() = default;
};
