// LoadBreakpointDialog: sets a load breakpoint, or changes one. It registers
// with the dialog manager and runs modally in its constructor; a changed
// breakpoint's dialog sits at three quarters of its owner's width. The
// breakpoints window kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>
#include <string>

class DialogManager;
class LoadBreakpointRecord;

class LoadBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16044;
  LoadBreakpointDialog(LoadBreakpointRecord &breakpoint, IWindow *owner, DialogManager &manager);
  // A new breakpoint of the engine's BREAKPOINTTYPE on the module NAME (may
  // be empty).
  LoadBreakpointDialog(IWindow *owner, uint8_t breakpointType, const std::string &name,
                       DialogManager &manager);
};
