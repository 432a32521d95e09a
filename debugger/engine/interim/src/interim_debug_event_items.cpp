// Least bodies of the debug-event items until their owner lands: processes
// and threads come and go in the model, and every item lets the debuggee go
// on at once.
#include "debug_event_items.hpp"
#include "nt_debug_thread.hpp"
#include "nt_debuggee_os.hpp"
#include "nt_process.hpp"
#include "nt_thread.hpp"

#include <win32/sync.h>

#include <string>

namespace {

void signal_go(uint32_t process_id) {
  std::string name = "GO" + std::to_string(process_id);
  if (HANDLE go = OpenEventA(EVENT_ALL_ACCESS, FALSE, name.c_str())) {
    SetEvent(go);
    CloseHandle(go);
  }
}

} // namespace

NT_Process *Debug_Event_Item::event_process() {
  if (process_ == nullptr)
    process_ = services_->find_process(process_id_);
  return process_;
}

NT_Thread *Debug_Event_Item::event_thread() {
  if (event_process() != nullptr && thread_ == nullptr) {
    thread_ = process_->thread_by_id(thread_id_);
    if (thread_ != nullptr) {
      thread_->invalidate_location();
      thread_->forget_cached_state();
    }
  }
  return thread_;
}

bool Debug_Event_Item::process_ended() {
  return event_process() != nullptr && process_->is_terminated() != 0;
}

void Debug_Event_Item::release() {
  if (event_process() != nullptr)
    process_->go();
  else
    signal_go(process_id_);
}

void Create_Process_Item::execute() {
  services()->create_process(process_id(), word_, thread_id(), details_, program_name_,
                             debug_thread_);
  release();
}

void Create_Thread_Item::execute() {
  if (!process_ended() && event_process() != nullptr) {
    NT_Debug_Thread *debug_thread = event_process()->debug_thread();
    uint32_t quiet = debug_thread == nullptr ? 0 : debug_thread->initial_break_pending().load();
    event_process()->add_thread(thread_id(), details_.hThread, details_.lpStartAddress, quiet);
  } else if (details_.hThread != nullptr) {
    CloseHandle(details_.hThread);
  }
  release();
}

void Exit_Thread_Item::execute() { release(); }

void Exit_Process_Item::execute() {
  if (NT_Process *process = event_process())
    services()->remove_process(process, exit_code_ == 2 ? 2 : 1);
  // The process object and its GO handle are gone: signal the event by name.
  signal_go(process_id());
}

void Load_Dll_Item::execute() {
  if (details_.hFile != nullptr)
    CloseHandle(details_.hFile);
  release();
}

void Unload_Dll_Item::execute() { release(); }

void Output_String_Item::execute() { release(); }

void Other_Event_Item::execute() { release(); }

void Exception_Item::execute() { release(); }

void Single_Step_Item::execute() { release(); }

void Breakpoint_Item::execute() { release(); }

void Halt_Item::execute() { release(); }
