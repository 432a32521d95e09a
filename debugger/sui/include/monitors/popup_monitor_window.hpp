// PopupMonitorWindow: one expression monitored in a pop-up from a program
// view (engine monitor type 2). It sizes itself to its monitor, stands below
// the view's previous pop-up, goes when it holds no monitor, and may close
// by itself when execution resumes or the thread stops in another part.
#pragma once

#include "monitors/view_owned_monitor_window.hpp"

#include <cstdint>

class PopupMonitorWindow : public ViewOwnedMonitorWindow {
public:
  // The window's monitor record, for its view's record.
  std::unique_ptr<ProfileRecord> profileRecord() const override;
  static constexpr unsigned long resourceId = 5300;
  enum CloseMode : uint8_t { closeKeep = 0, closePart = 1, closeRun = 2 };
  static constexpr long minWidth = 150, maxWidth = 400, maxHeight = 400;

  // A new pop-up of REGISTRY's view (none: it has no owner), hidden until
  // its monitor is added. RECORD: the pop-up is restored from a profile.
  PopupMonitorWindow(PopupMonitorRegistry *registry, MonitorModel &model,
                     const ProfileRecord *record);
  ~PopupMonitorWindow() override;

  // The close mode the monitor options word DEFAULTS names; another mode
  // is the fatal "P1.1" (and keeps the pop-up).
  static CloseMode closeModeOf(uint32_t defaults);
  // The frame size a content of WIDTH x HEIGHT (frame included) is given.
  static void fitSize(long &width, long &height);
  // Where a pop-up of HEIGHT goes in REGISTRY: at its nextX, just above its
  // nextY (from the screen's far edge when that would cross 0); nextY
  // follows.
  static IPoint nextPlace(PopupMonitorRegistry &registry, long height);
  // The rectangle new pop-ups are placed from.
  static void setDefaultRect(const IRectangle &rect);
  static CascadeRecord &placement();

  CloseMode closeMode() const { return closeMode_; }
  bool isRestored() const { return restored_; }
  PopupMonitorRegistry *registry() const { return registry_; }

  // ---- MonitorWindowSite ----
  int windowKind() const override { return popupKind; }
  const MonitorCommandIds &commandIds() const override { return popupMonitorIds; }
  PopupMonitorRegistry *popupOwner() const override { return registry_; }
  void afterMonitorAdded() override;
  void afterUpdateEnded() override;

  // ---- MonitorWindowBase: a pop-up has no tool bar, info area or help ----
  MonitorWindowSettings &monitorSettings() override;
  std::unique_ptr<MonitorWindowSettings> newDefaultSettings() const override;
  void buildToolBar(unsigned long) override {}
  unsigned long flyOverTextId() const override { return 0; }
  unsigned long infoAreaTextId() const override { return 0; }
  void showToolBar(unsigned long) override {}
  void hideToolBar(unsigned long, int) override {}
  void changeToolBarStyle(unsigned long) override {}
  void turnFlyOverHelpOn() override {}
  void turnFlyOverHelpOff(int) override {}
  void turnInfoAreaOn() override {}
  void turnInfoAreaOff(int) override {}
  // Only the rectangle is kept, which new pop-ups are then placed from.
  void saveWindowPlacement() override;

protected:
  // Refused with a beep while a request is pending; else the monitors close
  // and the window goes when it is empty.
  bool closeRequested() override;

private:
  void fitAndPlace();

  PopupMonitorRegistry *registry_;
  CloseMode closeMode_ = closeKeep;
  bool restored_ = false;
  bool doomed_ = false;
};
