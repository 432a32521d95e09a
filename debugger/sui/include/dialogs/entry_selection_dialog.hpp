// EntrySelectionDialog: the entries of a search's hits, or of a part, one
// list line per entry name; the user picks one (OK) or none (Cancel).
#pragma once

#include "dialogs/list_choice_dialog.hpp"

#include <cstdint>
#include <vector>

class EntrySelectionDialog : public ListChoiceDialog {
public:
  static constexpr unsigned long dialogId = 16250, listId = 16251;
  // Runs modally in the constructor over OWNER (none: the desktop). SEARCH
  // not 0 lists its hits; otherwise the entries of PARTID are listed, loaded
  // first when the toolkit does not hold them.
  EntrySelectionDialog(SessionServices &services, IWindow *owner, uint16_t partId, uint32_t search);

  // 16010 or 2 (also a close, and OK with nothing listed).
  unsigned long result() const { return result_; }
  // The entry of the line selected when the dialog ended with OK.
  uint32_t chosenEntry() const { return chosen_; }
  const std::vector<uint32_t> &entries() const { return entries_; }

private:
  std::vector<uint32_t> entries_;
  unsigned long result_ = cancelId;
  uint32_t chosen_ = 0;
};
