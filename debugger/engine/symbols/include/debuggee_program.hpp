// One program of the program model, as the engine core uses it.
#pragma once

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
  virtual void release_process(Program_Process *process) = 0;
};
