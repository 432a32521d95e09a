// ProgramViewSettings: what every program view of the session shares: the
// source font and colours, the rectangle of new views, the notebook and
// frame defaults, the stop choices, the stored view order, the find option
// and the engine's two breakpoint options.
#pragma once

#include "settings/settings_record.hpp"

#include <icolor.hpp>
#include <ifont.hpp>
#include <iwindow.hpp>

#include <array>
#include <cstdint>

class IWindow;
class ProgramView;
class SessionServices;
class SourceTextOwner;

// What the program views' option dialogs show, asked by control id: the
// record takes the user's choices from it.
class ProgramViewChoices {
public:
  virtual ~ProgramViewChoices() = default;
  // An optional check box may be missing.
  virtual bool hasControl(unsigned long id) const = 0;
  // Whether the radio button or check box ID is selected.
  virtual bool isSelected(unsigned long id) const = 0;
};

class ProgramViewSettings : public SettingsRecord {
public:
  static constexpr int pairCount = 8;
  static constexpr int viewOrderCount = 10;
  static constexpr long largestPointSize = 72;
  struct ColorPair {
    IColor foreground, background;
    bool operator==(const ColorPair &other) const {
      return foreground.asRGBLong() == other.foreground.asRGBLong() &&
             background.asRGBLong() == other.background.asRGBLong();
    }
  };

  explicit ProgramViewSettings(bool withDefaults = true);
  // Every field to its default; a substituted font that is not of fixed
  // pitch is chosen again with the font dialog.
  void setDefaults();
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // Then offers the rectangle as the session's program-view rectangle.
  ProfileInputStream &read(ProfileInputStream &stream) override;
  ProfileOutputStream &writeTo(ProfileOutputStream &stream) const { return write(stream); }
  ProfileInputStream &readFrom(ProfileInputStream &stream) { return read(stream); }

  // The session's program-view rectangle becomes RECT unless one is set
  // already (KEEP) or always.
  static void offerWindowRect(const IRectangle &rect, bool keep);
  // The font dialog until a fixed-pitch font of at most 72 points is chosen
  // (FONT then holds it); false when cancelled, FONT as it was.
  static bool chooseSourceFont(IWindow *owner, IFont &font);
  static bool isFixedPitch(const IFont &font);

  // The view's rectangle (its restore rectangle while minimized), which
  // also becomes the rectangle of the next program view.
  void setWindowRectFrom(const ProgramView &view);
  void setFontFrom(const SourceTextOwner &view);
  void setColorPair(int index, const ColorPair &pair);
  // The settings dialog's choices; a breakpoint option that changed is sent
  // to the engine through SERVICES.
  void fillFromDialog(const ProgramViewChoices &dialog, SessionServices &services);
  // The find dialog's case option.
  void setSourceOption(const ProgramViewChoices &dialog);

  uint8_t mouseButton2Action = 0;
  std::array<ColorPair, pairCount> colourPairs{};
  IFont sourceFont{"", 0};
  IRectangle windowRect;
  int32_t notebookDefault = 0;
  int32_t keepOtherViewKinds = 0;
  int32_t toolBarShown = 1;
  int32_t flyOverHelpShown = 1;
  int32_t infoAreaShown = 0;
  uint8_t viewChoiceOnStop = 0;
  uint8_t previousViewAction = 1;
  std::array<int32_t, viewOrderCount> viewOrder{};
  int32_t findOption = 0;
  int32_t engineDefaultBit30 = 0;
  int32_t automaticEntryBreakpoints = 0;
  int32_t deferredBreakpoints = 0;

  // Field for field.
  bool operator==(const ProgramViewSettings &other) const;
};
