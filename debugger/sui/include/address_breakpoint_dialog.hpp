// AddressBreakpointDialog: sets an address breakpoint, or changes one. It
// registers with the dialog manager and runs modally in its constructor. The
// breakpoints window kind brings its body.
#pragma once

#include "debugger_dialog.hpp"

#include <string>

class AddressBreakpointRecord;
class DialogManager;

class AddressBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16042;
  AddressBreakpointDialog(AddressBreakpointRecord &breakpoint, IWindow *owner,
                          DialogManager &manager);
  // A new breakpoint at the address expression ADDRESS (may be empty).
  AddressBreakpointDialog(IWindow *owner, const std::string &address, DialogManager &manager);
};
