// The dialogs opened with a parent and an owner only: each registers with
// the dialog manager, places itself over its owner, gives OK the focus and
// runs modally until the user answers with OK (16010) or Cancel (2).
#pragma once

#include "dialogs/debugger_dialog.hpp"

class DialogManager;

class ParentOwnerDialog : public DebuggerDialog {
public:
  ParentOwnerDialog(unsigned long dialogId, IWindow *parent, IWindow *owner,
                    DialogManager &manager);

protected:
  bool command(ICommandEvent &event) override;
};

#define ORX_PARENT_OWNER_DIALOG(Name, id)                                                          \
  class Name : public ParentOwnerDialog {                                                          \
  public:                                                                                          \
    static constexpr unsigned long dialogId = id;                                                  \
    Name(IWindow *parent, IWindow *owner, DialogManager &manager)                                  \
        : ParentOwnerDialog(dialogId, parent, owner, manager) {}                                   \
  };
ORX_PARENT_OWNER_DIALOG(CommandLogDialog, 16550)
ORX_PARENT_OWNER_DIALOG(AddModuleDialog, 16113)
#undef ORX_PARENT_OWNER_DIALOG
