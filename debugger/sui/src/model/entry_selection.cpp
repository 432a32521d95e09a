// The entry selection of the entry lookup.
#include "entry_selection.hpp"

#include "entry_selection_dialog.hpp"

// The view number and the flags ask nothing of the list: every entry is
// shown by its name.
unsigned long runEntrySelectionDialog(SessionServices &services, IWindow *owner, uint16_t, int,
                                      uint16_t partId, const std::string &, uint32_t search,
                                      uint32_t &entry) {
  EntrySelectionDialog dialog(services, owner, partId, search);
  if (dialog.result() == DebuggerDialog::okId)
    entry = dialog.chosenEntry();
  return dialog.result();
}
