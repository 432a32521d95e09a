// The command that handles a process's next stop: a run or step, or a heap
// check the engine made the debuggee call.
#pragma once

#include "cul/cul_list.hpp"

#include <cstdint>

class Exception_Info;
class Module_Load_Record;
class Module_Load_Watch_List;
class Patch_Manager;
class Process;
class Thread;
class Unsigned_Bits;

class Thread_Command {
public:
  explicit Thread_Command(Process *process, const char *name = "Thread_Command")
      : process_(process), name_(name) {}
  Thread_Command(const Thread_Command &) = delete;
  Thread_Command &operator=(const Thread_Command &) = delete;
  virtual ~Thread_Command() = default;

  // The thread's stop listeners hear of the stop, then it is reported.
  virtual void stopped_with(Thread *thread, uint32_t word);
  virtual void stopped(Thread *thread);
  virtual uint32_t is_heap_check() { return 0; }
  // The debuggee loaded images while it ran (WORD 0 for a load event).
  virtual void module_loaded(Thread *thread, uint32_t word,
                             const CUL_Pointer_List<Module_Load_Record> &records);
  // Reported, passed on or stopped at by the action for its kind.
  virtual void exception_raised(Thread *thread, const Exception_Info &exception);
  // The thread stopped at a patch (SINGLE_STEP 1: at the end of a single
  // step).
  virtual void stopped_at_patch(Thread *thread, uint32_t single_step) = 0;
  // A hardware watch may have fired.
  virtual void single_stepped(Thread *thread, uint32_t word);

  Process *process() const { return process_; }
  const char *name() const { return name_; }
  // The process's module-load watches and patch manager.
  Module_Load_Watch_List *load_watches() const;
  Patch_Manager *patch_manager() const;
  // Set while an exception that was reported is passed on.
  uint32_t exception_seen() const { return exception_seen_; }
  bool operator!=(const Thread_Command &other) const { return this != &other; }

private:
  uint32_t exception_seen_ = 0;
  Process *process_;
  const char *name_;
};

class CmdT_Step : public Thread_Command {
public:
  explicit CmdT_Step(Process *process) : Thread_Command(process, "CmdT_Step") {}
  // Works out from the patch manager what kind of stop it was and goes on
  // with the step or reports it.
  void stopped_at_patch(Thread *thread, uint32_t single_step) override;
  void set_stepping_thread(Thread *thread) { stepping_thread_ = thread; }
  Thread *stepping_thread() const { return stepping_thread_; }

private:
  void at_temporary_stop(Thread *thread);
  void at_return_or_exit(Thread *thread);
  void at_in_range(Thread *thread);
  void at_control(Thread *thread);
  // The stepping thread stands on a call it is to step into.
  void into_call(Thread *thread, const Unsigned_Bits &pc);

  Thread *stepping_thread_ = nullptr;
};

class CmdT_Heap_Check : public Thread_Command {
public:
  explicit CmdT_Heap_Check(Process *process) : Thread_Command(process, "CmdT_Heap_Check") {}
  uint32_t is_heap_check() override { return 1; }
  // The thread runs on; the loads are not looked at.
  void module_loaded(Thread *thread, uint32_t word,
                     const CUL_Pointer_List<Module_Load_Record> &records) override;
  // Goes back to the debuggee unreported.
  void exception_raised(Thread *thread, const Exception_Info &exception) override;
  // The routine returned: its report decides whether the next candidate is
  // called or the stop is reported.
  void stopped_at_patch(Thread *thread, uint32_t single_step) override;
  // No watch is looked at while the routine runs.
  void single_stepped(Thread *thread, uint32_t word) override;
};
