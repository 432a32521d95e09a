// The control object's private events.
#include "control/control_object.hpp"

#include "bindings/neighbour_tks.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"

#include <iapp.hpp>
#include <windows.h>

#include <cstdlib>

// Dispatches the control object's private events to the session, the application, the windows and
// the dialogs. Engine completions are stored for later handling, and events that would restart the
// engine side are held back while requests are outstanding. Steps and shutdown have their own
// methods here because their order of actions matters. Handled events get the result 1, and
// unknown ones are left to others.
bool ControlObjectWindow::handleUserMessage(UserMessageEvent &event) {
  return handleControlEvent(event);
}

// Copies the whole message into storedCompletion, replacing one still stored there. The reply
// timer starts only with an application present and no modal dialog or message box open.
void ControlObjectWindow::completionReceived(const UserMessageEvent &event) {
  completionArrived = 1;
  auto stored = std::make_unique<StoredCompletion>();
  stored->window = event.handle();
  stored->message = static_cast<unsigned>(event.eventId());
  stored->parameter1 = event.parameter1();
  stored->parameter2 = event.parameter2();
  storedCompletion = std::move(stored);
  if (dialogManager_ && application_ != nullptr && !dialogManager_->isModalDialogOpen() &&
      application_->messageBoxOpen == 0)
    startReplyTimer();
}

// A wait hands over the events posted meanwhile, these too. Restarting the
// engine side then would start the toolkit's session data again while its
// command thread still works on the request under way: they wait for the
// last outstanding request. An end reported during a restart is the end of
// what the restart ends: it is not handled again.
bool ControlObjectWindow::holdsEngineRestart(unsigned number) {
  if (number == UIEV_PROCESS_ENDED && restartingEngineSide_)
    return true;
  // With one request on the stack, UIEV_RESTART_PROGRAM is queued and true tells the caller to
  // skip restartAfterEnd. With an empty stack the result is false and the event is handled at
  // once.
  if (requestStack.empty())
    return false;
  heldEvents_.push_back(number);
  return true;
}

void ControlObjectWindow::sendHeldEvents() {
  // The list is moved out before sending, so an event held again meanwhile goes into the member
  // and not into the vector being walked.
  const std::vector<unsigned> held = std::move(heldEvents_);
  heldEvents_.clear();
  for (const unsigned number : held)
    sendEvent(number);
}

void ControlObjectWindow::showRunningState() {
  if (sessionWindow != nullptr)
    sessionWindow->setToolBarRunning(1);
}

// The timer has to cover the whole application step: the step clears longRunning at its start, and
// the timer sets it if the step takes too long. Only then is the tool bar set back to stopped.
void ControlObjectWindow::step(int stepKind, unsigned long threadId, unsigned long view) {
  execution_ = Execution::step;
  startStepTimer();
  if (application_ != nullptr)
    application_->step(stepKind, threadId, view, 1);
  stopStepTimer();
  if (sessionWindow != nullptr && application_ != nullptr && application_->longRunning != 0)
    sessionWindow->setToolBarStopped(1);
}

// There are three ways out. During startup the engine connection is closed and the process aborts;
// after a close with a request outstanding the session is shut down and the process exits;
// otherwise the event loop is told to end.
void ControlObjectWindow::shutDown() {
  if (startingUp != 0) {
    if (application_ != nullptr && engineBinding_)
      engineBinding_->closeEngineConnection();
    std::abort();
  }
  if (sessionWindow != nullptr) {
    // The member is cleared before close(), so code that runs during the close finds no session
    // window and cannot close it a second time.
    SessionControlWindow *window = sessionWindow;
    sessionWindow = nullptr;
    window->close();
  }
  if (connectionClosed != 0) {
    shutDownSession();
    std::exit(0);
  }
  IApplication::current().exit(0);
}

// The meaning of the two parameters depends on the event: a step takes a thread and a view, for
// example, and a detach takes one value.
bool ControlObjectWindow::handleControlEvent(UserMessageEvent &event) {
  const unsigned long p1 = event.parameter1();
  const unsigned long p2 = event.parameter2();
  switch (event.eventId()) {
  case UIEV_DEBUG_COMMAND_DONE:
  case UIEV_CONNECTION_COMMAND_DONE:
    completionReceived(event);
    break;
  case UIEV_START_SESSION:
    startSession();
    if (selfCheck != 0)
      std::exit(kSelfCheckExitCode);
    break;
  case UIEV_EXCEPTION_CHOICE_A:
  case UIEV_EXCEPTION_CHOICE_B:
  case UIEV_EXCEPTION_CHOICE_C:
    if (application_ != nullptr) {
      // Execution is marked as begun before the choice is applied.
      application_->beginExecution(0x01, 1);
      application_->applyExceptionChoice(static_cast<unsigned>(event.eventId()));
    }
    break;
  case UIEV_EXIT:
    closeDebugger(true);
    break;
  case UIEV_PREPARE_AND_START:
    prepareAndStart();
    if (sessionWindow != nullptr)
      sessionWindow->restoreFromMinimized();
    break;
  case UIEV_PROCESS_ENDED:
    if (!holdsEngineRestart(UIEV_PROCESS_ENDED))
      processEnded();
    break;
  case UIEV_DETACH_PROCESS:
    detachProcess(p1);
    break;
  case UIEV_ATTACH_PROCESS:
    attachProcess(p1);
    break;
  case UIEV_SET_ALL_BREAKPOINTS_ENABLED:
    windows().setAllBreakpointsEnabled(p1);
    break;
  case UIEV_SWITCH_PROCESS:
    switchProcess(p1);
    break;
  case UIEV_RESTART_PROGRAM:
    if (!holdsEngineRestart(UIEV_RESTART_PROGRAM))
      restartAfterEnd();
    break;
  case UIEV_EXIT_NO_CONFIRM:
    closeDebugger(false);
    break;
  case UIEV_RUN:
    // The tool bar shows the running state before the command is issued. The step events leave
    // this out.
    showRunningState();
    runCommand();
    break;
  case UIEV_STEP_KIND2:
    step(2, p1, p2);
    break;
  case UIEV_STEP_KIND3:
    step(3, p1, p2);
    break;
  case UIEV_STEP_KIND1:
    step(1, p1, p2);
    break;
  case UIEV_STEP_KIND4:
    step(4, p1, p2);
    break;
  case UIEV_RUN_TO_LOCATION:
    showRunningState();
    runToLocation(p1, p2);
    break;
  case UIEV_CLOSE_STACK_WINDOW:
    StackTK(services()).closeStack(static_cast<uint32_t>(p1));
    break;
  case UIEV_CLOSE_STORAGE_WINDOW:
    windows().closeStorageWindow(p1);
    break;
  case UIEV_CLOSE_BREAKPOINTS_WINDOW:
    windows().destroyBreakpointsWindow();
    break;
  case UIEV_CLOSE_COMMAND_LOG:
    windows().closeCommandLog();
    break;
  case UIEV_DIALOG_DONE:
  case UIEV_DIALOG_CANCELLED:
    if (dialogManager_)
      dialogManager_->popDialog();
    break;
  case UIEV_OPEN_ATTACH_DIALOG:
    // The dialog that asked for the attach is popped first, so the attach dialog does not open on
    // top of it.
    if (dialogManager_)
      dialogManager_->popDialog();
    openProcessAttachDialog();
    break;
  case UIEV_RUN_AFTER_EXCEPTION:
  case UIEV_RUN_THREAD:
    showRunningState();
    runOn(p1, p2);
    break;
  case UIEV_UPDATE_THREADS:
    if (application_ != nullptr)
      application_->runAllThreads(p1);
    break;
  case UIEV_PROGRAM_ENDED:
    programEnded();
    if (sessionWindow != nullptr)
      sessionWindow->restoreFromMinimized();
    break;
  case UIEV_SHUTDOWN:
    shutDown();
    break;
  default:
    return false;
  }
  event.setResult(1);
  return true;
}
