// The find dialog of the program views: the view searches, the dialog stays
// open until it reports a hit.
#include "views/find_text_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "settings/program_view_settings.hpp"
#include "views/program_view_window.hpp"
#include "windows/focus_forward.hpp"
#include "windows/program_view_handler.hpp"

#include <icontrol.hpp>

// Asks for a search string and a case choice and leaves the searching to the owner window. The
// constructor builds the controls and ends by showing the dialog modally, so whatever command()
// and find() touch has to be in place before that call. OK runs find(), which sends the text to
// the owner and dismisses only on an answer of 0; Cancel dismisses at once. The shared program
// view settings supply the initial case choice and take it back after a hit.
FindTextDialog::FindTextDialog(IWindow *parent, IWindow *owner, const std::string &text,
                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), manager_(manager),
      owner_(owner), initialText_(text) {
  manager.pushDialog(this);
  DebuggerDialogClient &grid = client();
  LabelledField entry = addLabelledField(grid, labelId, textFieldId, textLimit, initialText_, 300);
  label_ = std::move(entry.label);
  textField_ = std::move(entry.field);
  // The whole initial text starts out selected, so the first key typed replaces it.
  textField_->selectRange(0, static_cast<unsigned long>(initialText_.size()));
  caseBox_ = std::make_unique<ICheckBox>(caseBoxId, &grid, &grid);
  fitToText(caseBox_->setText(resourceText(static_cast<int>(caseBoxId)).c_str()));
  const ProgramViewSettings *settings = sharedProgramViewSettings(manager_.services());
  caseBox_->select(settings != nullptr && settings->findOption != 0);
  grid.addToCell(caseBox_.get(), 2, 5, 3, 1);
  grid.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  addStandardButtons();
  positionOverOwner(clientCanvas(), owner, 0);
  focusForward_ = std::make_unique<FocusForward>(*textField_);
  focusForward_->handleEventsFor(this);
  showModally();
}

// The focus handler is detached first, and the controls are released ahead of the base class,
// whose client grid is their parent.
FindTextDialog::~FindTextDialog() {
  if (focusForward_)
    focusForward_->stopHandlingEventsFor(this);
  caseBox_.reset();
  textField_.reset();
  label_.reset();
}

bool FindTextDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    find();
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}

void FindTextDialog::find() {
  const std::string entered = textField_->text();
  const bool matchCase = caseBox_->isSelected();
  // The text confirmed here is the one the next view's find starts with.
  manager_.viewDialogText = entered;
  disableButtonsExceptHelp();
  // Nonzero counts as a miss, so without an owner to ask the dialog simply stays open.
  long answer = 1;
  if (owner_ != nullptr) {
    // The view's find handler takes the text over.
    auto text = std::make_unique<std::string>(entered);
    answer = owner_->sendEvent(findEvent, reinterpret_cast<unsigned long>(text.release()),
                               matchCase ? 1 : 0);
  }
  if (answer != 0) {
    textField_->setFocus();
    textField_->selectRange(0, static_cast<unsigned long>(entered.size()));
    enableButtons();
    return;
  }
  // A miss returns before this point, so a failed search leaves the stored case choice as it was.
  if (ProgramViewSettings *settings = sharedProgramViewSettings(manager_.services()))
    settings->findOption = matchCase ? 1 : 0;
  dismiss(static_cast<int>(okId));
}
