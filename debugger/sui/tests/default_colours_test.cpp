// Every default colour pair of the program views and of the monitor,
// storage and registers windows is readable: a contrast ratio of 4.5:1 at
// least, by the WCAG formula over the sRGB shades the windows are given.
#include "capability_script.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_defaults.hpp"
#include "settings/window_settings.hpp"
#include "settings_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace default_colours_test {

double relative_luminance(const IColor &c) {
  const auto linear = [](unsigned char channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redMix()) + 0.7152 * linear(c.greenMix()) + 0.0722 * linear(c.blueMix());
}

double contrast(const IColor &a, const IColor &b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class DefaultColours : public SettingsRecordTest {
protected:
  void SetUp() override {
    SettingsRecordTest::SetUp();
    engine(capabilityWords(), 6);
    noThreadDetails();
  }
};

TEST(ContrastFormula, MatchesTheKnownRatios) {
  EXPECT_NEAR(contrast(IColor(255, 255, 255), IColor(0, 0, 0)), 21.0, 1e-9);
  EXPECT_NEAR(contrast(IColor(255, 255, 0), IColor(255, 255, 255)), 1.07, 0.01);
  EXPECT_NEAR(contrast(IColor(118, 118, 118), IColor(255, 255, 255)), 4.54, 0.01);
}

TEST_F(DefaultColours, EveryDefaultPairReadsAtFourAndAHalfToOne) {
  struct Pair {
    std::string window;
    IColor a, b;
  };
  std::vector<Pair> pairs;
  const ProgramViewSettings views(true);
  for (size_t i = 0; i < views.colourPairs.size(); ++i)
    pairs.push_back({"program view pair " + std::to_string(i), views.colourPairs[i].foreground,
                     views.colourPairs[i].background});
  MonitorWindowSettings monitor;
  monitor.fillDefaults(IRectangle(IPoint(0, 0), IPoint(400, 300)));
  pairs.push_back({"monitor", monitor.colorA, monitor.colorB});
  RegistersWindowSettings registers(true);
  pairs.push_back({"registers", registers.nameColor, registers.valueColor});
  StorageWindowSettings storage(true);
  pairs.push_back({"storage", storage.colorA, storage.colorB});
  for (const Pair &pair : pairs)
    EXPECT_GE(contrast(pair.a, pair.b), 4.5) << pair.window;
  // The shades keep their colours' names: yellow stays a yellow hue (red over
  // green over blue), blue the bluest channel, pink red and blue over green.
  const IColor yellow = defaultPaletteColor(IColor::yellow);
  EXPECT_GT(yellow.redMix(), yellow.greenMix());
  EXPECT_GT(yellow.greenMix(), yellow.blueMix());
  const IColor blue = defaultPaletteColor(IColor::blue), pink = defaultPaletteColor(IColor::pink);
  EXPECT_GT(blue.blueMix(), std::max(blue.redMix(), blue.greenMix()));
  EXPECT_GT(std::min(pink.redMix(), pink.blueMix()), pink.greenMix());
}

} // namespace default_colours_test
