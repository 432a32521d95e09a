// The shared attach command: the dialog manager opens the process attach
// dialog over the session window.
#include "control/control_object.hpp"

#include "dialogs/dialog_manager.hpp"
#include "services/session_control_window.hpp"

void ControlObjectWindow::openProcessAttachDialog() {
  if (!dialogManager_)
    return;
  dialogManager_->openProcessAttachDialog(sessionWindow != nullptr ? sessionWindow->frameWindow()
                                                                   : nullptr);
}
