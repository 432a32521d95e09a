// Thread calls on debuggee threads: contexts, selectors, suspension.
#include "debug/debug_target.h"
#include "threads/thread_object.h"
#include "win32/debug_script.h"

using namespace win32;
using namespace win32::debug;
using win32::script::Call;

namespace {

// Turns a thread handle into a debuggee thread and passes context, selector and suspension calls
// on to the target that owns it. A call that succeeds sets the last error to ERROR_SUCCESS, while
// a failing one leaves the error to the step that refused it. All but the selector lookup first
// ask whether a scripted failure applies, and log their outcome when a call log is kept. This
// value is the failure result of the two suspension calls.
constexpr DWORD kFailedCount = static_cast<DWORD>(-1);

// The debuggee thread behind HANDLE, or null with the last error set: an
// ordinary thread handle answers ERROR_NOT_SUPPORTED.
std::shared_ptr<DebuggeeThreadObject> debuggee_thread(HANDLE handle) {
  // The object is kept beside the cast result so that a failed cast can still tell a thread of
  // another sort from a handle of another kind or none, which answers ERROR_INVALID_HANDLE.
  auto object = resolve_handle(handle);
  auto thread = std::dynamic_pointer_cast<DebuggeeThreadObject>(object);
  if (!thread)
    SetLastError(object && object->kind() == ObjectKind::Thread ? ERROR_NOT_SUPPORTED
                                                                : ERROR_INVALID_HANDLE);
  return thread;
}

// The debuggee thread id of HANDLE for the log (0 when it is none).
DWORD tid_of(const std::shared_ptr<DebuggeeThreadObject> &thread) {
  return thread ? thread->tid : 0;
}

// Reads the thread's id, so callers must have tested the pointer first.
bool injected(Call call, const std::shared_ptr<DebuggeeThreadObject> &thread) {
  return scripted_failure(static_cast<int>(call), thread->tid);
}

} // namespace

extern "C" BOOL WINAPI GetThreadContext(HANDLE handle, LPCONTEXT context) {
  auto thread = debuggee_thread(handle);
  BOOL done = FALSE;
  // A null context is refused before the scripted failure is asked for and before the target would
  // dereference it.
  if (thread && !context) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (thread && !injected(Call::GetThreadContext, thread) &&
             thread->target->get_context(thread->tid, *context)) {
    SetLastError(ERROR_SUCCESS);
    done = TRUE;
  }
  // Failed calls are logged too; a bad handle shows as tid 0 and a null context as flags 0.
  if (call_log_kept())
    log_call("GetThreadContext",
             {{"tid", log_decimal(tid_of(thread))},
              {"flags", log_hex(context ? context->ContextFlags : 0)}},
             done);
  return done;
}

extern "C" BOOL WINAPI SetThreadContext(HANDLE handle, const CONTEXT *context) {
  auto thread = debuggee_thread(handle);
  BOOL done = FALSE;
  if (thread && !context) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (thread && !injected(Call::SetThreadContext, thread) &&
             thread->target->set_context(thread->tid, *context)) {
    SetLastError(ERROR_SUCCESS);
    done = TRUE;
  }
  if (call_log_kept())
    log_call("SetThreadContext",
             {{"tid", log_decimal(tid_of(thread))},
              {"flags", log_hex(context ? context->ContextFlags : 0)}},
             done);
  return done;
}

extern "C" BOOL WINAPI GetThreadSelectorEntry(HANDLE handle, DWORD selector, LPLDT_ENTRY entry) {
  auto thread = debuggee_thread(handle);
  if (!thread)
    return FALSE;
  if (!entry) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!thread->target->selector_entry(thread->tid, selector, *entry))
    return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

extern "C" DWORD WINAPI SuspendThread(HANDLE handle) {
  auto thread = debuggee_thread(handle);
  DWORD previous = kFailedCount;
  if (thread && !injected(Call::SuspendThread, thread)) {
    previous = thread->target->suspend(thread->tid);
    // A previous count of 0 is a success, for a thread that was running, so the test is against
    // kFailedCount and not against 0.
    if (previous != kFailedCount)
      SetLastError(ERROR_SUCCESS);
  }
  if (call_log_kept())
    log_call("SuspendThread", {{"tid", log_decimal(tid_of(thread))}}, previous);
  return previous;
}

extern "C" DWORD WINAPI ResumeThread(HANDLE handle) {
  auto thread = debuggee_thread(handle);
  DWORD previous = kFailedCount;
  if (thread && !injected(Call::ResumeThread, thread)) {
    // When this brings the count to 0, the target may post its next event and start child scripts
    // before the call returns.
    previous = thread->target->resume(thread->tid);
    if (previous != kFailedCount)
      SetLastError(ERROR_SUCCESS);
  }
  if (call_log_kept())
    log_call("ResumeThread", {{"tid", log_decimal(tid_of(thread))}}, previous);
  return previous;
}
