// Reply processing: the request's status and message, the changed lists,
// the stop reasons and their dialogs, and the follow-up events.
#include "control/control_object.hpp"

#include "bindings/breakpoint_tk.hpp"
#include "bindings/engine_tk.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "settings/startup_settings.hpp"
#include "windows/debugger_frame_window.hpp"
#include "windows/window_services.hpp"

#include <cstdlib>

namespace {

// Turns one engine reply into changes the person can see. processReply reads the status mask, the
// message and the stop reason, stores mask and text in the control object, and then runs a fixed
// sequence: message box, changed lists, text for the info areas, stop dialog, follow-up event. The
// bits of the mask choose which lists are refreshed, and the stop reason chooses the dialog and
// the event. Helpers ask the engine for the stop reason again, or read the stored mask, instead of
// having everything passed to them.
constexpr uint32_t bit(unsigned n) { return 1u << n; }

// Stop reasons.
constexpr uint8_t kStopped = 1, kProgramEnded = 3, kRestart = 4, kFirstException = 5,
                  kLastException = 8, kProcessEnded11 = 11, kProcessListChanged = 12,
                  kProcessEnded13 = 13, kEndDebugger = 14, kChoice = 15, kOption = 16;

// Status texts of the session window.
constexpr int TEXT_READY = 17124, TEXT_EXCEPTION = 17125, TEXT_CHOICE = 17126, TEXT_OPTION = 17127;

// Answers of the stop dialogs.
constexpr unsigned long kAnswerA = 16154, kAnswerB = 16156, kAnswerC = 16158;
constexpr unsigned long kChoiceAll = 17846, kChoiceThis = 17847;

constexpr int REQ_VIEW_INFO = 7;

// Whether REASON, reported for request CODE, ends the debuggee process (a
// detach only leaves it).
bool endsProcess(uint8_t reason, int code) {
  // Reasons 3, 11 and 13 count as an end, unless the request was a detach.
  return (reason == kProgramEnded || reason == kProcessEnded11 || reason == kProcessEnded13) &&
         code != REQ_DETACH;
}

} // namespace

void ControlObjectWindow::processReply(int applyChanges, int showMessage, int code, void *target,
                                       uint16_t rc) {
  // After the session's cleanup there is no engine left to ask.
  if (engineBinding() == nullptr)
    return;
  EngineTK &engine = *engineBinding();
  uint32_t changed = 0;
  const uint16_t message = engine.status(static_cast<uint16_t>(code), changed);
  uint32_t thread = 0;
  uint8_t reason = 0;
  engine.whyStopped(thread, reason);
  // applyChangeLists reads the mask back through currentRequestStatus, so it has to be stored
  // before that call.
  setRequestStatus(changed);
  composeReplyMessage(message, rc);
  if (reason == kProgramEnded)
    windows().disableAllToolBars();
  // A run, step or start that did what it was asked tells what happened in
  // the windows' info areas, not in a box.
  const bool told = (code == REQ_EXECUTE || code == REQ_START_PROGRAM) && rc == 0;
  // Marks the message as already shown, so showPendingMessage returns without a box. It must
  // follow composeReplyMessage, which resets the mark; the text itself stays for tellStop.
  if (told)
    pendingMessageShown = 1;
  if (message != 0 && showMessage != 0)
    showPendingMessage();
  // The engine ended the process: after its message the program ends, as
  // a failure.
  if (rc == TKRC_END_PROCESS) {
    // Shows the message even if showMessage was 0; if the box has already appeared, the shown mark
    // makes this call do nothing.
    showPendingMessage();
    std::exit(kFailureExitCode);
  }
  requestPending = 0;
  if (applyChanges != 0 && application_ != nullptr)
    applyChangeLists(rc, target);
  // Comes before handleStopReason, so the info areas already tell of the stop when a dialog opens.
  if (told)
    tellStop(code, reason);
  handleStopReason(code);
  // At most one follow-up event is sent, and only after any stop dialog has been answered.
  if (endsProcess(reason, code))
    sendEvent(UIEV_PROCESS_ENDED);
  else if (reason == kRestart)
    sendEvent(UIEV_RESTART_PROGRAM);
  else if (reason == kEndDebugger)
    sendEvent(UIEV_EXIT_NO_CONFIRM);
}

// Picks the text in order of weight: the exception's own message, then the pending engine message
// or the end of the process, and otherwise the place where the thread stopped.
void ControlObjectWindow::tellStop(int code, uint8_t reason) {
  constexpr int kBreakpointAt = 17170, kStepEndedAt = 17171, kStoppedAt = 17172, kStartedAt = 17173,
                kInThread = 17180;
  const auto *processes = application_ != nullptr ? &application_->processes() : nullptr;
  // The first process in the map stands for the program; with no process there is no place and no
  // thread news.
  DebuggeeProcess *process =
      processes == nullptr || processes->empty() ? nullptr : processes->begin()->second;
  std::string text;
  if (reason >= kFirstException && reason <= kLastException) {
    engineBinding()->exceptionMessage(text);
  } else if (endsProcess(reason, code) || reason == kRestart || reason == kEndDebugger ||
             !pendingMessage.empty()) {
    text = pendingMessage;
  } else if (process != nullptr) {
    const uint32_t stopped = process->currentThreadId();
    DebuggeeThread *thread = process->findThread(stopped);
    std::string place = thread != nullptr ? thread->stopPlace() : std::string();
    // Without a place the windows keep their earlier text, and the thread events are not asked
    // for.
    if (place.empty())
      return;
    // Among several threads the stop says whose it is.
    if (process->namesThreads(stopped))
      place = withInserts(resourceText(kInThread), {place, std::to_string(stopped)});
    // The first match wins: a start that halts on a breakpoint is told as a breakpoint, and a step
    // that reaches one is too.
    const int form = BreakpointTK(services()).stoppedBreakpointCount() != 0 ? kBreakpointAt
                     : code == REQ_START_PROGRAM                            ? kStartedAt
                     : execution_ == Execution::step                        ? kStepEndedAt
                                                                            : kStoppedAt;
    text = withInserts(resourceText(form), {place});
  }
  // What became of the threads since the last stop comes first: it happened before.
  if (process != nullptr && !text.empty())
    if (const std::string events = process->threadEventsText(endsProcess(reason, code));
        !events.empty())
      text = events + " " + text;
  if (!text.empty())
    tellEvent(text);
}

void ControlObjectWindow::tellEvent(const std::string &text) {
  // Kept as well as shown, so the latest text remains in the control object after the windows have
  // been told.
  eventText_ = text;
  for (DebuggerFrameWindow *window : windowList)
    window->showEventText(text);
}

void ControlObjectWindow::applyChangeLists(uint16_t rc, void *) {
  const uint32_t status = currentRequestStatus();
  const int code = currentRequestCode();
  // Runs first because a prepare or attach may have to create the debuggee process that the lists
  // below belong to.
  updateProcessesAfterReply(code, status);
  uint32_t thread = 0;
  uint8_t reason = 0;
  if (application_ != nullptr) {
    engineBinding()->whyStopped(thread, reason);
    application_->setCurrentThread(thread);
  }
  if (application_ == nullptr)
    return;
  // The process ended: the profile bit, or the reason of the local engine,
  // which has no such bit. Its records are taken before the lists below
  // remove its breakpoints and windows; the profile is written after them.
  const bool ended = (status & bit(14)) != 0 || endsProcess(reason, code);
  if (ended)
    windows().handInProfileRecords();
  // Either bit 29 or bit 24 refreshes the threads; the list rebuild further down looks at bit 29
  // alone.
  if ((status & (bit(29) | bit(24))) != 0) {
    if (sessionWindow != nullptr)
      sessionWindow->updateThreadsContainer();
    application_->threadsChanged();
  }
  if ((status & bit(17)) != 0)
    windows().updateCommandLog();
  if ((status & bit(20)) != 0) {
    if (sessionWindow != nullptr)
      sessionWindow->updateModulesInComponents();
    application_->walkChangedModules();
  }
  if ((status & bit(31)) != 0) {
    if (sessionWindow != nullptr)
      sessionWindow->updatePartsInComponents();
    application_->walkChangedParts();
  }
  if ((status & bit(22)) != 0)
    application_->stacksChanged();
  if ((status & bit(23)) != 0)
    application_->storageChanged();
  if ((status & bit(30)) != 0) {
    windows().takeChangedBreakpoints(rc);
    application_->breakpointsChanged();
  }
  if ((status & bit(18)) != 0)
    application_->registersChanged();
  if ((status & bit(28)) != 0)
    windows().updateMonitors();

  // The profile of the program, once it will not run away at once.
  if (settingsManager) {
    const StartupSettings &startup = settingsManager->startupSettings(true);
    // Decides which reply restores the profile. If the program will stop at its start, the prepare
    // reply does; if it runs on, the start reply does, provided the reason is neither 3 nor 11. An
    // attach restores it in both cases.
    const bool stops = startup.initialStop != 0 || runAtStart != 0;
    const bool restore =
        startup.restoreProfile != 0 && ((code == REQ_PREPARE && stops) ||
                                        (code == REQ_START_PROGRAM && !stops &&
                                         reason != kProgramEnded && reason != kProcessEnded11) ||
                                        code == REQ_ATTACH);
    if (restore)
      windows().restoreProfile();
  }
  // Prepare, request 7 and an attach that runs on at once leave the thread list as it is.
  if ((status & bit(29)) != 0 && code != REQ_PREPARE && code != REQ_VIEW_INFO &&
      !(code == REQ_ATTACH && runAtStart != 0))
    windows().rebuildThreadList();
  if (ended)
    windows().saveAndWriteProfile();
}

void ControlObjectWindow::updateProcessesAfterReply(int code, uint32_t status) {
  const bool loads = code == REQ_PREPARE || code == REQ_ATTACH;
  // A prepare or attach counts as loaded only if the mask reports changed parts (bit 31) or
  // modules (bit 20); otherwise no process is created.
  const bool loaded = loads && (status & (bit(31) | bit(20))) != 0;
  if (loaded)
    windows().createDebuggeeProcess(engineBinding()->processId());
  // From here on only the session window's process list is concerned, which needs both the engine
  // feature and the window.
  if (!engineFeatures_ || engineFeatures_->hasGeneralFunction30() == 0 || sessionWindow == nullptr)
    return;
  if (loads) {
    if (loaded)
      sessionWindow->rebuildProcessList();
  } else if (code != REQ_DETACH) {
    // Requests other than prepare, attach and detach rebuild the list only when the stop reason is
    // 12.
    uint32_t thread = 0;
    uint8_t reason = 0;
    engineBinding()->whyStopped(thread, reason);
    if (reason == kProcessListChanged)
      sessionWindow->rebuildProcessList();
  }
}

// Opens the dialog that belongs to the stop and sends its answer on as an event. Only run, start,
// attach and detach replies get this far; other reasons fall through without a dialog.
void ControlObjectWindow::handleStopReason(int code) {
  if (code != REQ_EXECUTE && code != REQ_START_PROGRAM && code != REQ_ATTACH && code != REQ_DETACH)
    return;
  uint32_t thread = 0;
  uint8_t reason = 0;
  engineBinding()->whyStopped(thread, reason);
  const auto status = [this](int text, int emphasis) {
    if (sessionWindow != nullptr)
      sessionWindow->showStatusText(text, emphasis);
  };
  // The program is stopped while a dialog asks about its stop, though the
  // reply of the run is still being read.
  const auto stopped = [this, &status](int text) {
    status(text, 1);
    if (sessionWindow != nullptr)
      sessionWindow->showStoppedStatus(text);
  };
  // Marks the request as pending again while the dialog is up, since processReply has already
  // cleared that flag. Each call with 1 needs its call with 0 before the answer's event is sent.
  const auto inDialog = [this](int on) {
    requestPending = on;
    inReplyDialog = on;
  };
  const auto backToReady = [this, &status] {
    if (sessionWindow != nullptr)
      sessionWindow->resetStatus();
    status(TEXT_READY, 0);
  };
  if (reason >= kFirstException && reason <= kLastException) {
    beep();
    windows().markStoppingThread(thread, StopMark::exception);
    stopped(TEXT_EXCEPTION);
    inDialog(1);
    std::string text;
    engineBinding()->exceptionMessage(text);
    const int attachFlag = autoAttached != 0 || !autoAttachProcessId.empty() ? 1 : 0;
    // Without a dialog manager the answer is 0, which matches none of the choices, so no event is
    // sent and only the status goes back to ready.
    const unsigned long answer =
        dialogManager_ ? dialogManager_->showExceptionOccurredDialog(reason, text, attachFlag) : 0;
    inDialog(0);
    if (answer == kAnswerA)
      sendEvent(UIEV_EXCEPTION_CHOICE_A);
    else if (answer == kAnswerB)
      sendEvent(UIEV_EXCEPTION_CHOICE_B);
    else if (answer == kAnswerC)
      sendEvent(UIEV_EXCEPTION_CHOICE_C);
    backToReady();
  } else if (reason == kChoice) {
    beep();
    windows().markStoppingThread(thread, StopMark::reason15);
    stopped(TEXT_CHOICE);
    inDialog(1);
    const unsigned long answer = dialogManager_ ? dialogManager_->showStopReasonChoiceDialog() : 0;
    inDialog(0);
    // An event goes out whatever the answer: 13 for all, 12 for this one, 0 for anything else.
    sendEvent(UIEV_UPDATE_THREADS, answer == kChoiceAll ? 13 : answer == kChoiceThis ? 12 : 0);
    backToReady();
  } else if (reason == kOption) {
    beep();
    windows().markStoppingThread(thread, StopMark::reason16);
    if (sessionWindow != nullptr)
      sessionWindow->takeProgramName(debuggeeProgram);
    // Parameters of the earlier program are dropped before the dialog is given the program name.
    debuggeeParameters.clear();
    stopped(TEXT_OPTION);
    inDialog(1);
    const bool second =
        dialogManager_ ? dialogManager_->showStopReasonOptionDialog(debuggeeProgram) : false;
    inDialog(0);
    // True sends the same event as the first exception answer. False, which is also the result
    // without a dialog manager, sends the program-ended event.
    sendEvent(second ? UIEV_EXCEPTION_CHOICE_A : UIEV_PROGRAM_ENDED);
    backToReady();
  }
}
