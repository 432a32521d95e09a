// The program monitor of a process.
#include "monitors/program_monitor_window.hpp"

#include "model/debuggee_process.hpp"
#include "profile/monitor_profile_record.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <windows.h>

namespace {

// Runs the monitor window that belongs to a whole process rather than to one view. The constructor
// takes its options from a profile record or the kind's settings, restores the frame state, and
// attaches the key handler before showing the window. The always-on-top state travels through
// treeFlag in the settings: the key handler and closeRequested() write it, and the next window
// reads it. The destructor writes the profile record, so the process must outlive the window.
ProgramMonitorSettings &fallbackSettings() {
  static ProgramMonitorSettings settings(false);
  return settings;
}

// Callers write through this reference as well as read. Without a manager the changes land in the
// static fallback, which all program monitors then share until the program ends.
ProgramMonitorSettings &kindSettings(const SessionServices &services) {
  if (SettingsManager *manager = services.settingsManager())
    return manager->programMonitorSettings(true);
  return fallbackSettings();
}

// The record's settings part, else the kind's.
MonitorWindowBase::Options kindOptionsFor(const SessionServices &services,
                                          const ProfileRecord *record) {
  return MonitorWindowBase::optionsFor(record, kindSettings(services), true);
}

} // namespace

CascadeRecord &ProgramMonitorWindow::placement(const SessionServices &services) {
  static CascadeRecord record = captionCascade();
  // New windows open where the settings last put one.
  return placementFrom(record, kindSettings(services).windowRect);
}

ProgramMonitorWindow::ProgramMonitorWindow(DebuggeeProcess &process, MonitorModel &model,
                                           const ProfileRecord *record)
    : MonitorWindowBase(process.services(), resourceId, storedRectOf(record),
                        placement(process.services()), windowsMenu,
                        kindOptionsFor(process.services(), record), nullptr),
      process_(process), model_(model) {
  setTitleParts(resourceText(17201));
  applyOptions(kindOptionsFor(services(), record));
  prepareMenuBar(5192, 5191);
  // A maximised or minimised restore keeps its state and is not put on top.
  if (!restoreSavedFrameState(record) && kindSettings(services()).treeFlag != 0)
    setAlwaysOnTop(true);
  // The handler is attached to the frame and to the container, and the destructor detaches it from
  // both.
  onTopKey_.handleEventsFor(this);
  onTopKey_.handleEventsFor(&container());
  show();
}

// A window the user closed has closed its monitors already: its record
// keeps none; one deleted with its process keeps them.
ProgramMonitorWindow::~ProgramMonitorWindow() {
  // Saved first, while the window and its container are still whole for the record to read.
  saveToProfile();
  onTopKey_.stopHandlingEventsFor(&container());
  onTopKey_.stopHandlingEventsFor(this);
}

// Acts on the press of F9 and ignores its release. It only ever turns always-on-top off, and it
// returns false even then, so the key stays available to other handlers.
bool ProgramMonitorWindow::OnTopKey::virtualKeyPress(IKeyboardEvent &event) {
  if (event.isUpTransition() || event.virtualKey() != IVirtualKeys::f9)
    return false;
  window_.setAlwaysOnTop(false);
  // The state is read back from the container after the change, so the next window opens the same
  // way.
  kindSettings(window_.services()).treeFlag = window_.container().alwaysOnTop();
  return false;
}

MonitorWindowSettings &ProgramMonitorWindow::monitorSettings() { return kindSettings(services()); }

void ProgramMonitorWindow::buildToolBar(unsigned long style) {
  addToolBarButton(toolBarId, style, deleteAllCommand, 26023);
  addToolBarButton(toolBarId, style, deleteSelectedCommand, 26022);
  addToolBarButton(toolBarId, style, nextRepresentationCommand, 26024);
  addToolBarButton(toolBarId, style, sessionWindowCommand, 26013);
  addRunButton(toolBarId, style);
}

void ProgramMonitorWindow::saveWindowPlacement() { saveWindowSettings(kindSettings(services())); }

std::unique_ptr<MonitorWindowSettings> ProgramMonitorWindow::newDefaultSettings() const {
  return std::make_unique<ProgramMonitorSettings>(true);
}

// The on-top state is stored before the monitors are closed. Both steps sit in the action handed
// to closeThrough(), which gets the model as well.
bool ProgramMonitorWindow::closeRequested() {
  return closeThrough(model_, [this] {
    kindSettings(services()).treeFlag = container().alwaysOnTop();
    closeAllMonitors();
  });
}

// Does nothing when the process keeps no window records; otherwise the process takes ownership of
// the new record.
void ProgramMonitorWindow::saveToProfile() {
  if (process_.savesWindowRecords())
    process_.addProfileRecord(std::make_unique<MonitorProfileRecord>(*this));
}
