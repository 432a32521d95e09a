// A new address breakpoint at the address typed, or a changed one.
#include "breakpoints/address_breakpoint_dialog.hpp"

#include "bindings/breakpoint_tk.hpp"

// Asks for an address in a modal one-field dialog and submits it to the engine as a breakpoint.
// Each constructor hands the form a starting text and a callback, then runs the dialog before it
// returns. The callback's result steers the form: true closes the dialog, false leaves it open for
// another try.
AddressBreakpointDialog::AddressBreakpointDialog(AddressBreakpointRecord &breakpoint,
                                                 IWindow *owner, SessionServices &services,
                                                 DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  form_ = std::make_unique<NameFieldForm>(
      *this, services, labelId, addressFieldId, addressLimit, breakpoint.addressText,
      [&breakpoint, &services](const std::string &text) {
        // The change is made on a copy. The caller's record takes the new text only after the
        // submission returned done, so a refused address leaves it as it was.
        AddressBreakpointRecord changed = breakpoint;
        changed.addressText = text;
        // The existing breakpointId goes along with the change; the constructor for a new
        // breakpoint passes 0 there.
        if (BreakpointTK(services).submitBreakpoint(changed, breakpoint.breakpointId, 1) !=
            BreakpointTK::done)
          return false;
        breakpoint.addressText = text;
        return true;
      });
  form_->run(manager, owner, 2);
}

AddressBreakpointDialog::AddressBreakpointDialog(IWindow *owner, const std::string &address,
                                                 SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  form_ = std::make_unique<NameFieldForm>(*this, services, labelId, addressFieldId, addressLimit,
                                          address, [&services](const std::string &text) {
                                            AddressBreakpointRecord breakpoint;
                                            breakpoint.flagByte2 = 1; // enabled
                                            breakpoint.addressText = text;
                                            return BreakpointTK(services).submitBreakpoint(
                                                       breakpoint, 0, 1) == BreakpointTK::done;
                                          });
  form_->run(manager, owner);
}
