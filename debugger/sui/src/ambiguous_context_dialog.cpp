// The choice among the contexts of an ambiguous location.
#include "ambiguous_context_dialog.hpp"

#include "context_tk.hpp"
#include "module_part_tks.hpp"
#include "monitor_tk.hpp"

#include <ilistctl.hpp>

// Lets the user pick one context out of several in a list box and hands back its entry id. The
// constructor does the whole job: it fills the list, runs the dialog modally and stores the
// answer, so a constructed object has already been answered. The list keeps the order of choices_,
// which is how a selected row leads back to an entry id. An OK without a valid row counts as a
// cancel.
AmbiguousContextDialog::AmbiguousContextDialog(IWindow *owner, std::vector<AmbiguousChoice> choices)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), owner, dialogId),
      choices_(std::move(choices)) {
  list_ = std::make_unique<IListBox>(listId, &client(), &client(),
                                     IRectangle(IPoint(0, 0), IPoint(300, 160)));
  for (const AmbiguousChoice &choice : choices_)
    list_->addAsLast(choice.entryName.c_str());
  // Preselecting the first row lets a plain OK take it; an empty list has no row to select.
  if (!choices_.empty())
    list_->select(0);
  client().addToCell(list_.get(), 2, 2);
  addStandardButtons();
  positionOverOwner(clientCanvas(), owner, 1);
  const int answer = showModally();
  // Any answer other than okId, however the dialog ended, counts as cancelId.
  result_ = answer == static_cast<int>(okId) ? okId : cancelId;
  const long selected = list_->selection();
  if (result_ == okId) {
    if (selected >= 0 && static_cast<size_t>(selected) < choices_.size())
      chosen_ = choices_[static_cast<size_t>(selected)].entryId;
    else
      result_ = cancelId; // nothing chosen opens nothing
  }
}

AmbiguousContextDialog::~AmbiguousContextDialog() { list_.reset(); }

bool AmbiguousContextDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    // The id given to dismiss is what showModally answers in the constructor.
    dismiss(static_cast<int>(okId));
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return DebuggerDialog::command(event);
  }
}

unsigned long chooseAmbiguousContext(IWindow *owner, const std::vector<AmbiguousChoice> &choices,
                                     uint32_t &chosen) {
  AmbiguousContextDialog dialog(owner, choices);
  // Written whatever the answer was, so the returned id tells whether it counts.
  chosen = dialog.chosenEntry();
  return dialog.result();
}

unsigned long chooseContextAt(IWindow *owner, uint16_t partId, uint32_t line, uint16_t view,
                              uint32_t column, uint32_t &chosen) {
  ContextTK contexts;
  std::vector<uint32_t> candidates;
  contexts.resolveAmbiguousContext({partId, line, view, column}, candidates);
  PartTK parts;
  // The part's entries are loaded before their names are read for the list.
  if (!parts.verifyPartEntries(partId))
    parts.loadPartEntries(partId);
  std::vector<AmbiguousChoice> choices;
  choices.reserve(candidates.size());
  for (uint32_t id : candidates)
    choices.push_back({parts.entryName(id), id});
  return chooseAmbiguousContext(owner, choices, chosen);
}
