// The console of its own a program started with CREATE_NEW_CONSOLE gets. On
// a display it is a terminal window (xterm) on a pseudo-terminal, whose other
// side becomes the program's standard handles, so that the process started is
// the program itself: its end, exit code and termination are the program's.
// A hidden console shows nothing: the program writes to the null device.
// Without a display, or when no terminal starts, the program keeps this
// process's handles, as before.
#pragma once

#include <sys/types.h>

#include <string>

namespace win32 {

class NewConsole {
public:
  NewConsole(const std::string &title, bool shown);
  ~NewConsole();
  NewConsole(const NewConsole &) = delete;
  NewConsole &operator=(const NewConsole &) = delete;

  // The device the program opens as its standard handles; empty when it
  // keeps this process's.
  const std::string &device() const { return device_; }
  // Whether the program writes to a terminal window.
  bool terminal() const { return terminal_fd_ >= 0; }

private:
  std::string device_;
  // This process's end of the terminal's side, held until the program has
  // opened it (the terminal ends when no one holds it).
  int terminal_fd_ = -1;
};

} // namespace win32
