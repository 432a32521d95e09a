/*
 * Starts a heap check on the current thread, or reports a message when the debuggee has no
 * _zolt_heap_check symbol.
 */
#include "cul/cul_exception.hpp"
#include "idsl/debuggee_os.hpp"
#include "nt/nt_heap_check_call.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

namespace {
constexpr uint32_t no_heap_check_message = 119;
}

void NT_Process::heap_check() {
  auto *thread = static_cast<NT_Thread *>(current_thread());
  if (thread == nullptr)
    throw CUL_Exception("zemb/src/dsl/idsl/nt/idtpros", 362, CUL_OPERATION_FAILED);
  std::vector<std::unique_ptr<Location>> routines;
  find_symbol_locations(IString("_zolt_heap_check"), routines);
  if (routines.empty()) {
    IString message;
    services()->message_text(message, no_heap_check_message);
    report_stop(message);
    return;
  }
  // Building the call saves the thread's registers, so it has to happen before the thread is set
  // running.
  set_active_call(std::make_unique<NT_Heap_Check_Call>(this, thread, routines));
  thread->start_run_object();
}
