// WatchBreakpointDialog: sets a storage-change breakpoint, or changes one.
// It registers with the dialog manager and runs modally in its constructor.
// A new one asks for the storage expression and sets the breakpoint on it
// for every thread; the breakpoints window kind brings the changing one.
#pragma once

#include "breakpoints/name_field_form.hpp"
#include "dialogs/debugger_dialog.hpp"

#include <memory>
#include <string>

class DialogManager;
class SessionServices;
struct WatchBreakpointRecord;

class WatchBreakpointDialog : public DebuggerDialog {
public:
  static constexpr unsigned long dialogId = 16043, labelId = 16055, expressionFieldId = 16056,
                                 expressionLimit = 256;
  WatchBreakpointDialog(WatchBreakpointRecord &breakpoint, IWindow *owner, DialogManager &manager);
  // A new breakpoint on the storage EXPRESSION names (may be empty). OK
  // beeps while SERVICES have a request pending.
  WatchBreakpointDialog(IWindow *owner, const std::string &expression, SessionServices &services,
                        DialogManager &manager);

  NameFieldForm &form() const { return *form_; }

private:
  std::unique_ptr<NameFieldForm> form_;
};
