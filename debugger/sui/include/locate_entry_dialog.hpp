// LocateEntryDialog: asks for the name of an entry of a thread's program and
// shows its source. It registers with the dialog manager and runs modally in
// its constructor. The profile and locate-entry work brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <string>

class DebuggeeThread;
class DialogManager;

class LocateEntryDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16190;
  // THREAD's program is searched; NAME starts the name field.
  LocateEntryDialog(IWindow *owner, DebuggeeThread *thread, const std::string &name,
                    DialogManager &manager);
};
