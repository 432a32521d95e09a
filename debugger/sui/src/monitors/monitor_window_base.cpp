// The common frame of the monitor windows.
#include "monitors/monitor_window_base.hpp"

#include "monitor_window_handlers.hpp"

#include "profile/monitor_profile_record.hpp"
#include "services/engine_capabilities.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"

#include <windows.h>

// Forms the frame shared by the monitor windows and keeps its visible parts, the window's own
// flags, the menu check marks and the settings of its kind in step. Options come from a saved
// profile record if there is one and otherwise from the kind's settings; the constructor builds
// the container from them, and applyOptions adds the remaining parts later. For the tool bar,
// fly-over help and info area, one flag says the part exists now and another that it is wanted, so
// a part can be taken down without losing the choice. Closing goes through the engine first and
// leaves destruction to the model's posted event.
MonitorWindowBase::Options MonitorWindowBase::optionsOf(const MonitorWindowSettings &settings,
                                                        bool statusColumn) {
  Options options;
  options.toolBar = settings.toolBar != 0;
  options.flyOverHelp = settings.flyOverHelp != 0;
  options.infoArea = settings.infoArea != 0;
  // The column needs both a window kind that has one and a setting that shows it.
  options.statusColumn = statusColumn && settings.firstPaneVisible != 0;
  options.locationColumn = settings.secondPaneVisible != 0;
  // Zero or less counts as not set: 0 gives 40, while 25 stays 25.
  options.splitPercentage = settings.splitPercent > 0.0F ? settings.splitPercent : 40.0F;
  return options;
}

// Gives null both for a null record and for a record of another class. The functions that take a
// record rely on this to fall back to the kind's settings.
const SavedMonitorWindowRecord *MonitorWindowBase::savedWindowOf(const ProfileRecord *record) {
  return dynamic_cast<const SavedMonitorWindowRecord *>(record);
}

// The pointer leads into the record itself, so it is good only as long as the record lives.
const IRectangle *MonitorWindowBase::storedRectOf(const ProfileRecord *record) {
  const SavedMonitorWindowRecord *saved = savedWindowOf(record);
  return saved != nullptr ? &saved->settingsPart().windowRect : nullptr;
}

MonitorWindowBase::Options MonitorWindowBase::optionsFor(const ProfileRecord *record,
                                                         const MonitorWindowSettings &kind,
                                                         bool statusColumn) {
  if (const SavedMonitorWindowRecord *saved = savedWindowOf(record))
    return restoredOptionsOf(saved->settingsPart(), statusColumn);
  return optionsOf(kind, statusColumn);
}

MonitorWindowBase::Options
MonitorWindowBase::restoredOptionsOf(const MonitorWindowSettings &settingsPart, bool statusColumn) {
  Options options = optionsOf(settingsPart, statusColumn);
  // Font and colors are filled only for a saved window. Left empty, they make applyOptions keep
  // the container's font and fillProfileRecord take the kind's colors.
  options.font = settingsPart.font;
  options.colorA = settingsPart.colorA;
  options.colorB = settingsPart.colorB;
  return options;
}

unsigned long MonitorWindowBase::generalToolBarStyle(const SessionServices &services) {
  SettingsManager *manager = services.settingsManager();
  return manager != nullptr ? manager->generalSettings(true).toolBarStyle() : 0;
}

CascadeRecord MonitorWindowBase::captionCascade() {
  CascadeRecord made;
  // One step is the height of a caption: at 23 pixels the steps are 23 across and -23 down the
  // record's vertical axis.
  const long caption = GetSystemMetrics(SM_CYCAPTION);
  made.horizontalStep = caption;
  made.verticalStep = -caption;
  return made;
}

CascadeRecord &MonitorWindowBase::placementFrom(CascadeRecord &record,
                                                const IRectangle &settingsRect) {
  // A record whose corners coincide, such as 0,0,0,0, counts as unset and takes the settings'
  // rectangle. Any other record is returned unchanged, so a position already in it wins.
  if (record.x1 == record.x2 && record.y1 == record.y2) {
    record.x1 = settingsRect.minPoint().x();
    record.y1 = settingsRect.minPoint().y();
    record.x2 = settingsRect.maxPoint().x();
    record.y2 = settingsRect.maxPoint().y();
  }
  return record;
}

MonitorWindowBase::MonitorWindowBase(SessionServices &services, unsigned long resourceId,
                                     const IRectangle *rect, CascadeRecord &placement,
                                     unsigned long windowsMenuId, const Options &options,
                                     IWindow *owner)
    : DebuggerFrameWindow(services, resourceId, rect, IFrameWindow::defaultStyle, 17201, placement,
                          windowsMenuId, noMenuId, owner),
      services_(services), colorA_(options.colorA), colorB_(options.colorB) {
  // The container takes this frame as its parent, so it can only be made once the base class is
  // complete.
  container_ = std::make_unique<MonitorContainer>(*this, this, services_, options.statusColumn,
                                                  options.locationColumn, options.splitPercentage,
                                                  colorA_, colorB_);
  setClient(container_.get());
  closeHandler_.handleEventsFor(this);
  attachCommandHandlers(resourceId);
  constructing_ = false;
}

MonitorWindowBase::~MonitorWindowBase() {
  detachCommandHandlers();
  closeHandler_.stopHandlingEventsFor(this);
  // The frame lets go of its client before the container is destroyed, so it does not hold a
  // pointer to a dead window.
  setClient(nullptr);
  container_.reset();
}

// The constructor does not call this, so the code that creates the window has to. It only switches
// parts on; an option that is false leaves its part as it is.
void MonitorWindowBase::applyOptions(const Options &options) {
  if (options.toolBar)
    setToolBar(true, generalToolBarStyle(services_), true);
  // Not a chosen font: the kind's settings keep theirs.
  if (options.font)
    container_->setFont(*options.font);
  if (options.infoArea)
    setInfoArea(true, true);
  if (options.flyOverHelp)
    setFlyOverHelp(true, true);
}

bool MonitorWindowBase::restoreSavedFrameState(const ProfileRecord *record) {
  const SavedMonitorWindowRecord *saved = savedWindowOf(record);
  if (saved == nullptr)
    return false;
  // Maximized is tested first and wins if both are recorded. A false result means that the frame's
  // state was left alone.
  if (saved->wasMaximized()) {
    maximize();
    return true;
  }
  if (saved->wasMinimized()) {
    minimize();
    return true;
  }
  return false;
}

void MonitorWindowBase::prepareMenuBar(unsigned long removedA, unsigned long removedB) {
  if (!menuBar_)
    return;
  const MonitorCommandIds &ids = commandIds();
  markItem(ids.infoAreaId, infoAreaShown_);
  markItem(ids.toolBarId, toolBarShown_);
  markItem(ids.flyOverHelpId, flyOverHelpOn_);
  markItem(ids.statusColumnId, container_->isStatusColumnShown());
  markItem(ids.locationColumnId, container_->isLocationColumnShown());
  // Zero stands for no item. The hasItem test lets this run again on a menu whose items are
  // already gone.
  for (const unsigned long removed : {removedA, removedB})
    if (removed != 0 && menuBar_->hasItem(removed))
      menuBar_->deleteItem(removed);
  if (ids.helpMenuId != 0)
    buildHelpMenu(*menuBar_, ids.helpMenuId);
}

void MonitorWindowBase::markItem(unsigned long item, bool on) {
  // Id 0 means there is no such command. Because a missing menu bar is accepted too, the set
  // functions can run before the menu exists.
  if (menuBar_ && item != 0 && menuBar_->hasItem(item))
    menuBar_->checkItem(item, on);
}

void MonitorWindowBase::setWindowFont(const IFont &font) {
  fontChosen_ = true;
  container_->setFont(font);
  container_->handlePresentationChange(MonitorContainer::fontChanged);
}

// toolBarPresent_ says a bar exists now; toolBarShown_ is the choice that the menu and the profile
// record show. Switching off without update clears only the first, so the choice outlives the
// removal.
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
    markItem(commandIds().toolBarId, true);
    return;
  }
  // Off with update also after a removal without one (the flag was kept).
  if (!toolBarPresent_ && !(update && toolBarShown_))
    return;
  if (toolBarPresent_)
    removeToolBar(style);
  toolBarPresent_ = false;
  if (update) {
    toolBarShown_ = false;
    settings.toolBar = 0;
    markItem(commandIds().toolBarId, false);
  }
}

// Follows the same two-flag scheme as setToolBar. After switching off without update,
// flyOverHelpOn_ stays true and fillProfileRecord still records the help as on.
void MonitorWindowBase::setFlyOverHelp(bool on, bool update) {
  MonitorWindowSettings &settings = monitorSettings();
  if (on && !flyOverPresent_) {
    enableFlyOverHelp(flyOverTextId());
    flyOverPresent_ = true;
    flyOverHelpOn_ = true;
    settings.flyOverHelp = 1;
    markItem(commandIds().flyOverHelpId, true);
  } else if (!on && (flyOverPresent_ || (update && flyOverHelpOn_))) {
    if (flyOverPresent_)
      disableFlyOverHelp(update ? 1 : 0);
    flyOverPresent_ = false;
    if (update) {
      flyOverHelpOn_ = false;
      settings.flyOverHelp = 0;
      markItem(commandIds().flyOverHelpId, false);
    }
  }
}

// When switching on, update is not looked at: the choice, the setting and the check mark are set
// whenever the area is newly shown.
void MonitorWindowBase::setInfoArea(bool on, bool update) {
  MonitorWindowSettings &settings = monitorSettings();
  if (on && !infoAreaPresent_) {
    showInfoArea(infoAreaTextId());
    infoAreaPresent_ = true;
    infoAreaShown_ = true;
    settings.infoArea = 1;
    markItem(commandIds().infoAreaId, true);
  } else if (!on && (infoAreaPresent_ || (update && infoAreaShown_))) {
    if (infoAreaPresent_)
      hideInfoArea();
    infoAreaPresent_ = false;
    if (update) {
      infoAreaShown_ = false;
      settings.infoArea = 0;
      markItem(commandIds().infoAreaId, false);
    }
  }
}

void MonitorWindowBase::saveWindowSettings(MonitorWindowSettings &settings) {
  IRectangle rect;
  int maximized = 0, minimized = 0;
  // The maximized and minimized results are dropped here; fillProfileRecord is the one that passes
  // them on.
  restoreRect(rect, maximized, minimized);
  settings.setRect(rect);
  settings.splitPercent = container_->splitPercentage();
  // treeFlag holds the container's always-on-top value, here and in the profile record.
  settings.treeFlag = container_->alwaysOnTop();
}

void MonitorWindowBase::fillProfileRecord(MonitorWindowSettings &settingsPart, int32_t &maximized,
                                          int32_t &minimized) {
  IRectangle rect;
  int isMaximized = 0, isMinimized = 0;
  restoreRect(rect, isMaximized, isMinimized);
  maximized = isMaximized;
  minimized = isMinimized;
  settingsPart.setRect(rect);
  const MonitorWindowSettings &kind = monitorSettings();
  // The window's own color is saved if it has one, otherwise the kind's current color, so the
  // record is complete either way.
  settingsPart.colorA = colorA_.value_or(kind.colorA);
  settingsPart.colorB = colorB_.value_or(kind.colorB);
  settingsPart.font = container_->font();
  // Saves the choices and not what is on screen, so a part taken down without update is still
  // recorded as shown.
  settingsPart.toolBar = toolBarShown_ ? 1 : 0;
  settingsPart.flyOverHelp = flyOverHelpOn_ ? 1 : 0;
  settingsPart.infoArea = infoAreaShown_ ? 1 : 0;
  settingsPart.firstPaneVisible = container_->isStatusColumnShown() ? 1 : 0;
  settingsPart.secondPaneVisible = container_->isLocationColumnShown() ? 1 : 0;
  settingsPart.splitPercent = container_->splitPercentage();
  settingsPart.treeFlag = container_->alwaysOnTop();
}

void MonitorWindowBase::setStatusColumnVisible(bool on) {
  // Stopping when nothing changes avoids needless container work. After this test the container,
  // the check mark and the setting change together.
  if (container_->isStatusColumnShown() == on)
    return;
  container_->showStatusColumn(on);
  markItem(commandIds().statusColumnId, on);
  monitorSettings().firstPaneVisible = on ? 1 : 0;
}

void MonitorWindowBase::setLocationColumnVisible(bool on) {
  if (container_->isLocationColumnShown() == on)
    return;
  container_->showLocationColumn(on);
  markItem(commandIds().locationColumnId, on);
  monitorSettings().secondPaneVisible = on ? 1 : 0;
}

void MonitorWindowBase::setAlwaysOnTop(bool force) {
  // With force the window goes on top whatever its state, and a repeated call changes nothing.
  // Without force the call is a toggle.
  if (force) {
    IFrameWindow::setAlwaysOnTop(true);
    container_->setAlwaysOnTopFlag(1);
    return;
  }
  const bool onTop = isAlwaysOnTop();
  IFrameWindow::setAlwaysOnTop(!onTop);
  container_->setAlwaysOnTopFlag(container_->alwaysOnTop() != 0 ? 0 : 1);
}

std::unique_ptr<MonitorWindowSettings> MonitorWindowBase::newDefaultSettings() const {
  // With null, restoreDefaultSettings returns before it touches the window, so a kind of window
  // has to supply its own defaults for that command to act.
  return nullptr;
}

void MonitorWindowBase::restoreDefaultSettings() {
  const std::unique_ptr<MonitorWindowSettings> defaults = newDefaultSettings();
  if (!defaults)
    return;
  hide();
  const IRectangle &r = defaults->windowRect;
  if (isMaximized() || isMinimized()) {
    // The rectangle the frame gets back; a maximised one goes back to it now.
    const bool maximized = isMaximized();
    WINDOWPLACEMENT placement{};
    // Windows requires the length before the call. Reading the placement first keeps its other
    // fields, so only the normal rectangle is replaced.
    placement.length = sizeof placement;
    GetWindowPlacement(handle(), &placement);
    placement.rcNormalPosition =
        RECT{static_cast<LONG>(r.minPoint().x()), static_cast<LONG>(r.minPoint().y()),
             static_cast<LONG>(r.maxPoint().x()), static_cast<LONG>(r.maxPoint().y())};
    SetWindowPlacement(handle(), &placement);
    if (maximized)
      restore();
  } else {
    moveSizeTo(r);
  }
  container_->setFont(defaults->font);
  // Without colors of its own the window saves the kind's, which are set to the defaults below.
  colorA_.reset();
  colorB_.reset();
  setInfoArea(defaults->infoArea != 0, true);
  setToolBar(false, generalToolBarStyle(services_), true);
  setFlyOverHelp(false, true);
  setStatusColumnVisible(defaults->firstPaneVisible != 0);
  setLocationColumnVisible(defaults->secondPaneVisible != 0);
  // These assignments must follow the calls above, since those write the same settings: setToolBar
  // has just put 0 in toolBar, and the default value has to be the last one written.
  MonitorWindowSettings &settings = monitorSettings();
  settings.colorA = defaults->colorA;
  settings.colorB = defaults->colorB;
  settings.font = defaults->font;
  settings.toolBar = defaults->toolBar;
  settings.flyOverHelp = defaults->flyOverHelp;
  settings.infoArea = defaults->infoArea;
  settings.firstPaneVisible = defaults->firstPaneVisible;
  settings.secondPaneVisible = defaults->secondPaneVisible;
  settings.splitPercent = defaults->splitPercent;
  settings.treeFlag = defaults->treeFlag;
  settings.setRect(defaults->windowRect);
  show();
}

// Returns true on every path, so the caller sees the close as dealt with even when the window
// stays open.
bool MonitorWindowBase::closeThrough(MonitorModel &model,
                                     const std::function<void()> &closeInEngine) {
  if (services_.isRequestPending()) {
    beep();
    return true;
  }
  // A second close while the first is under way is swallowed, so the engine is asked once and the
  // window is posted for deletion once.
  if (closing_)
    return true;
  closing_ = true;
  // The split is read before the engine closes the monitors, while the container is still as the
  // user left it.
  monitorSettings().splitPercent = container_->splitPercentage();
  closeInEngine();
  // Posted and not done here, because this code still runs in a member of the window that is to be
  // destroyed.
  model.postDeleteWindow(*this);
  return true;
}

void MonitorWindowBase::addRunButton(unsigned long toolBarId, unsigned long style) {
  // An engine that can halt gets a button with a second id and bitmap, 5601 and haltBitmap, beside
  // the run pair. Otherwise the button has the run pair alone.
  if (EngineCapabilities().canHalt() != 0)
    addToolBarButton(toolBarId, style, 5600, runBitmap, 5601, haltBitmap);
  else
    addToolBarButton(toolBarId, style, 5600, runBitmap);
}
