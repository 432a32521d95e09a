// The program event behind a module-load breakpoint: load watches for a
// module name in one process or in every process of the program.
#pragma once

#include "program/trigger.hpp"

#include <istring.hpp>

#include <vector>

class Module_Load_Trigger;
class Program_Process;
class Program_Thread;

class Load_Event : public Trigger, public Trigger_Listener {
public:
  // Bound to the thread's process when a thread is given.
  Load_Event(Debuggee_Program *owner, const IString &module_name, Program_Process *process,
             Program_Thread *thread, uint32_t maximum, uint32_t from, uint32_t to, uint32_t every);
  // Tells the listeners, then removes every watch.
  ~Load_Event() override;

  Trigger *as_load_event() override { return this; }
  // Always 0.
  uint16_t disable() override;
  // 0 when at least one watch was set.
  uint16_t enable() override;
  bool operator==(const Trigger &other) const override { return this == &other; }

  const IString &module_name() const { return module_name_; }
  const std::vector<Module_Load_Trigger *> &watches() const { return watches_; }
  Program_Process *process() const { return process_; }
  // The number of watches set.
  int install();
  int install_in(Program_Process *process);

  void trigger_deleted(Debuggee_Trigger *trigger) override;
  void trigger_fired(Debuggee_Trigger *trigger, Thread *thread) override;

private:
  void remove_watches();

  IString module_name_;
  std::vector<Module_Load_Trigger *> watches_;
  Program_Process *process_;
};
