// BreakpointsDialog16097: the breakpoints window's other dialog, used as
// BreakpointsDialog16106. The breakpoints window kind brings its body.
#pragma once

#include "dialogs/debugger_dialog.hpp"

class BreakpointsWindow;
class DialogManager;

class BreakpointsDialog16097 : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16097;
  BreakpointsDialog16097(IWindow *parent, BreakpointsWindow &window, DialogManager &manager);
};
