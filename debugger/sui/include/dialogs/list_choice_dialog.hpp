// ListChoiceDialog: a dialog of one list box over OK, Cancel and Help, its
// first line selected and the focus in the list; OK and Cancel close it.
// The modules, entry selection and ambiguous context dialogs stand on it.
#pragma once

#include "dialogs/debugger_dialog.hpp"
#include "windows/focus_forward.hpp"

#include <ilistctl.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ListChoiceDialog : public DebuggerDialog {
public:
  IListBox &list() const { return *list_; }

  // The ids of a toolkit walk: NEXT(0) first, then NEXT of the last one, up
  // to 0. A walk that comes back to an id it gave has ended.
  static std::vector<uint32_t> walkOnce(const std::function<uint32_t(uint32_t)> &next);

protected:
  ListChoiceDialog(SessionServices &services, unsigned long dialogId, IWindow *owner)
      : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {}

  // The list box LISTID holding LINES, the first one selected, and the buttons.
  void buildList(unsigned long listId, const std::vector<std::string> &lines);
  // Placed over OWNER, the dialog runs modally; its answer.
  int runOver(IWindow *owner);
  // The line selected as the dialog ended with ANSWER: none unless OK.
  std::optional<size_t> chosenLine(int answer) const;

  // Inline, so the dialog's table goes with every user of the class.
  bool command(ICommandEvent &event) override {
    if (event.commandId() != okId && event.commandId() != cancelId)
      return DebuggerDialog::command(event);
    dismiss(static_cast<int>(event.commandId()));
    return true;
  }

private:
  std::unique_ptr<IListBox> list_;
  std::unique_ptr<FocusForward> focusForward_;
};
