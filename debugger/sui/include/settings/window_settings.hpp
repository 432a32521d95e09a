// The settings of the breakpoints, stack, registers and storage windows:
// where each opens, its colours, font, columns and display choices and its
// three frame options.
#pragma once

#include "settings/settings_record.hpp"

#include "icolor.hpp"
#include "ifont.hpp"
#include "iwindow.hpp"

#include <array>
#include <cstdint>

// Two colours and a font, with their setters and copy-out getters.
class ColorsAndFont {
public:
  // The font is not a parameter, so it starts as a default IFont until setFont or a copy replaces
  // it.
  ColorsAndFont(const IColor &a, const IColor &b) : colorA(a), colorB(b) {}
  void setColorA(const IColor &color) { colorA = color; }
  void copyColorA(IColor &color) const { color = colorA; }
  void setColorB(const IColor &color) { colorB = color; }
  void copyColorB(IColor &color) const { color = colorB; }
  void setFont(const IFont &value) { font = value; }
  void copyFont(IFont &value) const { value = font; }

  IColor colorA;
  IColor colorB;
  IFont font;
};

// The three frame options have no fields of their own here: they are bits of listOptions, beside
// the window's other list options.
class BreakpointsWindowSettings : public SettingsRecord, public ColorsAndFont {
public:
  // Bits 14, 15 and 16 of listOptions, that is 0x4000, 0x8000 and 0x10000. Each settings class
  // places its frame options differently, so a bit constant is valid only with the word of its own
  // class.
  static constexpr uint32_t toolBarBit = 1u << 14, flyOverHelpBit = 1u << 15,
                            infoAreaBit = 1u << 16;

  explicit BreakpointsWindowSettings(bool withDefaults = true);
  BreakpointsWindowSettings(const BreakpointsWindowSettings &other) = default;
  void fillDefaults();
  // The implicit copy assignment replaces every field, the colours, font and window placement
  // included.
  void assign(const BreakpointsWindowSettings &other) { *this = other; }
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  void setToolBar(bool on) { setBit(toolBarBit, on); }
  void setFlyOverHelp(bool on) { setBit(flyOverHelpBit, on); }
  void setInfoArea(bool on) { setBit(infoAreaBit, on); }
  void setListChoice(uint8_t value) { listChoice = value; }
  // Replaces the whole word, frame option bits included. A caller that wants to keep tool bar,
  // fly-over help and info area has to carry bits 14 to 16 over in VALUE or set them again
  // afterwards.
  void setListOptions(uint32_t value) { listOptions = value; }
  void setWindowPlacement(const IRectangle &rect, int32_t isMaximized, int32_t isMinimized);

  IRectangle windowRect;
  int32_t maximized = 0;
  int32_t minimized = 0;
  uint32_t listOptions = 0;
  uint8_t listChoice = 0;

private:
  // Touches the one bit and keeps the rest: with listOptions 0x4001, switching toolBarBit off
  // gives 0x0001, and switching it on again gives 0x4001.
  void setBit(uint32_t bit, bool on) { listOptions = on ? listOptions | bit : listOptions & ~bit; }
};

class StackWindowSettings : public SettingsRecord, public ColorsAndFont {
public:
  // These share visibleColumns_ with the column bits, which the stack dialog keeps in bits 0 to 9.
  // Bit 31 is the same bit as StackContainer::reverseOrderBit; the unsigned 1u keeps that shift
  // well defined.
  static constexpr uint32_t infoAreaBit = 1u << 25, flyOverHelpBit = 1u << 26,
                            toolBarBit = 1u << 27, separateDisplayBit = 1u << 31;

  explicit StackWindowSettings(bool withDefaults = true);
  StackWindowSettings(const StackWindowSettings &other) = default;
  void fillDefaults();
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // Also makes the rectangle read the next stack window's.
  ProfileInputStream &read(ProfileInputStream &stream) override;

  void setToolBar(bool on) { setBit(toolBarBit, on); }
  void setFlyOverHelp(bool on) { setBit(flyOverHelpBit, on); }
  void setInfoArea(bool on) { setBit(infoAreaBit, on); }
  uint32_t visibleColumns() const { return visibleColumns_; }
  // Takes the full display word, not just the columns: frame options and bit 31 are overwritten
  // too.
  void setVisibleColumns(uint32_t value) { visibleColumns_ = value; }
  int32_t columnCount() const { return columnCount_; }
  void setColumnCount(int32_t value) { columnCount_ = value; }
  const IRectangle &windowRect() const { return windowRect_; }
  // Also makes RECT the next stack window's.
  void setWindowRect(const IRectangle &rect);
  // Flips the bit without touching the others: 0x80000003 becomes 0x00000003, and a second call
  // restores it.
  void toggleSeparateDisplay() { visibleColumns_ ^= separateDisplayBit; }
  // The order is B, then A, the reverse of the ColorsAndFont constructor. Both are IColor, so
  // swapped arguments still compile.
  void setColors(const IColor &b, const IColor &a) {
    colorB = b;
    colorA = a;
  }

private:
  void setBit(uint32_t bit, bool on) {
    // With visibleColumns_ 0x3, switching toolBarBit on gives 0x08000003, so the columns survive.
    visibleColumns_ = on ? visibleColumns_ | bit : visibleColumns_ & ~bit;
  }
  IRectangle windowRect_;
  uint32_t visibleColumns_ = 0;
  int32_t columnCount_ = 0;
};

class RegistersWindowSettings : public SettingsRecord {
public:
  // The size of both group arrays, and so the upper limit for groupCount.
  static constexpr uint32_t maximumGroups = 10;
  static constexpr uint32_t toolBarBit = 0x01, flyOverHelpBit = 0x02, infoAreaBit = 0x04;

  explicit RegistersWindowSettings(bool withDefaults = true);
  // The members first take their initial values, then assign copies the fields. A new field
  // therefore has to be added to assign, or copies will silently lack it.
  RegistersWindowSettings(const RegistersWindowSettings &other) : SettingsRecord() {
    assign(other);
    // Copied separately because assign leaves it out.
    showColumnTitles_ = other.showColumnTitles_;
  }
  // Deleted so that a caller has to use assign, which keeps the target's own column title choice.
  RegistersWindowSettings &operator=(const RegistersWindowSettings &) = delete;
  void fillDefaults();
  // Every field but whether the column titles show.
  void assign(const RegistersWindowSettings &other);
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // A stored group count beyond ten fails the stream. Also makes the
  // rectangle read the next registers window's.
  ProfileInputStream &read(ProfileInputStream &stream) override;

  void setToolBar(bool on) { setBit(toolBarBit, on); }
  void setFlyOverHelp(bool on) { setBit(flyOverHelpBit, on); }
  void setInfoArea(bool on) { setBit(infoAreaBit, on); }
  const IRectangle &windowRect() const { return windowRect_; }
  void setWindowPlacement(const IRectangle &rect, int32_t isMaximized, int32_t isMinimized);
  uint8_t containerFlag() const { return containerFlag_; }
  void setContainerFlag(uint8_t value) { containerFlag_ = value; }
  int32_t showColumnTitles() const { return showColumnTitles_; }
  void setShowColumnTitles(int32_t value) { showColumnTitles_ = value; }
  void setNameColor(const IColor &color) { nameColor = color; }
  void copyNameColor(IColor &color) const { color = nameColor; }
  void setValueColor(const IColor &color) { valueColor = color; }
  void copyValueColor(IColor &color) const { color = valueColor; }
  void setFont(const IFont &value) { font = value; }
  void copyFont(IFont &value) const { value = font; }

  int32_t maximized = 0;
  int32_t minimized = 0;
  IFont font;
  IColor nameColor;
  IColor valueColor;
  // Must not exceed maximumGroups, since groupShare and groupId hold ten entries each.
  uint32_t groupCount = 0;
  // The empty braces zero all ten entries; without them the values would be indeterminate.
  std::array<uint32_t, maximumGroups> groupShare{};
  std::array<uint32_t, maximumGroups> groupId{};
  int32_t displayOption = 0;
  uint32_t frameFlags = 0;

private:
  // With frameFlags 0x05, switching toolBarBit off leaves 0x04, the info area.
  void setBit(uint32_t bit, bool on) { frameFlags = on ? frameFlags | bit : frameFlags & ~bit; }
  IRectangle windowRect_;
  uint8_t containerFlag_ = 0;
  int32_t showColumnTitles_ = 0;
};

class StorageWindowSettings : public SettingsRecord, public ColorsAndFont {
public:
  static constexpr uint32_t toolBarBit = 0x01, flyOverHelpBit = 0x02, infoAreaBit = 0x04;

  explicit StorageWindowSettings(bool withDefaults = true);
  StorageWindowSettings(const StorageWindowSettings &other) = default;
  void fillDefaults();
  // Copies the rectangle straight into windowRect_ without going through setWindowRect, so the
  // next storage window's place stays as it was.
  void assign(const StorageWindowSettings &other) { *this = other; }
  bool equals(const StorageWindowSettings &other) const;
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // Also makes the rectangle read the next storage window's.
  ProfileInputStream &read(ProfileInputStream &stream) override;

  void setToolBar(bool on) { setBit(toolBarBit, on); }
  void setFlyOverHelp(bool on) { setBit(flyOverHelpBit, on); }
  void setInfoArea(bool on) { setBit(infoAreaBit, on); }
  uint8_t firstStyle() const { return firstStyle_; }
  void setFirstStyle(uint8_t value) { firstStyle_ = value; }
  uint8_t secondStyle() const { return secondStyle_; }
  void setSecondStyle(uint8_t value) { secondStyle_ = value; }
  int32_t optionFlag() const { return optionFlag_; }
  void setOptionFlag(int32_t value) { optionFlag_ = value; }
  int32_t countValue() const { return countValue_; }
  void setCountValue(int32_t value) { countValue_ = value; }
  const IRectangle &windowRect() const { return windowRect_; }
  // Also makes RECT the next storage window's.
  void setWindowRect(const IRectangle &rect);

  uint32_t frameFlags = 0;

private:
  // With frameFlags 0x01, switching infoAreaBit on gives 0x05.
  void setBit(uint32_t bit, bool on) { frameFlags = on ? frameFlags | bit : frameFlags & ~bit; }
  uint8_t secondStyle_ = 0;
  uint8_t firstStyle_ = 0;
  int32_t optionFlag_ = 0;
  int32_t countValue_ = 0;
  // Private so that outside code changes it through setWindowRect, which also updates the next
  // storage window's place.
  IRectangle windowRect_;
};
