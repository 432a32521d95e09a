// The go-to-line dialog of the program views.
#include "views/go_to_line_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "views/program_view_window.hpp"

#include <icontrol.hpp>

#include <cctype>
#include <climits>

namespace {

// Prompts for a line number and moves the program view there, setting a breakpoint on the line as
// well if asked. characterKeyPress() filters typing as it arrives, and lineNumber() converts the
// field's text once a button is pressed. The constructor attaches the key handler and adds the
// buttons before its last step, which shows the dialog modally. An owner that is not a
// ProgramViewWindow leaves programView_ null, and then the buttons only dismiss.
constexpr unsigned long kOkStyle = IPushButton::defaultButton | IControl::tabStop | IControl::group;
constexpr unsigned long kHelpStyle = IPushButton::helpButton | IControl::tabStop;
constexpr unsigned long kPlainStyle = IControl::tabStop;

} // namespace

GoToLineDialog::GoToLineDialog(IWindow *parent, IWindow *owner, const std::string &text,
                               DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, parent, owner, dialogId),
      programView_(dynamic_cast<ProgramViewWindow *>(owner)), initialText_(text) {
  manager.pushDialog(this);
  DebuggerDialogClient &grid = client();
  LabelledField number =
      addLabelledField(grid, labelId, numberFieldId, numberLimit, initialText_, 200);
  label_ = std::move(number.label);
  numberField_ = std::move(number.field);
  // Typing goes on after the digit the view was given.
  numberField_->selectRange(static_cast<unsigned long>(initialText_.size()),
                            static_cast<unsigned long>(initialText_.size()));
  grid.setColumnWidth(9, IMultiCellCanvas::defaultCell().width(), false);
  IKeyboardHandler::handleEventsFor(numberField_.get());
  addPushButton(okId, kOkStyle);
  addPushButton(breakpointId, kPlainStyle);
  addPushButton(cancelId, kPlainStyle);
  addPushButton(helpId, kHelpStyle);
  positionOverOwner(clientCanvas(), owner, 0);
  showModally();
}

// The key handler has to leave the field while the field still exists, so this comes before the
// reset.
GoToLineDialog::~GoToLineDialog() {
  if (numberField_)
    IKeyboardHandler::stopHandlingEventsFor(numberField_.get());
  numberField_.reset();
  label_.reset();
}

// Skips leading white space, takes one optional sign and reads digits up to the first other
// character. " 12x" gives 12, "-7" gives -7 and text without digits gives 0.
int32_t GoToLineDialog::lineNumber(const std::string &text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    negative = text[at++] == '-';
  // Clamping after each digit keeps value within INT32_MAX, so the next multiplication cannot
  // overflow and the final cast fits with either sign. 99999999999 comes out as 2147483647.
  long long value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = std::min<long long>(value * 10 + (text[at] - '0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -value : value);
}

bool GoToLineDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case okId:
    if (programView_ != nullptr)
      programView_->goToLine(lineNumber(numberField_->text()));
    dismiss(static_cast<int>(okId));
    return true;
  case breakpointId: {
    if (programView_ == nullptr) {
      dismiss(static_cast<int>(okId));
      return true;
    }
    const int32_t line = lineNumber(numberField_->text());
    // The view moves to the line whether or not the breakpoint could be set; only the dismissal
    // depends on the result.
    const int set = programView_->setLineBreakpoint(line);
    programView_->goToLine(line);
    // A failed breakpoint was reported already; the number stays to mend.
    if (set == 0)
      dismiss(static_cast<int>(okId));
    return true;
  }
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  default:
    return false;
  }
}

// Returning true uses the key up, while false lets the field insert the digit. Text handed to the
// constructor does not pass through here, so lineNumber() still has to cope with other characters.
bool GoToLineDialog::characterKeyPress(IKeyboardEvent &event) {
  // Keys held with Ctrl or Alt are shortcuts, not typing.
  if (event.isCtrlDown() || event.isAltDown() || !event.isCharacter())
    return DebuggerDialog::characterKeyPress(event);
  if (event.character() >= '0' && event.character() <= '9')
    return false;
  beep();
  return true;
}
