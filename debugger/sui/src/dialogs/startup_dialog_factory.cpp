// The dialog manager's maker of the startup dialog.
#include "dialog_manager.hpp"
#include "startup_dialog.hpp"

std::unique_ptr<DebuggerDialog> DialogManager::makeStartupDialog(ControlObjectWindow &control) {
  return std::make_unique<StartupDialog>(control, this);
}
