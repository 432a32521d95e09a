// The program model's wrapper of one debuggee process, as the engine core
// uses it: its threads, its listeners and the debuggee operations reached
// through it.
#pragma once

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Debuggee_Program;
class Location;
class Module;
class Module_Address;
class Module_Debug_Model;
class Process;
class Program_Process;
class Program_Thread;
class Stop_Listener;
class Unsigned_Bits;

class Temporary_Breakpoint;

// Told when a temporary breakpoint is hit; slots 1, 3 and 4 are not used.
class Temporary_Breakpoint_Listener {
public:
  virtual ~Temporary_Breakpoint_Listener() = default;
  virtual void unused_first() {}
  virtual void breakpoint_hit(Temporary_Breakpoint *breakpoint) = 0;
  virtual void unused_third() {}
  virtual void unused_fourth() {}
};

// A breakpoint the engine plants for itself; the process owns it.
class Temporary_Breakpoint {
public:
  virtual ~Temporary_Breakpoint() = default;
  virtual void add_listener(Temporary_Breakpoint_Listener *listener) = 0;
};

// What the model's listeners of a process hear, in slot order.
class Program_Process_Listener {
public:
  virtual ~Program_Process_Listener() = default;
  virtual void module_loaded(Program_Process *process, Module_Debug_Model *program_module,
                             Module *module) = 0;
  virtual void module_unloaded(Program_Process *process, Module_Debug_Model *program_module,
                               Module *module) = 0;
  virtual void process_note(Program_Process *process) = 0;
  virtual void process_message(const IString &text, uint8_t kind) = 0;
  virtual void thread_added(Program_Thread *thread, uint8_t reason) = 0;
  virtual void thread_removed(Program_Thread *thread, uint8_t reason) = 0;
};

class Program_Process {
public:
  Program_Process(Debuggee_Program *program, Process *process)
      : process_(process), program_(program) {}
  Program_Process(const Program_Process &) = delete;
  Program_Process &operator=(const Program_Process &) = delete;
  virtual ~Program_Process() = default;

  Process *process() const { return process_; }
  Debuggee_Program *program() const { return program_; }

  virtual std::vector<Program_Thread *> &threads() = 0;
  // Appends the module-relative forms of a machine address.
  virtual void to_module_address(std::vector<Module_Address> &out,
                                 const Unsigned_Bits &address) = 0;
  virtual void add_listener(Program_Process_Listener *listener) = 0;
  virtual void remove_listener(Program_Process_Listener *listener) = 0;
  // The storage-check stops of the process.
  virtual void add_state_listener(Stop_Listener *listener) = 0;
  virtual void remove_state_listener(Stop_Listener *listener) = 0;

  // Debuggee control reached through the process.
  virtual uint16_t run() = 0;
  virtual void run_with_word(uint32_t word) = 0;
  virtual void halt() = 0;
  virtual uint32_t program_status() = 0;
  // Action 5 stop, 2 pass.
  virtual void set_exception_action(uint32_t code, uint32_t action) = 0;
  virtual void apply_settings(uint32_t first, uint32_t second, uint32_t third) = 0;
  // A temporary breakpoint at the return address for the thread, or none.
  virtual Temporary_Breakpoint *return_breakpoint(const Unsigned_Bits &address,
                                                  Program_Thread *thread) = 0;
  // A temporary breakpoint at the address, or none.
  virtual Temporary_Breakpoint *temporary_breakpoint(const Unsigned_Bits &address) = 0;
  // Resumes every thread (action types 5 and 11), or runs as types 12 and 13.
  virtual uint16_t run_all() = 0;
  virtual uint16_t run_type(uint8_t type) = 0;
  // Runs the debuggee to the address; the breakpoint planted there, or none
  // when the run failed.
  virtual Temporary_Breakpoint *run_to_address(const Unsigned_Bits &address) = 0;
  // The entry address of the image of that name; false without one.
  virtual bool image_entry(const IString &name, Unsigned_Bits &address) = 0;
  // The address of a debuggee symbol; false when there is none.
  virtual bool find_symbol(const IString &name, Unsigned_Bits &address) = 0;
  // The address of a symbol of one module; false when there is none.
  virtual bool find_module_symbol(const IString &module, const IString &name,
                                  Unsigned_Bits &address) = 0;
  // The debuggee storage at the address, or none.
  virtual std::unique_ptr<Location> storage_location(const Unsigned_Bits &address) = 0;
  // Removes and destroys it.
  virtual void remove_breakpoint(Temporary_Breakpoint *breakpoint) = 0;
  // An address of the text in the given radix, or none.
  virtual std::unique_ptr<Location> address_from_text(const IString &text, uint32_t radix) = 0;

private:
  Process *process_;
  Debuggee_Program *program_;
};
