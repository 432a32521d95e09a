// The colours dialog of a program view.
#include "views/view_colours_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "model/part_view_set.hpp"
#include "services/error_reporting.hpp"
#include "views/program_view_window.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>

namespace {

// OK is the first button added and the only one with the group style, so it opens the group that
// the later buttons join for the arrow keys.
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;

} // namespace

// The dialog runs its whole life inside this constructor: showModally() comes last, and command()
// is called while it waits. The controls, pairs and sizes must therefore be ready before it.
// target_ is null when the view is not a ColourPairView; the buttons then still work, but no view
// is recoloured.
ViewColoursDialog::ViewColoursDialog(IWindow *parent, IWindow *owner, ProgramView &view,
                                     const Pairs &pairs, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      services_(manager.services()), programView_(view),
      target_(dynamic_cast<ColourPairView *>(&view)), openingPairs_(pairs), workingPairs_(pairs) {
  DebuggerDialogClient &grid = client();
  for (size_t i = 0; i < elements_.size(); ++i) {
    // One number serves as control id and as text resource id. The button for pair 0 has id
    // firstElementId and sits in row 2, pair 3 has firstElementId + 3 and sits in row 5.
    const unsigned long id = firstElementId + i;
    elements_[i] = std::make_unique<IPushButton>(id, &grid, &grid);
    elements_[i]->setText(resourceText(static_cast<int>(id)).c_str());
    grid.addToCell(elements_[i].get(), 2, i + 2);
  }
  manager.pushDialog(this);
  addPushButton(okId, kOkStyle);
  addPushButton(applyId, kPlainStyle);
  addPushButton(secondId, kPlainStyle);
  addPushButton(thirdId, kPlainStyle);
  addPushButton(cancelId, kPlainStyle);
  addPushButton(helpId, kHelpStyle);
  const long cell = IMultiCellCanvas::defaultCell().width();
  // Column 2 takes the width of the button row less two cells, but at least one cell. With a cell
  // of 10 and a row of 300 it becomes 280. The push buttons must be added before this, as they
  // determine the minimum size.
  grid.setColumnWidth(2, std::max(cell, buttonCanvas().minimumSize().width() - 2 * cell), false);
  grid.setColumnWidth(3, cell, false);
  showPairs(openingPairs_);
  positionOverOwner(clientCanvas(), owner, 0);
  setFocus();
  showModally();
}

ViewColoursDialog::~ViewColoursDialog() {
  for (auto &button : elements_)
    button.reset();
}

// The button's own colours are the edited value; workingPairs_ is only a copy that goes stale
// until this is called.
void ViewColoursDialog::readButton(int element) {
  const IPushButton &button = *elements_[static_cast<size_t>(element)];
  workingPairs_[static_cast<size_t>(element)] = {button.foregroundColor(),
                                                 button.backgroundColor()};
}

// Only the buttons change here. The view follows when Apply or OK reads them back.
void ViewColoursDialog::showPairs(const Pairs &pairs) {
  for (size_t i = 0; i < elements_.size(); ++i) {
    elements_[i]->setForegroundColor(pairs[i].foreground);
    elements_[i]->setBackgroundColor(pairs[i].background);
  }
}

// The settings are looked up only on request and may be null. They get workingPairs_ rather than
// the argument, which is the same array in the one call that passes true.
void ViewColoursDialog::givePairs(const Pairs &pairs, bool alsoToSettings) {
  ProgramViewSettings *settings = alsoToSettings ? sharedProgramViewSettings(services_) : nullptr;
  for (int i = 0; i < ProgramViewSettings::pairCount; ++i) {
    // One repaint, with the last pair.
    if (target_ != nullptr)
      target_->setColorPair(i, pairs[static_cast<size_t>(i)],
                            i == ProgramViewSettings::pairCount - 1);
    if (settings != nullptr)
      settings->setColorPair(i, workingPairs_[static_cast<size_t>(i)]);
  }
}

bool ViewColoursDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  // The element ids are consecutive, so the offset from firstElementId is the index of the pair.
  // The upper bound is exclusive.
  if (id >= firstElementId && id < firstElementId + ProgramViewSettings::pairCount) {
    const int element = static_cast<int>(id - firstElementId);
    readButton(element);
    const ProgramViewSettings::ColorPair &pair = workingPairs_[static_cast<size_t>(element)];
    if (target_ != nullptr)
      target_->setColorPair(element, pair, true);
    if (ProgramViewSettings *settings = sharedProgramViewSettings(services_))
      settings->setColorPair(element, pair);
    return true;
  }
  switch (id) {
  case applyId:
    // The buttons are read again first, because showPairs() may have recoloured them without
    // touching workingPairs_.
    for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
      readButton(i);
    givePairs(workingPairs_, false);
    return true;
  case okId:
    for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
      readButton(i);
    givePairs(workingPairs_, true);
    dismiss(static_cast<int>(okId));
    return true;
  case cancelId:
    // The view may already show colours from Apply or from a single element, so it is given the
    // pairs it had at opening.
    givePairs(openingPairs_, false);
    dismiss(static_cast<int>(cancelId));
    return true;
  case secondId:
    showPairs(openingPairs_);
    return true;
  case thirdId:
    // The pairs come from a freshly constructed settings object, not from the shared one.
    showPairs(ProgramViewSettings(true).colourPairs);
    return true;
  default:
    return false;
  }
}
