// Least bodies of the modules, new-breakpoint and entry
// selection dialogs, until their window kinds are built: each is dismissed
// as cancelled.
#include "address_breakpoint_dialog.hpp"
#include "dialog_manager.hpp"
#include "entry_breakpoint_dialog.hpp"
#include "entry_selection.hpp"
#include "line_breakpoint_dialog.hpp"
#include "load_breakpoint_dialog.hpp"
#include "modules_dialog.hpp"
#include "watch_breakpoint_dialog.hpp"

namespace {

// Called from the constructor bodies below, when the DebuggerDialog base is already built, so the
// reference can be registered and dismissed before the constructor returns.
void cancelled(DebuggerDialog &dialog, DialogManager &manager) {
  // Registration comes before the dismissal, so the manager is handed the dialog while it has no
  // result yet.
  manager.pushDialog(&dialog);
  // 2 is the cancel result, the same number runEntrySelectionDialog returns.
  dialog.dismiss(2);
}

} // namespace

// The thread pointer is never read, so a null one gives the same result. The desktop is the
// parent, while the caller's window is only the owner.
ModulesDialog::ModulesDialog(IWindow *owner, DebuggeeThread *, DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  cancelled(*this, manager);
}

LineBreakpointDialog::LineBreakpointDialog(IWindow *owner, const LineBreakpointPreset &,
                                           DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  cancelled(*this, manager);
}

EntryBreakpointDialog::EntryBreakpointDialog(IWindow *owner, const EntryBreakpointPreset &,
                                             DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  cancelled(*this, manager);
}

AddressBreakpointDialog::AddressBreakpointDialog(IWindow *owner, const std::string &,
                                                 DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  cancelled(*this, manager);
}

// The expression is not looked at: an empty one and a filled one both end in the cancel result,
// and no breakpoint is set.
WatchBreakpointDialog::WatchBreakpointDialog(IWindow *owner, const std::string &,
                                             DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  cancelled(*this, manager);
}

LoadBreakpointDialog::LoadBreakpointDialog(IWindow *owner, uint8_t, const std::string &,
                                           DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  cancelled(*this, manager);
}

// Nothing is listed, so nothing can be chosen.
unsigned long runEntrySelectionDialog(IWindow *, uint16_t, int, uint16_t, const std::string &,
                                      uint32_t, uint32_t &) {
  // The last parameter, a reference, is left unwritten, so the caller's variable keeps the value
  // it had before the call.
  return 2;
}
