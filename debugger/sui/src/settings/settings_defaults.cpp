// Colours, rectangles and frame defaults the settings records share.
#include "settings/settings_defaults.hpp"

#include "services/session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"

#include <algorithm>

IColor defaultPaletteColor(int number) {
  switch (number) {
  case IColor::blue:
    return IColor(160, 200, 255);
  case IColor::pink:
    return IColor(255, 170, 255);
  case IColor::yellow:
    return IColor(102, 77, 0);
  case IColor::darkGray:
    return IColor(96, 96, 96);
  default:
    return IColor(static_cast<IColor::Color>(number));
  }
}

const IColor &settingsColor0() {
  static const IColor color = defaultPaletteColor(0);
  return color;
}

const IColor &settingsColor7() {
  static const IColor color = defaultPaletteColor(7);
  return color;
}

IRectangle spannedRect(long x1, long y1, long x2, long y2) {
  return IRectangle(IPoint(std::min(x1, x2), std::min(y1, y2)),
                    IPoint(std::max(x1, x2), std::max(y1, y2)));
}

GeneralSettings &currentGeneralSettings() {
  return currentSessionServices().settingsManager()->generalSettings(true);
}
