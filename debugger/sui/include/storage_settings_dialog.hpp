// StorageSettingsDialog: how one storage window shows memory. It registers
// with the dialog manager and runs modally in its constructor; the window
// reads the answer from the top of the stack and pops it. The storage window
// kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

class DialogManager;
class StorageWindow;

class StorageSettingsDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16470;
  // OWNER is WINDOW's frame.
  StorageSettingsDialog(IWindow *parent, IWindow *owner, StorageWindow &window,
                        DialogManager &manager);
};
