// The local-variables monitor of a thread.
#include "monitors/locals_monitor_window.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "monitors/monitor_container.hpp"
#include "monitors/monitor_items.hpp"
#include "profile/monitor_profile_record.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <windows.h>

namespace {

// Shows the local variables of one thread in a monitor window that opens and closes its monitor in
// the engine by thread id. Options, placement and saved changes go through one settings object for
// the kind, shared by its windows. Once an update first brings a monitor, the top row is selected.
// Closing runs through the base class, which has the model delete the window later.
LocalsMonitorSettings &kindSettings(const SessionServices &services) {
  if (SettingsManager *manager = services.settingsManager())
    return manager->localsMonitorSettings(true);
  // Static because a reference is returned; without a settings manager, changes last as long as
  // the program runs.
  static LocalsMonitorSettings fallback(false);
  return fallback;
}

// The record's settings part, else the kind's; the status column is never
// shown here.
MonitorWindowBase::Options kindOptionsFor(const SessionServices &services,
                                          const ProfileRecord *record) {
  return MonitorWindowBase::optionsFor(record, kindSettings(services), false);
}

} // namespace

CascadeRecord &LocalsMonitorWindow::placement(const SessionServices &services) {
  // One record serves all windows of this kind, and captionCascade runs only on the first call.
  static CascadeRecord record = captionCascade();
  // New windows open where the settings last put one.
  return placementFrom(record, kindSettings(services).windowRect);
}

LocalsMonitorWindow::LocalsMonitorWindow(DebuggeeThread &thread, MonitorModel &model,
                                         bool openInEngine)
    : LocalsMonitorWindow(thread, model, nullptr, openInEngine) {}

// The base class is built first, so its arguments use the thread parameter; thread_ is not set yet
// at that point.
LocalsMonitorWindow::LocalsMonitorWindow(DebuggeeThread &thread, MonitorModel &model,
                                         const ProfileRecord *record, bool openInEngine)
    : MonitorWindowBase(thread.process().services(), resourceId, storedRectOf(record),
                        placement(thread.process().services()), windowsMenu,
                        kindOptionsFor(thread.process().services(), record), nullptr),
      thread_(thread), model_(model) {
  setTitleParts(resourceText(17202) + " - " + resourceText(17216) + ":" +
                std::to_string(thread_.threadId()));
  // The options are worked out a second time because the base constructor took only the columns
  // and the split from them.
  applyOptions(kindOptionsFor(services(), record));
  // No status column in this kind.
  prepareMenuBar(5292, 5291);
  if (openInEngine)
    this->openInEngine();
  // The window is shown here only if the record restored no frame state.
  if (!restoreSavedFrameState(record))
    show();
}

LocalsMonitorWindow::~LocalsMonitorWindow() = default;

void LocalsMonitorWindow::openInEngine() { toolkit_.openLocals(thread_.threadId()); }

MonitorWindowSettings &LocalsMonitorWindow::monitorSettings() { return kindSettings(services()); }

void LocalsMonitorWindow::buildToolBar(unsigned long style) {
  addToolBarButton(toolBarId, style, deleteSelectedCommand, 26022);
  addToolBarButton(toolBarId, style, 5603, 26024);
  addToolBarButton(toolBarId, style, 5602, 26013);
  addRunButton(toolBarId, style);
}

void LocalsMonitorWindow::saveWindowPlacement() { saveWindowSettings(kindSettings(services())); }

std::unique_ptr<MonitorWindowSettings> LocalsMonitorWindow::newDefaultSettings() const {
  return std::make_unique<LocalsMonitorSettings>(true);
}

// Takes effect once. An update that leaves the container empty does not set filled_, so the next
// one tries again; later updates leave the user's selection alone.
void LocalsMonitorWindow::afterUpdateEnded() {
  if (filled_)
    return;
  MonitorContainerEntry *first = container().firstMonitor();
  if (first == nullptr)
    return;
  filled_ = true;
  // The arrow keys and the Monitors menu act on a row from the start.
  IContainerObject *top = first->root().row();
  // Earlier selections are cleared first, so the top row ends up as the only one selected.
  for (IContainerObject *selected : container().selectedObjects())
    container().setSelected(selected, false);
  container().setSelected(top, true);
  container().setCursor(top);
  container().scrollToObject(top);
}

bool LocalsMonitorWindow::closeRequested() {
  // The engine is told only if no request is pending and the window is not closing already.
  return closeThrough(model_, [this] { toolkit_.closeLocals(thread_.threadId()); });
}

void LocalsMonitorWindow::saveToProfile() {
  DebuggeeProcess &process = thread_.process();
  // The record is built from the live window, so this has to run before the window is destroyed.
  if (process.savesWindowRecords())
    process.addProfileRecord(std::make_unique<MonitorProfileRecord>(*this));
}
