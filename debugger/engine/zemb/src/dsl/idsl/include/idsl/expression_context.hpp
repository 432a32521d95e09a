// What a machine expression reads of one thread: its registers and the
// memory of its process.
#pragma once

#include "hsl/hsl_machine_expression.hpp"

class Thread;

class Expression_Context : public HSL_Context {
public:
  explicit Expression_Context(Thread *thread) : thread_(thread) {}

  // Never fails: an unreadable address gives the count 0.
  Unsigned_Bits &read_memory(Unsigned_Bits &out, CUL_Buffer &buffer, const Unsigned_Bits &address,
                             const Unsigned_Bits &count) override;
  // A register the context cannot read now is 0; any other refusal throws
  // CUL_Exception with the refusal's code.
  Unsigned_Bits &read_register(Unsigned_Bits &out, const HSL_Register &reg) override;

private:
  Thread *thread_;
};
