// LoadBreakpointDialog: sets a load breakpoint, or changes one. It registers
// with the dialog manager and runs modally in its constructor; a changed
// breakpoint's dialog sits at three quarters of its owner's width. A new
// one asks for the module's name and sets the breakpoint for every thread;
// the breakpoints window kind brings the changing one.
#pragma once

#include "breakpoints/name_field_form.hpp"
#include "dialogs/debugger_dialog.hpp"

#include <cstdint>
#include <memory>
#include <string>

class DialogManager;
struct LoadBreakpointRecord;
class SessionServices;

class LoadBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16044, labelId = 16057, nameFieldId = 16058,
                                 nameLimit = 256;
  LoadBreakpointDialog(LoadBreakpointRecord &breakpoint, IWindow *owner, DialogManager &manager);
  // A new breakpoint of the engine's BREAKPOINTTYPE on the module NAME (may
  // be empty). OK beeps while SERVICES have a request pending.
  LoadBreakpointDialog(IWindow *owner, uint8_t breakpointType, const std::string &name,
                       SessionServices &services, DialogManager &manager);

  NameFieldForm &form() const { return *form_; }

private:
  std::unique_ptr<NameFieldForm> form_;
};
