// AmbiguousContextDialog: the contexts an ambiguous location stands for, one
// list line per candidate entry; the user picks one (OK) or none (Cancel).
#pragma once

#include "bindings/monitor_tk.hpp"
#include "dialogs/list_choice_dialog.hpp"

#include <vector>

class AmbiguousContextDialog : public ListChoiceDialog {
public:
  static constexpr unsigned long dialogId = 16195, listId = 16196;
  // Runs modally in the constructor over OWNER (none: the desktop).
  AmbiguousContextDialog(SessionServices &services, IWindow *owner,
                         std::vector<AmbiguousChoice> choices);

  // 16010 or 2 (also a close).
  unsigned long result() const { return result_; }
  // The entry id of the line selected when the dialog ended with OK.
  uint32_t chosenEntry() const { return chosen_; }

private:
  std::vector<AmbiguousChoice> choices_;
  unsigned long result_ = cancelId;
  uint32_t chosen_ = 0;
};
