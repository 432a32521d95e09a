// The exception that stopped a thread, as the exception registry reads it.
#pragma once

#include <cstdint>

class Exception_Info {
public:
  virtual uint32_t exception_code() const { return 0; }
  // 0 first chance, 1 last chance.
  virtual uint32_t exception_chance() const { return 0; }
  virtual ~Exception_Info() = default;
};
