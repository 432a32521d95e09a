// Debug events: waiting, continuing and attaching.
#include "debug/debug_scripted.h"
#include "debug/debug_target.h"
#include "win32/debug_attach.h"
#include "win32/debug_script.h"
#include "win32/process.h"

using namespace win32::debug;
using win32::script::Call;

// Exports the debug event calls on top of the calling thread's DebugPort. Each call that waits,
// continues or attaches sets the last error before it logs, because log_call records that value
// and restores it. Since the port belongs to the thread, events must be waited for and continued
// on the thread that attached.
extern "C" BOOL WINAPI WaitForDebugEvent(LPDEBUG_EVENT event, DWORD milliseconds) {
  if (!event) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!DebugPort::current()->wait(*event, milliseconds)) {
    // The wait has already set the error, a timeout or no debuggee, and it is passed on unchanged.
    if (call_log_kept())
      log_call("WaitForDebugEvent", {}, FALSE);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  if (call_log_kept())
    log_call("WaitForDebugEvent",
             {{"code", log_decimal(event->dwDebugEventCode)},
              {"pid", log_decimal(event->dwProcessId)},
              {"tid", log_decimal(event->dwThreadId)}},
             TRUE);
  return TRUE;
}

extern "C" BOOL WINAPI ContinueDebugEvent(DWORD process_id, DWORD thread_id, DWORD status) {
  BOOL done = FALSE;
  // A scripted failure is asked for first; when it strikes, the port is not touched and the event
  // stays outstanding.
  if (!scripted_failure(static_cast<int>(Call::ContinueDebugEvent), thread_id) &&
      DebugPort::current()->continue_event(process_id, thread_id, status)) {
    SetLastError(ERROR_SUCCESS);
    done = TRUE;
  }
  if (call_log_kept())
    log_call("ContinueDebugEvent",
             {{"pid", log_decimal(process_id)},
              {"tid", log_decimal(thread_id)},
              {"status", log_hex(status)}},
             done);
  return done;
}

// Attaching is possible only while the scripted back end waits for it; otherwise the caller learns
// of it here without trying.
extern "C" BOOL WINAPI OrxDebugCanAttach(void) {
  if (scripted::waits_for_attach()) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

extern "C" BOOL WINAPI DebugActiveProcess(DWORD process_id) {
  BOOL done = FALSE;
  // The scripted failure is looked up by thread, as for the other calls, not by the process to be
  // attached to.
  if (!scripted_failure(static_cast<int>(Call::DebugActiveProcess), GetCurrentThreadId())) {
    if (attach_scripted(process_id, DebugPort::current())) {
      SetLastError(ERROR_SUCCESS);
      done = TRUE;
    } else {
      SetLastError(ERROR_NOT_SUPPORTED); // a running program cannot be attached to
    }
  }
  if (call_log_kept())
    log_call("DebugActiveProcess", {{"pid", log_decimal(process_id)}}, done);
  return done;
}
