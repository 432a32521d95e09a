// Test-only: scripted debuggees. A test installs a script before a debugged
// start; the next CreateProcessA with DEBUG_PROCESS or DEBUG_ONLY_THIS_PROCESS
// whose program matches (or DebugActiveProcess of its pid) is served from the
// script instead of running anything. The back end keeps the Win32 rules of
// win32/debug.h and logs every call. Never used by the system itself.
#pragma once

#include "win32/debug.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win32::script {

// The calls a script can make fail.
enum class Call {
  CreateProcessA,
  DebugActiveProcess,
  CreateThread,
  GetThreadContext,
  SetThreadContext,
  SuspendThread,
  ResumeThread,
  ReadProcessMemory,
  WriteProcessMemory,
  TerminateProcess,
  ContinueDebugEvent,
};

// The next COUNT calls of CALL (on thread TID only, when given; -1: every
// call) fail with ERROR (FALSE, or (DWORD)-1 for the suspend calls). The
// thread of a context or suspend call is the debuggee thread, of
// ContinueDebugEvent its thread id argument, of every other call the
// calling thread.
struct Failure {
  Call call;
  DWORD error = ERROR_ACCESS_DENIED;
  int count = 1;
  std::optional<DWORD> tid;
};

struct Page {
  uint32_t address = 0; // page aligned
  std::vector<uint8_t> bytes = std::vector<uint8_t>(4096);
  bool readable = true;
  bool writable = true;
};

struct Thread {
  DWORD tid = 0;
  CONTEXT context{};
  DWORD suspend_count = 0;
};

struct Script;

// One debug event. The back end fills the process id (and the thread id
// when 0: the first thread) and the handles of create-thread events. An
// event with a gate is delivered only after release(gate); an event of a
// suspended thread only once the thread is resumed.
// An event with a child is no event of this process: there the debuggee
// starts the child (as a program started with DEBUG_PROCESS does), whose
// CREATE_PROCESS and later events go to the same debugger thread, and the
// script goes on with its next event.
struct Event {
  DEBUG_EVENT event{};
  std::string gate;
  std::shared_ptr<const Script> child;
};

struct Script {
  // Matched case-insensitively against the program token of CreateProcessA
  // (its base name, as given); empty matches any program.
  // A ".exe" ending counts on neither side.
  std::string program;
  DWORD pid = 0; // 0: the back end chooses one (never a host pid)
  std::string image_file;
  // The details of the CREATE_PROCESS event; the back end fills hProcess,
  // hThread and hFile (read-only, on image_file when it names one).
  CREATE_PROCESS_DEBUG_INFO process_info{};
  // The first is the process's first thread (made when the list is empty);
  // a tid of 0 is chosen by the back end. A thread that a CREATE_THREAD
  // event of the script names exists from that event on.
  std::vector<Thread> threads;
  std::vector<Page> pages;
  std::vector<std::pair<DWORD, LDT_ENTRY>> selectors;
  // Delivered in order after CREATE_PROCESS (which the back end makes first
  // for CreateProcessA and DebugActiveProcess alike, from the first thread);
  // when they run out the thread waits until TerminateProcess.
  std::vector<Event> events;
};

// Queues SCRIPT for the next matching debugged start or attach.
void install(Script script);
// Queues a failure (global: also for calls outside a scripted process).
void fail(Failure failure);
// Lets gated events through.
void release(const std::string &gate);
// Forgets installed scripts, failures, released gates, the log and finished
// debuggees, and answers platform id 1 again.
void reset();

// Changes a scripted thread while its process is held (as a debuggee would
// between events); false when there is no such thread.
bool set_thread_context(DWORD pid, DWORD tid, const CONTEXT &context);
std::optional<CONTEXT> thread_context(DWORD pid, DWORD tid);
std::optional<DWORD> suspend_count(DWORD pid, DWORD tid);
std::optional<std::vector<uint8_t>> memory(DWORD pid, uint32_t address, size_t size);

// The log runs from the first install or fail until reset. One logged
// call: its name, its arguments as texts by name, its result and
// the error it left, and the calling thread. Logged: CreateProcessA
// ("application", "command_line", "flags", "cb", "environment": the block's
// entries joined by '\n', "current_directory"), DebugActiveProcess ("pid"),
// WaitForDebugEvent ("code", "pid", "tid" of the event delivered),
// ContinueDebugEvent ("pid", "tid", "status"), Get/SetThreadContext ("tid",
// "flags"), SuspendThread and ResumeThread ("tid"), ReadProcessMemory and
// WriteProcessMemory ("address", "size"), TerminateProcess ("pid", "code"),
// CreateThread (no arguments; all threads of the process), PostMessageA to
// HWND_BROADCAST ("message"). Numbers are decimal, except "address",
// "flags", "status" and "code", which are "0x" and upper-case hexadecimal.
struct LogEntry {
  std::string call;
  std::vector<std::pair<std::string, std::string>> arguments;
  uint64_t result = 0;
  DWORD error = 0;
  DWORD thread = 0;
  std::string argument(const std::string &name) const;
};
std::vector<LogEntry> log();

// The platform id GetVersionExA answers (1 unless set).
void set_platform_id(DWORD id);

} // namespace win32::script
