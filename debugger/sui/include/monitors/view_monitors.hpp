// The monitor windows a program view owns: its own monitor (engine monitor
// type 1) and its pop-up monitors. The data windows build the windows; the
// view shows, hides and saves them with itself, and is their one owner: the
// monitor model asks the view (or its registry) to delete one.
#pragma once

#include "profile/profile_record.hpp"

#include <cstddef>
#include <memory>
#include <vector>

class IFont;
class MonitorWindowSite;
class ProgramViewWindow;
class SessionServices;

// The window options a program view passes on to the monitors it owns,
// with the tool-bar style and update flag the view was given.
enum class WindowOption {
  showToolBar,
  removeToolBar,
  changeToolBarStyle,
  refreshToolBar,
  updateToolBar,
  showInfoArea,
  hideInfoArea,
  enableFlyOverHelp,
  disableFlyOverHelp
};

class OwnedMonitorWindow {
public:
  virtual ~OwnedMonitorWindow() = default;
  virtual void applyWindowOption(WindowOption option, unsigned long style, int update) = 0;
  // The view shows or hides its monitors with itself.
  virtual void showWithView() = 0;
  virtual void hideWithView() = 0;
  virtual void setWindowFont(const IFont &font) = 0;
  // The monitor's record (its body goes into the view's record).
  virtual std::unique_ptr<ProfileRecord> profileRecord() const = 0;
  // The window as the monitor model knows it (none: not a monitor window
  // of the model's).
  virtual MonitorWindowSite *monitorSite() { return nullptr; }
};

// The view's pop-up monitors, in the order they came, and where the next
// one goes.
class PopupMonitorRegistry {
public:
  // VIEW's frame owns the pop-ups; the next place starts at the rectangle
  // of SERVICES' pop-up settings (its minimum x and maximum y).
  explicit PopupMonitorRegistry(const SessionServices &services, ProgramViewWindow *view = nullptr);
  // Deletes the pop-ups one by one, first to last.
  ~PopupMonitorRegistry();
  PopupMonitorRegistry(const PopupMonitorRegistry &) = delete;
  PopupMonitorRegistry &operator=(const PopupMonitorRegistry &) = delete;

  ProgramViewWindow *view() const { return view_; }
  bool isEmpty() const { return monitors_.empty(); }
  size_t count() const { return monitors_.size(); }
  void add(std::unique_ptr<OwnedMonitorWindow> monitor) { monitors_.push_back(std::move(monitor)); }
  const std::vector<std::unique_ptr<OwnedMonitorWindow>> &monitors() const { return monitors_; }
  // Takes the monitor at INDEX out (none past the end).
  std::unique_ptr<OwnedMonitorWindow> removeAt(size_t index);
  // Deletes MONITOR when it is one of the registry's; false when not.
  bool destroy(const OwnedMonitorWindow &monitor);

  long nextX = 0, nextY = 0;

private:
  ProgramViewWindow *view_;
  std::vector<std::unique_ptr<OwnedMonitorWindow>> monitors_;
};
