// Thread objects: the threads of this process and the first thread of a
// child process.
#pragma once

#include "threads/sync_wait.h"

namespace win32 {

constexpr DWORD kStillActive = 259;

class ThreadLike : public Waitable {
public:
  ObjectKind kind() const override { return ObjectKind::Thread; }
  // Under the local lock: the exit code, or STILL_ACTIVE while it runs.
  virtual DWORD exit_code() = 0;
};

class ThreadObject final : public ThreadLike {
public:
  explicit ThreadObject(int32_t tid) : tid(tid) {}
  Domain &domain() override { return local_domain(); }
  bool ready(const Identity &) override { return finished; }
  DWORD exit_code() override { return finished ? code : kStillActive; }

  // Guarded by the local lock.
  int32_t tid;
  bool finished = false;
  DWORD code = 0;
};

// The object of the calling thread, made on first use for threads that did
// not come from CreateThread.
std::shared_ptr<ThreadObject> current_thread_object();
// Adopts OBJECT as the calling thread's object (new threads do this first).
void adopt_thread_object(std::shared_ptr<ThreadObject> object);
// Records the code the calling thread will end with.
void set_thread_exit_code(DWORD code);

} // namespace win32
