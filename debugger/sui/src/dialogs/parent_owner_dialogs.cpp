// The dialogs opened with a parent and an owner: they stay until answered.
#include "dialogs/parent_owner_dialogs.hpp"

#include "dialogs/dialog_manager.hpp"

// Sets up the buttons, the manager's stack entry, position and focus before showModally(), which
// runs until command() passes the id of OK or Cancel to dismiss(). Any other command is left
// unhandled by returning false.
ParentOwnerDialog::ParentOwnerDialog(unsigned long dialogId, IWindow *parent, IWindow *owner,
                                     DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId) {
  addStandardButtons();
  manager.pushDialog(this);
  positionOverOwner(clientCanvas(), owner, 1);
  pushButton(0)->setFocus();
  showModally();
}

bool ParentOwnerDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
  case cancelId:
    dismiss(static_cast<int>(event.commandId()));
    return true;
  default:
    return false;
  }
}
