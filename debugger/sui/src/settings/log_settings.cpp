// The command log and status-information windows' settings.
#include "settings/log_settings.hpp"

#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/screen_metrics.hpp"
#include "settings/settings_defaults.hpp"

namespace {

// The lower left of the screen: half its width, a third of its height.
IRectangle lowerLeft() {
  // On a 1200 by 900 screen at origin 0,0 this spans 0,600 to 600,900. The status-information
  // default takes the other half of the same strip.
  const IPoint o = desktopOrigin();
  const ISize s = screenSize();
  return spannedRect(o.x(), o.y() + s.height() * 2 / 3, o.x() + s.width() / 2, o.y() + s.height());
}

} // namespace

CommandLogSettings::CommandLogSettings(bool withDefaults)
    : colorA(settingsColor7()), colorB(settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

// Reads the current general settings, so those must be usable before a command log record is built
// with defaults.
void CommandLogSettings::fillDefaults() {
  optionWord = 0;
  font = IFont();
  colorA = settingsColor0();
  colorB = settingsColor7();
  windowRect = lowerLeft();
  lineLimit = 0;
  // Cleared before the three setters below run. The saved form has no separate fields for the tool
  // bar, fly-over help and information area.
  displayWord = 0;
  const GeneralSettings &general = currentGeneralSettings();
  setToolBar(general.toolBarDefault() != 0);
  setFlyOverHelp(general.flyOverHelpDefault() != 0);
  setInfoArea(general.infoAreaDefault() != 0);
}

// The field order is the file format and must match read(). The two option words differ in
// signedness, but each takes 4 bytes.
ProfileOutputStream &CommandLogSettings::write(ProfileOutputStream &stream) const {
  writeProfileLong(stream, optionWord);
  writeProfileFont(stream, font);
  writeProfileColor(stream, colorA);
  writeProfileColor(stream, colorB);
  writeProfileRect(stream, windowRect);
  writeProfileLong(stream, lineLimit);
  writeProfileULong(stream, displayWord);
  return stream;
}

// Only fills this record; unlike StatusInfoSettings::read() it does not pass the rectangle on to
// the remembered ones.
ProfileInputStream &CommandLogSettings::read(ProfileInputStream &stream) {
  readProfileLong(stream, optionWord);
  readProfileFont(stream, font);
  readProfileColor(stream, colorA);
  readProfileColor(stream, colorB);
  readProfileRect(stream, windowRect);
  readProfileLong(stream, lineLimit);
  readProfileULong(stream, displayWord);
  return stream;
}

StatusInfoSettings::StatusInfoSettings(bool withDefaults)
    : colorA(settingsColor7()), colorB(settingsColor7()) {
  if (withDefaults)
    fillDefaults();
}

void StatusInfoSettings::fillDefaults() {
  font = IFont();
  colorA = settingsColor0();
  colorB = settingsColor7();
  const IPoint o = desktopOrigin();
  const ISize s = screenSize();
  // The lower right of the screen: its right half and bottom third. With 1200 by 900 at origin 0,0
  // that is 600,600 to 1200,900.
  windowRect = spannedRect(o.x() + s.width() / 2, o.y() + s.height() * 2 / 3, o.x() + s.width(),
                           o.y() + s.height());
  words.fill(0);
}

ProfileOutputStream &StatusInfoSettings::write(ProfileOutputStream &stream) const {
  writeProfileFont(stream, font);
  writeProfileColor(stream, colorA);
  writeProfileColor(stream, colorB);
  writeProfileRect(stream, windowRect);
  // The number of words is not stored, so the length of the array is part of the file format.
  for (uint32_t word : words)
    writeProfileULong(stream, word);
  return stream;
}

ProfileInputStream &StatusInfoSettings::read(ProfileInputStream &stream) {
  readProfileFont(stream, font);
  readProfileColor(stream, colorA);
  readProfileColor(stream, colorB);
  readProfileRect(stream, windowRect);
  for (uint32_t &word : words)
    readProfileULong(stream, word);
  // Passes the rectangle on once it is read. This also runs after a failed read, in which case
  // windowRect may still hold its earlier value.
  rememberWindowRect(WindowKind::statusInfo, windowRect);
  return stream;
}
