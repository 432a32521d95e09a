// ProcessAttachDialog: picks a running process to attach to. It registers
// with the dialog manager and shows itself without a modal loop; the control
// object's attach events pop it. The session control window's kind brings
// its body.
#pragma once

#include "debugger_dialog.hpp"

class DialogManager;

class ProcessAttachDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16320;
  ProcessAttachDialog(IWindow *owner, DialogManager &manager);
};
