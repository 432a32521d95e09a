// The target machine as the engine core sees it.
#pragma once

#include <cstdint>

struct Machine_Description;

class HSL_Machine {
public:
  virtual const Machine_Description *description() const = 0;
  // The first word of the machine description.
  virtual uint32_t first_word() const = 0;
  virtual ~HSL_Machine() = default;
};
