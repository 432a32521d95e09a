/*
 * Starts the process's prepared call in the debuggee on this thread, and passes a pending command
 * on once a single step has ended. A call that cannot start is reported with a message, an
 * exhausted one quietly.
 */
#include "idsl/debuggee_call.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/process.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_command.hpp"

namespace {
constexpr uint32_t call_not_set_up_message = 118;
}

void Thread::start_run_object() {
  Debuggee_Call *call = process()->active_call();
  // Without the run time's stub nothing is called: the check ends quietly.
  if (call != nullptr && call->exhausted() != 0) {
    process()->report_stop_quietly();
    return;
  }
  if (call != nullptr && call->start() == 1) {
    process()->set_heap_check_pending();
    resume();
    return;
  }
  IString message;
  process()->services()->message_text(message, call_not_set_up_message);
  process()->report_stop(message);
}

void Thread::resume_pending_command() { process()->pending_command()->stopped_at_patch(this, 1); }
