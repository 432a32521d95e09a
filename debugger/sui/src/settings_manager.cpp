// The settings records of the run and their file.
#include "settings/settings_manager.hpp"

#include "engine_option_tks.hpp"
#include "error_reporting.hpp"
#include "heap_check_tk.hpp"
#include "profile_stream.hpp"
#include "replacing_write.hpp"
#include "session_parts.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/startup_settings.hpp"

SettingsManager::SettingsManager(EngineFeatures &features) : engineFeatures_(features) {}

SettingsManager::~SettingsManager() {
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
EnvironmentSettings &SettingsManager::environmentSettings(bool withDefaults) {
  return record<EnvironmentSettings>(environmentSlot, withDefaults,
                                     &EngineFeatures::canSetEnvironment, "SETMAN 1.6");
}

SettingsRecord *SettingsManager::recordForLoading(int slot) {
  switch (slot) {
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
  case environmentSlot:
    return &environmentSettings(false);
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
    engineFeatures_.dataRepresentations();
    break;
  case generalSlot:
    if (engineFeatures_.canCheckHeap() != 0 && generalSettings(false).heapCheck() != 0)
      HeapCheckTK().setHeapCheck(true);
    break;
  case exceptionSlot:
    if (engineFeatures_.hasExceptionFiltering() != 0) {
      ExceptionSettings &exceptions = exceptionSettings(false);
      ExceptionTK().changeExceptionStatus(exceptions.count, exceptions.statuses.data());
    }
    break;
  case environmentSlot: {
    EnvironmentSettings &environment = environmentSettings(false);
    std::vector<IString> texts;
    for (int i = 0; i < environment.count(); ++i)
      texts.push_back(environment.entry(i) != nullptr ? *environment.entry(i) : IString());
    EnvironmentTK().setEnvironment(static_cast<uint32_t>(texts.size()), texts.data(), 0);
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

template <typename Each> void SettingsManager::forEveryWindowKind(Each each) {
  if (engineFeatures_.hasLocalsMonitor() != 0)
    each(static_cast<MonitorWindowSettings &>(localsMonitorSettings(true)));
  each(static_cast<MonitorWindowSettings &>(programMonitorSettings(true)));
  each(static_cast<MonitorWindowSettings &>(viewMonitorSettings(true)));
  each(static_cast<MonitorWindowSettings &>(popupMonitorSettings(true)));
}

void SettingsManager::setInfoAreaForAllWindows(bool on) {
  generalSettings(true).setSessionInfoArea(on);
  forEveryWindowKind([on](MonitorWindowSettings &monitor) { monitor.infoArea = on ? 1 : 0; });
}

void SettingsManager::setFlyOverHelpForAllWindows(bool on) {
  generalSettings(true).setSessionFlyOverHelp(on);
  forEveryWindowKind([on](MonitorWindowSettings &monitor) { monitor.flyOverHelp = on ? 1 : 0; });
}

void SettingsManager::setToolBarForAllWindows(bool on) {
  generalSettings(true).setSessionToolBar(on);
  forEveryWindowKind([on](MonitorWindowSettings &monitor) { monitor.toolBar = on ? 1 : 0; });
}

void SettingsManager::setFontForAllWindows(const IFont &font) {
  GeneralSettings &general = generalSettings(true);
  general.setContainerFont(font);
  general.setListContainerFont(font);
  general.setListFont(font);
  popupMonitorSettings(true).font = font;
  programMonitorSettings(true).font = font;
  viewMonitorSettings(true).font = font;
  if (engineFeatures_.hasLocalsMonitor() != 0)
    localsMonitorSettings(true).font = font;
}
