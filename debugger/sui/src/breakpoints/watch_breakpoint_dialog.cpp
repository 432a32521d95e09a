// A new storage-change breakpoint on the storage an expression names.
#include "breakpoints/watch_breakpoint_dialog.hpp"

#include "bindings/breakpoint_tk.hpp"

#include <utility>

WatchBreakpointDialog::WatchBreakpointDialog(IWindow *owner, const std::string &expression,
                                             SessionServices &services, DialogManager &manager)
    : DebuggerDialog(services, dialogId, IWindow::desktopWindow(), owner, dialogId) {
  NameFieldForm::Submit submit = [&services](const std::string &text) {
    WatchBreakpointRecord breakpoint;
    breakpoint.flagByte2 = 1; // enabled
    // The expression goes as the block's first text; the engine describes
    // the storage it names in its change item.
    breakpoint.watchTexts[0] = text;
    return BreakpointTK(services).submitBreakpoint(breakpoint, 0, 1) == BreakpointTK::done;
  };
  form_ = std::make_unique<NameFieldForm>(*this, services, labelId, expressionFieldId,
                                          expressionLimit, expression, std::move(submit));
  form_->run(manager, owner);
}
