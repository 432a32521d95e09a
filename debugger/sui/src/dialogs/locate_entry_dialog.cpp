// The locate-entry dialog: a name, two lookup options, and the program view
// of the entry found.
#include "dialogs/locate_entry_dialog.hpp"

#include "bindings/module_part_tks.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/error_reporting.hpp"
#include "windows/focus_forward.hpp"

namespace {

constexpr long kNameWidth = 300;
constexpr int kDefaultViewKind = -1;

std::unique_ptr<ICheckBox> selectedBox(unsigned long id, IMultiCellCanvas &grid,
                                       unsigned long row) {
  auto box = std::make_unique<ICheckBox>(id, &grid, &grid);
  fitToText(box->setText(resourceText(static_cast<int>(id)).c_str()));
  box->select(true);
  grid.addToCell(box.get(), 2, row, 3, 1);
  return box;
}

} // namespace

LocateEntryDialog::LocateEntryDialog(IWindow *owner, DebuggeeThread *thread,
                                     const std::string &name, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, IWindow::desktopWindow(), owner, dialogId),
      ModuleSelection(thread, 0, 0) {
  DebuggerDialogClient &grid = client();
  LabelledField entry = addLabelledField(grid, labelId, nameFieldId, nameLimit, name, kNameWidth);
  label_ = std::move(entry.label);
  nameField_ = std::move(entry.field);
  firstBox_ = selectedBox(firstBoxId, grid, 5);
  secondBox_ = selectedBox(secondBoxId, grid, 6);
  addStandardButtons();
  manager.pushDialog(this);
  positionOverOwner(clientCanvas(), owner, 0);
  focusForward_ = std::make_unique<FocusForward>(*nameField_);
  focusForward_->handleEventsFor(this);
  showModally();
}

LocateEntryDialog::~LocateEntryDialog() {
  focusForward_->stopHandlingEventsFor(this);
  secondBox_.reset();
  firstBox_.reset();
  nameField_.reset();
  label_.reset();
}

void LocateEntryDialog::showLocatedEntry() {
  DebuggeeThread *thread = selectionThread();
  if (thread == nullptr || locatedEntry() == 0)
    return;
  const uint16_t partId = PartTK(thread->process().services()).entryPartId(locatedEntry());
  thread->showEntry(partId, locatedEntry(), kDefaultViewKind);
}

void LocateEntryDialog::lookUp() {
  // The trimmed copy only decides whether to look up; the lookup gets the
  // text as typed.
  if (onlyBlanks(nameField_->text())) {
    beep();
    nameField_->setFocus();
    return;
  }
  // The lookup waits for replies and may ask the user to choose: the
  // buttons must not end the dialog meanwhile.
  disableButtonsExceptHelp();
  if (locatePart(this, nameField_.get(), firstBox_->isSelected() ? 1 : 0, *nameField_,
                 secondBox_->isSelected() ? 1 : 0) != located) {
    enableButtons();
    nameField_->setFocus();
    return;
  }
  dismiss(0);
  showLocatedEntry();
}

bool LocateEntryDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  case okId:
    lookUp();
    return true;
  default:
    return false;
  }
}
