// AddressBreakpointDialog: sets an address breakpoint, or changes one. It
// registers with the dialog manager and runs modally in its constructor. The
// address field's text is the engine's address expression; a new breakpoint
// is set enabled for every thread, a changed one replaces the breakpoint its
// record names and sits at three quarters of its owner's width.
#pragma once

#include "breakpoints/name_field_form.hpp"
#include "dialogs/debugger_dialog.hpp"

#include <memory>
#include <string>

struct AddressBreakpointRecord;
class DialogManager;
class SessionServices;

class AddressBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16042, labelId = 16049, addressFieldId = 16050,
                                 addressLimit = 256;
  // BREAKPOINT takes the new address once the engine has replaced it. OK
  // beeps while SERVICES have a request pending.
  AddressBreakpointDialog(AddressBreakpointRecord &breakpoint, IWindow *owner,
                          SessionServices &services, DialogManager &manager);
  // A new breakpoint at the address expression ADDRESS (may be empty).
  AddressBreakpointDialog(IWindow *owner, const std::string &address, SessionServices &services,
                          DialogManager &manager);

  NameFieldForm &form() const { return *form_; }

private:
  std::unique_ptr<NameFieldForm> form_;
};
