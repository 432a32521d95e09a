// The settings records of the run and their file.
#include "settings/settings_manager.hpp"

#include "bindings/engine_option_tks.hpp"
#include "bindings/heap_check_tk.hpp"
#include "bindings/source_path_tk.hpp"
#include "services/engine_features.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/general_settings.hpp"
#include "settings/log_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/replacing_write.hpp"
#include "settings/settings_defaults.hpp"
#include "settings/startup_settings.hpp"
#include "settings/window_settings.hpp"

SettingsManager::SettingsManager(EngineFeatures &features) : engineFeatures_(features) {}

SettingsManager::~SettingsManager() {
  // Slots 1 to 19 in order, then 20.
  for (auto &slot : slots_)
    slot.reset();
}

template <typename Record>
Record &SettingsManager::record(int slot, bool withDefaults, Gate gate, const char *location) {
  if (gate != nullptr && (engineFeatures_.*gate)() == 0)
    reportFatalError(location, 0);
  std::unique_ptr<SettingsRecord> &held = slots_[slot - 1];
  if (!held)
    held = std::make_unique<Record>(withDefaults);
  return static_cast<Record &>(*held);
}

BreakpointsWindowSettings &SettingsManager::breakpointsSettings(bool withDefaults) {
  return record<BreakpointsWindowSettings>(breakpointsSlot, withDefaults);
}
StackWindowSettings &SettingsManager::stackSettings(bool withDefaults) {
  return record<StackWindowSettings>(stackSlot, withDefaults, &EngineFeatures::hasStackWindow,
                                     "SETMAN 1.3");
}
StorageWindowSettings &SettingsManager::storageSettings(bool withDefaults) {
  return record<StorageWindowSettings>(storageSlot, withDefaults, &EngineFeatures::hasStorageWindow,
                                       "SETMAN 1.3");
}
RegistersWindowSettings &SettingsManager::registersSettings(bool withDefaults) {
  return record<RegistersWindowSettings>(registersSlot, withDefaults,
                                         &EngineFeatures::hasRegistersWindow, "SETMAN 1.4");
}
CommandLogSettings &SettingsManager::commandLogSettings(bool withDefaults) {
  return record<CommandLogSettings>(commandLogSlot, withDefaults,
                                    &EngineFeatures::hasCommandLogWindow, "SETMAN 1.5");
}
StatusInfoSettings &SettingsManager::statusInfoSettings(bool withDefaults) {
  return record<StatusInfoSettings>(statusInfoSlot, withDefaults);
}
MessageQueueSettings &SettingsManager::messageQueueSettings(bool withDefaults) {
  return record<MessageQueueSettings>(messageQueueSlot, withDefaults);
}
RepresentationSettings &SettingsManager::representationSettings(bool withDefaults) {
  return record<RepresentationSettings>(representationSlot, withDefaults);
}
GeneralSettings &SettingsManager::generalSettings(bool withDefaults) {
  return record<GeneralSettings>(generalSlot, withDefaults);
}
ExceptionSettings &SettingsManager::exceptionSettings(bool withDefaults) {
  return record<ExceptionSettings>(exceptionSlot, withDefaults,
                                   &EngineFeatures::hasExceptionFiltering, "SETMAN 1.1");
}
LocalsMonitorSettings &SettingsManager::localsMonitorSettings(bool withDefaults) {
  return record<LocalsMonitorSettings>(localsMonitorSlot, withDefaults,
                                       &EngineFeatures::hasLocalsMonitor, "SETMAN 1.2");
}
MonitorDialogSettings &SettingsManager::monitorDialogSettings(bool withDefaults) {
  return record<MonitorDialogSettings>(monitorDialogSlot, withDefaults);
}
ProgramMonitorSettings &SettingsManager::programMonitorSettings(bool withDefaults) {
  return record<ProgramMonitorSettings>(programMonitorSlot, withDefaults);
}
ViewMonitorSettings &SettingsManager::viewMonitorSettings(bool withDefaults) {
  return record<ViewMonitorSettings>(viewMonitorSlot, withDefaults);
}
PopupMonitorSettings &SettingsManager::popupMonitorSettings(bool withDefaults) {
  return record<PopupMonitorSettings>(popupMonitorSlot, withDefaults);
}
ProcessSettings &SettingsManager::processSettings(bool withDefaults) {
  return record<ProcessSettings>(processSlot, withDefaults);
}
StartupSettings &SettingsManager::startupSettings(bool withDefaults) {
  return record<StartupSettings>(startupSlot, withDefaults);
}
ProgramViewSettings &SettingsManager::programViewSettings(bool withDefaults) {
  return record<ProgramViewSettings>(programViewSlot, withDefaults);
}
EnvironmentSettings &SettingsManager::environmentSettings(bool withDefaults) {
  return record<EnvironmentSettings>(environmentSlot, withDefaults,
                                     &EngineFeatures::canSetEnvironment, "SETMAN 1.6");
}

SourcePathSettings &SettingsManager::sourcePathSettings(bool withDefaults) {
  return record<SourcePathSettings>(sourcePathSlot, withDefaults, &EngineFeatures::canSetSourcePath,
                                    "SETMAN 1.7");
}

SettingsRecord *SettingsManager::recordForLoading(int slot) {
  switch (slot) {
  case breakpointsSlot:
    return &breakpointsSettings(false);
  case stackSlot:
    return &stackSettings(false);
  case storageSlot:
    return &storageSettings(false);
  case registersSlot:
    return &registersSettings(false);
  case commandLogSlot:
    return &commandLogSettings(false);
  case statusInfoSlot:
    return &statusInfoSettings(false);
  case messageQueueSlot:
    return &messageQueueSettings(false);
  case representationSlot:
    return &representationSettings(false);
  case generalSlot:
    return &generalSettings(false);
  case exceptionSlot:
    return &exceptionSettings(false);
  case localsMonitorSlot:
    return &localsMonitorSettings(false);
  case monitorDialogSlot:
    return &monitorDialogSettings(false);
  case programMonitorSlot:
    return &programMonitorSettings(false);
  case viewMonitorSlot:
    return &viewMonitorSettings(false);
  case popupMonitorSlot:
    return &popupMonitorSettings(false);
  case processSlot:
    return &processSettings(false);
  case startupSlot:
    return &startupSettings(false);
  case programViewSlot:
    return &programViewSettings(false);
  case environmentSlot:
    return &environmentSettings(false);
  case sourcePathSlot:
    return &sourcePathSettings(false);
  default:
    return nullptr;
  }
}

void SettingsManager::afterLoading(int slot) {
  switch (slot) {
  case messageQueueSlot:
    messageQueueSettings(false).applyToEngine();
    break;
  case representationSlot:
    engineFeatures_.dataRepresentations(currentSessionServices());
    break;
  case generalSlot:
    if (engineFeatures_.canCheckHeap() != 0 && generalSettings(false).heapCheck() != 0)
      HeapCheckTK(currentSessionServices()).setHeapCheck(true);
    break;
  case exceptionSlot:
    if (engineFeatures_.hasExceptionFiltering() != 0) {
      ExceptionSettings &exceptions = exceptionSettings(false);
      ExceptionTK(currentSessionServices())
          .changeExceptionStatus(exceptions.count, exceptions.statuses.data());
    }
    break;
  case environmentSlot: {
    EnvironmentSettings &environment = environmentSettings(false);
    std::vector<IString> texts;
    for (int i = 0; i < environment.count(); ++i)
      texts.push_back(environment.entry(i) != nullptr ? *environment.entry(i) : IString());
    EnvironmentTK(currentSessionServices())
        .setEnvironment(static_cast<uint32_t>(texts.size()), texts.data(), 0);
    break;
  }
  case sourcePathSlot: {
    // An entry the engine refuses is not reported at start-up.
    const SourcePathSettings &paths = sourcePathSettings(false);
    std::vector<IString> texts;
    for (int i = 0; i < paths.count(); ++i)
      texts.push_back(paths.entry(i) != nullptr ? *paths.entry(i) : IString());
    SourcePathTK(currentSessionServices())
        .setPaths(static_cast<uint32_t>(texts.size()), texts.data(), 0);
    break;
  }
  default:
    break;
  }
}

ProfileInputStream &SettingsManager::load(ProfileInputStream &stream) {
  uint32_t word = 0;
  readProfileULong(stream, word);
  if (stream.fail() || word != signature)
    return stream;
  std::array<uint32_t, slotCount> present{};
  for (uint32_t &flag : present)
    readProfileULong(stream, flag);
  for (int slot = 1; slot <= slotCount && !stream.fail(); ++slot) {
    if (present[slot - 1] == 0)
      continue;
    SettingsRecord *target = recordForLoading(slot);
    // A kind this program cannot read: nothing after it can be found.
    if (target == nullptr) {
      stream.setstate(std::ios::failbit);
      break;
    }
    target->read(stream);
    afterLoading(slot);
  }
  return stream;
}

ProfileOutputStream &SettingsManager::save(ProfileOutputStream &stream) const {
  writeProfileULong(stream, signature);
  for (const auto &slot : slots_)
    writeProfileULong(stream, static_cast<uint32_t>(slot ? 1 : 0));
  for (const auto &slot : slots_)
    if (slot)
      slot->write(stream);
  return stream;
}

void SettingsManager::loadFile(const std::string &fileName) {
  ProfileInputStream stream(fileName);
  if (!stream.fail())
    load(stream);
}

bool SettingsManager::saveFile(const std::string &fileName) const {
  return writeReplacing(fileName, [this](ProfileOutputStream &stream) { save(stream); });
}

namespace {

template <typename Record> void setFrame(Record &record, int option, bool on) {
  if (option == 0)
    record.setToolBar(on);
  else if (option == 1)
    record.setFlyOverHelp(on);
  else
    record.setInfoArea(on);
}

void setMonitorFrame(MonitorWindowSettings &monitor, int option, bool on) {
  (option == 0   ? monitor.toolBar
   : option == 1 ? monitor.flyOverHelp
                 : monitor.infoArea) = on ? 1 : 0;
}

} // namespace

void SettingsManager::setFrameOptionForAllWindows(FrameOption which, bool on) {
  const int option = static_cast<int>(which);
  GeneralSettings &general = generalSettings(true);
  if (option == 0)
    general.setSessionToolBar(on);
  else if (option == 1)
    general.setSessionFlyOverHelp(on);
  else
    general.setSessionInfoArea(on);
  setFrame(breakpointsSettings(true), option, on);
  if (engineFeatures_.hasCommandLogWindow() != 0)
    setFrame(commandLogSettings(true), option, on);
  if (engineFeatures_.hasRegistersWindow() != 0)
    setFrame(registersSettings(true), option, on);
  if (engineFeatures_.hasStackWindow() != 0)
    setFrame(stackSettings(true), option, on);
  if (engineFeatures_.hasStorageWindow() != 0)
    setFrame(storageSettings(true), option, on);
  if (engineFeatures_.hasLocalsMonitor() != 0)
    setMonitorFrame(localsMonitorSettings(true), option, on);
  setMonitorFrame(programMonitorSettings(true), option, on);
  setMonitorFrame(viewMonitorSettings(true), option, on);
  setMonitorFrame(popupMonitorSettings(true), option, on);
}

void SettingsManager::setInfoAreaForAllWindows(bool on) {
  setFrameOptionForAllWindows(FrameOption::infoArea, on);
}

void SettingsManager::setFlyOverHelpForAllWindows(bool on) {
  setFrameOptionForAllWindows(FrameOption::flyOverHelp, on);
}

void SettingsManager::setToolBarForAllWindows(bool on) {
  setFrameOptionForAllWindows(FrameOption::toolBar, on);
}

void SettingsManager::setFontForAllWindows(const IFont &font) {
  breakpointsSettings(true).setFont(font);
  GeneralSettings &general = generalSettings(true);
  general.setContainerFont(font);
  general.setListContainerFont(font);
  general.setListFont(font);
  popupMonitorSettings(true).font = font;
  programMonitorSettings(true).font = font;
  viewMonitorSettings(true).font = font;
  statusInfoSettings(true).setFont(font);
  if (engineFeatures_.hasLocalsMonitor() != 0)
    localsMonitorSettings(true).font = font;
  if (engineFeatures_.hasStackWindow() != 0)
    stackSettings(true).setFont(font);
  if (engineFeatures_.hasStorageWindow() != 0)
    storageSettings(true).setFont(font);
  if (engineFeatures_.hasRegistersWindow() != 0)
    registersSettings(true).setFont(font);
  if (engineFeatures_.hasCommandLogWindow() != 0)
    commandLogSettings(true).setFont(font);
}
