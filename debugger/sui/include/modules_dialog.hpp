// ModulesDialog: the modules of a thread's program (the session's), one
// list line per module designation. It registers with the dialog manager and runs modally
// in its constructor; OK and Cancel close it.
#pragma once

#include "debugger_dialog.hpp"
#include "focus_forward.hpp"

#include <ilistctl.hpp>

#include <memory>

class DebuggeeThread;
class DialogManager;

class ModulesDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16240, listId = 16241;
  ModulesDialog(IWindow *owner, DebuggeeThread *thread, DialogManager &manager);

  IListBox &list() const { return *list_; }

protected:
  // Inline, so the dialog's table goes with every user of the class.
  bool command(ICommandEvent &event) override {
    if (event.commandId() != okId && event.commandId() != cancelId)
      return DebuggerDialog::command(event);
    dismiss(static_cast<int>(event.commandId()));
    return true;
  }

private:
  std::unique_ptr<IListBox> list_;
  std::unique_ptr<FocusForward> focusForward_;
};
