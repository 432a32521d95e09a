// One program of the program model, as the engine core uses it.
#pragma once

#include <istring.hpp>

class Process;
class Program_Process;

class Debuggee_Program {
public:
  Debuggee_Program() = default;
  Debuggee_Program(const Debuggee_Program &) = delete;
  Debuggee_Program &operator=(const Debuggee_Program &) = delete;
  virtual ~Debuggee_Program() = default;

  // The wrapper made for a running process, or none.
  virtual Program_Process *adopt_process(Process *process) = 0;
  // 1 when the wrapper was released.
  virtual int release_process(Program_Process *process) = 0;
  // The full name of the program file.
  virtual IString &file(IString &result) = 0;
};
