// The settings record the program views share.
#include "settings/program_view_settings.hpp"

#include "bindings/engine_tk.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/screen_metrics.hpp"
#include "settings/settings_defaults.hpp"

#include <istddlg.hpp>
#include <win32/gdi.h>
#include <windows.h>

namespace {

constexpr int TEXT_NOT_FIXED_PITCH = 17602;

// The standard colour numbers of the default pairs, foreground then
// background.
constexpr int kDefaultPairs[ProgramViewSettings::pairCount][2] = {{7, 15}, {1, 0}, {7, 0}, {0, 8},
                                                                  {7, 2},  {0, 7}, {7, 0}, {7, 4}};

IColor standard(int number) { return defaultPaletteColor(number); }

} // namespace

// -1 fills viewOrder even without defaults, so the entries are defined before read() or a caller
// sets them.
ProgramViewSettings::ProgramViewSettings(bool withDefaults) {
  viewOrder.fill(-1);
  if (withDefaults)
    setDefaults();
}

// Creates the font on the screen's device context and asks GDI for its metrics. These describe the
// font that GDI actually matched, which need not be the named one. A failed measurement counts as
// not fixed pitch.
bool ProgramViewSettings::isFixedPitch(const IFont &font) {
  HDC dc = GetDC(nullptr);
  HFONT made = CreateFontA(font.pixelHeight(), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0,
                           font.name().c_str());
  HGDIOBJ old = SelectObject(dc, made);
  TEXTMETRICA metrics{};
  const BOOL measured = GetTextMetricsA(dc, &metrics);
  // The old font goes back first, because GDI does not delete an object while it is selected into
  // a device context.
  SelectObject(dc, old);
  DeleteObject(made);
  ReleaseDC(nullptr, dc);
  // The flag is set for a font that is not of fixed pitch.
  return measured != 0 && (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
}

// Repeats the dialog until the user cancels or picks a usable font. font is assigned only on
// success, so after false it is unchanged.
bool ProgramViewSettings::chooseSourceFont(IWindow *owner, IFont &font) {
  IFont chosen = font;
  for (;;) {
    IFontDialog dialog(IWindow::desktopWindow(), owner, chosen);
    if (!dialog.pressedOK())
      return false;
    // The pitch is tested before the size: a font failing here gets a message, while one that is
    // merely too large gets only the beep below.
    if (chosen.name().empty() || !isFixedPitch(chosen)) {
      beep();
      showErrorMessage(TEXT_NOT_FIXED_PITCH, owner, false);
      continue;
    }
    if (chosen.pointSize() > largestPointSize) {
      beep();
      continue;
    }
    font = chosen;
    return true;
  }
}

// With keep set, a rectangle that is already remembered wins; an empty IRectangle() stands for
// none remembered yet. Without keep the new one replaces it.
void ProgramViewSettings::offerWindowRect(const IRectangle &rect, bool keep) {
  if (keep && rememberedWindowRect(WindowKind::programView) != IRectangle())
    return;
  rememberWindowRect(WindowKind::programView, rect);
}

// Needs a session and the general settings, and may put up a message and a font dialog when no
// fixed-pitch Courier is found.
void ProgramViewSettings::setDefaults() {
  const uint32_t engine = EngineTK(currentSessionServices()).defaultSettings();
  mouseButton2Action = 0;
  for (int i = 0; i < pairCount; ++i)
    colourPairs[i] = {standard(kDefaultPairs[i][0]), standard(kDefaultPairs[i][1])};
  const ISize screen = screenSize();
  // The left seven tenths of the width and the lower three fifths of the height. A 1000 by 800
  // screen gives 0,320 to 700,800.
  windowRect = spannedRect(0, screen.height() * 2 / 5, screen.width() * 7 / 10, screen.height());
  notebookDefault = 0;
  keepOtherViewKinds = 0;
  toolBarShown = 1;
  flyOverHelpShown = 1;
  infoAreaShown = currentGeneralSettings().infoAreaDefault() != 0 ? 1 : 0;
  viewChoiceOnStop = 0;
  previousViewAction = 1;
  viewOrder.fill(-1);
  findOption = 0;
  // Each switch is one bit of the engine's word, shifted down to 0 or 1. For 0x28000000, bits 29
  // and 27 are set, so the two breakpoint switches become 1 and this one 0.
  engineDefaultBit30 = (engine >> 30) & 1;
  automaticEntryBreakpoints = (engine >> 29) & 1;
  deferredBreakpoints = (engine >> 27) & 1;
  IFont font("Courier", 10);
  // A font that kept the name Courier is accepted without measuring it. Only a substitute under
  // another name is tested.
  if (font.name() != "Courier" && !isFixedPitch(font)) {
    showErrorMessage(TEXT_NOT_FIXED_PITCH, nullptr, false);
    // The result is not looked at: if the user cancels, the substitute font is used as it is.
    chooseSourceFont(nullptr, font);
  }
  // Rebuilt from name and size alone, so any style picked in the dialog is dropped.
  sourceFont = IFont(font.name(), font.pointSize());
  offerWindowRect(windowRect, true);
}

// The order here is the file format. Neither the number of colour pairs nor that of view order
// entries is stored, so both array sizes belong to it as well.
ProfileOutputStream &ProgramViewSettings::write(ProfileOutputStream &stream) const {
  writeProfileULong(stream, uint32_t(mouseButton2Action));
  for (const ColorPair &pair : colourPairs) {
    // A colour goes out here as one 4-byte RGB word, not as the three bytes of
    // writeProfileColor().
    writeProfileULong(stream, pair.foreground.asRGBLong());
    writeProfileULong(stream, pair.background.asRGBLong());
  }
  for (const int32_t order : viewOrder)
    writeProfileLong(stream, order);
  writeProfileFont(stream, sourceFont);
  writeProfileRect(stream, windowRect);
  for (const int32_t value :
       {notebookDefault, keepOtherViewKinds, toolBarShown, flyOverHelpShown, infoAreaShown})
    writeProfileLong(stream, value);
  writeProfileULong(stream, uint32_t(viewChoiceOnStop));
  writeProfileULong(stream, uint32_t(previousViewAction));
  for (const int32_t value :
       {findOption, engineDefaultBit30, automaticEntryBreakpoints, deferredBreakpoints})
    writeProfileLong(stream, value);
  return stream;
}

ProfileInputStream &ProgramViewSettings::read(ProfileInputStream &stream) {
  readProfileULong(stream, mouseButton2Action);
  for (ColorPair &pair : colourPairs) {
    uint32_t foreground = 0, background = 0;
    readProfileULong(stream, foreground);
    readProfileULong(stream, background);
    pair = {IColor::fromRGBLong(foreground), IColor::fromRGBLong(background)};
  }
  for (int32_t &order : viewOrder)
    readProfileLong(stream, order);
  // A fallback for the next call: an empty stored name keeps "courier", and a failed read keeps
  // this whole font.
  sourceFont = IFont("courier", 10);
  readProfileFont(stream, sourceFont);
  readProfileRect(stream, windowRect);
  // Pointers let the loop read into the members themselves; their order repeats the list in
  // write().
  for (int32_t *value :
       {&notebookDefault, &keepOtherViewKinds, &toolBarShown, &flyOverHelpShown, &infoAreaShown})
    readProfileLong(stream, *value);
  readProfileULong(stream, viewChoiceOnStop);
  readProfileULong(stream, previousViewAction);
  for (int32_t *value :
       {&findOption, &engineDefaultBit30, &automaticEntryBreakpoints, &deferredBreakpoints})
    readProfileLong(stream, *value);
  // Offered with keep set, so a rectangle remembered earlier in the session is not displaced by
  // the one from the profile.
  offerWindowRect(windowRect, true);
  return stream;
}

// Compares the same members that write() saves. A new saved member has to be added here too, or a
// change to it would go unnoticed by the comparison.
bool ProgramViewSettings::operator==(const ProgramViewSettings &other) const {
  return mouseButton2Action == other.mouseButton2Action && colourPairs == other.colourPairs &&
         sourceFont == other.sourceFont && windowRect == other.windowRect &&
         notebookDefault == other.notebookDefault &&
         keepOtherViewKinds == other.keepOtherViewKinds && toolBarShown == other.toolBarShown &&
         flyOverHelpShown == other.flyOverHelpShown && infoAreaShown == other.infoAreaShown &&
         viewChoiceOnStop == other.viewChoiceOnStop &&
         previousViewAction == other.previousViewAction && viewOrder == other.viewOrder &&
         findOption == other.findOption && engineDefaultBit30 == other.engineDefaultBit30 &&
         automaticEntryBreakpoints == other.automaticEntryBreakpoints &&
         deferredBreakpoints == other.deferredBreakpoints;
}
