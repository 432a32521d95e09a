// The monitor windows a program view owns: its own monitor (engine monitor
// type 1) and its pop-up monitors. The data windows build the windows; the
// view shows, hides and saves them with itself.
#pragma once

#include "profile/profile_record.hpp"

#include <cstddef>
#include <memory>
#include <vector>

class IFont;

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
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void setWindowFont(const IFont &font) = 0;
  // The monitor's record (its body goes into the view's record).
  virtual std::unique_ptr<ProfileRecord> profileRecord() const = 0;
};

// The view's own monitor.
class ViewMonitorWindow : public OwnedMonitorWindow {};
// A pop-up monitor of the view.
class PopupMonitorWindow : public OwnedMonitorWindow {};

// The view's pop-up monitors, in the order they came.
class PopupMonitorRegistry {
public:
  bool isEmpty() const { return monitors_.empty(); }
  size_t count() const { return monitors_.size(); }
  void add(std::unique_ptr<PopupMonitorWindow> monitor) { monitors_.push_back(std::move(monitor)); }
  const std::vector<std::unique_ptr<PopupMonitorWindow>> &monitors() const { return monitors_; }
  // Takes the monitor at INDEX out (none past the end).
  std::unique_ptr<PopupMonitorWindow> removeAt(size_t index);

private:
  std::vector<std::unique_ptr<PopupMonitorWindow>> monitors_;
};
