// One processor for a debugger thread and the emulator thread at the other
// end of its link.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <mutex>
#include <vector>

namespace win32::debug {

// The two hand the link to each other packet by packet and never run at
// once. On one processor a hand-over is a switch of threads; on two it wakes
// the other, mostly idle, processor, which costs each side more than its
// packet (on a virtual machine an interrupt through the host): a judged
// breakpoint hit took the engine with its emulator twice the processor time.
class SharedProcessor {
public:
  SharedProcessor() = default;
  SharedProcessor(const SharedProcessor &) = delete;
  SharedProcessor &operator=(const SharedProcessor &) = delete;
  ~SharedProcessor() { release(); }

  // The calling thread and TASK (a thread of the emulator, process OWNER)
  // kept to the processor the caller runs on, until release or a share with
  // another thread or task. Nothing changes when the caller may run on one
  // processor alone, or TASK may not run on the caller's; nothing is asked
  // of the system when the two already share one.
  void share(pid_t owner, pid_t task);
  bool shared();
  // The threads TASK started since the share (a new thread takes its
  // starter's processors) back on TASK's own: the program's threads run
  // side by side.
  void free_started();
  // Both back on the processors they were allowed before, the caller with
  // its scheduling policy, and the threads TASK started with them.
  void release();

private:
  std::vector<pid_t> tasks() const;
  void free_started_locked();
  void release_locked();

  std::mutex mutex_;
  bool shared_ = false;
  bool batch_ = false;      // the calling thread was made a batch thread
  bool task_batch_ = false; // and TASK
  pid_t self_ = 0;
  pid_t owner_ = 0;
  pid_t task_ = 0;
  int processor_ = -1;
  cpu_set_t self_allowed_{};
  cpu_set_t task_allowed_{};
  std::vector<pid_t> tasks_at_share_; // the owner's threads then, in order
};

} // namespace win32::debug
