// The console of its own a program started with CREATE_NEW_CONSOLE gets. On
// a display it is a terminal window (xterm) on a pseudo-terminal, whose other
// side becomes the program's standard handles, so that the process started is
// the program itself: its end, exit code and termination are the program's.
// The window stays after the program's end, with a line that says how it
// ended, until the person closes it or presses a key in it (a window
// manager need not be there to close it), unless the program ended with 0
// and wrote nothing on the window's main screen (a full-screen program such
// as an editor draws on the alternate one): that window closes with its
// program, as a console of its own does, for nothing on it would be lost.
// Closing it while the program runs hangs up the program's group, as
// closing a console ends what runs in it.
// The window has the program's variables and folder; when they name
// ORX_CONSOLE_LINE_PROGRAM, a Shift+click on a line of the window runs that
// program with the line's text as its one argument (a compiler's message,
// say, to open its file at its line); a program that ends with another code
// than 0 is followed by a line that tells so.
// A hidden console shows nothing: the program writes to the null device.
// Without a display, or when no terminal starts, the program keeps this
// process's handles, as before.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace win32 {

class ProcessObject;

class NewConsole {
public:
  // ENVIRONMENT and FOLDER are the program's (empty: this process's).
  NewConsole(const std::string &title, bool shown, const std::vector<std::string> &environment = {},
             const std::string &folder = {});
  ~NewConsole();
  NewConsole(const NewConsole &) = delete;
  NewConsole &operator=(const NewConsole &) = delete;

  // The device the program opens as its standard handles; empty when it
  // keeps this process's.
  const std::string &device() const { return device_; }
  // Whether the program writes to a terminal window.
  bool terminal() const { return terminal_fd_ >= 0; }
  // Hands the terminal to a watcher of PROGRAM, started on it: the window
  // then lives on until the person closes it.
  void watch(std::shared_ptr<ProcessObject> program);

private:
  std::string device_;
  // This process's end of the terminal's side, held until the program has
  // opened it (the terminal ends when no one holds it).
  int terminal_fd_ = -1;
  pid_t terminal_pid_ = 0;
  // Whether a Shift+click on a line of the window runs the line program.
  bool chooses_lines_ = false;
  // The token of the console program's close requests; empty when it takes none.
  std::string close_token_;
  std::string title_;
};

// As this process ends: with STOP_PROGRAMS, the programs of its windows that still run are
// stopped as the window's own stop does (Ctrl+C in it), and waited for up to WAIT_MS; the
// windows whose programs have ended then close on a key after this process, as before it.
void end_consoles(bool stop_programs, unsigned wait_ms);

} // namespace win32
