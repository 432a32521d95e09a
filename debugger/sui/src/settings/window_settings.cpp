// The breakpoints, stack, registers and storage windows' settings.
#include "settings/window_settings.hpp"

#include "bindings/engine_tk.hpp"
#include "bindings/neighbour_tks.hpp"
#include "services/engine_capabilities.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/screen_metrics.hpp"
#include "settings/settings_defaults.hpp"

namespace {

constexpr uint32_t kBreakpointColumns = 0x1EB;
constexpr uint32_t kEntryColumn = 0x10;
constexpr uint32_t kPlatformColumn = 0x04;
constexpr uint16_t kPlatformWithoutColumn = 4;

} // namespace

// ---- Breakpoints window ----

BreakpointsWindowSettings::BreakpointsWindowSettings(bool withDefaults)
    : ColorsAndFont(settingsColor0(), settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

void BreakpointsWindowSettings::fillDefaults() {
  colorA = settingsColor0();
  colorB = settingsColor7();
  font = IFont();
  const IPoint o = desktopOrigin();
  const ISize s = screenSize();
  windowRect = spannedRect(o.x() + s.width() / 4, o.y() + s.height() / 3, s.width() * 3 / 4,
                           s.height() * 2 / 3);
  maximized = 0;
  minimized = 0;
  listOptions = kBreakpointColumns;
  if (EngineCapabilities().canSetEntryBreakpoint() != 0)
    listOptions |= kEntryColumn;
  if (EngineTK(currentSessionServices()).enginePlatform() != kPlatformWithoutColumn)
    listOptions |= kPlatformColumn;
  const GeneralSettings &general = currentGeneralSettings();
  setToolBar(general.toolBarDefault() != 0);
  setFlyOverHelp(general.flyOverHelpDefault() != 0);
  setInfoArea(general.infoAreaDefault() != 0);
  listChoice = 5;
}

void BreakpointsWindowSettings::setWindowPlacement(const IRectangle &rect, int32_t isMaximized,
                                                   int32_t isMinimized) {
  windowRect = rect;
  maximized = isMaximized;
  minimized = isMinimized;
}

ProfileOutputStream &BreakpointsWindowSettings::write(ProfileOutputStream &stream) const {
  writeProfileColor(stream, colorA);
  writeProfileColor(stream, colorB);
  writeProfileFont(stream, font);
  writeProfileRect(stream, windowRect);
  writeProfileLong(stream, maximized);
  writeProfileLong(stream, minimized);
  writeProfileULong(stream, listOptions);
  writeProfileULong(stream, static_cast<unsigned char>(listChoice));
  return stream;
}

ProfileInputStream &BreakpointsWindowSettings::read(ProfileInputStream &stream) {
  readProfileColor(stream, colorA);
  readProfileColor(stream, colorB);
  readProfileFont(stream, font);
  readProfileRect(stream, windowRect);
  readProfileLong(stream, maximized);
  readProfileLong(stream, minimized);
  readProfileULong(stream, listOptions);
  readProfileULong(stream, listChoice);
  return stream;
}

// ---- Stack window ----

StackWindowSettings::StackWindowSettings(bool withDefaults)
    : ColorsAndFont(settingsColor7(), settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

void StackWindowSettings::fillDefaults() {
  colorA = settingsColor0();
  colorB = settingsColor7();
  font = IFont();
  const IPoint o = desktopOrigin();
  const ISize s = screenSize();
  windowRect_ = spannedRect(o.x(), o.y(), o.x() + s.width() / 2, o.y() + s.height() / 3);
  visibleColumns_ = 0;
  for (uint32_t column : StackTK(currentSessionServices()).columns())
    if (column >= 1 && column <= 32)
      visibleColumns_ |= 1u << (column - 1);
  const GeneralSettings &general = currentGeneralSettings();
  setToolBar(general.toolBarDefault() != 0);
  setFlyOverHelp(general.flyOverHelpDefault() != 0);
  setInfoArea(general.infoAreaDefault() != 0);
}

void StackWindowSettings::setWindowRect(const IRectangle &rect) {
  windowRect_ = rect;
  rememberWindowRect(WindowKind::stack, rect);
}

ProfileOutputStream &StackWindowSettings::write(ProfileOutputStream &stream) const {
  writeProfileULong(stream, visibleColumns_);
  writeProfileFont(stream, font);
  writeProfileColor(stream, colorA);
  writeProfileColor(stream, colorB);
  writeProfileRect(stream, windowRect_);
  return stream;
}

ProfileInputStream &StackWindowSettings::read(ProfileInputStream &stream) {
  readProfileULong(stream, visibleColumns_);
  readProfileFont(stream, font);
  readProfileColor(stream, colorA);
  readProfileColor(stream, colorB);
  readProfileRect(stream, windowRect_);
  rememberWindowRect(WindowKind::stack, windowRect_);
  return stream;
}

// ---- Registers window ----

RegistersWindowSettings::RegistersWindowSettings(bool withDefaults)
    : nameColor(settingsColor7()), valueColor(settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

void RegistersWindowSettings::fillDefaults() {
  const IPoint o = desktopOrigin();
  const IPoint e = desktopFarCorner();
  windowRect_ = spannedRect(o.x(), o.y(), e.x() * 2 / 5, e.y() / 3);
  maximized = 0;
  minimized = 0;
  font = IFont();
  nameColor = settingsColor7();
  valueColor = settingsColor0();
  containerFlag_ = 1;
  showColumnTitles_ = 1;
  RegTK registers(currentSessionServices());
  const std::vector<uint32_t> groups = registers.defaultGroups();
  groupCount = groups.size() < maximumGroups ? static_cast<uint32_t>(groups.size()) : maximumGroups;
  groupShare.fill(0);
  groupId.fill(0);
  for (uint32_t i = 0; i < groupCount; ++i) {
    groupShare[i] = 100 / static_cast<uint32_t>(groups.size());
    groupId[i] = groups[i];
  }
  displayOption = 1;
  frameFlags = 0;
  const GeneralSettings &general = currentGeneralSettings();
  setToolBar(general.toolBarDefault() != 0);
  setFlyOverHelp(general.flyOverHelpDefault() != 0);
  setInfoArea(general.infoAreaDefault() != 0);
}

void RegistersWindowSettings::assign(const RegistersWindowSettings &other) {
  windowRect_ = other.windowRect_;
  maximized = other.maximized;
  minimized = other.minimized;
  font = other.font;
  nameColor = other.nameColor;
  valueColor = other.valueColor;
  frameFlags = other.frameFlags;
  displayOption = other.displayOption;
  containerFlag_ = other.containerFlag_;
  groupCount = other.groupCount < maximumGroups ? other.groupCount : maximumGroups;
  for (uint32_t i = 0; i < groupCount; ++i) {
    groupShare[i] = other.groupShare[i];
    groupId[i] = other.groupId[i];
  }
}

void RegistersWindowSettings::setWindowPlacement(const IRectangle &rect, int32_t isMaximized,
                                                 int32_t isMinimized) {
  windowRect_ = rect;
  maximized = isMaximized;
  minimized = isMinimized;
  rememberWindowRect(WindowKind::registers, rect);
}

ProfileOutputStream &RegistersWindowSettings::write(ProfileOutputStream &stream) const {
  writeProfileRect(stream, windowRect_);
  writeProfileLong(stream, maximized);
  writeProfileLong(stream, minimized);
  writeProfileFont(stream, font);
  writeProfileColor(stream, valueColor);
  writeProfileColor(stream, nameColor);
  writeProfileULong(stream, static_cast<unsigned char>(containerFlag_));
  writeProfileULong(stream, frameFlags);
  writeProfileLong(stream, showColumnTitles_);
  writeProfileLong(stream, displayOption);
  writeProfileULong(stream, groupCount);
  for (uint32_t share : groupShare)
    writeProfileULong(stream, share);
  for (uint32_t id : groupId)
    writeProfileULong(stream, id);
  return stream;
}

ProfileInputStream &RegistersWindowSettings::read(ProfileInputStream &stream) {
  readProfileRect(stream, windowRect_);
  readProfileLong(stream, maximized);
  readProfileLong(stream, minimized);
  readProfileFont(stream, font);
  readProfileColor(stream, valueColor);
  readProfileColor(stream, nameColor);
  readProfileULong(stream, containerFlag_);
  readProfileULong(stream, frameFlags);
  readProfileLong(stream, showColumnTitles_);
  readProfileLong(stream, displayOption);
  uint32_t count = 0;
  readProfileULong(stream, count);
  if (count > maximumGroups) {
    stream.setstate(std::ios::failbit | std::ios::eofbit);
    return stream;
  }
  groupCount = count;
  for (uint32_t &share : groupShare)
    readProfileULong(stream, share);
  for (uint32_t &id : groupId)
    readProfileULong(stream, id);
  rememberWindowRect(WindowKind::registers, windowRect_);
  return stream;
}

// ---- Storage window ----

StorageWindowSettings::StorageWindowSettings(bool withDefaults)
    : ColorsAndFont(settingsColor7(), settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

void StorageWindowSettings::fillDefaults() {
  font = IFont();
  colorA = settingsColor0();
  colorB = settingsColor7();
  secondStyle_ = 1;
  firstStyle_ = 1;
  optionFlag_ = 1;
  countValue_ = 16;
  const IPoint o = desktopOrigin();
  const ISize s = screenSize();
  setWindowRect(spannedRect(o.x(), o.y(), o.x() + s.width() * 3 / 5, s.height() / 3));
  frameFlags = 0;
  const GeneralSettings &general = currentGeneralSettings();
  setToolBar(general.toolBarDefault() != 0);
  setFlyOverHelp(general.flyOverHelpDefault() != 0);
  setInfoArea(general.infoAreaDefault() != 0);
}

void StorageWindowSettings::setWindowRect(const IRectangle &rect) {
  windowRect_ = rect;
  rememberWindowRect(WindowKind::storage, rect);
}

bool StorageWindowSettings::equals(const StorageWindowSettings &other) const {
  return font == other.font && windowRect_ == other.windowRect_ && colorA == other.colorA &&
         colorB == other.colorB && secondStyle_ == other.secondStyle_ &&
         firstStyle_ == other.firstStyle_ && countValue_ == other.countValue_ &&
         optionFlag_ == other.optionFlag_ && frameFlags == other.frameFlags;
}

ProfileOutputStream &StorageWindowSettings::write(ProfileOutputStream &stream) const {
  writeProfileRect(stream, windowRect_);
  writeProfileColor(stream, colorA);
  writeProfileColor(stream, colorB);
  writeProfileFont(stream, font);
  writeProfileULong(stream, static_cast<unsigned char>(secondStyle_));
  writeProfileULong(stream, static_cast<unsigned char>(firstStyle_));
  writeProfileLong(stream, optionFlag_);
  writeProfileLong(stream, countValue_);
  writeProfileULong(stream, frameFlags);
  return stream;
}

ProfileInputStream &StorageWindowSettings::read(ProfileInputStream &stream) {
  readProfileRect(stream, windowRect_);
  readProfileColor(stream, colorA);
  readProfileColor(stream, colorB);
  readProfileFont(stream, font);
  readProfileULong(stream, secondStyle_);
  readProfileULong(stream, firstStyle_);
  readProfileLong(stream, optionFlag_);
  readProfileLong(stream, countValue_);
  readProfileULong(stream, frameFlags);
  rememberWindowRect(WindowKind::storage, windowRect_);
  return stream;
}
