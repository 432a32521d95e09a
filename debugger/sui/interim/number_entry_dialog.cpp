// Least body of the number entry dialog until the number entry work builds
// it: it registers with the manager and is cancelled.
#include "number_entry_dialog.hpp"

#include "dialog_manager.hpp"

NumberEntryDialog::NumberEntryDialog(IWindow *owner, NumberEntryValue &, const NumberRange &,
                                     DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  manager.pushDialog(this);
  dismiss(2);
}
