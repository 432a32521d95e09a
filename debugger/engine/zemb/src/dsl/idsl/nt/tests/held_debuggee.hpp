// A scripted debuggee started through the services and held in a breakpoint
// event after its start, so that its memory and threads can be used.
#pragma once

#include "debuggee_test_support.hpp"

#include "nt/nt_process.hpp"

#include <memory>

class Held_Debuggee {
public:
  // The script's program must be PROG.EXE; its own events are handled as
  // the engine would, then a breakpoint event of its first thread holds it.
  // With I386 its threads decode with the host's i386 machine.
  explicit Held_Debuggee(win32::script::Script script, bool i386 = false);
  ~Held_Debuggee();

  Scripted_Services &services() { return *services_; }
  NT_Process *process() const { return process_; }
  uint32_t pid() const { return process_->process_id(); }

private:
  std::unique_ptr<Scripted_Services> services_;
  std::unique_ptr<Queue_Work_Item> held_;
  NT_Process *process_ = nullptr;
};
