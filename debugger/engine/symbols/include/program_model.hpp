// The program model as the engine core uses it: it starts programs and
// knows the current one.
#pragma once

#include "program_model_root.hpp"

#include <istring.hpp>

#include <cstdint>

class Debuggee_Program;

class Program_Model : public Program_Model_Root {
public:
  using Program_Model_Root::Program_Model_Root;

  // Starts the program; the program made for it, or none.
  virtual Debuggee_Program *start_program(uint32_t cookie, const IString &name,
                                          const IString &arguments, uint32_t reserved,
                                          uint8_t mode) = 0;
  // The current program, or none.
  virtual Debuggee_Program *current() = 0;
  virtual void clear_current_program() = 0;
};
