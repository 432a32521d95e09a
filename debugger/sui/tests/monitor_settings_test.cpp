// The monitor windows' settings: default places, frame options from the
// general settings, the stored flags word and the remembered rectangles.
#include "capability_script.hpp"
#include "settings/general_settings.hpp"
#include "settings/monitor_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_defaults.hpp"
#include "settings/settings_manager.hpp"
#include "settings_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class MonitorSettings : public SettingsRecordTest {
protected:
  void SetUp() override {
    SettingsRecordTest::SetUp();
    // The locals monitor depends on the capability words. This bit is set for the tests here,
    // while the last test loads other words and finds no locals settings.
    engine(capabilityWords({{"cms_fct_windows_options", 1u << 31}}));
  }
};

TEST_F(MonitorSettings, EachKindOpensAtItsOwnPlace) {
  struct Case {
    const char *name;
    // Lambdas without captures convert to a plain function pointer, which lets one loop create the
    // settings of all four kinds.
    MonitorWindowSettings &(*make)(SettingsManager &);
    WindowKind kind;
    IRectangle expected;
  };
  // The places fit a screen of 1024 by 768. The view monitor ends at y 384, where the program
  // monitor begins, so the two share the right-hand column from x 614 without overlapping; the
  // locals monitor lies across both.
  const Case cases[] = {
      {"popup",
       [](SettingsManager &m) -> MonitorWindowSettings & { return m.popupMonitorSettings(true); },
       WindowKind::popupMonitor, IRectangle(IPoint(409, 345), IPoint(614, 422))},
      {"view",
       [](SettingsManager &m) -> MonitorWindowSettings & { return m.viewMonitorSettings(true); },
       WindowKind::viewMonitor, IRectangle(IPoint(614, 0), IPoint(1024, 384))},
      {"program",
       [](SettingsManager &m) -> MonitorWindowSettings & { return m.programMonitorSettings(true); },
       WindowKind::programMonitor, IRectangle(IPoint(614, 384), IPoint(1024, 768))},
      {"locals",
       [](SettingsManager &m) -> MonitorWindowSettings & { return m.localsMonitorSettings(true); },
       WindowKind::localsMonitor, IRectangle(IPoint(614, 153), IPoint(1024, 614))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const MonitorWindowSettings &settings = c.make(manager());
    EXPECT_EQ(settings.windowRect, c.expected);
    // Creating the settings is enough to remember the rectangle for the kind; nothing has been
    // read from a profile yet.
    EXPECT_EQ(rememberedWindowRect(c.kind), c.expected);
    EXPECT_EQ(settings.colorA, defaultPaletteColor(7));
    EXPECT_EQ(settings.colorB, defaultPaletteColor(0));
    EXPECT_FLOAT_EQ(settings.splitPercent, 40.0f);
  }
  EXPECT_TRUE(boxes().empty());
}

TEST_F(MonitorSettings, FrameOptionsComeFromTheGeneralDefaults) {
  GeneralSettings &general = manager().generalSettings(true);
  general.setToolBarDefault(true);
  general.setFlyOverHelpDefault(true);
  general.setInfoAreaDefault(false);
  // The settings take the general defaults when they are constructed, so this must come after the
  // three calls above. One default is off, which tells copied values from options that are simply
  // switched on.
  const ViewMonitorSettings settings;
  EXPECT_EQ(settings.toolBar, 1);
  EXPECT_EQ(settings.flyOverHelp, 1);
  EXPECT_EQ(settings.infoArea, 0);
}

TEST_F(MonitorSettings, TheFlagsWordHoldsTheTreeFlagAndTheFirstPane) {
  struct Case {
    int32_t tree, firstPane;
    unsigned char word;
  };
  // The tree flag counts 16 and the first pane 1, so both together give 17.
  for (const Case &c : {Case{1, 1, 17}, Case{0, 0, 0}, Case{1, 0, 16}, Case{0, 1, 1}}) {
    PopupMonitorSettings settings(false);
    settings.treeFlag = c.tree;
    settings.firstPaneVisible = c.firstPane;
    const auto bytes = written(settings);
    // Rectangle 16, two colours 6, the font, three words, then the flags.
    const size_t flags = bytes.size() - 12;
    // Both bits lie in the first byte of the word, so comparing that byte is enough.
    EXPECT_EQ(bytes[flags], c.word);
  }
  // The word 0x02 sets neither of the two bits, and reading it must leave both values at 0.
  for (const auto &[word, tree, pane] :
       {std::tuple{0x11, 1, 1}, std::tuple{0x02, 0, 0}, std::tuple{0x10, 1, 0}}) {
    PopupMonitorSettings source(false);
    auto bytes = written(source);
    // The byte is changed at the same place, twelve from the end, so a field added after the flags
    // would move it here as well as above.
    bytes[bytes.size() - 12] = static_cast<unsigned char>(word);
    {
      // The stream lives in a block of its own, so the file is flushed and closed before it is
      // opened for reading.
      std::ofstream out(file_, std::ios::binary);
      out.write(reinterpret_cast<const char *>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    PopupMonitorSettings read(false);
    ProfileInputStream in(file_);
    read.read(in);
    EXPECT_EQ(read.treeFlag, tree) << word;
    EXPECT_EQ(read.firstPaneVisible, pane) << word;
  }
}

TEST_F(MonitorSettings, ReadingAKindRemembersItsRectangle) {
  ProgramMonitorSettings source(false);
  source.windowRect = IRectangle(IPoint(5, 6), IPoint(70, 80));
  source.splitPercent = 12.5f;
  source.secondPaneVisible = 1;
  // Writing leaves the record in the test file, which both input streams below read.
  written(source);
  ProgramMonitorSettings read(false);
  ProfileInputStream in(file_);
  read.read(in);
  // Nothing may be left over: a read that stops short would put every record after this one out of
  // step.
  EXPECT_EQ(in.bytesLeft(), 0u);
  EXPECT_EQ(rememberedWindowRect(WindowKind::programMonitor), source.windowRect);
  EXPECT_FLOAT_EQ(read.splitPercent, 12.5f);
  EXPECT_EQ(read.secondPaneVisible, 1);
  // A record of the base class remembers nothing.
  forgetWindowRects();
  MonitorWindowSettings base;
  // A new stream starts at the beginning of the file again, so the base class reads the very same
  // bytes.
  ProfileInputStream again(file_);
  base.read(again);
  // All four kinds are checked, since the base class has no kind of its own and must not fill in
  // the rectangle of any of them.
  for (WindowKind kind : {WindowKind::programMonitor, WindowKind::viewMonitor,
                          WindowKind::popupMonitor, WindowKind::localsMonitor})
    EXPECT_EQ(rememberedWindowRect(kind), IRectangle());
}

TEST_F(MonitorSettings, AllWindowsOperationsLeaveOutKindsNotOffered) {
  engine(capabilityWords());
  manager().setToolBarForAllWindows(true);
  manager().setFontForAllWindows(IFont("Times", 14));
  // Setting the tool bar and the font for all windows must not create settings for a kind that is
  // not offered, so the slot is still empty.
  EXPECT_FALSE(manager().holds(SettingsManager::localsMonitorSlot));
  EXPECT_EQ(manager().programMonitorSettings(true).toolBar, 1);
  EXPECT_EQ(manager().popupMonitorSettings(true).font, IFont("Times", 14));
  EXPECT_NE(manager().generalSettings(true).sessionToolBar(), 0u);
  // The list font is copied out through the argument, and it too follows the font set for all
  // windows.
  IFont font;
  manager().generalSettings(true).copyListFont(font);
  EXPECT_EQ(font, IFont("Times", 14));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(MonitorDialogSettings().choices, 132u);
}

} // namespace
