// The choice and option dialogs of stop reasons 15 and 16: own buttons
// instead of the base's row, no way out but an answer.
#include "dialogs/stop_reason_dialogs.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"

#include <isysmenu.hpp>

namespace {

// Puts two questions to the user that must be answered before the program goes on: a choice
// between two buttons, and a pair of options confirmed with OK. Each constructor lays out its
// controls and then blocks in runModally, so the answer is ready when the constructor returns. The
// system menu's Close is disabled and command() swallows the cancel command, which leaves answer()
// as the way these handlers end a dialog. The manager may be null, and the dialog is then not
// pushed.
constexpr unsigned long kDialogStyle =
    IFrameWindow::titleBar | IFrameWindow::systemMenu | IFrameWindow::dialogBorder;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;
// The command number that the choice dialog must not take for an answer.
constexpr unsigned long kCancel = 2;

std::string text(unsigned long number) { return resourceText(static_cast<int>(number)); }

// Returns the control it was given, so that a call can be wrapped in fitToText, as is done for the
// first option.
template <typename Control> Control &setText(Control &control, unsigned long number) {
  control.setText(text(number).c_str());
  return control;
}

// The last steps of both: placed over the owner, no Close in the system
// menu, shown modally.
int runModally(DebuggerDialog &dialog, IWindow *owner) {
  // Close has to be disabled before showModally, which returns only after the dialog has ended.
  dialog.positionOverOwner(dialog.clientCanvas(), owner, 0);
  ISystemMenu(&dialog).disableItem(ISystemMenu::idClose);
  dialog.setFocus();
  return dialog.showModally();
}

} // namespace

StopReasonChoiceDialog::StopReasonChoiceDialog(SessionServices &services, IWindow *owner,
                                               IWindow *parent, DialogManager *manager)
    : AnsweredDialog(services, dialogId, parent, owner, dialogId, kDialogStyle) {
  DebuggerDialogClient &grid = client();
  explanation_ = std::make_unique<IStaticText>(17841, &grid, &grid);
  firstText_ = std::make_unique<IStaticText>(17842, &grid, &grid);
  secondText_ = std::make_unique<IStaticText>(17843, &grid, &grid);
  // The group style on the first answer opens a new control group; the second answer, without it,
  // belongs to the same group, so the arrow keys move between the two.
  first_ = std::make_unique<IPushButton>(firstAnswerId, &grid, &grid, IRectangle(),
                                         kPlainStyle | IControl::group);
  second_ = std::make_unique<IPushButton>(secondAnswerId, &grid, &grid, IRectangle(), kPlainStyle);
  help_ = std::make_unique<IPushButton>(helpId, &grid, &grid, IRectangle(), kHelpStyle);
  if (manager != nullptr)
    manager->pushDialog(this);
  // The explanation spans columns 2 to 4. Below it, each answer button in column 2 has its text
  // beside it in column 4: row 3 for the first, row 5 for the second.
  grid.addToCell(explanation_.get(), 2, 2, 3, 1);
  grid.addToCell(firstText_.get(), 4, 3);
  grid.addToCell(secondText_.get(), 4, 5);
  grid.addToCell(first_.get(), 2, 3);
  grid.addToCell(second_.get(), 2, 5);
  grid.addToCell(help_.get(), 2, 7);
  const ISize cell = IMultiCellCanvas::defaultCell();
  // Column 4 holds the texts and is the one that may widen; column 5 and row 8 are fixed margins
  // at the right and at the bottom.
  grid.setColumnWidth(4, cell.width(), true);
  grid.setColumnWidth(5, cell.width(), false);
  grid.setRowHeight(8, cell.height(), false);
  setText(*explanation_, 17841);
  // The explanation gets a fixed minimum size instead of being fitted to its text, unlike the two
  // texts beside the buttons.
  explanation_->setMinimumSize(ISize(136, 53));
  setText(*first_, 17844);
  setText(*second_, 17845);
  setText(*help_, helpId);
  setText(*firstText_, 17842);
  setText(*secondText_, 17843);
  fitToText(*firstText_);
  fitToText(*secondText_);
  result_ = runModally(*this, owner);
}

StopReasonChoiceDialog::~StopReasonChoiceDialog() = default;

bool StopReasonChoiceDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  // The id of the pressed button is itself the answer passed on. Cancel is reported as handled
  // without an answer, so the dialog stays up.
  if (id != kCancel)
    answer(id);
  return true;
}

StopReasonOptionDialog::StopReasonOptionDialog(SessionServices &services, IWindow *owner,
                                               IWindow *parent, const std::string &program,
                                               DialogManager *manager)
    : AnsweredDialog(services, dialogId, parent, owner, dialogId, kDialogStyle) {
  DebuggerDialogClient &grid = client();
  // The buttons sit in a canvas of their own, placed in one cell of the grid. Their widths
  // therefore do not affect the column that holds the name and the options.
  buttons_ = std::make_unique<IMultiCellCanvas>(17855, &grid, &grid);
  name_ = std::make_unique<IEntryField>(17852, &grid, &grid);
  explanation_ = std::make_unique<IStaticText>(17851, &grid, &grid);
  // The group style on the first radio button makes the two options one group; the OK button opens
  // the next one.
  firstOption_ = std::make_unique<IRadioButton>(firstOptionId, &grid, &grid, IRectangle(),
                                                kPlainStyle | IControl::group);
  secondOption_ =
      std::make_unique<IRadioButton>(secondOptionId, &grid, &grid, IRectangle(), kPlainStyle);
  ok_ = std::make_unique<IPushButton>(okId, buttons_.get(), buttons_.get(), IRectangle(),
                                      IPushButton::defaultButton | kPlainStyle | IControl::group);
  reset_ = std::make_unique<IPushButton>(resetId, buttons_.get(), buttons_.get(), IRectangle(),
                                         kPlainStyle);
  help_ = std::make_unique<IPushButton>(helpId, buttons_.get(), buttons_.get(), IRectangle(),
                                        kHelpStyle);
  if (manager != nullptr)
    manager->pushDialog(this);
  grid.addToCell(buttons_.get(), 2, 9);
  grid.addToCell(name_.get(), 2, 4);
  grid.addToCell(explanation_.get(), 2, 2);
  grid.addToCell(firstOption_.get(), 2, 6);
  grid.addToCell(secondOption_.get(), 2, 7);
  buttons_->addToCell(ok_.get(), 2, 2);
  buttons_->addToCell(reset_.get(), 4, 2);
  buttons_->addToCell(help_.get(), 6, 2);
  const ISize cell = IMultiCellCanvas::defaultCell();
  grid.setColumnWidth(2, cell.width(), true);
  grid.setColumnWidth(3, cell.width(), false);
  grid.setRowHeight(9, cell.height(), false);
  buttons_->setColumnWidth(7, cell.width(), false);
  buttons_->setRowHeight(3, cell.height(), false);
  setText(*explanation_, 17851);
  fitToText(*explanation_);
  name_->setLimit(1024);
  // The program name is there to be read: the field is read-only, and command() never takes its
  // text back.
  name_->setText(program.c_str());
  name_->setReadOnly();
  name_->setMinimumSize(ISize(262, 20));
  // One option is selected from the start, so OK has a choice to report even if the user touches
  // nothing. Reset returns to this same state.
  firstOption_->select();
  fitToText(setText(*firstOption_, 17856));
  setText(*secondOption_, 17857);
  setText(*ok_, okId);
  setText(*reset_, resetId);
  setText(*help_, helpId);
  secondOption_->setMinimumSize(ISize(262, 26));
  result_ = runModally(*this, owner);
}

StopReasonOptionDialog::~StopReasonOptionDialog() = default;

bool StopReasonOptionDialog::command(ICommandEvent &event) {
  const unsigned long id = event.commandId();
  if (id == resetId) {
    firstOption_->select();
  } else if (id == okId) {
    // Both flags are stored before answer(), so the caller finds them set once the dialog has
    // ended. With the first option selected and the second not, they are 1 and 0.
    firstOptionChosen = firstOption_->isSelected() ? 1 : 0;
    secondOptionChosen = secondOption_->isSelected() ? 1 : 0;
    answer(okId);
  }
  // Any other command, cancel included, is swallowed here, which keeps the dialog open until OK.
  return true;
}
