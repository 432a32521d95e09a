// StackDialog: the stack window's options. It registers with the dialog
// manager and runs modally in its constructor; the window reads the result
// from the top of the stack and pops it. The stack window kind brings its
// body.
#pragma once

#include "debugger_dialog.hpp"

class DialogManager;
class StackWindow;

class StackDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16480;
  StackDialog(IWindow *parent, StackWindow &window, DialogManager &manager);
};
