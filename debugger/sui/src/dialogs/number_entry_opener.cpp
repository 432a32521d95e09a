// The number entry dialog's opener, apart from the other openers: the
// monitor rows page through arrays with it.
#include "dialogs/dialog_manager.hpp"

#include "dialogs/number_entry_dialog.hpp"

int DialogManager::openNumberEntryDialog(IWindow *owner, NumberEntryValue &value,
                                         const NumberRange &range, int pop) {
  return open<NumberEntryDialog>(pop, owner, value, range);
}
