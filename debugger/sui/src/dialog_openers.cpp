// The dialog manager's openers of the dialogs built so far; each stop
// dialog is shown modally over the session control window and answers what
// was chosen.
#include "dialog_manager.hpp"

#include "control_object.hpp"
#include "environment_dialog.hpp"
#include "exception_dialogs.hpp"
#include "message_queue_dialog.hpp"
#include "session_control_window.hpp"
#include "stop_reason_dialogs.hpp"

namespace {

IWindow *sessionFrame() {
  if (theControlObject == nullptr || theControlObject->sessionWindow == nullptr)
    return nullptr;
  return theControlObject->sessionWindow->frameWindow();
}

} // namespace

int DialogManager::openEnvironmentDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<EnvironmentDialog>(pop, parent, owner);
}

int DialogManager::openVJDebuggingDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<VJDebuggingDialog>(pop, parent, owner);
}

int DialogManager::openExceptionDialog(IWindow *parent, IWindow *owner, int pop) {
  return open<ExceptionHandlingDialog>(pop, parent, owner);
}

unsigned long DialogManager::showExceptionOccurredDialog(int reason, const std::string &message,
                                                         int attachFlag) {
  // Lives for this one stop; the stack does not hold it.
  ExceptionOccurredDialog dialog(sessionFrame(), static_cast<unsigned char>(reason), attachFlag,
                                 message);
  return static_cast<unsigned long>(dialog.result());
}

unsigned long DialogManager::showStopReasonChoiceDialog() {
  if (isModalDialogBusy())
    return 0;
  auto made =
      std::make_unique<StopReasonChoiceDialog>(sessionFrame(), IWindow::desktopWindow(), this);
  const unsigned long answer = static_cast<unsigned long>(made->result());
  if (adopt(std::move(made)))
    popDialog();
  return answer;
}

bool DialogManager::showStopReasonOptionDialog(const std::string &program) {
  if (isModalDialogBusy())
    return false;
  auto made = std::make_unique<StopReasonOptionDialog>(sessionFrame(), IWindow::desktopWindow(),
                                                       program, this);
  const bool second = made->secondOptionChosen == 1;
  if (adopt(std::move(made)))
    popDialog();
  return second;
}
