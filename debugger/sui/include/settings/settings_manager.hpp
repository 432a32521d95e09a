// SettingsManager: every settings record of the run, made on first use,
// and the settings file that keeps them from one run to the next.
#pragma once

#include "settings/settings_record.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class BreakpointsWindowSettings;
class CommandLogSettings;
class StatusInfoSettings;
class EngineFeatures;
class RegistersWindowSettings;
class StackWindowSettings;
class StorageWindowSettings;
class ExceptionSettings;
class EnvironmentSettings;
class GeneralSettings;
class IFont;
class LocalsMonitorSettings;
class MonitorDialogSettings;
class MonitorWindowSettings;
class PopupMonitorSettings;
class ProgramMonitorSettings;
class ViewMonitorSettings;
class MessageQueueSettings;
class ProcessSettings;
class ProgramViewSettings;
class SourcePathSettings;
class RepresentationSettings;
class StartupSettings;

class SettingsManager {
public:
  static constexpr uint32_t signature = 0xA55A0193;
  static constexpr int slotCount = 20;
  // Slot numbers, in the order of the file.
  enum Slot : int {
    breakpointsSlot = 1,
    messageQueueSlot = 2,
    representationSlot = 3,
    generalSlot = 4,
    exceptionSlot = 5,
    localsMonitorSlot = 6,
    monitorDialogSlot = 7,
    programMonitorSlot = 8,
    viewMonitorSlot = 9,
    popupMonitorSlot = 10,
    processSlot = 11,
    stackSlot = 12,
    storageSlot = 13,
    startupSlot = 14,
    programViewSlot = 15,
    registersSlot = 16,
    commandLogSlot = 17,
    environmentSlot = 18,
    sourcePathSlot = 19,
    statusInfoSlot = 20,
  };

  explicit SettingsManager(EngineFeatures &features);
  ~SettingsManager();
  SettingsManager(const SettingsManager &) = delete;
  SettingsManager &operator=(const SettingsManager &) = delete;

  // Each makes its record on the first call (with its defaults when
  // WITH_DEFAULTS) and answers the same one from then on. A kind the
  // engine does not offer is reported as fatal; the record is still made.
  BreakpointsWindowSettings &breakpointsSettings(bool withDefaults);
  MessageQueueSettings &messageQueueSettings(bool withDefaults);
  RepresentationSettings &representationSettings(bool withDefaults);
  GeneralSettings &generalSettings(bool withDefaults);
  ExceptionSettings &exceptionSettings(bool withDefaults);
  LocalsMonitorSettings &localsMonitorSettings(bool withDefaults);
  MonitorDialogSettings &monitorDialogSettings(bool withDefaults);
  ProgramMonitorSettings &programMonitorSettings(bool withDefaults);
  ViewMonitorSettings &viewMonitorSettings(bool withDefaults);
  PopupMonitorSettings &popupMonitorSettings(bool withDefaults);
  ProcessSettings &processSettings(bool withDefaults);
  StackWindowSettings &stackSettings(bool withDefaults);
  StorageWindowSettings &storageSettings(bool withDefaults);
  StartupSettings &startupSettings(bool withDefaults);
  ProgramViewSettings &programViewSettings(bool withDefaults);
  RegistersWindowSettings &registersSettings(bool withDefaults);
  CommandLogSettings &commandLogSettings(bool withDefaults);
  StatusInfoSettings &statusInfoSettings(bool withDefaults);
  EnvironmentSettings &environmentSettings(bool withDefaults);
  SourcePathSettings &sourcePathSettings(bool withDefaults);

  bool holds(int slot) const { return slots_[slot - 1] != nullptr; }

  // Reads a settings block and sends the engine its options again. A block
  // without the signature changes nothing.
  ProfileInputStream &load(ProfileInputStream &stream);
  ProfileOutputStream &save(ProfileOutputStream &stream) const;
  // Reads FILE_NAME; a missing file reads nothing.
  void loadFile(const std::string &fileName);
  // Writes FILE_NAME in full or not at all; false when it could not.
  bool saveFile(const std::string &fileName) const;

  void setInfoAreaForAllWindows(bool on);
  void setFlyOverHelpForAllWindows(bool on);
  void setToolBarForAllWindows(bool on);
  void setFontForAllWindows(const IFont &font);

private:
  using Gate = int (EngineFeatures::*)() const;
  template <typename Record>
  Record &record(int slot, bool withDefaults, Gate gate = nullptr, const char *location = nullptr);
  // The record of SLOT for reading a block into; none for a kind this
  // program does not keep yet.
  SettingsRecord *recordForLoading(int slot);
  void afterLoading(int slot);
  // The window kinds' records in the order the all-windows operations take
  // them, each made with defaults when new; kinds the engine does not offer
  // are left out.
  enum class FrameOption { toolBar, flyOverHelp, infoArea };
  void setFrameOptionForAllWindows(FrameOption option, bool on);

  EngineFeatures &engineFeatures_;
  std::array<std::unique_ptr<SettingsRecord>, slotCount> slots_;
};
