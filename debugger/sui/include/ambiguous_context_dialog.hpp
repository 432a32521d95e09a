// AmbiguousContextDialog: the contexts an ambiguous location stands for, one
// list line per candidate entry; the user picks one (OK) or none (Cancel).
#pragma once

#include "debugger_dialog.hpp"
#include "monitor_tk.hpp"

#include <memory>
#include <vector>

class IListBox;

class AmbiguousContextDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16195, listId = 16196;
  // Runs modally in the constructor over OWNER (none: the desktop).
  AmbiguousContextDialog(IWindow *owner, std::vector<AmbiguousChoice> choices);
  ~AmbiguousContextDialog() override;

  // 16010 or 2 (also a close).
  unsigned long result() const { return result_; }
  // The entry id of the line selected when the dialog ended with OK.
  uint32_t chosenEntry() const { return chosen_; }
  IListBox &list() { return *list_; }

protected:
  bool command(ICommandEvent &event) override;

private:
  std::vector<AmbiguousChoice> choices_;
  std::unique_ptr<IListBox> list_;
  unsigned long result_ = cancelId;
  uint32_t chosen_ = 0;
};
