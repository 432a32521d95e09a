// The source file name dialogs: an entry field for the name, OK, Apply (the
// renaming dialog), Browse where the engine offers it, Cancel and Help.
#include "dialogs/source_file_dialogs.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"

#include <icanvas.hpp>
#include <icontrol.hpp>
#include <win32/gdi.h>

namespace {

// Asks for a source file name in two modal dialogs that run inside their constructors. They share
// the helpers here: the constructor builds the labels and the entry field, then finishAndRun adds
// the buttons and blocks until command() dismisses the dialog. The first dialog renames through
// its view while it is still open and remembers what it applied, so that Cancel can undo it. The
// second just hands the entered text back on OK.
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kPlainStyle = IControl::tabStop;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;

std::unique_ptr<IStaticText> label(unsigned long id, DebuggerDialogClient &grid,
                                   const std::string &text) {
  auto made = std::make_unique<IStaticText>(id, &grid, &grid);
  fitToText(made->setText(text.c_str()));
  return made;
}

// The whole name is selected, so the first key typed replaces it, while an arrow key keeps it for
// editing.
std::unique_ptr<IEntryField> makeNameField(unsigned long id, DebuggerDialogClient &grid,
                                           unsigned long limit, const std::string &name) {
  auto field = std::make_unique<IEntryField>(id, &grid, &grid);
  field->setLimit(limit);
  field->setMinimumSize(ISize(300, 20));
  field->setText(name.c_str());
  field->selectAll();
  return field;
}

// BUTTONS after OK, then Cancel and Help; the dialog over its owner with
// the focus in FIELD, run modally: the dismiss result.
int finishAndRun(DebuggerDialog &dialog, IWindow *owner, IEntryField &field,
                 std::initializer_list<unsigned long> buttons) {
  // Buttons are added in the order they are to follow one another. OK is the default button and
  // opens a new control group. The controls must all exist by the time showModally is called,
  // since it does not return until the dialog is dismissed.
  dialog.addPushButton(DebuggerDialog::okId, kOkStyle);
  for (const unsigned long id : buttons)
    dialog.addPushButton(id, kPlainStyle);
  dialog.addPushButton(DebuggerDialog::cancelId, kPlainStyle);
  dialog.addPushButton(DebuggerDialog::helpId, kHelpStyle);
  dialog.positionOverOwner(dialog.clientCanvas(), owner, 0);
  field.setFocus();
  return dialog.showModally();
}

// The browse button's file, into FIELD when the user chose one.
void browseInto(DebuggerDialog &dialog, IEntryField &field) {
  // The text now in the field goes in as the starting name. The field is rewritten on a non-zero
  // answer alone, so leaving the file dialog without a choice keeps what the user typed.
  std::string chosen = field.text();
  if (showFileOpenDialog(&dialog, sourceFileFilter(), chosen) != 0)
    field.setText(chosen.c_str());
}

} // namespace

// Both names start as the name given. openingName_ then stays fixed as the name Cancel returns to,
// while appliedName_ follows each successful Apply. The field must be filled before finishAndRun,
// because command() reads it during the modal run.
ViewFileNameDialog::ViewFileNameDialog(IWindow *parent, IWindow *owner, SourceFileRenamer &view,
                                       const std::string &name, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), view_(view),
      openingName_(name), appliedName_(name) {
  manager.pushDialog(this);
  DebuggerDialogClient &grid = client();
  label_ = label(labelId, grid, resourceText(int(labelId)));
  grid.addToCell(label_.get(), 2, 2, 6, 1);
  field_ = makeNameField(fieldId, grid, nameLimit, name);
  grid.addToCell(field_.get(), 2, 3, 6, 1);
  grid.setColumnWidth(12, IMultiCellCanvas::defaultCell().width(), false);
  finishAndRun(*this, owner, *field_, {applyId, browseId});
}

// The controls go in the reverse order of their making, before the base class part of the dialog
// is destroyed.
ViewFileNameDialog::~ViewFileNameDialog() {
  field_.reset();
  label_.reset();
}

bool ViewFileNameDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  const std::string text = field_->text();
  switch (id) {
  case okId:
    // An unchanged name skips the renaming and simply closes. A refused name keeps the dialog open
    // with the focus back in the field, so the user can correct it.
    if (text == appliedName_ || view_.renameSourceFile(text))
      dismiss(int(okId));
    else
      field_->setFocus();
    return true;
  case applyId:
    // appliedName_ moves on only when the view accepted the name; after a refusal it still tells
    // the name in force, which the tests under OK and Cancel rely on.
    if (text != appliedName_ && view_.renameSourceFile(text))
      appliedName_ = text;
    field_->setFocus();
    return true;
  case cancelId:
    // Every name applied is taken back at once.
    if (openingName_ == appliedName_ || view_.renameSourceFile(openingName_))
      dismiss(int(cancelId));
    return true;
  case browseId:
    browseInto(*this, *field_);
    return true;
  default:
    return false;
  }
}

SourceFilePromptDialog::SourceFilePromptDialog(IWindow *parent, IWindow *owner, std::string &name,
                                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId), callerName_(name) {
  manager.pushDialog(this);
  DebuggerDialogClient &grid = client();
  firstLabel_ = label(firstLabelId, grid, resourceText(int(firstLabelId)));
  grid.addToCell(firstLabel_.get(), 2, 2, 3, 1);
  // The name stands apart from the texts around it.
  nameLabel_ = label(nameLabelId, grid, name);
  nameLabel_->setForegroundColor(IColor(IColor::darkBlue));
  // The background is the system's button face colour, so the label shows no box of its own and
  // just the dark blue text stands out.
  nameLabel_->setBackgroundColor(IColor::fromRGBLong(GetSysColor(COLOR_BTNFACE)));
  grid.addToCell(nameLabel_.get(), 2, 4, 2, 1);
  secondLabel_ = label(secondLabelId, grid, resourceText(int(secondLabelId)));
  grid.addToCell(secondLabel_.get(), 2, 6, 2, 1);
  field_ = makeNameField(fieldId, grid, nameLimit, name);
  grid.addToCell(field_.get(), 2, 7, 2, 1);
  grid.setColumnWidth(5, IMultiCellCanvas::defaultCell().width(), false);
  // The modal result is kept for the caller, who can read it once the constructor is done.
  result_ = finishAndRun(*this, owner, *field_, {browseId});
}

SourceFilePromptDialog::~SourceFilePromptDialog() {
  field_.reset();
  secondLabel_.reset();
  nameLabel_.reset();
  firstLabel_.reset();
}

bool SourceFilePromptDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    // callerName_ is written on this path alone, so Cancel leaves the name as it was, whatever was
    // typed or browsed.
    callerName_ = field_->text();
    dismiss(int(okId));
    return true;
  case cancelId:
    cancelled_ = 1;
    dismiss(int(cancelId));
    return true;
  case browseId:
    browseInto(*this, *field_);
    return true;
  default:
    return false;
  }
}
