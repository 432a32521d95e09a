// The program model's wrapper of one debuggee process, as the engine core
// uses it: its threads, its listeners and the debuggee operations reached
// through it.
#pragma once

#include "idsl/process_listeners.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Debuggee_Program;
class Exception_Kind;
class Address_Space;
class Location;
class Location_Range;
class Module;
class Module_Address;
class Module_Range;
class Module_Debug_Model;
class Planted_Breakpoint;
class Process;
class Program_Process;
class Program_Thread;
class Section;
class Thread;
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

// Notices of the process, as the model's notice listeners hear them.
class Program_Process_Notice_Listener {
public:
  virtual ~Program_Process_Notice_Listener() = default;
  virtual void notice(Program_Process *process, uint32_t value, uint32_t word) = 0;
};

// Wraps one debuggee process: relays what the process reports to the model's
// listeners after updating the program, owns one Program_Thread per thread and
// turns module addresses into addresses of the process and back.
class Program_Process : public Process_Listener,
                        public Stop_Listener,
                        public Process_Notice_Listener {
public:
  // Registers nothing: whoever makes it registers it with the process.
  Program_Process(Debuggee_Program *program, Process *process);
  Program_Process(const Program_Process &) = delete;
  Program_Process &operator=(const Program_Process &) = delete;
  // Unregisters from the process and deletes the threads, last first.
  ~Program_Process() override;

  Process *process() const { return process_; }
  Debuggee_Program *program() const { return program_; }
  void set_program(Debuggee_Program *program) { program_ = program; }

  // Owned.
  virtual std::vector<Program_Thread *> &threads() { return threads_; }
  // Appends, per module of the address's name, the address of its section
  // of that number; the caller owns them.
  virtual void to_machine_addresses(std::vector<std::unique_ptr<Location>> &out,
                                    const Module_Address &address);
  // The same for a range, one machine range per address.
  virtual void to_machine_ranges(std::vector<std::unique_ptr<Location_Range>> &out,
                                 const Module_Range &range);
  // Appends the module-relative form of a machine address, when a section
  // holds it.
  virtual void to_module_address(std::vector<Module_Address> &out, const Unsigned_Bits &address);
  // Has the process drop the thread's Thread.
  void drop_thread(Program_Thread *thread);
  bool operator==(const Program_Process &other) const { return this == &other; }
  bool operator!=(const Program_Process &other) const { return !(other == *this); }

  virtual void add_listener(Program_Process_Listener *listener);
  virtual void remove_listener(Program_Process_Listener *listener);
  // The process's stops; the first one registers this object with the process.
  virtual void add_state_listener(Stop_Listener *listener);
  virtual void remove_state_listener(Stop_Listener *listener);
  virtual void add_notice_listener(Program_Process_Notice_Listener *listener);
  virtual void remove_notice_listener(Program_Process_Notice_Listener *listener);

  // What the process reports.
  void module_added(Module *module) override;
  void module_removed(Module *module) override;
  void process_event(Process *process) override;
  void process_stopped(const IString &message, uint8_t reason) override;
  void thread_added(Thread *thread, uint8_t reason) override;
  void thread_removed(Thread *thread, uint8_t reason) override;
  void stopped(Process *process, const IString &message) override;
  void stopped_at(Process *process, const Location &location, Module *module,
                  const IString &text) override;
  void stopped_quietly(Process *process) override;
  void notice(uint32_t value, uint32_t *word) override;

  // Debuggee control reached through the process. A run from a temporary
  // breakpoint the current thread stands on stops there at once.
  virtual uint16_t run();
  virtual void run_with_word(uint32_t word);
  virtual void halt();
  virtual uint32_t program_status();
  // Action 5 stop, 2 pass.
  virtual void set_exception_action(uint32_t code, uint32_t action);
  // The same for one kind, of one chance.
  virtual void set_exception_action(const Exception_Kind *kind, uint32_t action);
  virtual void apply_settings(uint32_t first, uint32_t second, uint32_t third);
  // A temporary breakpoint at the return address for the thread, or none.
  virtual Temporary_Breakpoint *return_breakpoint(const Unsigned_Bits &address,
                                                  Program_Thread *thread);
  // A temporary breakpoint at the address, or none; the process owns it, and
  // its first hit takes it out of memory.
  virtual Temporary_Breakpoint *temporary_breakpoint(const Unsigned_Bits &address);
  // Resumes every thread (action types 5 and 11), or runs as types 12 and 13.
  virtual uint16_t run_all();
  virtual uint16_t run_type(uint8_t type);
  // The stop a run to the address ends at, or none when it cannot be
  // planted; the caller lets the debuggee go.
  virtual Temporary_Breakpoint *run_to_address(const Unsigned_Bits &address);
  // The same for the program's start-up stop, which comes before the
  // instruction it stands on: a breakpoint set there while the program
  // stands still is hit by the next run, as if the start-up stop were not.
  Temporary_Breakpoint *run_to_start(const Unsigned_Bits &address);
  // The entry address in its header of the loaded image of that name (the
  // full name, or the file name in any case); false without one.
  virtual bool image_entry(const IString &name, Unsigned_Bits &address);
  // The address of a public code or data symbol of a loaded module, first
  // module first; false when there is none.
  virtual bool find_symbol(const IString &name, Unsigned_Bits &address);
  // The address of a symbol of one module; false when there is none.
  virtual bool find_module_symbol(const IString &module, const IString &name,
                                  Unsigned_Bits &address);
  // The debuggee storage at the address, or none.
  virtual std::unique_ptr<Location> storage_location(const Unsigned_Bits &address);
  // Removes and destroys it.
  virtual void remove_breakpoint(Temporary_Breakpoint *breakpoint);
  // An address of the text in the given radix, or none.
  virtual std::unique_ptr<Location> address_from_text(const IString &text, uint32_t radix);
  // The debuggee's status text; 0 when it gives none.
  virtual uint16_t status_text(IString &) { return 0; }

  // The module and section the last address translation used.
  Module *last_module() const { return last_module_; }
  Section *last_section() const { return last_section_; }

private:
  // Hears the start-up stop's breakpoint.
  class Start_Listener : public Temporary_Breakpoint_Listener {
  public:
    explicit Start_Listener(Program_Process *owner) : owner_(owner) {}
    void breakpoint_hit(Temporary_Breakpoint *) override { owner_->note_start_stop(); }

  private:
    Program_Process *owner_;
  };

  bool reach_stop_in_place();
  // Whether the current thread stands where the start-up stop left it, on a
  // breakpoint set since.
  bool held_on_breakpoint(Thread *thread);
  void note_start_stop();
  template <class T>
  static void remove_at_cursor(std::vector<T *> &list, uint32_t &cursor, T *entry);

  Process *process_;
  Address_Space *address_space_;
  std::vector<Program_Process_Listener *> listeners_;
  uint32_t listeners_cursor_ = 0;
  std::vector<Program_Process_Notice_Listener *> notice_listeners_;
  uint32_t notice_cursor_ = 0;
  std::vector<Stop_Listener *> state_listeners_;
  uint32_t state_cursor_ = 0;
  Debuggee_Program *program_;
  std::vector<Program_Thread *> threads_;
  Module *last_module_ = nullptr;
  Section *last_section_ = nullptr;
  std::vector<std::unique_ptr<Planted_Breakpoint>> breakpoints_;
  Start_Listener start_listener_{this};
};
