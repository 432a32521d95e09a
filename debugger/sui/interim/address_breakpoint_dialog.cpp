// Least body of the new address breakpoint dialog, until its window kind is
// built: it is dismissed as cancelled.
#include "address_breakpoint_dialog.hpp"
#include "dialog_manager.hpp"

AddressBreakpointDialog::AddressBreakpointDialog(IWindow *owner, const std::string &,
                                                 DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  manager.pushDialog(this);
  dismiss(2);
}
