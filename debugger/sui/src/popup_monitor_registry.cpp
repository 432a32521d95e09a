// The pop-up monitors of a program view, and the view's own monitor.
#include "view_monitors.hpp"

#include "program_view_window.hpp"

// Gives up ownership of a view's pop-up by index, or returns null past the end, and keeps the
// view's own monitor.
std::unique_ptr<PopupMonitorWindow> PopupMonitorRegistry::removeAt(size_t index) {
  if (index >= monitors_.size())
    return nullptr;
  // Moved out before the erase, so the window survives it.
  std::unique_ptr<PopupMonitorWindow> taken = std::move(monitors_[index]);
  monitors_.erase(monitors_.begin() + static_cast<std::ptrdiff_t>(index));
  return taken;
}

void ProgramViewWindow::setViewMonitor(std::unique_ptr<ViewMonitorWindow> monitor) {
  viewMonitor_ = std::move(monitor);
}

// Made on first use.
PopupMonitorRegistry &ProgramViewWindow::popupMonitorRegistry() {
  if (!popups_)
    popups_ = std::make_unique<PopupMonitorRegistry>();
  return *popups_;
}
