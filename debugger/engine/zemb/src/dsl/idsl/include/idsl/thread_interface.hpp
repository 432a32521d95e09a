// What a debuggee thread offers code outside the engine (the object-model
// evaluator): its process memory, its machine description and its registers.
// Calls go through this table only, never through the engine's own symbols.
#pragma once

#include <cstdint>

class Address_Space_Interface;
class HSL_Machine;
class HSL_Register;
class Unsigned_Bits;

class Thread_Interface {
public:
  // The reader of the thread's process memory; null when there is none.
  virtual Address_Space_Interface *memory_reader() = 0;
  // The thread's machine description; null when there is none.
  virtual HSL_Machine *machine() = 0;
  // Reads the register into VALUE; 0 when it was read. FLAG is the register's
  // tag class.
  virtual uint16_t read_register_value(const HSL_Register *reg, Unsigned_Bits &value,
                                       uint8_t &flag) = 0;

protected:
  ~Thread_Interface() = default;
};
