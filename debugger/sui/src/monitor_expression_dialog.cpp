// The monitor expression dialog of the program views: an expression, its
// destinations preselected from the monitor defaults, and the context it is
// evaluated in.
#include "monitor_expression_dialog.hpp"

#include "control_object.hpp"
#include "dialog_manager.hpp"
#include "error_reporting.hpp"
#include "part_view_set.hpp"
#include "session_parts.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <icontrol.hpp>

namespace {

// Asks for an expression and hands it to the program view that opened the dialog, together with
// the chosen destination and the line. The constructor builds the whole grid and then runs the
// dialog, so the controls must be complete before its last call. Commands read the field and the
// radio buttons back through monitorExpression. The last expression tried is shared by all
// instances and fills the field when the caller brings none.
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;
constexpr unsigned long kPromptId = 16201, kDestinationBoxId = 16203, kContextBoxId = 16208;

// Without a control object or settings manager, the built-in choices are used, so a destination
// can still be preselected.
uint32_t monitorDefaults() {
  if (theControlObject == nullptr || !theControlObject->settingsManager)
    return MonitorDialogSettings::defaultChoices;
  return theControlObject->settingsManager->monitorDialogSettings(true).choices;
}

// Missing features count as no storage window, which hides the fourth destination.
bool engineHasStorageWindows() {
  const EngineFeatures *features =
      theControlObject != nullptr ? theControlObject->engineFeatures() : nullptr;
  return features != nullptr && features->hasStorageWindow() != 0;
}

} // namespace

// The string is a function-local static, so it outlives the dialog and starts out empty.
std::string &MonitorExpressionDialog::lastExpression() {
  static std::string last;
  return last;
}

MonitorExpressionDialog::MonitorExpressionDialog(ProgramView &owner, const std::string &expression,
                                                 const std::string &partName, int32_t line,
                                                 const std::string &viewText, int32_t threadNumber,
                                                 DialogManager &manager)
    : DebuggerDialog(dialogId, IWindow::desktopWindow(), nullptr, dialogId), view_(owner),
      line_(line) {
  manager.pushDialog(this);
  addPushButton(okId, kOkStyle);
  addPushButton(monitorId, kPlainStyle);
  addPushButton(cancelId, kPlainStyle);
  addPushButton(helpId, kHelpStyle);

  DebuggerDialogClient &grid = client();
  prompt_ = std::make_unique<IStaticText>(kPromptId, &grid, &grid);
  fitToText(prompt_->setText(resourceText(static_cast<int>(kPromptId)).c_str()));
  grid.addToCell(prompt_.get(), 2, 2, 9, 1);
  field_ = std::make_unique<IEntryField>(fieldId, &grid, &grid);
  field_->setLimit(expressionLimit);
  field_->setMinimumSize(ISize(300, 20));
  field_->setText((expression.empty() ? lastExpression() : expression).c_str());
  field_->selectAll();
  grid.addToCell(field_.get(), 2, 3, 9, 1);

  destinationBox_ = std::make_unique<IGroupBox>(kDestinationBoxId, &grid, &grid);
  grid.addToCell(destinationBox_.get(), 2, 5, 4, 7);
  const uint32_t defaults = monitorDefaults();
  // With three shown, the fourth slot of destinations_ stays null, and code that walks the array
  // has to test for that.
  const int shown = engineHasStorageWindows() ? 4 : 3;
  for (int d = 0; d < shown; ++d) {
    // The group style on the first button alone opens the group; the buttons after it belong to
    // the same one, so the arrow keys move among them.
    const unsigned long style = d == 0 ? IControl::tabStop | IControl::group : IControl::tabStop;
    auto button =
        std::make_unique<IRadioButton>(destinationIds[d], &grid, &grid, IRectangle(), style);
    fitToText(button->setText(resourceText(static_cast<int>(destinationIds[d])).c_str()));
    grid.addToCell(button.get(), 3, 7 + d);
    // The defaults are a bit mask: destinationBits[d] tells whether button d is preselected.
    if ((defaults & destinationBits[d]) != 0)
      button->select();
    destinations_[d] = std::move(button);
  }

  contextBox_ = std::make_unique<IGroupBox>(kContextBoxId, &grid, &grid);
  grid.addToCell(contextBox_.get(), 8, 5, 4, 7);
  // Labels 16211 and 16213 show each other's texts.
  struct Text {
    unsigned long id;
    std::string text;
    unsigned long column, row;
  };
  // The first four entries are labels in column 9 and the last four their values in column 10,
  // paired by rows 7 to 10. context_ must not have more slots than this table has entries.
  const Text texts[] = {
      {16209, resourceText(16209), 9, 7}, {16211, resourceText(16213), 9, 8},
      {16213, resourceText(16211), 9, 9}, {16215, resourceText(16215), 9, 10},
      {16210, partName, 10, 7},           {16212, std::to_string(line), 10, 8},
      {16214, viewText, 10, 9},           {16216, std::to_string(threadNumber), 10, 10}};
  for (size_t i = 0; i < context_.size(); ++i) {
    context_[i] = std::make_unique<IStaticText>(texts[i].id, &grid, &grid);
    fitToText(context_[i]->setText(texts[i].text.c_str()));
    grid.addToCell(context_[i].get(), texts[i].column, texts[i].row);
  }
  // Both group boxes end at column 11 or before and at row 11, so column 12 and row 12 form the
  // right and bottom margin.
  grid.setColumnWidth(12, IMultiCellCanvas::defaultCell().width(), false);
  grid.setRowHeight(12, IMultiCellCanvas::defaultCell().height(), false);

  // The cast through a pointer yields null, not an exception, if the view object is not a window.
  positionOverOwner(clientCanvas(), dynamic_cast<IWindow *>(&owner), 1);
  field_->setFocus();
  showModally();
}

// Releases the controls in a fixed order, whatever the order of the members, and before the base
// class that provides their parent grid is destroyed.
MonitorExpressionDialog::~MonitorExpressionDialog() {
  for (auto &text : context_)
    text.reset();
  for (auto &button : destinations_)
    button.reset();
  contextBox_.reset();
  destinationBox_.reset();
  field_.reset();
  prompt_.reset();
}

// Stores the text before asking the view, so a failed expression is remembered too. The result is
// that of the selected destination, or 0 when none is selected.
int MonitorExpressionDialog::monitorExpression() {
  lastExpression() = field_->text();
  int result = 0;
  for (int d = 0; d < static_cast<int>(destinations_.size()); ++d)
    if (destinations_[d] && destinations_[d]->isSelected())
      result = view_.monitorExpression(d, line_, lastExpression(), this);
  return result;
}

bool MonitorExpressionDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId: {
    // The buttons stay disabled while the view works on the expression, so OK cannot be pressed
    // again in the meantime.
    disableButtonsExceptHelp();
    const int monitored = monitorExpression();
    if (monitored != 0) {
      dismiss(static_cast<int>(okId));
      return true;
    }
    // A failure was shown; the expression stays to mend.
    enableButtons();
    field_->setFocus();
    return true;
  }
  case monitorId:
    // The result is not needed here: the dialog stays open either way, ready for another
    // expression.
    monitorExpression();
    field_->setFocus();
    return true;
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}
