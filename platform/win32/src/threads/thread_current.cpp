// The current thread's object, its pseudo handles and GetExitCodeThread.
#include "processes/process_object.h"
#include "threads/sync_wait.h"
#include "threads/thread_object.h"
#include "win32/process.h"

#include <unistd.h>

namespace win32 {

namespace {

// Marks the thread's object finished when the thread ends, however it ends.
struct ThreadRecord {
  std::shared_ptr<ThreadObject> object;
  DWORD code = 0;
  ~ThreadRecord() {
    if (!object)
      return;
    Domain &domain = local_domain();
    domain.lock();
    object->code = code;
    object->finished = true;
    domain.changed(*object);
    domain.changed_all(); // mutexes the thread held are abandoned
    domain.unlock();
  }
};

thread_local ThreadRecord record;

} // namespace

std::shared_ptr<ThreadObject> current_thread_object() {
  if (!record.object)
    record.object = std::make_shared<ThreadObject>(static_cast<int32_t>(::gettid()));
  return record.object;
}

void adopt_thread_object(std::shared_ptr<ThreadObject> object) {
  record.object = std::move(object);
}

void set_thread_exit_code(DWORD code) { record.code = code; }

std::shared_ptr<KernelObject> resolve_handle(HANDLE handle) {
  if (handle == current_thread_pseudo())
    return current_thread_object();
  if (handle == current_process_pseudo())
    return current_process_object();
  return lookup_handle(handle);
}

} // namespace win32

// Asked of the system once per thread (a debugger asks it at every memory
// call of a judged breakpoint hit); a forked child asks again.
extern "C" DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(win32::current_tid()); }

extern "C" HANDLE GetCurrentThread(void) { return win32::current_thread_pseudo(); }

extern "C" BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code) {
  auto object = std::dynamic_pointer_cast<win32::ThreadLike>(win32::resolve_handle(thread));
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!exit_code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  win32::DomainLock guard(object->domain());
  *exit_code = object->exit_code();
  return TRUE;
}
