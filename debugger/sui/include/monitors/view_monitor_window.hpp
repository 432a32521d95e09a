// ViewMonitorWindow: the one monitor window of a program view (engine
// monitor type 1). Its title names the view, the part and the thread, and
// it goes with its view.
#pragma once

#include "bindings/module_part_tks.hpp"
#include "monitors/view_owned_monitor_window.hpp"

#include <string>

class ViewMonitorWindow : public ViewOwnedMonitorWindow {
public:
  // The window's monitor record, for its view's record.
  std::unique_ptr<ProfileRecord> profileRecord() const override;
  static constexpr unsigned long resourceId = 5000, toolBarId = 5090;
  static constexpr unsigned long titlePrefixText = 17200, threadLabelText = 17216;

  // VIEW's own monitor window, shown at once unless RECORD keeps it
  // minimised or maximised; VIEW takes it as its own.
  ViewMonitorWindow(ProgramViewWindow &view, MonitorModel &model, const ProfileRecord *record);
  ~ViewMonitorWindow() override;

  ProgramViewWindow &view() const { return view_; }
  // "prefix - view: part - thread:id", made once.
  void setTitle();
  // Texts 17200 and 17216, read once for every view monitor.
  static void loadTitleTexts();
  static void setDefaultRect(const IRectangle &rect);
  static CascadeRecord &placement();

  // ---- MonitorWindowSite ----
  int windowKind() const override { return viewKind; }
  const MonitorCommandIds &commandIds() const override { return viewMonitorIds; }

  // ---- MonitorWindowBase ----
  MonitorWindowSettings &monitorSettings() override;
  std::unique_ptr<MonitorWindowSettings> newDefaultSettings() const override;
  void buildToolBar(unsigned long style) override;
  unsigned long flyOverTextId() const override { return 17826; }
  unsigned long infoAreaTextId() const override { return 17827; }
  // Rectangle, split percentage and always-on-top into the settings.
  void saveWindowPlacement() override;

protected:
  // Refused with a beep while a request is pending; else the split goes
  // into the settings, the monitors close and the window goes.
  bool closeRequested() override;

private:
  static std::string &titlePrefix();
  static std::string &threadLabel();

  ProgramViewWindow &view_;
  PartTK partNames_;
};
