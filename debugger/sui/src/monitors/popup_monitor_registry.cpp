// The pop-up monitors of a program view, and the view's own monitor.
#include "monitors/view_monitors.hpp"

#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/monitor_tree.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/settings_manager.hpp"
#include "views/program_view_window.hpp"

#include <algorithm>

PopupMonitorRegistry::PopupMonitorRegistry(const SessionServices &services, ProgramViewWindow *view)
    : view_(view) {
  monitors_.reserve(100);
  SettingsManager *manager = services.settingsManager();
  if (manager == nullptr)
    return;
  const IRectangle &rect = manager->popupMonitorSettings(true).windowRect;
  nextX = rect.minPoint().x();
  nextY = rect.maxPoint().y();
}

PopupMonitorRegistry::~PopupMonitorRegistry() {
  while (!monitors_.empty()) {
    std::unique_ptr<OwnedMonitorWindow> first = std::move(monitors_.front());
    monitors_.erase(monitors_.begin());
    first.reset();
  }
}

std::unique_ptr<OwnedMonitorWindow> PopupMonitorRegistry::removeAt(size_t index) {
  if (index >= monitors_.size())
    return nullptr;
  std::unique_ptr<OwnedMonitorWindow> taken = std::move(monitors_[index]);
  monitors_.erase(monitors_.begin() + static_cast<std::ptrdiff_t>(index));
  return taken;
}

bool PopupMonitorRegistry::destroy(const OwnedMonitorWindow &monitor) {
  const auto at = std::find_if(monitors_.begin(), monitors_.end(),
                               [&monitor](const auto &held) { return held.get() == &monitor; });
  if (at == monitors_.end())
    return false;
  // Out of the collection first: the window's destructor may look at it.
  std::unique_ptr<OwnedMonitorWindow> taken = std::move(*at);
  monitors_.erase(at);
  taken.reset();
  return true;
}

void ProgramViewWindow::setViewMonitor(std::unique_ptr<OwnedMonitorWindow> monitor) {
  // The old one goes after the view stopped naming it.
  std::unique_ptr<OwnedMonitorWindow> old = std::move(viewMonitor_);
  viewMonitor_ = std::move(monitor);
  old.reset();
}

PopupMonitorRegistry &ProgramViewWindow::popupMonitorRegistry() {
  if (!popups_)
    popups_ = std::make_unique<PopupMonitorRegistry>(thread().process().services(), this);
  return *popups_;
}

void ProgramViewWindow::releaseMonitors() {
  // A monitor asked for from this view and not yet come is not placed here.
  DebuggeeProcess &process = thread().process();
  if (process.hasMonitorTree())
    process.monitorTree()->forgetView(*this);
  viewMonitor_.reset();
  popups_.reset();
}
