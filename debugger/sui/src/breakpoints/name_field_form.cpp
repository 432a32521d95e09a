// The one-field body of the new-breakpoint dialogs.
#include "breakpoints/name_field_form.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/session_services.hpp"
#include "windows/focus_forward.hpp"

namespace {

// Gives a dialog one labelled text field with the standard buttons and turns OK into a call of the
// caller's callback. The constructor builds the controls and starts listening to the dialog, run
// shows it modally, and command passes OK on to submit. The dialog is held by reference and must
// outlive the form.
constexpr long kFieldWidth = 300;

} // namespace

NameFieldForm::NameFieldForm(DebuggerDialog &dialog, SessionServices &services,
                             unsigned long labelId, unsigned long fieldId, unsigned long limit,
                             const std::string &text, Submit submit)
    : dialog_(dialog), services_(services), submit_(std::move(submit)) {
  LabelledField made =
      addLabelledField(dialog.client(), labelId, fieldId, limit, text, kFieldWidth);
  label_ = std::move(made.label);
  field_ = std::move(made.field);
  dialog.addStandardButtons();
  handleEventsFor(&dialog);
}

// Both handlers were registered on the dialog and are taken off it here; focusForward_ exists only
// once run has been called.
NameFieldForm::~NameFieldForm() {
  stopHandlingEventsFor(&dialog_);
  if (focusForward_)
    focusForward_->stopHandlingEventsFor(&dialog_);
}

int NameFieldForm::run(DialogManager &manager, IWindow *owner, unsigned char mode) {
  manager.pushDialog(&dialog_);
  dialog_.positionOverOwner(dialog_.clientCanvas(), owner, mode);
  focusForward_ = std::make_unique<FocusForward>(*field_);
  focusForward_->handleEventsFor(&dialog_);
  // The text it opens with is selected: what is typed replaces it.
  field_->setFocus();
  field_->selectAll();
  return dialog_.showModally();
}

void NameFieldForm::submit() {
  const std::string text = field_->text();
  // Blank text or an outstanding request ends here, before the callback is called. The dialog
  // stays open with its text unchanged.
  if (onlyBlanks(text) || services_.isRequestPending()) {
    services_.beep();
    field_->setFocus();
    return;
  }
  // The submission waits for the engine's reply: the buttons must not end
  // the dialog meanwhile.
  dialog_.disableButtonsExceptHelp();
  // The result is kept until the buttons are enabled again, so a refused text leaves a usable
  // dialog.
  const bool taken = submit_(text);
  dialog_.enableButtons();
  if (taken) {
    dialog_.dismiss(static_cast<int>(DebuggerDialog::okId));
    return;
  }
  field_->setFocus();
}

bool NameFieldForm::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case DebuggerDialog::cancelId:
    dialog_.dismiss(static_cast<int>(DebuggerDialog::cancelId));
    return true;
  case DebuggerDialog::okId:
    submit();
    return true;
  default:
    return false;
  }
}
