// ProgramMonitorWindow: the monitors of engine monitor type 0 of one
// process, at most one window per process.
#pragma once

#include "monitors/monitor_window_base.hpp"

#include <ikeyboard.hpp>

class DebuggeeProcess;
class MonitorModel;
class ProfileRecord;

class ProgramMonitorWindow : public MonitorWindowBase {
public:
  static constexpr unsigned long resourceId = 5100, windowsMenu = 5170, toolBarId = 5190;
  // Commands of the tool bar.
  static constexpr unsigned long deleteAllCommand = 5122, deleteSelectedCommand = 5121,
                                 nextRepresentationCommand = 5603, sessionWindowCommand = 5602,
                                 runCommand = 5600, haltCommand = 5601;

  ProgramMonitorWindow(DebuggeeProcess &process, MonitorModel &model, const ProfileRecord *record);
  ~ProgramMonitorWindow() override;

  int windowKind() const override { return programKind; }
  const MonitorCommandIds &commandIds() const override { return programMonitorIds; }
  MonitorWindowSettings &monitorSettings() override;
  void buildToolBar(unsigned long style) override;
  unsigned long flyOverTextId() const override { return 17823; }
  unsigned long infoAreaTextId() const override { return 17824; }
  void saveWindowPlacement() override;
  // Hands the window's monitor record in when the process keeps window
  // records.
  void saveToProfile() override;
  std::unique_ptr<MonitorWindowSettings> newDefaultSettings() const override;

  DebuggeeProcess &process() const { return process_; }
  // The kind's placement of new windows, from SERVICES' settings.
  static CascadeRecord &placement(const SessionServices &services);

protected:
  bool closeRequested() override;

private:
  // F9 toggles always on top and keeps the flag in the settings; the key
  // passes on.
  class OnTopKey : public IKeyboardHandler {
  public:
    explicit OnTopKey(ProgramMonitorWindow &window) : window_(window) {}

  protected:
    bool virtualKeyPress(IKeyboardEvent &event) override;

  private:
    ProgramMonitorWindow &window_;
  };

  DebuggeeProcess &process_;
  MonitorModel &model_;
  OnTopKey onTopKey_{*this};
};
