// The program monitor of a process.
#include "program_monitor_window.hpp"

#include "control_object.hpp"
#include "engine_capabilities.hpp"
#include "error_reporting.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <windows.h>

namespace {

// The object lives until the process ends, so kindSettings can hand out a reference even when
// there is no control object or settings manager. What is written to it then lasts for this run
// only.
ProgramMonitorSettings &fallbackSettings() {
  static ProgramMonitorSettings settings(false);
  return settings;
}

// The settings manager is asked afresh on each call, so callers read and write the live record
// rather than a copy.
ProgramMonitorSettings &kindSettings() {
  if (theControlObject != nullptr && theControlObject->settingsManager)
    return theControlObject->settingsManager->programMonitorSettings(true);
  return fallbackSettings();
}

MonitorWindowBase::Options optionsOf(const MonitorWindowSettings &settings) {
  MonitorWindowBase::Options options;
  options.toolBar = settings.toolBar != 0;
  options.flyOverHelp = settings.flyOverHelp != 0;
  options.infoArea = settings.infoArea != 0;
  options.statusColumn = settings.firstPaneVisible != 0;
  options.locationColumn = settings.secondPaneVisible != 0;
  // A stored split of zero or less counts as unset and becomes 40 percent; a stored 25 stays 25.
  options.splitPercentage = settings.splitPercent > 0.0F ? settings.splitPercent : 40.0F;
  return options;
}

} // namespace

CascadeRecord &ProgramMonitorWindow::placement() {
  // One record serves all program monitors, so the cascade position carries over from one window
  // to the next. With a caption 23 pixels high the steps are 23 across and -23 vertically.
  static CascadeRecord record = [] {
    CascadeRecord made;
    const long caption = GetSystemMetrics(SM_CYCAPTION);
    made.horizontalStep = caption;
    made.verticalStep = -caption;
    return made;
  }();
  // New windows open where the settings last put one.
  const IRectangle &rect = kindSettings().windowRect;
  // Only a record with no width and no height is filled from the settings. Once it holds a
  // rectangle, later calls leave it alone and the cascade goes on from there.
  if (record.x1 == record.x2 && record.y1 == record.y2) {
    record.x1 = rect.minPoint().x();
    record.y1 = rect.minPoint().y();
    record.x2 = rect.maxPoint().x();
    record.y2 = rect.maxPoint().y();
  }
  return record;
}

ProgramMonitorWindow::ProgramMonitorWindow(DebuggeeProcess &process, MonitorModel &model,
                                           const ProfileRecord *)
    : MonitorWindowBase(resourceId, nullptr, placement(), windowsMenu, optionsOf(kindSettings()),
                        nullptr),
      process_(process), model_(model) {
  setTitleParts(resourceText(17201));
  const unsigned long style =
      theControlObject != nullptr && theControlObject->settingsManager
          ? theControlObject->settingsManager->generalSettings(true).toolBarStyle()
          : 0;
  Options options = optionsOf(kindSettings());
  if (options.toolBar)
    setToolBar(true, style, true);
  options.toolBar = false;
  applyOptions(options);
  show();
}

ProgramMonitorWindow::~ProgramMonitorWindow() = default;

MonitorWindowSettings &ProgramMonitorWindow::monitorSettings() { return kindSettings(); }

void ProgramMonitorWindow::buildToolBar(unsigned long style) {
  addToolBarButton(toolBarId, style, deleteAllCommand, 26023);
  addToolBarButton(toolBarId, style, deleteSelectedCommand, 26022);
  addToolBarButton(toolBarId, style, nextRepresentationCommand, 26024);
  addToolBarButton(toolBarId, style, sessionWindowCommand, 26013);
  // With an engine that can halt, the run button also gets the halt command and bitmap as its
  // second pair.
  if (EngineCapabilities().canHalt() != 0)
    addToolBarButton(toolBarId, style, runCommand, runBitmap, haltCommand, haltBitmap);
  else
    addToolBarButton(toolBarId, style, runCommand, runBitmap);
}

void ProgramMonitorWindow::saveWindowPlacement() { saveWindowSettings(kindSettings()); }

bool ProgramMonitorWindow::closeRequested() {
  // While a request is pending the close is refused with a beep, before any setting or monitor is
  // touched.
  if (theControlObject != nullptr && theControlObject->isRequestPending()) {
    beep();
    return true;
  }
  // A repeated close request is swallowed here, so the monitors are closed and the deletion is
  // posted only once.
  if (closing_)
    return true;
  closing_ = true;
  // The split is read while the monitors are still open, before closeAllMonitors changes the
  // window's contents.
  kindSettings().splitPercent = container().splitPercentage();
  closeAllMonitors();
  // The window goes once the events of the replies are done.
  model_.postDeleteWindow(*this);
  return true;
}
