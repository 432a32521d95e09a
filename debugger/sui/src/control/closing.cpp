// Closing the debugger, and the end of a process or of the program.
#include "control/control_object.hpp"

#include "bindings/engine_tk.hpp"
#include "bindings/info_tk.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "settings/startup_settings.hpp"

#include <iapp.hpp>
#include <windows.h>

namespace {

// Handles three endings: the debugger being closed, a debuggee process ending and the program
// ending. Closing may ask first and then shuts the session down, while the other two try to leave
// the debugger ready for a new start. Where nothing is left to continue with, they send an event
// that leads to the exit.
constexpr int TEXT_CLOSE_TITLE = 17140;
constexpr int TEXT_CLOSE_QUESTION = 17141;
constexpr uint16_t kPlatformAsking = 6;

} // namespace

void ControlObjectWindow::closeDebugger(bool confirm) {
  if (dialogManager_ && dialogManager_->isModalDialogOpen()) {
    dialogManager_->raiseModalDialog();
    return;
  }
  if (confirm && attachedToProcess == 1 && engineBinding()->enginePlatform() == kPlatformAsking) {
    const std::string title = resourceText(TEXT_CLOSE_TITLE);
    const std::string text = resourceText(TEXT_CLOSE_QUESTION);
    // While this flag is set, completionReceived stores a completion without starting the reply
    // timer. The application is tested again after the box, since events can be handled while it
    // is open.
    if (application_ != nullptr)
      application_->messageBoxOpen = 1;
    const int answer = MessageBoxA(nullptr, text.c_str(), title.c_str(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
    if (application_ != nullptr)
      application_->messageBoxOpen = 0;
    if (answer == IDCANCEL || answer == IDNO)
      return;
  }
  // A request is still under way, so the program is halted first. connectionClosed then makes
  // shutDown end the process itself instead of only leaving the event loop.
  if (requestPending != 0) {
    InfoTK(services()).haltBeforeClose();
    connectionClosed = 1;
  }
  if (sessionWindow != nullptr)
    sessionWindow->restoreFromMinimized();
  if (application_ != nullptr) {
    windows().saveProfileAtClose();
    shutDownSession();
    IApplication::current().exit(0);
  }
  sendEvent(UIEV_SHUTDOWN);
}

void ControlObjectWindow::processEnded() {
  // Both answers are taken before the restart, so the choice at the end rests on the engine as it
  // was when the process ended.
  const bool canLoad = engineFeatures_ && engineFeatures_->canLoadProgram() != 0;
  const bool canAttach = engineFeatures_ && engineFeatures_->canAttachProcess() != 0;
  restartEngineSide();
  debuggeeProgram.clear();
  if (engineFeatures_ && engineFeatures_->hasGeneralFunction30() != 0) {
    if (sessionWindow != nullptr)
      sessionWindow->rebuildProcessList();
    // With processes left in the engine the session goes on, and no default start follows.
    if (windows().engineHasProcesses())
      return;
  }
  if (canLoad || canAttach)
    startDefault();
  else
    sendEvent(UIEV_EXIT_NO_CONFIRM);
}

void ControlObjectWindow::programEnded() {
  if (settingsManager)
    settingsManager->startupSettings(true).recordProgram(debuggeeProgram, debuggeeParameters,
                                                         jobOption);
  if (application_ == nullptr) {
    sendEvent(UIEV_SHUTDOWN);
    return;
  }
  application_->startProgram();
  if (dialogManager_ && dialogManager_->isModalDialogOpen())
    dialogManager_->popDialog();
  if (sessionWindow != nullptr)
    sessionWindow->setToolBarStopped(1);
}
