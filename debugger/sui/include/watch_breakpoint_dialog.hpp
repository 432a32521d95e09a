// WatchBreakpointDialog: sets a storage-change breakpoint, or changes one.
// It registers with the dialog manager and runs modally in its constructor.
// The breakpoints window kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <string>

class DialogManager;
class WatchBreakpointRecord;

class WatchBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16043;
  WatchBreakpointDialog(WatchBreakpointRecord &breakpoint, IWindow *owner, DialogManager &manager);
  // A new breakpoint on the storage EXPRESSION names (may be empty).
  WatchBreakpointDialog(IWindow *owner, const std::string &expression, DialogManager &manager);
};
