// NumberEntryDialog: asks for one whole number within a range and hands it
// back. It registers with the dialog manager and runs modally in its
// constructor. The number entry work brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <cstdint>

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
  static constexpr unsigned long dialogId = 16560;
  NumberEntryDialog(IWindow *owner, NumberEntryValue &value, const NumberRange &range,
                    DialogManager &manager);
};
