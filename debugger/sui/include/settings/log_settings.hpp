// The command log and status-information windows' settings.
#pragma once

#include "settings/settings_record.hpp"

#include "icolor.hpp"
#include "ifont.hpp"
#include "iwindow.hpp"

#include <array>
#include <cstdint>

class CommandLogSettings : public SettingsRecord {
public:
  // In the top byte of the option word.
  static constexpr uint32_t infoAreaBit = 0x20000000u, flyOverHelpBit = 0x40000000u,
                            toolBarBit = 0x80000000u;

  explicit CommandLogSettings(bool withDefaults = true);
  void fillDefaults();
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  ProfileInputStream &read(ProfileInputStream &stream) override;

  void setInfoArea(bool on) { setBit(infoAreaBit, on); }
  void setFlyOverHelp(bool on) { setBit(flyOverHelpBit, on); }
  void setToolBar(bool on) { setBit(toolBarBit, on); }
  void setFont(const IFont &value) { font = value; }

  int32_t optionWord = 0;
  IFont font;
  IColor colorA;
  IColor colorB;
  IRectangle windowRect;
  int32_t lineLimit = 0;
  uint32_t displayWord = 0;

private:
  void setBit(uint32_t bit, bool on) {
    const uint32_t word = static_cast<uint32_t>(optionWord);
    optionWord = static_cast<int32_t>(on ? word | bit : word & ~bit);
  }
};

class StatusInfoSettings : public SettingsRecord {
public:
  explicit StatusInfoSettings(bool withDefaults = true);
  void fillDefaults();
  ProfileOutputStream &write(ProfileOutputStream &stream) const override;
  // Also makes the rectangle read the next status-information window's.
  ProfileInputStream &read(ProfileInputStream &stream) override;
  void setFont(const IFont &value) { font = value; }

  IFont font;
  IColor colorA;
  IColor colorB;
  IRectangle windowRect;
  std::array<uint32_t, 3> words{};
};
