// The dialog manager's openers of the dialogs built so far; each stop
// dialog is shown modally over the session control window and answers what
// was chosen.
#include "dialogs/dialog_manager.hpp"

#include "dialogs/environment_dialog.hpp"
#include "dialogs/exception_dialogs.hpp"
#include "dialogs/message_queue_dialog.hpp"
#include "dialogs/stop_reason_dialogs.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/session_services.hpp"

namespace {

IWindow *sessionFrame(const SessionServices &services) {
  SessionControlWindow *session = services.sessionWindow();
  return session != nullptr ? session->frameWindow() : nullptr;
}

} // namespace

int DialogManager::openEnvironmentDialog(IWindow *parent, IWindow *owner, int pop) {
  // An engine that keeps no environment answers none of its requests: a
  // command that reaches here without the menu item gets a beep.
  if (EngineCapabilities().canSetEnvironment() == 0) {
    beep();
    return 0;
  }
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
  ExceptionOccurredDialog dialog(sessionFrame(services_), static_cast<unsigned char>(reason),
                                 attachFlag, message, services_);
  return static_cast<unsigned long>(dialog.result());
}

int DialogManager::openStopReasonChoiceDialog(IWindow *owner, IWindow *parent, int pop) {
  if (isModalDialogBusy())
    return 0;
  adopt(std::make_unique<StopReasonChoiceDialog>(services_, owner, parent, this));
  if (pop != 0)
    popDialog();
  return 1;
}

int DialogManager::openStopReasonOptionDialog(IWindow *owner, IWindow *parent,
                                              const std::string &program, int pop) {
  if (isModalDialogBusy())
    return 0;
  adopt(std::make_unique<StopReasonOptionDialog>(services_, owner, parent, program, this));
  if (pop != 0)
    popDialog();
  return 1;
}

unsigned long DialogManager::showStopReasonChoiceDialog() {
  if (openStopReasonChoiceDialog(sessionFrame(services_), IWindow::desktopWindow(), 0) == 0)
    return 0;
  const auto *answered = dynamic_cast<const StopReasonChoiceDialog *>(topDialog());
  const unsigned long answer =
      answered != nullptr ? static_cast<unsigned long>(answered->result()) : 0;
  popDialog();
  return answer;
}

bool DialogManager::showStopReasonOptionDialog(const std::string &program) {
  if (openStopReasonOptionDialog(sessionFrame(services_), IWindow::desktopWindow(), program, 0) ==
      0)
    return false;
  const auto *answered = dynamic_cast<const StopReasonOptionDialog *>(topDialog());
  const bool second = answered != nullptr && answered->secondOptionChosen == 1;
  popDialog();
  return second;
}
