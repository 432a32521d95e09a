// The dialog that monitors an expression of a program view.
#include "monitors/monitor_expression_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "model/part_view_set.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

namespace {

constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;
constexpr unsigned long kPromptId = 16201, kDestinationBoxId = 16203, kContextBoxId = 16208;

// Without a settings manager the built-in choices apply. The result is a set of bits that the
// constructor tests against destinationBits.
uint32_t monitorDefaults(const SessionServices &services) {
  if (SettingsManager *manager = services.settingsManager())
    return manager->monitorDialogSettings(true).choices;
  return MonitorDialogSettings::defaultChoices;
}

} // namespace

// One string shared by all these dialogs for the life of the program. monitorExpression() writes
// it, and the constructor offers it again when it is given no expression.
std::string &MonitorExpressionDialog::lastMonitorExpression() {
  static std::string last;
  return last;
}

// Builds the whole dialog and then runs it: showModally() comes last, so the constructor returns
// only when that call does. Every control must exist by then, because command() reaches field_ and
// buttons_ while the dialog is showing.
MonitorExpressionDialog::MonitorExpressionDialog(ProgramView &owner, const std::string &expression,
                                                 const std::string &partName, int32_t line,
                                                 const std::string &viewText, int32_t threadNumber,
                                                 SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), dynamic_cast<IWindow *>(&owner),
                     dialogId),
      owner_(owner), line_(line) {
  manager.pushDialog(this);
  DebuggerDialogClient &grid = client();
  prompt_ = std::make_unique<IStaticText>(kPromptId, &grid, &grid);
  fitToText(prompt_->setText(resourceText(static_cast<int>(kPromptId)).c_str()));
  grid.addToCell(prompt_.get(), 2, 2, 9, 1);
  field_ = std::make_unique<IEntryField>(fieldId, &grid, &grid);
  field_->setLimit(expressionLimit);
  field_->setMinimumSize(ISize(300, 20));
  const std::string &initial = expression.empty() ? lastMonitorExpression() : expression;
  field_->setText(initial.c_str());
  field_->selectAll();
  grid.addToCell(field_.get(), 2, 3, 9, 1);
  destinations_ = std::make_unique<IGroupBox>(kDestinationBoxId, &grid, &grid);
  grid.addToCell(destinations_.get(), 2, 5, 4, 7);
  const uint32_t defaults = monitorDefaults(services);
  const bool storage = EngineCapabilities().hasStorageWindow() != 0;
  for (int i = 0; i < 4; ++i) {
    // Without a storage window the fourth button is not made and its pointer stays null.
    // destinationButton() can then return null, and monitorExpression() has to test for it.
    if (i == 3 && !storage)
      break;
    const unsigned long id = destinationIds[static_cast<size_t>(i)];
    // Only the first button carries the group style, which makes the radio buttons one group for
    // the arrow keys.
    buttons_[static_cast<size_t>(i)] = std::make_unique<IRadioButton>(
        id, &grid, &grid, IRectangle(),
        IControl::tabStop | (i == 0 ? static_cast<unsigned long>(IControl::group) : 0UL));
    IRadioButton &button = *buttons_[static_cast<size_t>(i)];
    fitToText(button.setText(resourceText(static_cast<int>(id)).c_str()));
    grid.addToCell(&button, 3, static_cast<unsigned long>(7 + i));
    if ((defaults & destinationBits[static_cast<size_t>(i)]) != 0)
      button.select();
  }
  context_ = std::make_unique<IGroupBox>(kContextBoxId, &grid, &grid);
  grid.addToCell(context_.get(), 8, 5, 4, 7);
  // Labels and values of the context; two labels take each other's text.
  const struct {
    unsigned long id;
    std::string text;
    unsigned long column, row;
  } texts[8] = {{16209, resourceText(16209), 9, 7}, {16211, resourceText(16213), 9, 8},
                {16213, resourceText(16211), 9, 9}, {16215, resourceText(16215), 9, 10},
                {16210, partName, 10, 7},           {16212, std::to_string(line), 10, 8},
                {16214, viewText, 10, 9},           {16216, std::to_string(threadNumber), 10, 10}};
  for (size_t i = 0; i < texts_.size(); ++i) {
    texts_[i] = std::make_unique<IStaticText>(texts[i].id, &grid, &grid);
    fitToText(texts_[i]->setText(texts[i].text.c_str()));
    grid.addToCell(texts_[i].get(), texts[i].column, texts[i].row);
  }
  // Column 12 and row 12 lie just past the context box, which starts at column 8 and row 5 and
  // spans 4 by 7 cells. Giving them the default size leaves a margin at the right and the bottom.
  grid.setColumnWidth(12, IMultiCellCanvas::defaultCell().width(), false);
  grid.setRowHeight(12, IMultiCellCanvas::defaultCell().height(), false);
  addPushButton(okId, kOkStyle);
  addPushButton(monitorId, kPlainStyle);
  addPushButton(cancelId, kPlainStyle);
  addPushButton(helpId, kHelpStyle);
  positionOverOwner(clientCanvas(), dynamic_cast<IWindow *>(&owner), 1);
  field_->setFocus();
  showModally();
}

// The texts and buttons go before the group boxes around them, and all controls go before the base
// class and its client canvas, their parent.
MonitorExpressionDialog::~MonitorExpressionDialog() {
  for (auto &text : texts_)
    text.reset();
  for (auto &button : buttons_)
    button.reset();
  context_.reset();
  destinations_.reset();
  field_.reset();
  prompt_.reset();
}

// Null for a number outside 0 to 3, and also for 3 when the engine has no storage window.
IRadioButton *MonitorExpressionDialog::destinationButton(int destination) const {
  if (destination < 0 || destination > 3)
    return nullptr;
  return buttons_[static_cast<size_t>(destination)].get();
}

// The text is stored first because the owner is handed a pointer to the stored string, so it is
// remembered even if the monitor fails. The button's index is cast to MonitorKind, so the order of
// destinationIds must match that enumeration. The result is 0 when no button is selected.
int MonitorExpressionDialog::monitorExpression() {
  lastMonitorExpression() = field_->text();
  int result = 0;
  for (int i = 0; i < 4; ++i) {
    IRadioButton *button = buttons_[static_cast<size_t>(i)].get();
    if (button == nullptr || !button->isSelected())
      continue;
    result = owner_.monitorExpression(static_cast<ProgramView::MonitorKind>(i), line_,
                                      &lastMonitorExpression(), this);
  }
  return result;
}

// OK closes the dialog only when monitorExpression() gives a nonzero result; the monitor button
// leaves it open either way, ready for the next expression. Both beep and do nothing while a
// request is pending, whereas Cancel works at any time.
bool MonitorExpressionDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId: {
    if (beepIfRequestPending())
      return true;
    // The buttons are off while the owner works on the request, and come on again only after a
    // failure, since success dismisses the dialog.
    disableButtonsExceptHelp();
    const int done = monitorExpression();
    if (done != 0) {
      dismiss(static_cast<int>(okId));
      return true;
    }
    enableButtons();
    field_->setFocus();
    return true;
  }
  case monitorId:
    if (beepIfRequestPending())
      return true;
    monitorExpression();
    field_->setFocus();
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return DebuggerDialog::command(event);
  }
}
