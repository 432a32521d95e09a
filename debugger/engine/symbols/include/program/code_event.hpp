// The program event behind line, address and entry breakpoints: code
// addresses with a breakpoint trigger planted at each, kept in step with the
// modules that come and go.
#pragma once

#include "program/trigger.hpp"

#include <istring.hpp>

#include <memory>
#include <vector>

class Evaluation_Context;
class Location;
class Module;
class Module_Address;
class Patch_Trigger;
class Program_Process;
class Program_Thread;
class Section;

class Code_Event : public Trigger, public Trigger_Listener {
public:
  // At one machine address, filtered by the event itself; bound to the
  // thread's process when a thread is given.
  Code_Event(Debuggee_Program *owner, const Location &address, Program_Process *process,
             Program_Thread *thread, Evaluation_Context *condition, uint32_t maximum, uint32_t from,
             uint32_t to, uint32_t every);
  // At one machine address with the given filter.
  Code_Event(Debuggee_Program *owner, const Location &address, Program_Process *process,
             Trigger *filter);
  // At module addresses, made into machine addresses when installed.
  Code_Event(Debuggee_Program *owner, const std::vector<std::unique_ptr<Module_Address>> &addresses,
             const IString *module_name, Program_Process *process, Program_Thread *thread,
             Evaluation_Context *condition, uint32_t maximum, uint32_t from, uint32_t to,
             uint32_t every);
  Code_Event(Debuggee_Program *owner, const std::vector<std::unique_ptr<Module_Address>> &addresses,
             const IString *module_name, Program_Process *process, Trigger *filter);
  // Tells the listeners, then removes every breakpoint.
  ~Code_Event() override;

  Trigger *as_code_event() override { return this; }
  // Always 0.
  uint16_t disable() override;
  // 0 when something was installed or the event waits for its module.
  uint16_t enable() override;
  bool operator==(const Trigger &other) const override { return this == &other; }
  // The condition, evaluated for the thread's Program_Thread.
  uint32_t condition_holds(Thread *thread) override;

  const std::vector<std::unique_ptr<Location>> &addresses() const { return addresses_; }
  const std::vector<Module_Address> &module_addresses() const { return module_addresses_; }
  const std::vector<Patch_Trigger *> &breakpoints() const { return breakpoints_; }
  Program_Process *process() const { return process_; }
  // Drops the addresses that lie in the segments of an unloaded module; an
  // event without module addresses then deletes itself through its owner.
  void forget_segments(CUL_Pointer_List<Section> &segments);
  void clear_addresses();
  // Makes and installs the addresses again when a module of its module
  // addresses is loaded.
  void module_loaded(Module *module);
  void forget_process(Program_Process *process);
  void set_condition(Evaluation_Context *condition) { condition_ = condition; }
  // The number of breakpoints installed.
  int install_in(Program_Process *process);
  // Unbinds the event from its thread.
  void clear_thread() { bind_thread(nullptr); }

  void trigger_deleted(Debuggee_Trigger *trigger) override;
  void trigger_fired(Debuggee_Trigger *trigger, Thread *thread) override;

private:
  // 1 when a breakpoint was planted at the address.
  int install(Location &address, std::vector<Patch_Trigger *> &planted);
  void listen_to(const std::vector<Patch_Trigger *> &planted);
  void remove_breakpoint(Patch_Trigger *breakpoint);
  void remove_breakpoint_at(const Location &address);
  void add_machine_addresses(Program_Process *process);

  std::vector<std::unique_ptr<Location>> addresses_;
  Evaluation_Context *condition_ = nullptr;
  std::vector<Module_Address> module_addresses_;
  Program_Process *process_ = nullptr;
  std::vector<Patch_Trigger *> breakpoints_;
  IString module_name_;
};
