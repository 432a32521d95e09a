// The dialog manager's maker of the startup dialog (a source of its own:
// the dialog manager's tests put a probe in its place).
#include "control_object.hpp"
#include "dialog_manager.hpp"
#include "startup_dialog.hpp"

std::unique_ptr<DebuggerDialog> makeStartupDialog(DialogManager &manager) {
  return std::make_unique<StartupDialog>(*theControlObject, &manager);
}
