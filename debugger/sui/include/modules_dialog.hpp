// ModulesDialog: the modules of a thread's program. It registers with the
// dialog manager and runs modally in its constructor. The modules' window
// kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

class DebuggeeThread;
class DialogManager;

class ModulesDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16240;
  ModulesDialog(IWindow *owner, DebuggeeThread *thread, DialogManager &manager);
};
