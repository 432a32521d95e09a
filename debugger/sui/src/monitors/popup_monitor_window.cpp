// A pop-up monitor of a program view.
#include "monitors/popup_monitor_window.hpp"

#include "model/debuggee_process.hpp"
#include "profile/monitor_profile_record.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_manager.hpp"
#include "views/program_view_window.hpp"
#include <imenu.hpp>

#include <windows.h>

#include <algorithm>

namespace {

// Shows expressions in pop-up windows that a program view owns, sized to their content and stacked
// up the screen. The constructor settles the close rule and tells the model about it. The window
// gets its title and is shown in afterMonitorAdded(), which also fits and places it unless it came
// from a profile record. When an update leaves no monitors, afterUpdateEnded() asks the model to
// delete the window. Settings come from the settings manager, or from a static fallback when there
// is none.
PopupMonitorSettings &kindSettings(const SessionServices &services) {
  if (SettingsManager *manager = services.settingsManager())
    return manager->popupMonitorSettings(true);
  static PopupMonitorSettings fallback(false);
  return fallback;
}

uint32_t monitorDefaults(const SessionServices &services) {
  if (SettingsManager *manager = services.settingsManager())
    return manager->monitorDialogSettings(true).choices;
  return MonitorDialogSettings::defaultChoices;
}

IWindow *ownerOf(PopupMonitorRegistry *registry) {
  return registry != nullptr ? registry->view() : nullptr;
}

} // namespace

// The single static record is refilled from the remembered rectangle on each call, so a reference
// kept from an earlier call changes too.
CascadeRecord &PopupMonitorWindow::placement() {
  static CascadeRecord record = captionCascade();
  const IRectangle rect = rememberedWindowRect(WindowKind::popupMonitor);
  record.x1 = rect.minPoint().x();
  record.y1 = rect.minPoint().y();
  record.x2 = rect.maxPoint().x();
  record.y2 = rect.maxPoint().y();
  return record;
}

void PopupMonitorWindow::setDefaultRect(const IRectangle &rect) {
  rememberWindowRect(WindowKind::popupMonitor, rect);
}

// Only bits 1 to 3 count, and exactly one of them must be set. For example, 0x05 masks to 0x04 and
// gives closePart, while 0x00 or 0x06 matches no case and is reported as an error.
PopupMonitorWindow::CloseMode PopupMonitorWindow::closeModeOf(uint32_t defaults) {
  switch (defaults & 0x0E) {
  case 0x02:
    return closeKeep;
  case 0x04:
    return closePart;
  case 0x08:
    return closeRun;
  default:
    reportFatalError("P1.1", 0);
    return closeKeep;
  }
}

// The width is held between two limits, but the height is only capped: a short pop-up stays short.
void PopupMonitorWindow::fitSize(long &width, long &height) {
  width = std::clamp(width, minWidth, maxWidth);
  height = std::min(height, maxHeight);
}

// Stacks each pop-up directly above the last one, in the same column. With nextY at 300 and
// heights of 120, the tops are 180 and 60; the next would be -60, so on a screen 768 high it
// starts again at 648.
IPoint PopupMonitorWindow::nextPlace(PopupMonitorRegistry &registry, long height) {
  long y = registry.nextY - height;
  if (y < 0)
    y = GetSystemMetrics(SM_CYSCREEN) - height;
  registry.nextY = y;
  return IPoint(registry.nextX, y);
}

PopupMonitorWindow::PopupMonitorWindow(PopupMonitorRegistry *registry, MonitorModel &model,
                                       const ProfileRecord *record)
    : ViewOwnedMonitorWindow(model, resourceId, storedRectOf(record), placement(),
                             optionsFor(record, kindSettings(model.process().services()), true),
                             ownerOf(registry)),
      registry_(registry), restored_(record != nullptr) {
  prepareMenuBar();
  const SavedMonitorWindowRecord *saved = savedWindowOf(record);
  const int32_t stored = saved != nullptr ? saved->placementMode() : -1;
  // A stored mode out of range (a damaged profile) takes the defaults' rule.
  if (stored >= closeKeep && stored <= closeRun)
    closeMode_ = static_cast<CloseMode>(stored);
  else
    closeMode_ = closeModeOf(monitorDefaults(services()));
  // A closeKeep window joins neither of the model's lists.
  if (closeMode_ == closePart)
    model.addPartPopup(*this);
  else if (closeMode_ == closeRun)
    model.addRunPopup(*this);
  // Pop-ups are not among the debugger's windows.
  if (saved != nullptr && saved->wasMaximized())
    maximize();
  services().unregisterWindow(this);
}

// The model forgets the window's close rule as it goes.
PopupMonitorWindow::~PopupMonitorWindow() = default;

MonitorWindowSettings &PopupMonitorWindow::monitorSettings() { return kindSettings(services()); }

std::unique_ptr<MonitorWindowSettings> PopupMonitorWindow::newDefaultSettings() const {
  return std::make_unique<PopupMonitorSettings>(true);
}

void PopupMonitorWindow::afterMonitorAdded() {
  MonitorContainerEntry *first = container().firstMonitor();
  if (first == nullptr) {
    reportFatalError("P1.2", 0);
    return;
  }
  setTitle(first->expression().c_str());
  setTitleParts(first->expression());
  // The window is shown with an empty rectangle first, so that nothing appears at a wrong size
  // before fitAndPlace() gives it the real one.
  if (!restored_)
    moveSizeTo(IRectangle());
  IWindow::show(true);
  // From here on showWithView() may bring the window back with its view.
  shown_ = true;
  if (!restored_)
    fitAndPlace();
}

// Measures the frame by asking what surrounds a 100 by 100 client area. If that is 108 by 127 with
// a caption of 19, both borders are 4, and a preferred 200 by 60 becomes 208 by 107 (60 + 19 + 20
// + 8) before fitSize() applies its limits.
void PopupMonitorWindow::fitAndPlace() {
  const MonitorContainer::Preferred preferred = container().preferredSize();
  // The frame around a client area, from the frame's own metrics.
  const IRectangle client(IPoint(0, 0), IPoint(100, 100));
  const ISize framed = frameRectFor(client).size();
  const long caption = GetSystemMetrics(SM_CYCAPTION);
  const long borderX = (framed.width() - 100) / 2;
  const long borderY = std::max(0L, (framed.height() - 100 - caption) / 2);
  long width = preferred.width + 2 * borderX;
  long height = preferred.height + caption + 20 + 2 * borderY;
  fitSize(width, height);
  // A window without a registry has no stack to join and opens at the origin.
  const IPoint at = registry_ != nullptr ? nextPlace(*registry_, height) : IPoint(0, 0);
  moveSizeTo(IRectangle(at, IPoint(at.x() + width, at.y() + height)));
  container().setDetailsViewSplit(&container().nameColumn(), preferred.splitPosition);
}

void PopupMonitorWindow::afterUpdateEnded() {
  if (doomed_ || container().monitorCount() != 0)
    return;
  // Set before posting, so that further updates of the empty window do not post a second deletion.
  doomed_ = true;
  model().postDeleteWindow(*this);
}

void PopupMonitorWindow::saveWindowPlacement() {
  IRectangle rect;
  int maximized = 0, minimized = 0;
  // The two state flags are read only because the call needs them; just the rectangle is stored.
  restoreRect(rect, maximized, minimized);
  // The settings tell the placement of new pop-ups.
  kindSettings(services()).setRect(rect);
}

// Returns true on both paths. While a request is pending the close is refused with a beep;
// otherwise only the monitors are closed here, and the window itself goes through
// afterUpdateEnded().
bool PopupMonitorWindow::closeRequested() {
  if (services().isRequestPending()) {
    beep();
    return true;
  }
  closeAllMonitors();
  return true;
}

std::unique_ptr<ProfileRecord> PopupMonitorWindow::profileRecord() const {
  return std::make_unique<MonitorProfileRecord>(const_cast<PopupMonitorWindow &>(*this));
}
