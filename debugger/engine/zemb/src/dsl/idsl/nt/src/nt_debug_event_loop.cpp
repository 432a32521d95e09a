// The debug-event thread's loop: one work item per event, posted to the
// queue thread, then the debuggee is held until the engine signals GO.
#include "nt/nt_debug_thread.hpp"

#include "debuggee_launch.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/process_description.hpp"
#include "nt/debug_event_items.hpp"
#include "nt/nt_debuggee_os.hpp"

#include <win32/process.h>
#include <win32/sync.h>

#include <memory>
#include <string>

namespace {

constexpr DWORD last_process_exit_code = 1;

std::string event_name(const char *prefix, uint32_t process_id) {
  return prefix + std::to_string(process_id);
}

// Used while closing, when no work item is made that could take over the handles.
void close_event_handles(const DEBUG_EVENT &event) {
  switch (event.dwDebugEventCode) {
  case CREATE_PROCESS_DEBUG_EVENT:
    for (HANDLE handle : {event.u.CreateProcessInfo.hFile, event.u.CreateProcessInfo.hProcess,
                          event.u.CreateProcessInfo.hThread})
      if (handle != nullptr)
        CloseHandle(handle);
    break;
  case CREATE_THREAD_DEBUG_EVENT:
    if (event.u.CreateThread.hThread != nullptr)
      CloseHandle(event.u.CreateThread.hThread);
    break;
  case LOAD_DLL_DEBUG_EVENT:
    if (event.u.LoadDll.hFile != nullptr)
      CloseHandle(event.u.LoadDll.hFile);
    break;
  default:
    break;
  }
}

} // namespace

// Runs on the thread that started or attached to the debuggee, as Win32 requires for waiting on
// and continuing debug events. The debuggee stands still from the wait until ContinueDebugEvent.
DWORD NT_Debug_Thread::event_loop() {
  DEBUG_EVENT event{};
  for (;;) {
    if (!WaitForDebugEvent(&event, INFINITE))
      continue;
    // Set back before the event is handled, so a status chosen for one event does not carry over
    // to the next.
    continue_status_.exchange(DBG_CONTINUE);
    if (closing_.load()) {
      handle_while_closing(event);
    } else {
      // While a halt is being prepared the event waits here.
      if (HANDLE halt =
              OpenEventA(EVENT_ALL_ACCESS, FALSE, event_name("HALT", event.dwProcessId).c_str())) {
        WaitForSingleObject(halt, INFINITE);
        CloseHandle(halt);
      }
      dispatch(event);
    }
    // The count goes down on exit events only. The last debuggee's exit ends the loop here, before
    // the wait for GO.
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && --process_count_ == 0) {
      close_go_entries();
      return last_process_exit_code;
    }
    // Asked again because closing may have begun during the dispatch; no answer from the engine is
    // awaited then.
    if (!closing_.load()) {
      Go_Event_Entry *entry = go_entry(event.dwProcessId);
      if (entry != nullptr) {
        WaitForSingleObject(entry->event, INFINITE);
        // GO is a manual-reset event: a signal given before the wait began is not lost, but it has
        // to be cleared here or the next event would pass without being handled.
        ResetEvent(entry->event);
      }
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continue_status_.load());
  }
}

// Makes one item for the event and hands it on. The unique pointer owns it until the queue takes
// it.
void NT_Debug_Thread::dispatch(const DEBUG_EVENT &event) {
  uint32_t pid = event.dwProcessId;
  uint32_t tid = event.dwThreadId;
  std::unique_ptr<Queue_Work_Item> item;
  switch (event.dwDebugEventCode) {
  case EXCEPTION_DEBUG_EVENT: {
    uint32_t code = event.u.Exception.ExceptionRecord.ExceptionCode;
    if (code == EXCEPTION_BREAKPOINT) {
      // The pending halt is used up by the first breakpoint that follows; the one after it is an
      // ordinary breakpoint again.
      if (halt_pending_.exchange(0) == 0)
        item = std::make_unique<Breakpoint_Item>(services_, pid, tid, event.u.Exception);
      else
        item = std::make_unique<Halt_Item>(services_, pid, tid, event.u.Exception);
    } else if (code == EXCEPTION_SINGLE_STEP) {
      item = std::make_unique<Single_Step_Item>(services_, pid, tid);
    } else {
      item = std::make_unique<Exception_Item>(services_, pid, tid, event.u.Exception);
    }
    break;
  }
  case CREATE_THREAD_DEBUG_EVENT:
    item = std::make_unique<Create_Thread_Item>(services_, pid, tid, event.u.CreateThread);
    break;
  case CREATE_PROCESS_DEBUG_EVENT: {
    // Must come before the item is posted, so the GO event exists by the time the queue thread
    // signals it.
    add_go_entry(event);
    if (program_name_.isEmpty()) {
      // An attach without a name: the process list names the program.
      CUL_Pointer_List<Process_Description> descriptions;
      services_->process_list(descriptions);
      for (uint32_t i = 0; i < descriptions.count(); ++i) {
        // Takes ownership of each description, so the loop runs to the end and frees them all even
        // after the name is found.
        std::unique_ptr<Process_Description> description(descriptions.at(i));
        CUL_OS_Services *names = services_->name_source();
        if (program_name_.isEmpty() && names != nullptr &&
            leading_decimal(description->text(0)) == pid)
          names->find_executable(program_name_, description->text(2));
      }
    }
    item = std::make_unique<Create_Process_Item>(services_, pid, 0, tid, event.u.CreateProcessInfo,
                                                 program_name_, this);
    // Cleared so that a later create-process event on this thread looks up its own name.
    program_name_ = IString();
    break;
  }
  case EXIT_THREAD_DEBUG_EVENT:
    item = std::make_unique<Exit_Thread_Item>(services_, pid, tid, event.u.ExitThread.dwExitCode);
    break;
  case EXIT_PROCESS_DEBUG_EVENT:
    item = std::make_unique<Exit_Process_Item>(services_, pid, tid, event.u.ExitProcess.dwExitCode);
    break;
  case LOAD_DLL_DEBUG_EVENT:
    item = std::make_unique<Load_Dll_Item>(services_, pid, tid, event.u.LoadDll);
    break;
  case UNLOAD_DLL_DEBUG_EVENT:
    item = std::make_unique<Unload_Dll_Item>(services_, pid, tid, event.u.UnloadDll);
    break;
  case OUTPUT_DEBUG_STRING_EVENT:
    item = std::make_unique<Output_String_Item>(services_, pid, tid, event.u.DebugString);
    break;
  default:
    item = std::make_unique<Other_Event_Item>(services_, pid, tid);
    break;
  }
  // A breakpoint or a step the run control lets go on needs no one else:
  // judged here, the debuggee goes on without waiting for the queue thread.
  const bool hot = dynamic_cast<Breakpoint_Item *>(item.get()) != nullptr ||
                   dynamic_cast<Single_Step_Item *>(item.get()) != nullptr;
  // After a true answer the pointer is given up without deleting the item here. After a false one
  // the item is still owned and takes the normal way through the queue.
  if (hot && services_->dispatcher()->run_now(item.get())) {
    item.release();
    return;
  }
  services_->dispatcher()->queue_event(item.release());
}

// Nothing is posted any more; the debuggees are being ended.
void NT_Debug_Thread::handle_while_closing(const DEBUG_EVENT &event) {
  if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
    // Counted although it is ended at once, because its exit event will count down again.
    ++process_count_;
    TerminateProcess(event.u.CreateProcessInfo.hProcess, 2);
  }
  // Only after TerminateProcess, which still needs the process handle.
  close_event_handles(event);
  std::lock_guard<std::mutex> hold(go_lock_);
  end_own_debuggees();
}

void NT_Debug_Thread::add_go_entry(const DEBUG_EVENT &event) {
  auto entry = std::make_unique<Go_Event_Entry>();
  entry->process_id = event.dwProcessId;
  // Manual reset and not signalled at first; signal_go opens it by this name.
  entry->event = CreateEventA(nullptr, TRUE, FALSE, event_name("GO", event.dwProcessId).c_str());
  entry->process = nullptr;
  // The handle in the event goes on with the work item, so the entry needs one of its own to end
  // the process when closing.
  DuplicateHandle(GetCurrentProcess(), event.u.CreateProcessInfo.hProcess, GetCurrentProcess(),
                  &entry->process, 0, FALSE, DUPLICATE_SAME_ACCESS);
  ++process_count_;
  std::lock_guard<std::mutex> hold(go_lock_);
  // close_down sets closing_ before it takes this lock. So either it finds the new entry, or the
  // test below sees the flag.
  go_events_.append(entry.release());
  // Made after close_down looked at the entries: end it here.
  if (closing_.load())
    end_own_debuggees();
}

// The entry stays good after the lock is dropped: entries are deleted only in close_go_entries,
// which runs at the end of this thread's loop or in the destructor.
Go_Event_Entry *NT_Debug_Thread::go_entry(uint32_t process_id) {
  std::lock_guard<std::mutex> hold(go_lock_);
  for (uint32_t i = 0; i < go_events_.count(); ++i)
    if (go_events_.at(i)->process_id == process_id)
      return go_events_.at(i);
  return nullptr;
}
