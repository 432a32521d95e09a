// One debuggee process: its threads, its address space, the action it takes
// for each exception kind, its listeners and the command that handles its
// next stop. The operating-system layer derives from it.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Address_Space;
class CmdT_Heap_Check;
class CmdT_Step;
class Debuggee_Call;
class Debuggee_OS;
struct Entry_Record;
class Exception_Kind;
class Exception_Registry;
class HSL_Machine;
class Location;
class Module;
class Module_Load_Record;
class Module_Load_Trigger;
class Patch_Manager;
class Process_Description;
class Process_Listener;
class Stop_Listener;
class Thread;
class Thread_Command;
class Trigger_Condition;
class TovEvaluator;

class Process {
public:
  // The actions per kind start as a copy of the services' registry defaults
  // (which throws when there is no registry yet).
  Process(Debuggee_OS *os, HSL_Machine *machine_description, const IString &identifier,
          const IString &second_identifier, Address_Space *address_space,
          const IString &program_name);
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;
  // Deletes the threads, last first.
  virtual ~Process();

  virtual Address_Space *address_space() { return address_space_; }
  void add_stop_listener(Stop_Listener *listener) { stop_listeners_.append(listener); }
  void add_listener(Process_Listener *listener) { listeners_.append(listener); }
  void add_watcher(void *watcher) { watchers_.append(watcher); }
  // Removal keeps a pass that is under way from skipping anyone.
  void remove_listener(Process_Listener *listener);
  void remove_stop_listener(Stop_Listener *listener);
  void remove_watcher(void *watcher);
  const CUL_Byte_List &default_exception_actions() const;
  // Lets the process go on from its current debug event; 1 when nothing runs.
  virtual uint16_t run() = 0;
  // No longer debugged, the process runs on (run); one let go before its initial breakpoint
  // runs past that too.
  uint16_t let_go() {
    let_go_ = 1;
    return run();
  }
  uint32_t was_let_go() const { return let_go_; }
  // The exit code its end reported; 0 before.
  uint32_t exit_code() const { return exit_code_; }
  void set_exit_code(uint32_t code) { exit_code_ = code; }
  // Without a heap-check function: a stop with message 119.
  virtual void heap_check();
  uint32_t has_pending_command() const { return pending_command_ != nullptr; }
  virtual uint32_t stop_on_all_exceptions() { return 0; }
  const Process_Description &description() const { return *description_; }
  Debuggee_OS *os() const { return os_; }
  // A copy made on the first call, freed with the process.
  const Process_Description &description_copy();
  // 1 and stored when the registry allows the action for the kind; else 0.
  virtual uint32_t set_exception_action(const Exception_Kind *kind, uint8_t action);
  // The action for the kind; the list grows with the defaults of later kinds.
  virtual uint8_t exception_action(const Exception_Kind *kind);
  // Halts unless the heap-check command is pending; 0.
  uint32_t request_halt();
  // Owned.
  virtual CUL_Pointer_List<Thread> &threads() { return threads_; }
  // The thread leaves the list, its listeners hear it and it is deleted; a
  // stranger is ignored.
  void remove_thread(Thread *thread);
  // The target of a jump thunk at the address; 0 when there is none.
  virtual uint32_t thunk_target(uint32_t address, uint32_t &target);
  // The object-model evaluator, when its run time is loaded; none otherwise.
  virtual TovEvaluator *tov_evaluator();
  // While it answers 1, a stop ends the process instead of being reported.
  virtual uint32_t is_ending() { return 0; }
  virtual void reset_threads() {}
  virtual void on_stopped() {}
  // Stops a running debuggee at its next instruction.
  virtual void halt() = 0;
  // Whether the debuggee reaches its first stop without a start.
  virtual bool no_start_needed() { return false; }
  // The identity of the process that started this one; none when the system
  // does not know it.
  virtual const Process_Description *related_identity() { return nullptr; }
  // A watch for loads of the module name, kept until removed; none when no
  // watch can be set.
  virtual Module_Load_Trigger *add_load_watch(const IString &name, Trigger_Condition *filter);
  // Deletes the watch when the process holds it.
  virtual void remove_load_watch(Module_Load_Trigger *watch);

  // The patch manager of the address space.
  Patch_Manager *patch_manager();
  Debuggee_OS *services() const { return os_; }
  HSL_Machine *machine_description() const { return machine_description_; }
  Thread *current_thread() const { return current_thread_; }
  // Throws CUL_Exception 999 when no command is pending.
  Thread_Command *pending_command() const;
  uint32_t no_pending_command() const { return pending_command_ == nullptr; }
  void clear_pending_command() { pending_command_ = nullptr; }
  void set_heap_check_pending();
  void set_step_pending(Thread *thread);
  // The next process_stopped carries reason 2.
  void mark_report_stop() { report_reason_pending_ = 1; }
  void append_exception_action(uint8_t action);
  uint32_t has_thread(const Thread *thread);
  // Every thread reads its registers and address again.
  void invalidate_thread_contexts();
  void notify_module_added(Module *module);
  void notify_module_removed(Module *module);
  void notify_thread_added(Thread *thread, uint8_t reason);
  void notify_thread_removed(Thread *thread, uint8_t reason);
  void notify_stopped(const IString &message);
  void report_stop(const IString &message);
  void report_stop_at(const Location &location, Module *module, const IString &text);
  void report_stop_quietly();
  // The thread becomes the current one; every thread hears that the process
  // stopped, the thread first, then the listeners.
  void stopped_by(Thread *thread, const IString &message);
  // The modules, then each thread with its first stop, then the stop.
  void report_initial_state();
  // The code locations of a name in every module's units; while none is
  // found, also in the module image's own symbols.
  void find_symbol_locations(const IString &name, std::vector<std::unique_ptr<Location>> &out);
  // A location per symbol that lies in one of the module's sections.
  void add_symbol_locations(Module *module, const CUL_Pointer_List<Entry_Record> &symbols,
                            std::vector<std::unique_ptr<Location>> &out);
  // Whether a thread, the last first, has a frame that holds the location.
  uint32_t any_thread_has_frame_in(const Location &location);
  // After a run or step that ended for good.
  void settle();
  // Every thread leaves (and is deleted), every module is reported removed.
  void process_ended();
  // Loads the modules of the records into the address space, collecting
  // them (unless quiet the listeners hear of each); 1 when nothing was
  // loaded. None here.
  virtual uint32_t load_module(CUL_Pointer_List<Module> &modules, uint32_t quiet,
                               const CUL_Pointer_List<Module_Load_Record> &records);
  // The call under way in the debuggee; none when there is none.
  Debuggee_Call *active_call() const { return active_call_.get(); }
  // The process owns the call until the next stop report.
  void set_active_call(std::unique_ptr<Debuggee_Call> call);
  void release_active_call();
  // Tests only: the command that handles the next stop. The engine never
  // calls it.
  void set_pending_command_for_testing(Thread_Command *command) { pending_command_ = command; }
  // Non-zero: notify_module_added writes a trace line to standard error.
  void set_trace_switch(uint32_t value) { trace_switch_ = value; }

protected:
  CUL_Byte_List &exception_actions() { return exception_actions_; }

private:
  template <class T> void remove_from(CUL_Pointer_List<T> &list, uint32_t &cursor, T *entry);

  Address_Space *address_space_;
  uint32_t trace_switch_ = 0;
  CUL_Pointer_List<Stop_Listener> stop_listeners_;
  CUL_Pointer_List<Process_Listener> listeners_{1};
  uint32_t report_reason_pending_ = 0;
  uint32_t stop_cursor_ = 0;
  uint32_t listener_cursor_ = 0;
  CUL_Byte_List exception_actions_;
  Debuggee_OS *os_;
  std::unique_ptr<Process_Description> description_copy_;
  std::unique_ptr<Process_Description> description_;
  HSL_Machine *machine_description_;
  Exception_Registry *exception_registry_;
  uint32_t watcher_cursor_ = 0;
  CUL_Pointer_List<void> watchers_;
  Thread *current_thread_ = nullptr;
  CUL_Pointer_List<Thread> threads_;
  Thread_Command *pending_command_ = nullptr;
  uint32_t let_go_ = 0;
  uint32_t exit_code_ = 0;
  std::unique_ptr<CmdT_Heap_Check> heap_check_command_;
  std::unique_ptr<CmdT_Step> step_command_;
  std::unique_ptr<Debuggee_Call> active_call_;
};
