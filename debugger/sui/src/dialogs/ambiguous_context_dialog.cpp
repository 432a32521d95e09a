// The choice among the contexts of an ambiguous location.
#include "dialogs/ambiguous_context_dialog.hpp"

#include "bindings/context_tk.hpp"
#include "bindings/module_part_tks.hpp"
#include "bindings/monitor_tk.hpp"

AmbiguousContextDialog::AmbiguousContextDialog(SessionServices &services, IWindow *owner,
                                               std::vector<AmbiguousChoice> choices)
    : ListChoiceDialog(services, dialogId, owner), choices_(std::move(choices)) {
  std::vector<std::string> names;
  names.reserve(choices_.size());
  for (const AmbiguousChoice &choice : choices_)
    names.push_back(choice.entryName);
  buildList(listId, names);
  // Shown as it is, without moving the focus into the list.
  positionOverOwner(clientCanvas(), owner, 1);
  const std::optional<size_t> line = chosenLine(showModally());
  if (line) { // OK without a selected line counts as Cancel
    result_ = okId;
    chosen_ = choices_[*line].entryId;
  }
}

unsigned long chooseAmbiguousContext(SessionServices &services, IWindow *owner,
                                     const std::vector<AmbiguousChoice> &choices,
                                     uint32_t &chosen) {
  AmbiguousContextDialog dialog(services, owner, choices);
  chosen = dialog.chosenEntry();
  return dialog.result();
}

unsigned long chooseContextAt(SessionServices &services, IWindow *owner, uint16_t partId,
                              uint32_t line, uint16_t view, uint32_t column, uint32_t &chosen) {
  ContextTK contexts(services);
  std::vector<uint32_t> candidates;
  contexts.resolveAmbiguousContext({partId, line, view, column}, candidates);
  PartTK parts(services);
  if (!parts.verifyPartEntries(partId))
    parts.loadPartEntries(partId);
  std::vector<AmbiguousChoice> choices;
  choices.reserve(candidates.size());
  for (uint32_t id : candidates)
    choices.push_back({parts.entryName(id), id});
  return chooseAmbiguousContext(services, owner, choices, chosen);
}
