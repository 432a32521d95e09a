// NumberEntryDialog: asks for one whole number within a range and hands it
// back. It registers with the dialog manager and runs modally in its
// constructor.
#pragma once

#include "dialogs/debugger_dialog.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DialogManager;

// What the caller gives and gets back: ACCEPTED is written only when a
// valid number is confirmed, so a caller compares the two afterwards.
struct NumberEntryValue {
  int32_t current = 0;
  int32_t accepted = 0;
};

// Both ends included.
struct NumberRange {
  int32_t minimum = 0;
  int32_t maximum = 0;
};

class NumberEntryDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16560, promptId = 16561, fieldId = 16562,
                                 refusedText = 16563;
  NumberEntryDialog(IWindow *owner, NumberEntryValue &value, const NumberRange &range,
                    DialogManager &manager);
  ~NumberEntryDialog() override;

  IStaticText &prompt() const { return *prompt_; }
  IEntryField &field() const { return *field_; }

  // TEXT as a number when it is a digit string within RANGE.
  static bool parse(const std::string &text, const NumberRange &range, int32_t &number);

protected:
  bool command(ICommandEvent &event) override;

private:
  NumberEntryValue &value_;
  NumberRange range_;
  std::unique_ptr<IStaticText> prompt_;
  std::unique_ptr<IEntryField> field_;
  std::unique_ptr<IHandler> focusForward_;
};
