// BreakpointsDialog16106: a dialog of the breakpoints window. It registers
// with the dialog manager and runs modally in its constructor; the window
// reads its dismiss result from the top of the stack and pops it. The
// breakpoints window kind brings its body.
#pragma once

#include "dialogs/debugger_dialog.hpp"

class BreakpointsWindow;
class DialogManager;

class BreakpointsDialog16106 : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16106;
  BreakpointsDialog16106(IWindow *parent, BreakpointsWindow &window, DialogManager &manager);
};
