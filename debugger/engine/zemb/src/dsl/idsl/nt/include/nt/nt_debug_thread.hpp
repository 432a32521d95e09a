// One start of, or attach to, a debuggee, and the Win32 thread that creates
// or attaches to it and then hands each of its debug events to the queue
// thread.
#pragma once

#include "cul/cul_list.hpp"

#include <istring.hpp>
#include <win32/debug.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class NT_Debuggee_OS;
class Process_Description;

// The GO event of one debugged process. The process handle is the debug
// thread's own copy, used to end the debuggee when the services go away.
struct Go_Event_Entry {
  uint32_t process_id;
  HANDLE event;
  HANDLE process;
};

class NT_Debug_Thread {
public:
  // A start of PROGRAM with ARGUMENTS.
  NT_Debug_Thread(uint32_t cookie, const IString &program, const IString &arguments,
                  NT_Debuggee_OS *services);
  // An attach (cookie 1) to the process the description's first text names;
  // the program name comes from its third text.
  NT_Debug_Thread(const Process_Description &description, NT_Debuggee_OS *services);
  NT_Debug_Thread(const NT_Debug_Thread &) = delete;
  NT_Debug_Thread &operator=(const NT_Debug_Thread &) = delete;
  // Closes what is left of the GO entries; the thread must have ended.
  ~NT_Debug_Thread();

  // Checks the program and creates the Win32 thread; failures are reported
  // to the services' listeners (34, 32).
  void begin();
  // Marks the thread closing, ends its debuggees and lets every held event
  // go: the thread then continues each further event without posting until
  // its last process has exited.
  void close_down();
  // Waits for the Win32 thread to end.
  void join();

  uint32_t continue_status() const { return continue_status_.load(); }
  uint32_t exchange_continue_status(uint32_t status) { return continue_status_.exchange(status); }
  uint32_t exchange_halt_pending(uint32_t value) { return halt_pending_.exchange(value); }
  // 1 from the construction of a create-process item until its initial
  // breakpoint.
  std::atomic<uint32_t> &initial_break_pending() { return initial_break_pending_; }
  uint32_t listener_cookie() const { return cookie_; }
  uint32_t process_id() const { return process_id_; }
  const IString &program_name() const { return program_name_; }
  const IString &arguments() const { return arguments_; }
  NT_Debuggee_OS *services() const { return services_; }
  // Null when no thread was made.
  HANDLE thread_handle() const { return thread_handle_; }

private:
  static DWORD WINAPI start_procedure(LPVOID self);
  static DWORD WINAPI attach_procedure(LPVOID self);
  // Never returns before the last process has exited; answers 1.
  DWORD event_loop();
  void dispatch(const DEBUG_EVENT &event);
  void handle_while_closing(const DEBUG_EVENT &event);
  void add_go_entry(const DEBUG_EVENT &event);
  Go_Event_Entry *go_entry(uint32_t process_id);
  void end_own_debuggees();
  void close_go_entries();
  void report_started();
  void report_failure(uint32_t message);

  uint32_t process_count_ = 0;
  IString arguments_;
  std::atomic<uint32_t> continue_status_{DBG_CONTINUE};
  std::atomic<uint32_t> halt_pending_{0};
  uint32_t cookie_;
  NT_Debuggee_OS *services_;
  uint32_t process_id_ = 0;
  IString program_name_;
  CUL_Pointer_List<Go_Event_Entry> go_events_;
  bool attaching_;
  std::atomic<uint32_t> initial_break_pending_{0};
  std::atomic<bool> closing_{false};
  // Guards the GO entries against close_down.
  std::mutex go_lock_;
  HANDLE thread_handle_ = nullptr;
};
