// Process objects: children started by CreateProcessA (reaped by a watcher
// thread), other processes opened by id (watched by polling) and this
// process itself.
#pragma once

#include "threads/thread_object.h"

namespace win32 {

class ProcessObject final : public Waitable {
public:
  enum class Origin { Child, Other, Self };
  ProcessObject(Origin origin, int32_t pid, uint64_t start)
      : origin(origin), pid(pid), start(start) {}
  ObjectKind kind() const override { return ObjectKind::Process; }
  Domain &domain() override { return local_domain(); }
  bool ready(const Identity &) override;
  bool polled(const Identity &) override { return origin == Origin::Other && !exited; }

  const Origin origin;
  const int32_t pid;
  const uint64_t start;
  // Guarded by the local lock.
  bool exited = false;
  DWORD code = kStillActive;
  bool terminated = false; // TerminateProcess asked for TERMINATE_CODE
  DWORD terminate_code = 0;
};

// The first thread of a child process: it ends with the process.
class ProcessThread final : public ThreadLike {
public:
  explicit ProcessThread(std::shared_ptr<ProcessObject> process) : process_(std::move(process)) {}
  Domain &domain() override { return local_domain(); }
  bool ready(const Identity &self) override { return process_->ready(self); }
  WakeWord wake_word() override { return process_->wake_word(); }
  DWORD exit_code() override { return process_->exited ? process_->code : kStillActive; }

private:
  std::shared_ptr<ProcessObject> process_;
};

std::shared_ptr<ProcessObject> current_process_object();
// Registers a child just started and starts the thread that reaps it.
std::shared_ptr<ProcessObject> watch_child(int32_t pid);

} // namespace win32
