// MonitorProfileRecord: a monitor window in a debuggee's profile, one class
// for the four kinds (the code tells which): the program monitor and a
// thread's local-variables monitor at the top level, a program view's own
// and pop-up monitors inside the view's record. It keeps the window's
// settings and state and the monitored expressions with their locations.
#pragma once

#include "bindings/program_location.hpp"
#include "monitors/monitor_model.hpp"
#include "profile/profile_record.hpp"
#include "settings/monitor_settings.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One monitored expression and where it is evaluated.
struct MonitorExpressionEntry {
  std::string expressionText;
  ProgramLocation location;
  std::string text2, text3, text4;

  // Resolves the location in the session of SERVICES.
  void resolve(SessionServices &services) { location.resolve(services); }
  void read(ProfileInputStream &stream);
  void write(ProfileOutputStream &stream) const;
};

class LocalsMonitorWindow;
class MonitorWindowBase;
class PopupMonitorWindow;
class ProgramMonitorWindow;
class ViewMonitorWindow;

class MonitorProfileRecord : public ProfileRecord,
                             public SavedMonitorsRecord,
                             public SavedMonitorWindowRecord {
public:
  // The least a saved entry takes in the file: an empty text, an empty
  // location and three empty texts.
  static constexpr uint64_t leastEntryBytes = 4 + 30 + 3 * 4;

  // Empty, of CODE (42244 to 42247).
  explicit MonitorProfileRecord(uint16_t code);
  MonitorProfileRecord(uint16_t code, const MonitorWindowSettings &settings, int32_t maximized,
                       int32_t minimized);
  // From a live window: its settings part and frame state, and (but for
  // the locals monitor) the expressions it monitors, in list order.
  explicit MonitorProfileRecord(ProgramMonitorWindow &window);
  explicit MonitorProfileRecord(ViewMonitorWindow &window);
  explicit MonitorProfileRecord(PopupMonitorWindow &window);
  explicit MonitorProfileRecord(LocalsMonitorWindow &window);

  // Appends ENTRY when its location's context word is 1; drops it
  // otherwise. True when kept.
  bool addEntry(MonitorExpressionEntry entry);
  const std::vector<MonitorExpressionEntry> &entries() const { return entries_; }

  // 42244 restores the program monitor, 42247 the thread's locals monitor;
  // the view's own monitors are restored with their view, so any other code
  // is the fatal "P2.1".
  void restore(DebuggeeProcess &process) override;
  void writeBody(ProfileOutputStream &stream) const override;
  // A count the rest of the file cannot hold fails the stream.
  void readBody(ProfileInputStream &stream) override;

  // The saved expressions as the monitor model opens them again.
  const std::vector<MonitorModel::SavedMonitor> &savedMonitors() const override;
  // ---- SavedMonitorWindowRecord: the window built from the record ----
  const MonitorWindowSettings &settingsPart() const override { return windowSettings; }
  bool wasMaximized() const override { return maximized != 0; }
  bool wasMinimized() const override { return minimized != 0; }
  int32_t placementMode() const override { return popupByte; }

  MonitorWindowSettings windowSettings;
  int32_t maximized = 0;
  int32_t minimized = 0;
  int32_t threadId = 0;
  uint8_t popupByte = 0;

private:
  void fillFrom(MonitorWindowBase &window, bool withEntries);

  std::vector<MonitorExpressionEntry> entries_;
  mutable std::vector<MonitorModel::SavedMonitor> saved_;
};
