/*
 * Starts a program under debugging, or attaches to a running one, by filing a new NT_Debug_Thread
 * in debug_threads_ and then calling begin() on it. Mode 3 launches the program with no debug
 * thread at all.
 */
#include "nt/nt_debuggee_os.hpp"

#include "debuggee_launch.hpp"
#include "nt/nt_debug_thread.hpp"

#include <win32/process.h>

#include <memory>
#include <vector>

namespace {

constexpr DWORD undebugged_start_flags = CREATE_NEW_CONSOLE;

} // namespace

void NT_Debuggee_OS::start(uint32_t cookie, const IString &program, const IString &arguments,
                           uint32_t, uint8_t mode) {
  if (mode == 3) {
    run_without_debugging(program, arguments);
    return;
  }
  start_mode_ = 1;
  // The list takes over the pointer before begin() is called, so a plain copy is kept to start the
  // thread with.
  auto thread = std::make_unique<NT_Debug_Thread>(cookie, program, arguments, this);
  NT_Debug_Thread *started = thread.get();
  debug_threads_.append(thread.release());
  started->begin();
}

uint16_t NT_Debuggee_OS::attach(const Process_Description &description, uint8_t) {
  start_mode_ = 2;
  auto thread = std::make_unique<NT_Debug_Thread>(description, this);
  NT_Debug_Thread *attaching = thread.get();
  debug_threads_.append(thread.release());
  attaching->begin();
  return 0;
}

uint16_t NT_Debuggee_OS::attach_by_id(const Process_Description &description,
                                      const IString &attach_event, uint8_t flag) {
  // Stored before the attach begins, because NT_Process::exception_action uses up a nonzero value
  // on its next query.
  attach_event_ = leading_decimal(attach_event);
  return attach(description, flag);
}

void NT_Debuggee_OS::run_without_debugging(const IString &program, const IString &arguments) {
  std::string line = debuggee_command_line(program, arguments);
  // CreateProcessA needs a writable command line ending in NUL, hence the copy.
  std::vector<char> command(line.begin(), line.end());
  command.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, undebugged_start_flags,
                      nullptr, nullptr, &startup, &started))
    return;
  // Closing these handles does not end the program, which runs on by itself.
  CloseHandle(started.hProcess);
  CloseHandle(started.hThread);
}
