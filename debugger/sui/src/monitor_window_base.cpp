// The common frame of the monitor windows.
#include "monitor_window_base.hpp"

#include "monitor_window_handlers.hpp"

#include "control_object.hpp"
#include "engine_capabilities.hpp"
#include "error_reporting.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <windows.h>

// Gives the monitor windows their shared frame: a container as client, optional bars and help, a
// remembered placement and an orderly close. Stored settings become Options, whose columns and
// split go to the container at construction, while the bars follow through applyOptions. Changes
// are written back to the settings object that monitorSettings supplies for the kind of window. A
// split of zero or less is replaced by 40 percent.
MonitorWindowBase::Options MonitorWindowBase::optionsOf(const MonitorWindowSettings &settings,
                                                        bool statusColumn) {
  Options options;
  options.toolBar = settings.toolBar != 0;
  options.flyOverHelp = settings.flyOverHelp != 0;
  options.infoArea = settings.infoArea != 0;
  options.statusColumn = statusColumn && settings.firstPaneVisible != 0;
  options.locationColumn = settings.secondPaneVisible != 0;
  options.splitPercentage = settings.splitPercent > 0.0F ? settings.splitPercent : 40.0F;
  return options;
}

unsigned long MonitorWindowBase::generalToolBarStyle() {
  return theControlObject != nullptr && theControlObject->settingsManager
             ? theControlObject->settingsManager->generalSettings(true).toolBarStyle()
             : 0;
}

// Both steps are one caption height with opposite signs: a caption of 19 pixels gives 19 and -19.
CascadeRecord MonitorWindowBase::captionCascade() {
  CascadeRecord made;
  const long caption = GetSystemMetrics(SM_CYCAPTION);
  made.horizontalStep = caption;
  made.verticalStep = -caption;
  return made;
}

CascadeRecord &MonitorWindowBase::placementFrom(CascadeRecord &record,
                                                const IRectangle &settingsRect) {
  // A rectangle whose corners coincide counts as not yet set and is filled from the settings. Once
  // it has an extent, later calls leave it alone, so the settings only supply the starting place.
  if (record.x1 == record.x2 && record.y1 == record.y2) {
    record.x1 = settingsRect.minPoint().x();
    record.y1 = settingsRect.minPoint().y();
    record.x2 = settingsRect.maxPoint().x();
    record.y2 = settingsRect.maxPoint().y();
  }
  return record;
}

// Leaves out the bars: they need monitorSettings and buildToolBar of the derived window, whose own
// constructor calls applyOptions.
MonitorWindowBase::MonitorWindowBase(unsigned long resourceId, const IRectangle *rect,
                                     CascadeRecord &placement, unsigned long windowsMenuId,
                                     const Options &options, IWindow *owner)
    : DebuggerFrameWindow(resourceId, rect, IFrameWindow::defaultStyle, 17201, placement,
                          windowsMenuId, noMenuId, owner) {
  container_ = std::make_unique<MonitorContainer>(*this, this, options.statusColumn,
                                                  options.locationColumn, options.splitPercentage);
  setClient(container_.get());
  closeHandler_.handleEventsFor(this);
  attachCommandHandlers(resourceId);
}

// Undoes the constructor. The client is cleared before the container is deleted, so the frame does
// not keep a pointer to a destroyed window.
MonitorWindowBase::~MonitorWindowBase() {
  detachCommandHandlers();
  closeHandler_.stopHandlingEventsFor(this);
  setClient(nullptr);
  container_.reset();
}

// Only switches things on; an option that is off leaves the window as it is.
void MonitorWindowBase::applyOptions(const Options &options) {
  if (options.toolBar)
    setToolBar(true, 0, true);
  if (options.infoArea)
    setInfoArea(true, true);
  if (options.flyOverHelp)
    setFlyOverHelp(true, true);
}

void MonitorWindowBase::setWindowFont(const IFont &font) { container_->setFont(font); }

// Separates whether the bar exists now from whether the user wants it. Removal without update
// drops the bar but keeps the shown flag and the setting, while switching on records both whatever
// update says.
void MonitorWindowBase::setToolBar(bool on, unsigned long style, bool update) {
  MonitorWindowSettings &settings = monitorSettings();
  if (on) {
    // A removal without update kept the flag: the bar comes back all the same.
    if (toolBarPresent_)
      return;
    buildToolBar(style);
    toolBarPresent_ = true;
    toolBarShown_ = true;
    settings.toolBar = 1;
    return;
  }
  if (!toolBarPresent_)
    return;
  removeToolBar(style);
  toolBarPresent_ = false;
  if (update) {
    toolBarShown_ = false;
    settings.toolBar = 0;
  }
}

// Does nothing when the state already matches; as with the tool bar, update matters only for
// switching off.
void MonitorWindowBase::setFlyOverHelp(bool on, bool update) {
  MonitorWindowSettings &settings = monitorSettings();
  if (on && !flyOverPresent_) {
    enableFlyOverHelp(flyOverTextId());
    flyOverPresent_ = true;
    flyOverHelpOn_ = true;
    settings.flyOverHelp = 1;
  } else if (!on && flyOverPresent_) {
    disableFlyOverHelp(update ? 1 : 0);
    flyOverPresent_ = false;
    if (update) {
      flyOverHelpOn_ = false;
      settings.flyOverHelp = 0;
    }
  }
}

// The setting changes on a removal only if update is set, so a temporary removal is not
// remembered.
void MonitorWindowBase::setInfoArea(bool on, bool update) {
  MonitorWindowSettings &settings = monitorSettings();
  if (on && !infoAreaPresent_) {
    showInfoArea(infoAreaTextId());
    infoAreaPresent_ = true;
    infoAreaShown_ = true;
    settings.infoArea = 1;
  } else if (!on && infoAreaPresent_) {
    hideInfoArea();
    infoAreaPresent_ = false;
    if (update) {
      infoAreaShown_ = false;
      settings.infoArea = 0;
    }
  }
}

void MonitorWindowBase::saveWindowSettings(MonitorWindowSettings &settings) {
  IRectangle rect;
  int maximized = 0, minimized = 0;
  // Only the rectangle is kept; the maximized and minimized flags are required by the call but not
  // stored.
  restoreRect(rect, maximized, minimized);
  settings.setRect(rect);
  settings.splitPercent = container_->splitPercentage();
}

// Reports the close request as handled on every path. The window is still running its own code
// here, so its deletion is posted to the model instead of done at once.
bool MonitorWindowBase::closeThrough(MonitorModel &model,
                                     const std::function<void()> &closeInEngine) {
  if (theControlObject != nullptr && theControlObject->isRequestPending()) {
    beep();
    return true;
  }
  if (closing_)
    return true;
  // Set before the engine call, so a second close request arriving during it does nothing.
  closing_ = true;
  monitorSettings().splitPercent = container_->splitPercentage();
  closeInEngine();
  model.postDeleteWindow(*this);
  return true;
}

void MonitorWindowBase::addRunButton(unsigned long toolBarId, unsigned long style) {
  // An engine that can halt gets a button with a second bitmap and text for halting; otherwise it
  // only runs.
  if (EngineCapabilities().canHalt() != 0)
    addToolBarButton(toolBarId, style, 5600, runBitmap, 5601, haltBitmap);
  else
    addToolBarButton(toolBarId, style, 5600, runBitmap);
}
