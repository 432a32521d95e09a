// The dialog manager's maker of the startup dialog (a source of its own:
// the dialog manager's tests put a probe in its place).
#include "dialog_manager.hpp"
#include "startup_dialog.hpp"

std::unique_ptr<DebuggerDialog> makeStartupDialog(ControlObjectWindow &control,
                                                  DialogManager &manager) {
  return std::make_unique<StartupDialog>(control, &manager);
}
