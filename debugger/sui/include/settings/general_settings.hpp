// GeneralSettings: the options of all windows (tool bars, info areas,
// fly-over help, cascading placement, the heap check and a run option) and
// the session control window's own settings.
#pragma once

#include "settings/settings_record.hpp"

#include "icolor.hpp"
#include "ifont.hpp"
#include "iwindow.hpp"

#include <cstdint>

class ProfileInputStream;
class ProfileOutputStream;
class SessionServices;

class GeneralSettings : public SettingsRecord {
public:
  // generalOptions bits.
  static constexpr uint32_t runOptionBit = 0x01;
  static constexpr uint32_t heapCheckBit = 0x02;
  static constexpr uint32_t cascadeBit = 0x04;
  static constexpr uint32_t toolBarBit = 0x10;
  static constexpr uint32_t flyOverHelpBit = 0x20;
  static constexpr uint32_t infoAreaBit = 0x40;
  static constexpr uint32_t toolBarStyleBit = 0x80;
  // sessionOptions bits.
  static constexpr uint32_t sessionOption02Bit = 0x02;
  static constexpr uint32_t sessionToolBarBit = 0x10;
  static constexpr uint32_t sessionFlyOverHelpBit = 0x80;
  static constexpr uint32_t sessionInfoAreaBit = 0x100;

  // With DEFAULTS the record asks the engine for its run and heap-check
  // defaults and places the session window on the screen; without, it
  // waits for a read.
  explicit GeneralSettings(bool withDefaults = true);
  void fillDefaults();
  void assign(const GeneralSettings &other);

  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  uint32_t option01() const { return generalOptions & runOptionBit; }
  void setOption01(bool on) { setBit(generalOptions, runOptionBit, on); }
  uint32_t heapCheck() const { return generalOptions & heapCheckBit; }
  void setHeapCheck(bool on) { setBit(generalOptions, heapCheckBit, on); }
  // The heap-check items of the windows' menus: sends the engine through
  // SERVICES the opposite of the heap-check bit, which then takes that value
  // even when the send was refused.
  void toggleHeapCheck(SessionServices &services);
  uint32_t option04() const { return generalOptions & cascadeBit; }
  void setOption04(bool on) { setBit(generalOptions, cascadeBit, on); }
  uint32_t toolBarDefault() const { return generalOptions & toolBarBit; }
  void setToolBarDefault(bool on) { setBit(generalOptions, toolBarBit, on); }
  uint32_t flyOverHelpDefault() const { return generalOptions & flyOverHelpBit; }
  void setFlyOverHelpDefault(bool on) { setBit(generalOptions, flyOverHelpBit, on); }
  uint32_t infoAreaDefault() const { return generalOptions & infoAreaBit; }
  void setInfoAreaDefault(bool on) { setBit(generalOptions, infoAreaBit, on); }
  uint32_t toolBarStyle() const { return generalOptions & toolBarStyleBit; }

  uint32_t sessionOption02() const { return sessionOptions_ & sessionOption02Bit; }
  void setSessionOption02(bool on) { setBit(sessionOptions_, sessionOption02Bit, on); }
  uint32_t sessionToolBar() const { return sessionOptions_ & sessionToolBarBit; }
  void setSessionToolBar(bool on) { setBit(sessionOptions_, sessionToolBarBit, on); }
  uint32_t sessionFlyOverHelp() const { return sessionOptions_ & sessionFlyOverHelpBit; }
  void setSessionFlyOverHelp(bool on) { setBit(sessionOptions_, sessionFlyOverHelpBit, on); }
  uint32_t sessionInfoArea() const { return sessionOptions_ & sessionInfoAreaBit; }
  void setSessionInfoArea(bool on) { setBit(sessionOptions_, sessionInfoAreaBit, on); }
  uint32_t sessionOptions() const { return sessionOptions_; }
  void setSessionOptions(uint32_t value) { sessionOptions_ = value; }
  int32_t splitPercent() const { return sessionSplitPercent; }
  void setSplitPercent(int32_t value) { sessionSplitPercent = value; }

  void setSessionRect(const IRectangle &rect) { sessionRect = rect; }
  void setListColorA(const IColor &color) { listColorA = color; }
  void copyListColorA(IColor &color) const { color = listColorA; }
  void setListColorB(const IColor &color) { listColorB = color; }
  void copyListColorB(IColor &color) const { color = listColorB; }
  void setListFont(const IFont &font) { listFont = font; }
  void copyListFont(IFont &font) const { font = listFont; }
  void setContainerColorA(const IColor &color) { containerColorA = color; }
  void copyContainerColorA(IColor &color) const { color = containerColorA; }
  void setContainerColorB(const IColor &color) { containerColorB = color; }
  void copyContainerColorB(IColor &color) const { color = containerColorB; }
  void setContainerFont(const IFont &font) { containerFont = font; }
  void copyContainerFont(IFont &font) const { font = containerFont; }
  void setListContainerFont(const IFont &font) { listContainerFont = font; }
  void copyListContainerFont(IFont &font) const { font = listContainerFont; }

  // In stored order. The first container's pair and font; the second
  // container's pair and font; the session window's font.
  IRectangle sessionRect;
  IColor containerColorA;
  IColor containerColorB;
  IFont containerFont;
  IColor listColorA;
  IColor listColorB;
  IFont listContainerFont;
  IFont listFont;
  uint32_t sessionOptions_ = 0;
  uint32_t generalOptions = 0;
  int32_t sessionSplitPercent = 0;

private:
  static void setBit(uint32_t &word, uint32_t bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
  }
};
