// The choice among a search's hits or a part's entries.
#include "entry_selection_dialog.hpp"

#include "module_part_tks.hpp"

#include <set>

namespace {

// Lets the user pick one entry from a list, filled either from a search's hits or from a part's
// entries; a search number other than 0 takes precedence over the part. The constructor collects
// the entry numbers, shows their names modally and then turns the selected row back into a number.
// That works because the rows are added in the order of entries_, so the two share their index.
std::vector<uint32_t> hitsOf(PartTK &parts, uint32_t search) {
  std::vector<uint32_t> hits;
  const uint32_t count = parts.searchCount(search);
  uint32_t entry = 0;
  while (hits.size() < count && (entry = parts.nextSearchEntry(search, entry)) != 0)
    hits.push_back(entry);
  return hits;
}

std::vector<uint32_t> entriesOf(PartTK &parts, uint16_t partId) {
  std::vector<uint32_t> entries;
  if (partId == 0)
    return entries;
  // Entries are loaded only if the check finds them missing, and this must come before the walk.
  if (!parts.verifyPartEntries(partId))
    parts.loadPartEntries(partId);
  // A walk that comes back to an entry it listed has ended.
  std::set<uint32_t> listed;
  // Entry 0 both starts and ends the walk. If the numbers come as 5, 7, 5, the second insert of 5
  // fails and the result is 5, 7.
  for (uint32_t entry = parts.nextPartEntry(partId, 0); entry != 0 && listed.insert(entry).second;
       entry = parts.nextPartEntry(partId, entry))
    entries.push_back(entry);
  return entries;
}

} // namespace

EntrySelectionDialog::EntrySelectionDialog(IWindow *owner, uint16_t partId, uint32_t search)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId) {
  PartTK parts;
  entries_ = search != 0 ? hitsOf(parts, search) : entriesOf(parts, partId);
  list_ = std::make_unique<IListBox>(listId, &client(), &client(),
                                     IRectangle(IPoint(0, 0), IPoint(300, 160)));
  for (const uint32_t entry : entries_)
    list_->addAsLast(parts.entryName(entry).c_str());
  if (!entries_.empty())
    list_->select(0);
  client().addToCell(list_.get(), 2, 2);
  addStandardButtons();
  positionOverOwner(clientCanvas(), owner, 1);
  focusForward_ = std::make_unique<FocusForward>(*list_);
  focusForward_->handleEventsFor(this);
  list_->setFocus();
  const int answer = showModally();
  const long selected = list_->selection();
  // Cancel, or an empty list with no row selected, leaves result_ and chosen_ at their initial
  // values.
  if (answer == static_cast<int>(okId) && selected >= 0 &&
      static_cast<size_t>(selected) < entries_.size()) {
    result_ = okId;
    chosen_ = entries_[static_cast<size_t>(selected)];
  }
}

bool EntrySelectionDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
  case cancelId:
    dismiss(static_cast<int>(event.commandId()));
    return true;
  default:
    return DebuggerDialog::command(event);
  }
}
