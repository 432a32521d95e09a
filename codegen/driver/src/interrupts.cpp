// Console interrupts, processor faults and a closed output pipe end the run with exit code 16.
#include "driver/backend.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/file_io.h"

#include "outfile.hpp"

#include <win32/console.h>
#include <windows.h>

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

void write_all(const char *text, size_t n) {
  while (n > 0) {
    ssize_t k = ::write(STDOUT_FILENO, text, n);
    if (k <= 0)
      return;
    text += k;
    n -= static_cast<size_t>(k);
  }
}

void write_text(const char *text) { write_all(text, std::strlen(text)); }

// What the clean-up routine cannot know of: outputs and work files made before it was stored,
// or while it ran on another thread.
void remove_what_is_left() {
  orx::remove_pending_outputs();
  io_remove_own_work_files(backend_files.temp_directory.c_str());
}

BOOL WINAPI on_console_event(DWORD event) {
  msg_run_cleanup();
  remove_what_is_left();
  DWORD written = 0;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "Compilation aborted by user.\r\n", 30, &written,
              nullptr);
  } else {
    // A hang-up or a request to stop (SIGHUP, SIGTERM) says why the run ends too.
    static const char text[] = "Compilation ended: the process was told to stop.\r\n";
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, sizeof text - 1, &written, nullptr);
  }
  ExitProcess(16);
}

// The reader of a listing, or of the standard output, went away: the run ends as at an interrupt,
// without a word, as no one reads it.
void on_broken_pipe(int) {
  msg_run_cleanup();
  remove_what_is_left();
  _exit(16);
}

void on_fault(int kind) {
  msg_run_cleanup();
  remove_what_is_left();
  int number = kind == ORX_FAULT_STACK_OVERFLOW ? MSG_STACK_OVERFLOW : MSG_PROCESSOR_EXCEPTION;
  const char *text = msg_prepared_fault_text(number);
  const char *proc = translate_proc_name[0] ? translate_proc_name : "(N/A)";
  if (!backend_options.messages_suppressed) {
    if (text != nullptr) {
      // The procedure name goes where the prepared text holds \x01.
      const char *mark = std::strchr(text, '\x01');
      if (mark == nullptr) {
        write_text(text);
      } else {
        write_all(text, static_cast<size_t>(mark - text));
        write_text(proc);
        write_text(mark + 1);
      }
    } else {
      write_text(number == MSG_STACK_OVERFLOW ? "severe error 4007: stack overflow\n"
                                              : "severe error 4005: processor exception in ");
      if (number != MSG_STACK_OVERFLOW) {
        write_text(proc);
        write_text("\n");
      }
    }
  }
  _exit(16);
}

} // namespace

void backend_install_handlers() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
  OrxSetFaultHandler(on_fault);
  // A closed pipe that the run was started ignoring fails the write instead, as its caller set.
  struct sigaction before {};
  if (sigaction(SIGPIPE, nullptr, &before) == 0 && (before.sa_flags & SA_SIGINFO) == 0 &&
      before.sa_handler == SIG_IGN)
    return;
  struct sigaction action {};
  action.sa_handler = on_broken_pipe;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
}
