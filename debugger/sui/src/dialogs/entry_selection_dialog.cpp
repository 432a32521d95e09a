// The choice among a search's hits or a part's entries.
#include "dialogs/entry_selection_dialog.hpp"

#include "bindings/module_part_tks.hpp"

namespace {

std::vector<uint32_t> hitsOf(PartTK &parts, uint32_t search) {
  std::vector<uint32_t> hits;
  const uint32_t count = parts.searchCount(search);
  uint32_t entry = 0;
  while (hits.size() < count && (entry = parts.nextSearchEntry(search, entry)) != 0)
    hits.push_back(entry);
  return hits;
}

std::vector<uint32_t> entriesOf(PartTK &parts, uint16_t partId) {
  if (partId == 0)
    return {};
  if (!parts.verifyPartEntries(partId))
    parts.loadPartEntries(partId);
  return ListChoiceDialog::walkOnce(
      [&](uint32_t after) { return parts.nextPartEntry(partId, after); });
}

} // namespace

EntrySelectionDialog::EntrySelectionDialog(SessionServices &services, IWindow *owner,
                                           uint16_t partId, uint32_t search)
    : ListChoiceDialog(services, dialogId, owner) {
  PartTK parts(services);
  entries_ = search != 0 ? hitsOf(parts, search) : entriesOf(parts, partId);
  std::vector<std::string> names;
  for (const uint32_t entry : entries_)
    names.push_back(parts.entryName(entry));
  buildList(listId, names);
  if (const std::optional<size_t> line = chosenLine(runOver(owner))) {
    result_ = okId;
    chosen_ = entries_[*line];
  }
}
