// The command that handles a process's next stop: a step or a heap check.
#pragma once

#include "cul_list.hpp"

#include <cstdint>

// Gives a stop handler four callbacks, one per kind of stop, each told which thread it concerns.
// The base is abstract and only keeps the process it was made for, so a new kind of command must
// override all four before it can be created. Both commands here do so and inherit the base's
// constructor; the stepping one also remembers a thread that is supplied after construction.
class Exception_Info;
class Module_Load_Record;
class Process;
class Thread;

class Thread_Command {
public:
  explicit Thread_Command(Process *process) : process_(process) {}
  Thread_Command(const Thread_Command &) = delete;
  Thread_Command &operator=(const Thread_Command &) = delete;
  // Virtual, so that deleting a command through a base pointer runs the derived destructor.
  virtual ~Thread_Command() = default;

  // The thread stopped at a patch (WORD 1: after a single step).
  virtual void stopped_at_patch(Thread *thread, uint32_t word) = 0;
  // The debuggee loaded images while it ran.
  virtual void module_loaded(Thread *thread, uint32_t word,
                             const CUL_Pointer_List<Module_Load_Record> &records) = 0;
  virtual void exception_raised(Thread *thread, const Exception_Info &exception) = 0;
  // A hardware watch fired.
  virtual void single_stepped(Thread *thread, uint32_t word) = 0;

  Process *process() const { return process_; }

private:
  // Borrowed: the defaulted destructor leaves the process alone.
  Process *process_;
};

class CmdT_Step : public Thread_Command {
public:
  using Thread_Command::Thread_Command;
  void stopped_at_patch(Thread *thread, uint32_t word) override;
  void module_loaded(Thread *thread, uint32_t word,
                     const CUL_Pointer_List<Module_Load_Record> &records) override;
  void exception_raised(Thread *thread, const Exception_Info &exception) override;
  void single_stepped(Thread *thread, uint32_t word) override;
  void set_stepping_thread(Thread *thread) { stepping_thread_ = thread; }
  Thread *stepping_thread() const { return stepping_thread_; }

private:
  // The inherited constructor takes only the process, so this stays null until set_stepping_thread
  // is called.
  Thread *stepping_thread_ = nullptr;
};

class CmdT_Heap_Check : public Thread_Command {
public:
  using Thread_Command::Thread_Command;
  void stopped_at_patch(Thread *thread, uint32_t word) override;
  void module_loaded(Thread *thread, uint32_t word,
                     const CUL_Pointer_List<Module_Load_Record> &records) override;
  void exception_raised(Thread *thread, const Exception_Info &exception) override;
  void single_stepped(Thread *thread, uint32_t word) override;
};
