// Run control: the windows around an execution, run, run to a location and
// run on, attach, detach, switch and the restart after the program ended.
#include "control/control_object.hpp"

#include "bindings/engine_tk.hpp"
#include "bindings/info_tk.hpp"
#include "bindings/neighbour_tks.hpp"
#include "control/session_parts.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/application.hpp"
#include "services/error_reporting.hpp"
#include "services/event_records.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "settings/general_settings.hpp"

#include <win32/debug_attach.h>

#include <memory>

namespace {

constexpr unsigned long kAttachRefused = 16013;
constexpr unsigned long kAttachDone = 16002;
constexpr int kCannotAttach = 17142;

// The general option that puts the windows out of the way during a run.
int windowOption(const ControlObjectWindow &control) {
  // Without a settings manager the option counts as off. The result is normalised to 0 or 1.
  return control.settingsManager && control.settingsManager->generalSettings(true).option01() != 0
             ? 1
             : 0;
}

// Reasons after which the program stands at no location.
bool stoppedNowhere(uint8_t reason) {
  return reason == 3 || reason == 4 || reason == 9 || reason == 11;
}

} // namespace

// The session window is minimized only when both the caller and the user's option ask for it. With
// windowFlag 1 and the option off, effective is 0: the window stays, but the tool bar still
// changes to its running state.
void ControlObjectWindow::beginExecution(int windowFlag, int runFlag) {
  const int effective = windowFlag != 0 && windowOption(*this) != 0 ? 1 : 0;
  if (sessionWindow != nullptr) {
    if (effective != 0)
      sessionWindow->minimize();
    sessionWindow->setToolBarRunning(runFlag);
  }
  if (application_ != nullptr)
    application_->beginExecution(effective, runFlag);
}

// Undoes beginExecution in the opposite order, the application's windows first and the session
// window last, so that the focus set here is not taken away by them. The option is read afresh,
// not remembered from the start of the run.
void ControlObjectWindow::endExecution(int windowFlag, int stoppedFlag) {
  const int effective = windowFlag != 0 && windowOption(*this) != 0 ? 1 : 0;
  if (application_ != nullptr)
    application_->endExecution(effective, stoppedFlag);
  if (sessionWindow != nullptr) {
    if (effective != 0) {
      sessionWindow->restoreFromMinimized();
      sessionWindow->focusWithProgramView();
    }
    sessionWindow->setToolBarStopped(stoppedFlag);
  }
}

namespace {

// Wraps a run between beginExecution and endExecution. The engine is asked for the stop reason
// after run returns. For reason 3, for example, endExecution is skipped and the windows stay in
// their running state; for reason 5 they come back. The callers check application_ first, because
// the run callables use it unchecked.
template <typename Run> void execute(ControlObjectWindow &control, int runFlag, Run run) {
  control.beginExecution(1, runFlag);
  run();
  uint32_t thread = 0;
  uint8_t reason = 0;
  control.engineBinding()->whyStopped(thread, reason);
  if (!stoppedNowhere(reason))
    control.endExecution(1, 1);
}

} // namespace

void ControlObjectWindow::runCommand() {
  if (application_ == nullptr)
    return;
  // Recorded before the run, so that whatever is handled during the execution already sees its
  // kind.
  execution_ = Execution::run;
  execute(*this, 1, [this] { application_->run(); });
}

void ControlObjectWindow::runToLocation(unsigned long threadId, unsigned long view) {
  if (application_ == nullptr)
    return;
  execution_ = Execution::location;
  execute(*this, 1, [this, threadId, view] { application_->runToLocation(threadId, view); });
}

void ControlObjectWindow::runOn(unsigned long threadId, unsigned long value) {
  if (application_ == nullptr)
    return;
  execution_ = Execution::run;
  execute(*this, 0, [this, threadId, value] {
    // Only the low byte of value reaches the step: 0x0102 is passed as 2.
    application_->step(static_cast<int>(value & 0xFF), threadId, 0, 1);
  });
}

void ControlObjectWindow::restartAfterEnd() {
  // Must be set before restartEngineSide, which destroys the application.
  if (application_ != nullptr)
    application_->keepProgram = 1;
  restartEngineSide();
  debuggeeProgram.clear();
  prepareChildAndStart();
}

// Detaches the current process with the engine's default action; false
// when the engine refused.
static bool detachCurrent(ControlObjectWindow &control) {
  // The process id comes from the engine binding, so this has to run before the engine side is
  // restarted. A return code of 0 means that the engine let the process go.
  ProcessTK process(control.services());
  const uint8_t action = process.detachDefaults();
  return process.detach(control.engineBinding()->processId(), action) == 0;
}

void ControlObjectWindow::attachProcess(unsigned long address) {
  // The address is a heap record passed as a number. Taking ownership at once frees it on each of
  // the returns below.
  std::unique_ptr<AttachRecord> record(reinterpret_cast<AttachRecord *>(address));
  if (!record)
    return;
  if (application_ != nullptr) {
    // Letting the program go for an attach the platform cannot make would
    // leave nothing to debug: the program, its stops and breakpoints stay.
    if (!OrxDebugCanAttach()) {
      showInformationText(resourceText(kCannotAttach),
                          dialogManager_ ? dialogManager_->topDialog() : nullptr, false);
      if (dialogManager_)
        dialogManager_->postCommandToTop(kAttachRefused);
      return;
    }
    // A refusal leaves the present program untouched, since nothing has been torn down yet.
    if (!detachCurrent(*this)) {
      if (dialogManager_)
        dialogManager_->postCommandToTop(kAttachRefused);
      return;
    }
    restartEngineSide();
    debuggeeProgram.clear();
  }
  // By now an earlier program has been let go, so a failure here leaves the session without one.
  // The dialog is told, and the process list is rebuilt.
  if (ProcessTK(services()).attachByName(record->processId, record->program.c_str()) != 0) {
    if (dialogManager_)
      dialogManager_->postCommandToTop(kAttachRefused);
    if (sessionWindow != nullptr)
      sessionWindow->rebuildProcessList();
    return;
  }
  if (dialogManager_)
    dialogManager_->dismissTop(kAttachDone);
  // The name is asked of the engine after the attach, not taken over from the record.
  debuggeeProgram = InfoTK(services()).programName();
  attachedToProcess = 1;
  syncEngineBreakpointSettings();
}

// Works like attachProcess but selects the target by process id alone, and reports a failed attach
// by rebuilding the process list, with no message to a dialog.
void ControlObjectWindow::switchProcess(unsigned long processId) {
  if (application_ != nullptr) {
    if (!detachCurrent(*this))
      return;
    restartEngineSide();
    debuggeeProgram.clear();
  }
  if (ProcessTK(services()).attach(static_cast<uint32_t>(processId), 0, nullptr) != 0) {
    if (sessionWindow != nullptr)
      sessionWindow->rebuildProcessList();
    return;
  }
  attachedToProcess = 1;
}

void ControlObjectWindow::detachProcess(unsigned long address) {
  // The record travelled with a posted event: it is the receiver's.
  const std::unique_ptr<DetachRecord> record(reinterpret_cast<DetachRecord *>(address));
  if (!record)
    return;
  ProcessTK(services()).detach(record->processId, record->action);
  // While other processes remain, the engine side stays up and just the process list changes. When
  // the last one goes, the application is destroyed and the toolkit started again.
  if (record->othersRemain == 0) {
    restartEngineSide();
    debuggeeProgram.clear();
  }
  if (sessionWindow != nullptr)
    sessionWindow->rebuildProcessList();
}
