// StackDialog: the stack window's options. It registers with the dialog
// manager and runs modally in its constructor; the window reads the result
// from the top of the stack and pops it. The stack window kind brings its
// body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>

class DialogManager;
class StackWindow;

class StackDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16480;
  StackDialog(IWindow *parent, StackWindow &window, DialogManager &manager);

  // How it ended (16010 accepted) and the display word it chose: the
  // columns (bits 0 to 9) and the row order (bit 31).
  unsigned long result() const { return result_; }
  uint32_t displayWord() const { return displayWord_; }

protected:
  unsigned long result_ = cancelId;
  uint32_t displayWord_ = 0;
};
