#include "cul/cul_exception.hpp"
#include "idsl/debuggee_call.hpp"
#include "idsl/debuggee_os.hpp"
#include "idsl/exception_registry.hpp"
#include "idsl/process.hpp"
#include "idsl/thread.hpp"
#include "idsl/thread_command.hpp"

namespace {
constexpr uint32_t heap_check_failed_message = 121;
constexpr uint32_t heap_check_incomplete_message = 117;
} // namespace

void CmdT_Heap_Check::module_loaded(Thread *thread, uint32_t,
                                    const CUL_Pointer_List<Module_Load_Record> &) {
  if (thread == nullptr)
    throw CUL_Exception("zemb/src/dsl/idsl/idcchpck", 49, CUL_OPERATION_FAILED);
  thread->continue_execution();
}

void CmdT_Heap_Check::exception_raised(Thread *thread, const Exception_Info &exception) {
  if (Exception_Registry *registry = thread->exception_registry())
    registry->find_kind(exception);
  thread->record_stop(exception);
  thread->keep_exception();
  thread->continue_execution();
}

void CmdT_Heap_Check::single_stepped(Thread *thread, uint32_t) { thread->resume_pending_command(); }

void CmdT_Heap_Check::stopped_at_patch(Thread *thread, uint32_t) {
  Debuggee_Call *call = process()->active_call();
  CUL_Buffer block;
  if (call == nullptr || call->read_report(block) == 0) {
    if (call != nullptr)
      call->finish();
    IString message;
    process()->services()->message_text(message, heap_check_failed_message);
    process()->report_stop(message);
    return;
  }
  Module *module = call->current_module();
  std::unique_ptr<Location> saved;
  if (call->saved_location() != nullptr)
    saved = call->saved_location()->clone();
  call->finish();
  switch (call->report_kind(block)) {
  case 0:
    if (call->exhausted() != 0)
      process()->report_stop_quietly();
    else
      thread->start_run_object();
    return;
  case 1:
    if (call->exhausted() != 0) {
      IString message;
      process()->services()->message_text(message, heap_check_incomplete_message);
      process()->report_stop(message);
    } else {
      thread->start_run_object();
    }
    return;
  default: {
    IString text;
    call->format_report(block, text);
    if (saved != nullptr)
      process()->report_stop_at(*saved, module, text);
    else
      process()->report_stop(text);
    return;
  }
  }
}
