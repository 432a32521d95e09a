// The session start: connection, protocol level, engine, managers, profile
// directory and settings, the session window, and the start paths.
#include "control/control_object.hpp"

#include "bindings/engine_tk.hpp"
#include "bindings/info_tk.hpp"
#include "bindings/neighbour_tks.hpp"
#include "control/session_parts.hpp"
#include "model/application.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_control_window.hpp"
#include "services/ui_events.hpp"
#include "settings/startup_settings.hpp"

#include <iapp.hpp>
#include <iwindow.hpp>
#include <win32/debug.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int TEXT_LEVEL_244 = 17158;
constexpr int TEXT_LEVEL_243 = 17159;
constexpr uint16_t kLevelTooNew = 243;
constexpr uint16_t kLevelTooOld = 244;
constexpr int kOwnProtocolVersion = 305;
constexpr uint32_t kSpgmFlags = 0x80000000u;
// Tells the dialog that asked for a start that the preparation failed.
constexpr unsigned long kCommandPreparationFailed = 16012;

// Code 276 counts as a failure only when the caller asks for it. startDefault and
// prepareChildAndStart do; prepareAndStart and the attach paths do not, and go on to their test
// for a missing application.
bool isFailedPreparation(uint16_t rc, bool with276) {
  return rc == TKRC_NOT_PREPARED_264 || rc == TKRC_NOT_PREPARED_275 ||
         (with276 && rc == TKRC_NOT_PREPARED_276);
}

// Reads leading digits and reports no error: "12ab" gives 12, and an empty text gives 0.
unsigned long decimal(const std::string &text) { return std::strtoul(text.c_str(), nullptr, 10); }

} // namespace

// Brings the session up in a fixed order: connection, protocol level, engine, managers, settings,
// session window, and last one of the start paths. The early exits clear startingUp too, so the
// flag does not stay set after a failed start.
void ControlObjectWindow::startSession() {
  EngineTK &engine = *engineBinding();
  // A connection that failed has been reported as fatal: nothing to go on
  // with.
  if (openEngineConnection(engine, handle(), connection) != 0) {
    startingUp = 0;
    return;
  }
  engine.startToolkit();
  // The level is settled before initializeEngine is called. Any nonzero code closes the connection
  // and ends the application, but just the two level codes bring up a message with both versions.
  if (const uint16_t rc = engine.determineEpdcLevel(); rc != 0) {
    const std::string versions = "FE version = " + std::to_string(kOwnProtocolVersion) +
                                 ",  BE version = " + std::to_string(engine.engineVersion());
    if (rc == kLevelTooNew || rc == kLevelTooOld)
      showErrorText(resourceText(rc == kLevelTooNew ? TEXT_LEVEL_243 : TEXT_LEVEL_244) + "\n" +
                        versions,
                    IWindow::desktopWindow(), false);
    engine.closeEngineConnection();
    IApplication::current().exit(0);
    startingUp = 0;
    return;
  }
  engine.initializeEngine(commandLineText.c_str(), localeName.c_str(),
                          static_cast<uint32_t>(languageKind));
  dialogManager_ = makeDialogManager();
  // Created before the settings manager, which gets it as a constructor argument.
  engineFeatures_ = std::make_unique<EngineFeatures>();
  settingsManager = std::make_unique<SettingsManager>(*engineFeatures_);
  buildSettingsFileNames();
  setUpProfileDirectory();
  loadSettingsFile();
  StartupSettings &startup = settingsManager->startupSettings(true);
  // Set after the settings file has been loaded, so that the start options win over the stored
  // values.
  startup.setInitialStop(initialStopOption);
  startup.setRestoreProfile(restoreProfileOption);
  if (sessionWindow == nullptr)
    parts_.createSessionControlWindow(services(), application());
  if (sessionWindow != nullptr && !sessionTitle.empty())
    sessionWindow->setTitleText(sessionTitle);

  // The first match wins. With program "a.exe", no automatic id, attachProcessId "77" and an
  // engine that can attach, the third branch attaches to 77. An automatic id is taken without
  // asking whether the engine can attach.
  const EngineFeatures &features = *engineFeatures_;
  if (features.canAttachProcess() != 0 && features.hasGeneralFunction21() != 0 &&
      debuggeeProgram.empty() && autoAttachProcessId.empty())
    openProcessAttachDialog();
  else if (!autoAttachProcessId.empty())
    autoAttachAtStart();
  else if (features.canAttachProcess() != 0 && !attachProcessId.empty())
    attachAtStart();
  else
    startDefault();
  startingUp = 0;
}

std::unique_ptr<DialogManager> ControlObjectWindow::makeDialogManager() {
  return std::make_unique<DialogManager>(services());
}

void ControlObjectWindow::openStartupDialog() {
  if (dialogManager_)
    dialogManager_->openStartupDialog(*this);
}

// An open modal dialog has to be answered first, so it is raised and no run is requested.
// Otherwise the run is asked for by an event, not made inside this call.
void ControlObjectWindow::runAtStartOrBeep() {
  if (dialogManager_ && dialogManager_->isModalDialogOpen()) {
    dialogManager_->raiseModalDialog();
    return;
  }
  sendEvent(UIEV_RUN);
}

void ControlObjectWindow::startDefault() {
  // A named program can still need the dialog: with option 29 present, no job option and startup
  // mode 0 it opens, while a job option alone is enough to go straight on.
  const bool dialogNeeded =
      debuggeeProgram.empty() ||
      (engineFeatures_->hasStartupOption29() != 0 && jobOption.empty() && startupMode == 0);
  if (dialogNeeded || promptOption != 0) {
    openStartupDialog();
    return;
  }
  const uint16_t rc = engineBinding()->prepareProgram(
      debuggeeProgram.c_str(), debuggeeParameters.c_str(), childProgramsOption.c_str(),
      jobOption.c_str(), extraPrepareText.c_str(), static_cast<uint32_t>(startupMode),
      spgmOption != 0 ? kSpgmFlags : 0);
  // Recorded before the return code is judged, so the values of a failed start are kept as well.
  settingsManager->startupSettings(true).recordProgram(debuggeeProgram, debuggeeParameters,
                                                       jobOption);
  if (isFailedPreparation(rc, true) && endOnFailedLoad != 0) {
    requestProgramEnd(kFailureExitCode);
    return;
  }
  if (isFailedPreparation(rc, true)) {
    openStartupDialog();
    return;
  }
  // The preparation was not classed as failed, yet no application was created, so there is nothing
  // to debug and the session shuts down.
  if (application_ == nullptr) {
    sendEvent(UIEV_SHUTDOWN);
    return;
  }
  // The attached mark is cleared only if the program was started directly; the other outcomes of
  // continueAfterLoad leave it as it was.
  if (continueAfterLoad(true))
    attachedToProcess = 0;
}

// Each setting is compared with the engine's value first, so the engine is called to change one
// only where the two differ.
void ControlObjectWindow::syncEngineBreakpointSettings() {
  EngineTK &engine = *engineBinding();
  const ProgramViewBreakpointOptions options = windows().programViewBreakpointOptions();
  if (engine.autoEntryBreakpoints() != options.autoEntryBreakpoints)
    engine.setAutoEntryBreakpoints(options.autoEntryBreakpoints);
  if (engine.deferredBreakpoints() != options.deferredBreakpoints)
    engine.setDeferredBreakpoints(options.deferredBreakpoints);
}

void ControlObjectWindow::restartEngineSide() {
  // The earlier value is put back at the end instead of false, so a nested call does not clear the
  // flag while the outer restart is still at work.
  const bool wasRestarting = restartingEngineSide_;
  restartingEngineSide_ = true;
  // The application goes first, then the windows are refreshed without it, and then the toolkit is
  // started before its initialization is restored. Whatever is needed from the old application
  // must be read before this call.
  if (application_ != nullptr)
    parts_.destroyApplication();
  if (sessionWindow != nullptr) {
    sessionWindow->refreshContainers(1, 1);
    sessionWindow->disableToolBarButtons();
  }
  engineBinding()->startToolkit();
  engineBinding()->restoreInitialization();
  restartingEngineSide_ = wasRestarting;
}

void ControlObjectWindow::prepareAndStart() {
  if (application_ != nullptr)
    restartEngineSide();
  const uint16_t rc = engineBinding()->prepareProgram(
      debuggeeProgram.c_str(), debuggeeParameters.c_str(), childProgramsOption.c_str(),
      jobOption.c_str(), extraPrepareText.c_str(), static_cast<uint32_t>(startupMode),
      spgmOption != 0 ? kSpgmFlags : 0);
  settingsManager->startupSettings(true).recordProgram(debuggeeProgram, debuggeeParameters,
                                                       jobOption);
  const bool dialogOpen = dialogManager_ && dialogManager_->isModalDialogOpen();
  if (isFailedPreparation(rc, false)) {
    // The dialog that asked for the start shows the values again.
    if (dialogOpen)
      dialogManager_->postCommandToTop(kCommandPreparationFailed);
    else
      openStartupDialog();
    return;
  }
  if (application_ == nullptr) {
    sendEvent(UIEV_SHUTDOWN);
    return;
  }
  // The dialog must be gone before continueAfterLoad: with a modal dialog still open,
  // runAtStartOrBeep would raise it and request no run.
  if (dialogOpen)
    dialogManager_->popDialog();
  continueAfterLoad(false);
}

void ControlObjectWindow::prepareChildAndStart() {
  // Only the child programs option is passed, so this path also works after restartAfterEnd has
  // cleared the program name.
  const uint16_t rc = engineBinding()->prepareChild(childProgramsOption.c_str());
  settingsManager->startupSettings(true).recordProgram(debuggeeProgram, debuggeeParameters,
                                                       jobOption);
  if (isFailedPreparation(rc, true)) {
    openStartupDialog();
    return;
  }
  if (application_ == nullptr) {
    sendEvent(UIEV_SHUTDOWN);
    return;
  }
  continueAfterLoad(false);
}

void ControlObjectWindow::attachAtStart() {
  const uint16_t rc = ProcessTK(services())
                          .attach(static_cast<uint32_t>(decimal(attachProcessId)), 0,
                                  debuggeeProgram.empty() ? nullptr : debuggeeProgram.c_str());
  // Used up by this attempt, whether or not it succeeded, so a later start does not attach to the
  // same id again.
  attachProcessId.clear();
  finishAttachAtStart(rc, true);
}

void ControlObjectWindow::autoAttachAtStart() {
  const uint16_t rc = ProcessTK(services())
                          .attach(static_cast<uint32_t>(decimal(autoAttachProcessId)),
                                  static_cast<uint32_t>(decimal(autoAttachValue)), nullptr);
  autoAttachProcessId.clear();
  autoAttachValue.clear();
  autoAttached = 1;
  // Passing false keeps an automatic attach from running the program, even when runAtStart is set.
  finishAttachAtStart(rc, false);
}

void ControlObjectWindow::finishAttachAtStart(uint16_t rc, bool mayRun) {
  if (isFailedPreparation(rc, false)) {
    openStartupDialog();
    return;
  }
  // The attach may have been made by id alone, so the engine is asked for the program name.
  debuggeeProgram = InfoTK(services()).programName();
  if (application_ == nullptr) {
    sendEvent(UIEV_SHUTDOWN);
    return;
  }
  syncEngineBreakpointSettings();
  if (mayRun && runAtStart != 0)
    runAtStartOrBeep();
  attachedToProcess = 1;
}

void ControlObjectWindow::noteMachineLevel() {
  // Remembers the last program noted, so repeated starts of the same one do not show the message
  // again.
  if (debuggeeProgram.empty() || debuggeeProgram == machineLevelNoted)
    return;
  char note[1024];
  const DWORD length = OrxDebugImageNote(debuggeeProgram.c_str(), note, sizeof note);
  // Zero means no note. A length of 1024 or more does not fit the buffer with its terminator, so
  // the longest note shown has 1023 characters.
  if (length == 0 || length >= sizeof note)
    return;
  machineLevelNoted = debuggeeProgram;
  showInformationText(note + resourceText(TEXT_MACHINE_LEVEL), IWindow::desktopWindow(), false);
}

// Decides what happens to a loaded program: request a run, show where it stands, or start it.
// Returns true only for the direct start. The caller must have checked that application_ is set,
// since it is used here without a test.
bool ControlObjectWindow::continueAfterLoad(bool fullRule) {
  syncEngineBreakpointSettings();
  noteMachineLevel();

  const EngineFeatures &features = *engineFeatures_;
  const auto showWhereItStands = [this] {
    if (!application_->showCurrentLocation())
      reportFatalError("OBWIN1.1", 0);
  };
  bool started = false;
  if (runAtStart != 0) {
    runAtStartOrBeep();
  } else if (settingsManager->startupSettings(true).initialStop != 0 &&
             features.canShowStatusInfo() == 0 &&
             (!fullRule || features.hasStartupOption30() != 0)) {
    showWhereItStands();
  } else {
    application_->startProgram();
    started = true;
  }
  if (sessionWindow != nullptr)
    sessionWindow->setToolBarStopped(1);
  return started;
}
