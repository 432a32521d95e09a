// Least body of the stack window's options dialog until its controls are
// built: it offers the window's own columns and row order, so accepting it
// changes nothing.
#include "stack_dialog.hpp"

#include "dialog_manager.hpp"
#include "stack_window.hpp"

StackDialog::StackDialog(IWindow *parent, StackWindow &window, DialogManager &manager)
    : DebuggerDialog(dialogId, parent, &window, dialogId) {
  displayWord_ = window.displayWord();
  manager.pushDialog(this);
  addStandardButtons();
  result_ = static_cast<unsigned long>(showModally());
}
