// The entry selection of the entry lookup, through the session's dialog
// manager when there is one.
#include "dialogs/entry_selection.hpp"

#include "dialogs/dialog_manager.hpp"
#include "dialogs/entry_selection_dialog.hpp"
#include "services/session_services.hpp"

namespace {

unsigned long runSelection(SessionServices &services, IWindow *owner, uint16_t partId,
                           uint32_t search, uint32_t &entry) {
  EntrySelectionDialog dialog(services, owner, partId, search);
  if (dialog.result() == DebuggerDialog::okId)
    entry = dialog.chosenEntry();
  return dialog.result();
}

} // namespace

// The view number and the flags ask nothing of the list: every entry is
// shown by its name.
unsigned long DialogManager::runEntrySelectionDialog(IWindow *owner, uint16_t, int, uint16_t partId,
                                                     const std::string &, uint32_t search,
                                                     uint32_t &entry) {
  return runSelection(services_, owner, partId, search, entry);
}

unsigned long runEntrySelectionDialog(SessionServices &services, IWindow *owner,
                                      uint16_t viewNumber, int flags, uint16_t partId,
                                      const std::string &name, uint32_t search, uint32_t &entry) {
  if (DialogManager *manager = services.dialogManager())
    return manager->runEntrySelectionDialog(owner, viewNumber, flags, partId, name, search, entry);
  return runSelection(services, owner, partId, search, entry);
}
