// ModulesDialog: the modules of a thread's program (the session's), one
// list line per module designation. It registers with the dialog manager and runs modally
// in its constructor; OK and Cancel close it.
#pragma once

#include "dialogs/list_choice_dialog.hpp"

class DebuggeeThread;
class DialogManager;

class ModulesDialog : public ListChoiceDialog {
public:
  static constexpr unsigned long dialogId = 16240, listId = 16241;
  ModulesDialog(IWindow *owner, DebuggeeThread *thread, DialogManager &manager);
};
