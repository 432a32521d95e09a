// Least bodies of dialogs built with their own window kinds.
#include "interim_dialogs.hpp"

#include "control_object.hpp"
#include "dialog_manager.hpp"
#include "part_view_set.hpp"

ParentOwnerDialog::ParentOwnerDialog(unsigned long dialogId, IWindow *parent, IWindow *owner,
                                     DialogManager &manager)
    : DebuggerDialog(dialogId, parent, owner, dialogId) {
  manager.pushDialog(this);
  dismiss(2);
}
