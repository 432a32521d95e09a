// A new load breakpoint on the module named.
#include "breakpoints/load_breakpoint_dialog.hpp"

#include "bindings/breakpoint_tk.hpp"

#include <utility>

// Asks for a module name in a modal one-field dialog and submits an enabled load breakpoint of the
// given type. The form keeps the dialog open unless the submission returns done.
LoadBreakpointDialog::LoadBreakpointDialog(IWindow *owner, uint8_t breakpointType,
                                           const std::string &name, SessionServices &services,
                                           DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  // The type is captured by value, the services by reference, so the services must outlive the
  // callback.
  NameFieldForm::Submit submit = [breakpointType, &services](const std::string &text) {
    LoadBreakpointRecord breakpoint;
    breakpoint.breakpointType = breakpointType;
    breakpoint.flagByte2 = 1; // enabled
    breakpoint.loadName = text;
    return BreakpointTK(services).submitBreakpoint(breakpoint, 0, 1) == BreakpointTK::done;
  };
  form_ = std::make_unique<NameFieldForm>(*this, services, labelId, nameFieldId, nameLimit, name,
                                          std::move(submit));
  form_->run(manager, owner);
}
