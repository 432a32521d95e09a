// ProgramMonitorWindow: the monitors of engine monitor type 0 of one
// process, at most one window per process.
#pragma once

#include "monitor_window_base.hpp"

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

  DebuggeeProcess &process() const { return process_; }
  // The kind's placement of new windows.
  static CascadeRecord &placement();

protected:
  bool closeRequested() override;

private:
  DebuggeeProcess &process_;
  MonitorModel &model_;
};
