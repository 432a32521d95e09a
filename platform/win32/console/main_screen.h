// What a program's output left on a terminal's main screen, followed through
// the bytes the terminal is sent: whether any character was written outside
// the alternate screen (the one full-screen programs such as editors draw on
// and leave again), and the close request a console's starter writes after
// its program's end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orxconsole {

class MainScreen {
public:
  // TOKEN names the close request: ESC _ "orxconsole-close " TOKEN ESC \ (an application
  // program command, which the terminal ignores).
  explicit MainScreen(std::string token) : token_(std::move(token)) {}

  // Follows BYTES up to the end of a close request among them, or all of them; answers how
  // many were taken. closeAsked() then tells whether a request ended the bytes taken.
  size_t feed(std::string_view bytes);
  bool closeAsked() const { return closeAsked_; }
  // Nothing was written on the main screen, and the terminal shows it (it is not on the
  // alternate screen): closing it loses nothing.
  bool blank() const { return !written_ && !alternate_; }

private:
  enum class State { ground, escape, escapeIntermediate, csi, string, stringEscape };
  void take(unsigned char byte);
  void endCsi(unsigned char final);
  void wrote() { written_ = written_ || !alternate_; }

  std::string token_;
  State state_ = State::ground;
  bool written_ = false;
  bool alternate_ = false;
  bool closeAsked_ = false;
  std::string sequence_;  // the parameters of a control sequence, the text of a string
  bool command_ = false;  // the string is an application program command
  bool osc_ = false;      // the string is an operating system command (BEL ends it too)
  char intermediate_ = 0; // the first intermediate byte of an escape sequence
};

} // namespace orxconsole
