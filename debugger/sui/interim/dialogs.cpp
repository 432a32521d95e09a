// Least bodies of the dialogs later work builds: each registers with the
// dialog manager and, when modal, answers nothing chosen.
#include "debugger_dialog.hpp"
#include "dialog_manager.hpp"

#include <windows.h>

namespace {

class LeastStartupDialog : public DebuggerDialog {
public:
  explicit LeastStartupDialog(DialogManager &manager)
      : DebuggerDialog(16490, IWindow::desktopWindow(), nullptr, 16490) {
    manager.pushDialog(this);
    addStandardButtons();
    show();
  }
};

} // namespace

std::unique_ptr<DebuggerDialog> makeStartupDialog(DialogManager &manager) {
  return std::make_unique<LeastStartupDialog>(manager);
}
