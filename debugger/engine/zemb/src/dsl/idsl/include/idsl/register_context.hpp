// How a thread's registers are read and written by register number.
#pragma once

#include <cstdint>

class HSL_Register;
class Unsigned_Bits;

class Register_Context {
public:
  virtual ~Register_Context() = default;
  // 0 done; otherwise the outputs are untouched.
  virtual uint16_t read_register(const HSL_Register &reg, Unsigned_Bits &value,
                                 uint8_t &tag_class) = 0;
  // 0 done.
  virtual uint16_t write_register(const HSL_Register &reg, const Unsigned_Bits &value) = 0;
};
