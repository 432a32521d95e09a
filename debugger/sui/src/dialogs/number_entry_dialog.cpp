// The number entry dialog: a prompt naming the range, a field holding the
// current value, and the number handed back only when it is valid.
#include "dialogs/number_entry_dialog.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/error_reporting.hpp"
#include "windows/focus_forward.hpp"

namespace {

constexpr unsigned long kFieldLimit = 11;
constexpr long kFieldWidth = 120;

} // namespace

NumberEntryDialog::NumberEntryDialog(IWindow *owner, NumberEntryValue &value,
                                     const NumberRange &range, DialogManager &manager)
    : DebuggerDialog(manager.services(), dialogId, IWindow::desktopWindow(), owner, dialogId),
      value_(value), range_(range) {
  manager.pushDialog(this);
  LabelledField entry = addLabelledField(client(), promptId, fieldId, kFieldLimit,
                                         std::to_string(value_.current), kFieldWidth);
  prompt_ = std::move(entry.label);
  field_ = std::move(entry.field);
  addStandardButtons();
  fitToText(
      prompt_->setText((resourceText(static_cast<int>(promptId)) + " (" +
                        std::to_string(range_.minimum) + "-" + std::to_string(range_.maximum) + ")")
                           .c_str()));
  field_->selectAll();
  positionOverOwner(clientCanvas(), owner, 0);
  focusForward_ = std::make_unique<FocusForward>(*field_);
  focusForward_->handleEventsFor(this);
  showModally();
}

NumberEntryDialog::~NumberEntryDialog() {
  focusForward_->stopHandlingEventsFor(this);
  field_.reset();
  prompt_.reset();
}

bool NumberEntryDialog::parse(const std::string &text, const NumberRange &range, int32_t &number) {
  if (text.empty())
    return false;
  // Digits past what 32 bits hold only make the number larger than any
  // maximum: counting stops there instead of wrapping.
  constexpr int64_t kAboveAll = int64_t{1} << 32;
  int64_t parsed = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return false;
    if (parsed < kAboveAll)
      parsed = parsed * 10 + (c - '0');
  }
  if (parsed < range.minimum || parsed > range.maximum)
    return false;
  number = static_cast<int32_t>(parsed);
  return true;
}

bool NumberEntryDialog::command(ICommandEvent &event) {
  switch (event.commandId()) {
  case cancelId:
    dismiss(static_cast<int>(cancelId));
    return true;
  case okId: {
    int32_t number = 0;
    if (!parse(field_->text(), range_, number)) {
      showErrorMessage(static_cast<int>(refusedText), this, false);
      field_->setFocus();
      return true;
    }
    value_.accepted = number;
    dismiss(static_cast<int>(okId));
    return true;
  }
  default:
    return DebuggerDialog::command(event);
  }
}
