// Colours, rectangles and frame defaults the settings records share.
#include "settings/settings_defaults.hpp"

#include "control_object.hpp"
#include "session_parts.hpp"
#include "settings/general_settings.hpp"

#include <algorithm>

const IColor &settingsColor0() {
  static const IColor color(static_cast<IColor::Color>(0));
  return color;
}

const IColor &settingsColor7() {
  static const IColor color(static_cast<IColor::Color>(7));
  return color;
}

IRectangle spannedRect(long x1, long y1, long x2, long y2) {
  return IRectangle(IPoint(std::min(x1, x2), std::min(y1, y2)),
                    IPoint(std::max(x1, x2), std::max(y1, y2)));
}

GeneralSettings &currentGeneralSettings() {
  return theControlObject->settingsManager->generalSettings(true);
}
