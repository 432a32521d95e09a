// What a test or bench that drives a debuggee waits on: the stops its
// process reports, and the patch stops of a run to a planted stop.
#pragma once

#include "idsl/process_listeners.hpp"
#include "idsl/thread_command.hpp"

// Stops reported by the process, or to its listeners by a thread.
class Stop_Counter : public Process_Listener, public Stop_Listener {
public:
  void stopped(Process *, const IString &) override { ++stops; }
  void stopped_at(Process *, const Location &, Module *, const IString &) override { ++stops; }
  void stopped_quietly(Process *) override { ++stops; }
  void module_added(Module *) override {}
  void module_removed(Module *) override {}
  void process_event(Process *) override {}
  void process_stopped(const IString &, uint8_t) override { ++stops; }
  void thread_added(Thread *, uint8_t) override {}
  void thread_removed(Thread *, uint8_t) override {}
  int stops = 0;
};

// Hands the initial breakpoint and patch stops to the test.
class Patch_Waiter : public Thread_Command {
public:
  using Thread_Command::Thread_Command;
  void exception_raised(Thread *, const Exception_Info &) override {}
  void stopped_at_patch(Thread *, uint32_t) override { ++patch_stops; }
  void module_loaded(Thread *, uint32_t, const CUL_Pointer_List<Module_Load_Record> &) override {}
  void single_stepped(Thread *, uint32_t) override {}
  int patch_stops = 0;
};
