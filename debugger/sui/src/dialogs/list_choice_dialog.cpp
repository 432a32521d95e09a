// The list dialogs' common frame.
#include "dialogs/list_choice_dialog.hpp"

#include <algorithm>
#include <set>

std::vector<uint32_t> ListChoiceDialog::walkOnce(const std::function<uint32_t(uint32_t)> &next) {
  std::vector<uint32_t> ids;
  std::set<uint32_t> given;
  for (uint32_t id = next(0); id != 0 && given.insert(id).second; id = next(id))
    ids.push_back(id);
  return ids;
}

void ListChoiceDialog::buildList(unsigned long listId, const std::vector<std::string> &lines) {
  list_ = std::make_unique<IListBox>(listId, &client(), &client(),
                                     IRectangle(IPoint(0, 0), IPoint(300, 160)));
  // Wide enough for its longest line and tall enough for several: the cell
  // gives a control its minimum size.
  const IFont font = list_->font();
  long widest = 0;
  for (const std::string &line : lines) {
    list_->addAsLast(line.c_str());
    widest = std::max(widest, font.textWidth(line));
  }
  list_->setMinimumSize(ISize(std::max(300L, widest + 40), std::max(160L, 8 * font.charHeight())));
  if (list_->count() != 0)
    list_->select(0);
  client().addToCell(list_.get(), 2, 2);
  addStandardButtons();
}

int ListChoiceDialog::runOver(IWindow *owner) {
  positionOverOwner(clientCanvas(), owner, 1);
  focusForward_ = std::make_unique<FocusForward>(*list_);
  focusForward_->handleEventsFor(this);
  list_->setFocus();
  return showModally();
}

std::optional<size_t> ListChoiceDialog::chosenLine(int answer) const {
  const long selected = list_->selection();
  if (answer != static_cast<int>(okId) || selected < 0 ||
      static_cast<unsigned long>(selected) >= list_->count())
    return std::nullopt;
  return static_cast<size_t>(selected);
}
