// The dialogs other window kinds bring, behind the dialog manager's openers
// until they land: each registers with the manager and is dismissed.
#pragma once

#include "debugger_dialog.hpp"
#include "dialog_manager.hpp"

#include <array>
#include <string>

class DialogManager;

// The dialogs opened with a parent and an owner only.
class ParentOwnerDialog : public DebuggerDialog {
public:
  ParentOwnerDialog(unsigned long dialogId, IWindow *parent, IWindow *owner,
                    DialogManager &manager);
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


