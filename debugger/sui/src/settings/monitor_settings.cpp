// The monitor windows' settings records.
#include "settings/monitor_settings.hpp"

#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/screen_metrics.hpp"
#include "settings/settings_defaults.hpp"

namespace {

// Bits of the one flags word that write() and read() share. Both must use the same values, or
// saved profiles change meaning.
constexpr int32_t kTreeFlagBit = 0x10;
constexpr int32_t kFirstPaneBit = 0x01;

} // namespace

MonitorWindowSettings::MonitorWindowSettings()
    : colorA(settingsColor7()), colorB(settingsColor7()) {}

// Stores first, then notifies, so an override of rectangleChanged() already finds the new
// windowRect in place.
void MonitorWindowSettings::setRect(const IRectangle &rect) {
  windowRect = rect;
  rectangleChanged(rect);
}

// The base does nothing; each kind of monitor overrides it to remember the rectangle under its own
// window kind.
void MonitorWindowSettings::rectangleChanged(const IRectangle &) {}

// The monitor kinds call this from their constructor bodies, when their own rectangleChanged() is
// already in force, so the default rectangle is remembered too. Colours A and B are the reverse of
// those in the log windows' defaults.
void MonitorWindowSettings::fillDefaults(const IRectangle &rect) {
  setRect(rect);
  colorA = settingsColor7();
  colorB = settingsColor0();
  font = IFont();
  const GeneralSettings &general = currentGeneralSettings();
  toolBar = general.toolBarDefault() != 0 ? 1 : 0;
  flyOverHelp = general.flyOverHelpDefault() != 0 ? 1 : 0;
  infoArea = general.infoAreaDefault() != 0 ? 1 : 0;
  firstPaneVisible = 0;
  secondPaneVisible = 0;
  treeFlag = 0;
  splitPercent = 40.0f;
}

ProfileOutputStream &MonitorWindowSettings::write(ProfileOutputStream &stream) const {
  writeProfileRect(stream, windowRect);
  writeProfileColor(stream, colorA);
  writeProfileColor(stream, colorB);
  writeProfileFont(stream, font);
  writeProfileLong(stream, toolBar);
  writeProfileLong(stream, flyOverHelp);
  writeProfileLong(stream, infoArea);
  // Two flags share one word: both set gives 0x11, the tree flag alone 0x10. The second pane has a
  // word of its own after it.
  writeProfileLong(stream, (treeFlag != 0 ? kTreeFlagBit : 0) |
                               (firstPaneVisible != 0 ? kFirstPaneBit : 0));
  writeProfileLong(stream, secondPaneVisible);
  writeProfileFloat(stream, splitPercent);
  return stream;
}

ProfileInputStream &MonitorWindowSettings::read(ProfileInputStream &stream) {
  readProfileRect(stream, windowRect);
  readProfileColor(stream, colorA);
  readProfileColor(stream, colorB);
  readProfileFont(stream, font);
  readProfileLong(stream, toolBar);
  readProfileLong(stream, flyOverHelp);
  readProfileLong(stream, infoArea);
  // Starts at zero, so if the word cannot be read both flags come out as off. Bits other than the
  // two known ones are ignored and are not written back.
  int32_t flags = 0;
  readProfileLong(stream, flags);
  treeFlag = (flags & kTreeFlagBit) != 0 ? 1 : 0;
  firstPaneVisible = (flags & kFirstPaneBit) != 0 ? 1 : 0;
  readProfileLong(stream, secondPaneVisible);
  readProfileFloat(stream, splitPercent);
  // Reading sets windowRect directly and not through setRect(), so the notice has to be given
  // here.
  rectangleChanged(windowRect);
  return stream;
}

// ---- The kinds ----

LocalsMonitorSettings::LocalsMonitorSettings(bool withDefaults) {
  if (withDefaults) {
    const IPoint e = desktopFarCorner();
    // The right two fifths of the desktop, from 20 to 80 percent of its height. A far corner at
    // 1000,800 gives 600,160 to 1000,640.
    fillDefaults(spannedRect(e.x() * 6 / 10, e.y() * 2 / 10, e.x(), e.y() * 8 / 10));
  }
}
void LocalsMonitorSettings::rectangleChanged(const IRectangle &rect) {
  rememberWindowRect(WindowKind::localsMonitor, rect);
}

ProgramMonitorSettings::ProgramMonitorSettings(bool withDefaults) {
  if (withDefaults) {
    const IPoint e = desktopFarCorner();
    // The lower half of the same right-hand strip: 600,400 to 1000,800 for a far corner at
    // 1000,800. The view monitor's default fills the upper half, so the two meet without
    // overlapping.
    fillDefaults(spannedRect(e.x() * 6 / 10, e.y() / 2, e.x(), e.y()));
  }
}
void ProgramMonitorSettings::rectangleChanged(const IRectangle &rect) {
  rememberWindowRect(WindowKind::programMonitor, rect);
}

ViewMonitorSettings::ViewMonitorSettings(bool withDefaults) {
  if (withDefaults) {
    const IPoint e = desktopFarCorner();
    // Multiplying first matters in integer arithmetic: 6 / 10 on its own would be 0.
    fillDefaults(spannedRect(e.x() * 6 / 10, 0, e.x(), e.y() / 2));
  }
}
void ViewMonitorSettings::rectangleChanged(const IRectangle &rect) {
  rememberWindowRect(WindowKind::viewMonitor, rect);
}

PopupMonitorSettings::PopupMonitorSettings(bool withDefaults) {
  if (withDefaults) {
    const IPoint e = desktopFarCorner();
    // A small box around the middle, a fifth of the width and a tenth of the height. A far corner
    // at 1000,800 gives 400,360 to 600,440.
    fillDefaults(
        spannedRect(e.x() * 40 / 100, e.y() * 45 / 100, e.x() * 60 / 100, e.y() * 55 / 100));
  }
}
void PopupMonitorSettings::rectangleChanged(const IRectangle &rect) {
  rememberWindowRect(WindowKind::popupMonitor, rect);
}

// ---- Monitor dialogs ----

MonitorDialogSettings::MonitorDialogSettings(bool) : choices(defaultChoices) {}

ProfileOutputStream &MonitorDialogSettings::write(ProfileOutputStream &stream) const {
  writeProfileULong(stream, choices);
  return stream;
}

// On a stream that has already failed, choices keeps the default the constructor gave it.
ProfileInputStream &MonitorDialogSettings::read(ProfileInputStream &stream) {
  readProfileULong(stream, choices);
  return stream;
}
