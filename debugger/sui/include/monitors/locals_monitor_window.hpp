// LocalsMonitorWindow: the local variables of one thread, each a monitor of
// engine monitor type 3; at most one window per thread.
#pragma once

#include "monitors/monitor_window_base.hpp"

class DebuggeeThread;
class MonitorModel;
class ProfileRecord;

class LocalsMonitorWindow : public MonitorWindowBase {
public:
  static constexpr unsigned long resourceId = 5200, windowsMenu = 5270, toolBarId = 5290;
  static constexpr unsigned long deleteSelectedCommand = 5221;

  // With OPENINENGINE the engine is asked to open the thread's locals.
  LocalsMonitorWindow(DebuggeeThread &thread, MonitorModel &model, bool openInEngine);
  // Restored from RECORD (none: a new window): its rectangle, frame state,
  // frame options, font, colours, column and split.
  LocalsMonitorWindow(DebuggeeThread &thread, MonitorModel &model, const ProfileRecord *record,
                      bool openInEngine);
  ~LocalsMonitorWindow() override;
  // Asks the engine to open the thread's locals; the reply's new monitors
  // come to the thread's window.
  void openInEngine();

  int windowKind() const override { return localsKind; }
  const MonitorCommandIds &commandIds() const override { return localsMonitorIds; }
  MonitorWindowSettings &monitorSettings() override;
  void buildToolBar(unsigned long style) override;
  unsigned long flyOverTextId() const override { return 17829; }
  unsigned long infoAreaTextId() const override { return 17830; }
  void saveWindowPlacement() override;
  // Hands the window's monitor record in when the process keeps window
  // records.
  void saveToProfile() override;
  std::unique_ptr<MonitorWindowSettings> newDefaultSettings() const override;

  DebuggeeThread &thread() const { return thread_; }
  // The kind's placement of new windows, from SERVICES' settings.
  static CascadeRecord &placement(const SessionServices &services);

  // Once the window's first rows are in, the first has the keyboard cursor.
  void afterUpdateEnded() override;

protected:
  bool closeRequested() override;

private:
  DebuggeeThread &thread_;
  MonitorModel &model_;
  MonitorTK toolkit_{services()};
  bool filled_ = false;
};
