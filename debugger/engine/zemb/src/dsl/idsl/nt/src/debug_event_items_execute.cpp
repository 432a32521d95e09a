// What each debug event does to the model on the queue thread. An item
// either lets the debuggee go on (release) or leaves it stopped for the run
// control; an event of a process or thread the model does not know is let
// go, so the debug-event thread never waits for nothing.
#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/thread_command.hpp"
#include "idsl/watchpoint_manager.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_debug_thread.hpp"
#include "nt/nt_debuggee_os.hpp"
#include "nt/nt_event_records.hpp"
#include "nt/nt_process.hpp"
#include "nt/nt_thread.hpp"

#include <win32/sync.h>

#include <string>

namespace {

constexpr uint32_t exception_not_handled = 0x80010001;
constexpr uint32_t last_thread_ended_message = 116;

// Opens the event that add_go_entry created under the same name, such as "GO1234" for process
// 1234. Without an event of that name nothing happens.
void signal_go(uint32_t process_id) {
  const std::string name = "GO" + std::to_string(process_id);
  if (HANDLE go = OpenEventA(EVENT_ALL_ACCESS, FALSE, name.c_str())) {
    SetEvent(go);
    CloseHandle(go);
  }
}

// The word of the start or attach that made the process: 1 until its
// initial breakpoint.
uint32_t initial_break_pending(NT_Process *process) {
  NT_Debug_Thread *debug_thread = process->debug_thread();
  return debug_thread == nullptr ? 0 : debug_thread->initial_break_pending().load();
}

// Reads and clears the word in one step, so one breakpoint at most takes a given initial break as
// its own.
uint32_t take_initial_break(NT_Process *process) {
  NT_Debug_Thread *debug_thread = process->debug_thread();
  return debug_thread == nullptr ? 0 : debug_thread->initial_break_pending().exchange(0);
}

} // namespace

// Looked up at the first call and kept. While the process is unknown the lookup is repeated, so a
// process added in between is still found.
NT_Process *Debug_Event_Item::event_process() {
  if (process_ == nullptr)
    process_ = services_->find_process(process_id_);
  return process_;
}

// The cached registers are dropped when the thread is first found, since it has run since they
// were read. Later calls keep whatever the item has read or set by then.
NT_Thread *Debug_Event_Item::event_thread() {
  if (event_process() != nullptr && thread_ == nullptr) {
    thread_ = process_->thread_by_id(thread_id_);
    if (thread_ != nullptr)
      thread_->invalidate_context();
  }
  return thread_;
}

// False for an unknown process too, so callers test for null separately.
bool Debug_Event_Item::process_ended() {
  return event_process() != nullptr && process_->is_terminated() != 0;
}

void Debug_Event_Item::release() {
  if (event_process() != nullptr)
    process_->go();
  else
    signal_go(process_id_);
}

// A null answer means the debuggee has already been let go, and the caller must just return.
// Otherwise it is still held, and the caller must either release it or leave it to the run
// control.
NT_Thread *Debug_Event_Item::stopped_thread() {
  if (event_process() == nullptr || event_thread() == nullptr || process_ended()) {
    release();
    return nullptr;
  }
  return thread_;
}

void Create_Process_Item::execute() {
  services()->create_process(process_id(), word_, thread_id(), details_, program_name_,
                             debug_thread_);
  // The lookup inside release() finds the process made just above, so the go passes through the
  // new model object.
  release();
}

void Create_Thread_Item::execute() {
  NT_Process *process = event_process();
  if (process == nullptr || process_ended()) {
    // No model thread will take over the handle the event brought, so it is closed here.
    if (details_.hThread != nullptr)
      CloseHandle(details_.hThread);
    release();
    return;
  }
  // Must come before event_thread(), which finds the new thread by its id in the process.
  process->add_thread(thread_id(), details_.hThread, details_.lpStartAddress,
                      initial_break_pending(process));
  // Debug registers belong to a single thread, so watches already planted on the others do not
  // cover a new one.
  if (NT_Thread *thread = event_thread())
    if (Watchpoint_Manager *watches = process->address_space()->watchpoint_manager())
      watches->plant_on_thread(thread);
  // A thread made while another single-steps must not run during the step.
  if (NT_Thread *stepping = process->thread_with_single_step())
    stepping->freeze_other_threads();
  release();
}

void Exit_Thread_Item::execute() {
  NT_Thread *thread = stopped_thread();
  if (thread == nullptr)
    return;
  NT_Process *process = event_process();
  // The stepping thread must not keep a thread that is about to be removed among those it has to
  // thaw later.
  if (NT_Thread *stepping = process->thread_with_single_step())
    stepping->forget_frozen_thread(thread);
  // With the other threads all frozen, letting the debuggee go would leave nothing to run. It
  // stays stopped instead, and the stop is reported on the first thread left after the removal.
  if (thread->others_all_frozen() != 0) {
    IString message;
    services()->message_text(message, last_thread_ended_message);
    process->settle();
    process->remove_thread(thread);
    process->stopped_by(process->threads().at(0), message);
    return;
  }
  process->remove_thread(thread);
  release();
}

void Exit_Process_Item::execute() {
  if (NT_Process *process = event_process()) {
    process->set_exit_code(exit_code());
    // Reason 2 is an end the engine asked for through terminate(), 1 an end of the debuggee's own.
    // The call deletes the process, so the cached pointer is dead afterwards and release() must
    // not be used.
    services()->remove_process(process, process->is_terminated() != 0 ? 2 : 1);
  }
  // The process object and its GO handle are gone: signal the event by name.
  signal_go(process_id());
}

void Load_Dll_Item::execute() {
  NT_Process *process = event_process();
  NT_Thread *thread = event_thread();
  if (process == nullptr || thread == nullptr || process_ended()) {
    if (details_.hFile != nullptr)
      CloseHandle(details_.hFile);
    release();
    return;
  }
  NT_Module_Load_Record record(details_, IString());
  // The list points at the local record, which is gone when this method returns.
  CUL_Pointer_List<Module_Load_Record> records(1);
  records.append(&record);
  // Up to the initial breakpoint modules are entered without a stop and the debuggee goes on.
  // After it, the pending command decides what a load means.
  if (initial_break_pending(process) != 0) {
    CUL_Pointer_List<Module> modules;
    process->load_module(modules, 1, records);
    release();
    return;
  }
  process->invalidate_thread_contexts();
  process->pending_command()->module_loaded(thread, 0, records);
}

void Unload_Dll_Item::execute() {
  NT_Process *process = event_process();
  if (process != nullptr) {
    Address_Space *space = process->address_space();
    // A copy, because remove_module changes the list of the address space while the loop runs.
    const CUL_Pointer_List<Module> modules = space->modules();
    for (uint32_t i = 0; i < modules.count(); ++i)
      if (modules.at(i)->load_base() == image_base_) {
        // Fetched before the removal, since the module may not be asked afterwards.
        const Image_File *image = modules.at(i)->image();
        space->remove_module(modules.at(i));
        process->release_image(image);
      }
  }
  release();
}

void Output_String_Item::execute() { release(); }

void Other_Event_Item::execute() { release(); }

void Exception_Item::execute() {
  NT_Process *process = event_process();
  // Exceptions before the initial breakpoint or after a termination are not shown. They go back as
  // not handled, so the debuggee's own handlers get them, and the status is set before release()
  // because the debuggee may continue at once.
  if (process == nullptr || process_ended() || initial_break_pending(process) != 0) {
    if (process != nullptr)
      process->set_continue_status(exception_not_handled);
    release();
    return;
  }
  NT_Thread *thread = event_thread();
  if (thread == nullptr) {
    release();
    return;
  }
  process->invalidate_thread_contexts();
  process->pending_command()->exception_raised(thread, NT_Exception_Info(details_));
}

void Single_Step_Item::execute() {
  NT_Thread *thread = stopped_thread();
  if (thread == nullptr)
    return;
  NT_Process *process = event_process();
  process->invalidate_thread_contexts();
  // Disarmed before the command is told, so that a command which lets the debuggee go does not
  // step again unasked.
  if (thread->is_single_step_armed() != 0)
    process->disarm_single_steps();
  // A fired hardware watch is the watches' to judge, not the patches'.
  if (thread->watch_triggered() == 1) {
    process->pending_command()->single_stepped(thread, 0);
    return;
  }
  // The 1 tells the command that a step led here; Breakpoint_Item passes 0 for a patch that was
  // hit.
  process->pending_command()->stopped_at_patch(thread, 1);
}

void Breakpoint_Item::execute() {
  NT_Thread *thread = stopped_thread();
  if (thread == nullptr)
    return;
  NT_Process *process = event_process();
  process->invalidate_thread_contexts();
  // The first breakpoint after a start or attach comes from the platform, not from a patch, so it
  // is taken out before the patches are asked.
  if (take_initial_break(process) != 0) {
    // Nothing waits for the first stop of a process that is not debugged.
    if (process->was_let_go() != 0) {
      release();
      return;
    }
    if (const uint32_t attach_event = services()->attach_event(); attach_event != 0)
      SetEvent(reinterpret_cast<HANDLE>(uintptr_t(attach_event)));
    thread->refresh_location();
    process->report_initial_state();
    return;
  }
  const Unsigned_Bits address(details_.ExceptionRecord.ExceptionAddress);
  if (process->patch_manager()->is_patched(address) != 0) {
    // The x86 breakpoint instruction leaves the pc one byte behind itself: a patch at 0x401000
    // stops with 0x401001. Setting it back lets the original instruction run later.
    thread->set_pc(address);
    process->pending_command()->stopped_at_patch(thread, 0);
    return;
  }
  // A breakpoint that turns out to be a heap-check report ends the pending command, and the
  // debuggee stays stopped.
  if (thread->heap_check_report(address) == 1) {
    process->clear_pending_command();
    return;
  }
  // Neither the initial break, a patch nor a heap check: a breakpoint in the program's own code is
  // handled like any other exception.
  process->pending_command()->exception_raised(thread, NT_Exception_Info(details_));
}

// Made by dispatch() for a breakpoint that arrives while a halt is pending. No command is asked;
// the process is settled first and the stop then reported with an empty text.
void Halt_Item::execute() {
  NT_Thread *thread = stopped_thread();
  if (thread == nullptr)
    return;
  NT_Process *process = event_process();
  thread->set_pc(Unsigned_Bits(details_.ExceptionRecord.ExceptionAddress));
  process->settle();
  thread->report_stop(IString());
}
