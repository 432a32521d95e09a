// The breakpoints, stack, registers and storage windows' settings.
#include "capability_script.hpp"
#include "settings/general_settings.hpp"
#include "settings/log_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/remembered_rects.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "settings_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Gives each test an engine with the default capability words, platform 6 and no thread details.
// The settings constructors take their defaults from that state, so a test that needs other values
// must set them before it makes a settings object.
class WindowSettings : public SettingsRecordTest {
protected:
  void SetUp() override {
    SettingsRecordTest::SetUp();
    engine(capabilityWords(), 6);
    noThreadDetails();
  }
  // The engine's default register groups GROUPS, held by the toolkit.
  static void registerGroups(const std::vector<uint32_t> &groups) {
    // Writes the number of groups and then the groups: {4, 5} gives "answer
    // dbs_registers_details_sync 0 0 2 4 5".
    std::string line = "answer dbs_registers_details_sync 0 0 " + std::to_string(groups.size());
    for (uint32_t group : groups)
      line += " " + std::to_string(group);
    // The 1 says that the toolkit already holds the details, so building the settings causes no
    // fetch.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_details_intk 0 1\n" + line + "\n"));
  }
  // The engine's stack columns COLUMNS, held by the toolkit.
  static void stackColumns(const std::vector<uint32_t> &columns) {
    // Each column adds its number, a name and two zeros: {3} gives the answer 0 1 3 "column" 0 0,
    // followed by the closing 0 added below.
    std::string line = "answer dbs_stack_details_sync 0 " + std::to_string(columns.size());
    for (uint32_t column : columns)
      line += " " + std::to_string(column) + " \"column\" 0 0";
    ASSERT_TRUE(tkfake::loadScript("answer dbs_stack_details_intk 0 1\n" + line + " 0\n"));
  }
};

TEST_F(WindowSettings, TheBreakpointColumnsFollowTheEngine) {
  struct Case {
    const char *name;
    uint32_t breakpointWord;
    int platform;
    bool toolBar;
    uint32_t expected;
  };
  // The expected words differ by one bit per condition: bit 4 (0x10) comes with the breakpoint
  // word's bit 29, bit 2 (0x4) is set only for platform 6, and bit 14 comes with the tool bar
  // default. Bit 16 is set in all three.
  const Case cases[] = {
      {"entry breakpoints, platform 4", 1u << 29, 4, false, 0x1FB | (1u << 16)},
      {"neither, platform 6", 0, 6, false, 0x1EF | (1u << 16)},
      {"tool bars on", 0, 4, true, 0x1EB | (1u << 16) | (1u << 14)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    engine(capabilityWords({{"cms_fct_breakpoint_options", c.breakpointWord}}), c.platform);
    manager().generalSettings(true).setToolBarDefault(c.toolBar);
    const BreakpointsWindowSettings settings;
    EXPECT_EQ(settings.listOptions, c.expected);
    EXPECT_EQ(settings.listChoice, 5);
    EXPECT_EQ(settings.windowRect, IRectangle(IPoint(256, 256), IPoint(768, 512)));
  }
}

TEST_F(WindowSettings, RegisterGroupsShareTheWindow) {
  struct Case {
    std::vector<uint32_t> groups;
    uint32_t count;
    uint32_t share;
  };
  // The share is 100 divided by the number of groups the engine reports, rounded down, before that
  // number is limited to ten: 12 groups give 100 / 12 = 8, not 10. With no groups the share is 0.
  const Case cases[] = {
      {{11, 12, 13}, 3, 33},
      {{}, 0, 0},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 10, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.groups.size());
    registerGroups(c.groups);
    const RegistersWindowSettings settings;
    EXPECT_EQ(settings.groupCount, c.count);
    // Looks at all the slots, so that those beyond the count are shown to be zero. The test on i
    // also keeps c.groups[i] within its vector.
    for (uint32_t i = 0; i < RegistersWindowSettings::maximumGroups; ++i) {
      EXPECT_EQ(settings.groupShare[i], i < c.count ? c.share : 0u) << i;
      EXPECT_EQ(settings.groupId[i], i < c.count ? c.groups[i] : 0u) << i;
    }
  }
  // Details the toolkit does not hold are fetched first.
  EXPECT_EQ(callCount("dbd_registers_details_get("), 0u);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_details_intk 0 0\n"));
  const RegistersWindowSettings fetched;
  EXPECT_EQ(callCount("dbd_registers_details_get("), 1u);
}

TEST_F(WindowSettings, ARegistersRecordAlwaysWritesTenGroups) {
  registerGroups({4, 5});
  RegistersWindowSettings settings;
  settings.setShowColumnTitles(0);
  const auto bytes = written(settings);
  // The last 80 bytes: ten shares, ten identifiers.
  ASSERT_GE(bytes.size(), 84u);
  // Ten shares of four bytes and then ten identifiers of four bytes make 80, so the identifiers
  // start 40 bytes after the shares. The group count is the four bytes just before, low byte
  // first.
  const size_t shares = bytes.size() - 80;
  EXPECT_EQ(bytes[shares - 4], 2);
  EXPECT_EQ(bytes[shares], 50);
  EXPECT_EQ(bytes[shares + 4], 50);
  EXPECT_EQ(bytes[shares + 40], 4);
  EXPECT_EQ(bytes[shares + 44], 5);
  // Bytes 8 to 39 are the shares of the eight unused groups, which are written as zeros and not
  // left out.
  for (size_t i = shares + 8; i < shares + 40; ++i)
    EXPECT_EQ(bytes[i], 0) << i;
  RegistersWindowSettings read(false);
  readBack(read);
  EXPECT_EQ(read.groupCount, 2u);
  EXPECT_EQ(read.groupId[1], 5u);
  EXPECT_EQ(read.showColumnTitles(), 0);
  EXPECT_EQ(read.containerFlag(), 1);
  EXPECT_EQ(rememberedWindowRect(WindowKind::registers), settings.windowRect());
  // A copy takes everything but the column titles.
  RegistersWindowSettings other(false);
  other.setShowColumnTitles(7);
  // The 7 set just above must survive, while the shares come over: two groups have 100 / 2 = 50
  // each.
  other.assign(settings);
  EXPECT_EQ(other.showColumnTitles(), 7);
  EXPECT_EQ(other.groupShare[0], 50u);
}

TEST_F(WindowSettings, AStoredGroupCountBeyondTenIsRefused) {
  RegistersWindowSettings settings(false);
  // One more than the arrays hold. Writing does not object; it is the reader that must refuse the
  // count, leaving its own at 0, before it is used as an index.
  settings.groupCount = 11;
  written(settings);
  RegistersWindowSettings read(false);
  // Opened here and not through readBack, so that the stream's state can be looked at after the
  // read.
  ProfileInputStream in(file_);
  read.read(in);
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(read.groupCount, 0u);
}

TEST_F(WindowSettings, StackColumnsSetTheirBitsWithinRange) {
  // Column n sets bit n - 1, for n from 1 to 32: here 1, 3 and 32 set bits 0, 2 and 31. The 0, 33
  // and 40 lie outside and set nothing.
  stackColumns({0, 1, 3, 32, 33, 40});
  manager().generalSettings(true).setInfoAreaDefault(false);
  StackWindowSettings settings;
  EXPECT_EQ(settings.visibleColumns(), (1u << 0) | (1u << 2) | (1u << 31));
  stackColumns({0, 40});
  StackWindowSettings none;
  EXPECT_EQ(none.visibleColumns(), 0u);
  const uint32_t before = settings.visibleColumns();
  settings.toggleSeparateDisplay();
  EXPECT_NE(settings.visibleColumns(), before);
  settings.toggleSeparateDisplay();
  EXPECT_EQ(settings.visibleColumns(), before);
  EXPECT_EQ(settings.windowRect(), IRectangle(IPoint(0, 0), IPoint(512, 256)));
  settings.setWindowRect(IRectangle(IPoint(1, 2), IPoint(3, 4)));
  EXPECT_EQ(rememberedWindowRect(WindowKind::stack), IRectangle(IPoint(1, 2), IPoint(3, 4)));
  settings.setColumnCount(9);
  written(settings);
  // Without this the rectangle remembered by setWindowRect would still be there, and the last
  // check would pass even if reading restored nothing.
  forgetWindowRects();
  StackWindowSettings read(false);
  readBack(read);
  EXPECT_EQ(read.visibleColumns(), settings.visibleColumns());
  // The 9 set before writing does not come back, so the column count is not carried over by the
  // record.
  EXPECT_EQ(read.columnCount(), 0);
  EXPECT_EQ(rememberedWindowRect(WindowKind::stack), IRectangle(IPoint(1, 2), IPoint(3, 4)));
}

TEST_F(WindowSettings, AStorageRecordReadPlacesTheNextStorageWindow) {
  StorageWindowSettings settings;
  EXPECT_EQ(settings.windowRect(), IRectangle(IPoint(0, 0), IPoint(614, 256)));
  // Making the default settings is enough to have the rectangle remembered for the next storage
  // window.
  EXPECT_EQ(rememberedWindowRect(WindowKind::storage), settings.windowRect());
  EXPECT_EQ(settings.countValue(), 16);
  EXPECT_EQ(settings.frameFlags, StorageWindowSettings::infoAreaBit);
  settings.setWindowRect(IRectangle(IPoint(10, 20), IPoint(30, 40)));
  settings.setFirstStyle(3);
  written(settings);
  // Makes sure that the rectangle checked below can come only from reading the record.
  forgetWindowRects();
  StorageWindowSettings read(false);
  readBack(read);
  EXPECT_EQ(rememberedWindowRect(WindowKind::storage), IRectangle(IPoint(10, 20), IPoint(30, 40)));
  EXPECT_TRUE(read.equals(settings));
  // One step from the default of 16, which is enough for equals to tell the two apart.
  read.setCountValue(17);
  EXPECT_FALSE(read.equals(settings));
  StorageWindowSettings copy(false);
  copy.assign(settings);
  EXPECT_TRUE(copy.equals(settings));
}

TEST_F(WindowSettings, ABreakpointsRecordReadsBackFieldForField) {
  BreakpointsWindowSettings settings;
  settings.setWindowPlacement(IRectangle(IPoint(1, 1), IPoint(9, 9)), 1, 0);
  settings.setListChoice(13);
  settings.setColorB(IColor(1, 2, 3));
  written(settings);
  BreakpointsWindowSettings read(false);
  readBack(read);
  EXPECT_EQ(read.windowRect, settings.windowRect);
  EXPECT_EQ(read.maximized, 1);
  EXPECT_EQ(read.listChoice, 13);
  EXPECT_EQ(read.listOptions, settings.listOptions);
  EXPECT_EQ(read.colorB, IColor(1, 2, 3));
  EXPECT_EQ(read.font, settings.font);
}

TEST_F(WindowSettings, AllWindowsOperationsMakeOnlyOfferedKinds) {
  manager().setToolBarForAllWindows(true);
  // The fixture's engine does not offer these two windows, so an operation on all windows must
  // leave their slots empty.
  EXPECT_FALSE(manager().holds(SettingsManager::registersSlot));
  EXPECT_FALSE(manager().holds(SettingsManager::stackSlot));
  EXPECT_NE(manager().breakpointsSettings(true).listOptions & BreakpointsWindowSettings::toolBarBit,
            0u);
  // With this word the registers, stack and storage windows are offered too, so asking for their
  // settings brings up no message box.
  engine(capabilityWords({{"cms_fct_windows_options", 0xF0000000u}}), 6);
  manager().setInfoAreaForAllWindows(false);
  manager().setFontForAllWindows(IFont("Times", 9));
  EXPECT_EQ(manager().registersSettings(true).frameFlags & RegistersWindowSettings::infoAreaBit,
            0u);
  EXPECT_EQ(manager().stackSettings(true).font, IFont("Times", 9));
  EXPECT_EQ(manager().storageSettings(true).font, IFont("Times", 9));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(WindowSettings, TheStackSettingsWithoutAStackWindowAreFatal) {
  ::testing::internal::CaptureStdout();
  // The fixture's engine offers no stack window, so the direct request brings up the fatal box;
  // compare the operations on all windows, which pass over such a kind in silence.
  manager().stackSettings(true);
  ::testing::internal::GetCapturedStdout();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, resourceText(15105) + "\nSETMAN 1.3 - 0");
  // The call returns after the box, and the settings are made all the same.
  EXPECT_TRUE(manager().holds(SettingsManager::stackSlot));
  forgetProgramEnd();
}

TEST_F(WindowSettings, TheCommandLogKeepsItsFrameOptionsInTheTopByte) {
  manager().generalSettings(true).setToolBarDefault(true);
  CommandLogSettings settings;
  EXPECT_EQ(static_cast<uint32_t>(settings.optionWord),
            CommandLogSettings::toolBarBit | CommandLogSettings::infoAreaBit);
  settings.setToolBar(false);
  settings.setFlyOverHelp(true);
  EXPECT_EQ(static_cast<uint32_t>(settings.optionWord),
            CommandLogSettings::flyOverHelpBit | CommandLogSettings::infoAreaBit);
  // 300 does not fit in one byte, so the value reads back right only if more than its low byte is
  // stored.
  settings.lineLimit = 300;
  const auto bytes = written(settings);
  // Byte 3 is the top byte of the option word, which is stored low byte first. The 0x60 is the
  // fly-over help and info area bits together, with the tool bar bit cleared.
  EXPECT_EQ(bytes[3], 0x60);
  CommandLogSettings read(false);
  readBack(read);
  EXPECT_EQ(read.optionWord, settings.optionWord);
  EXPECT_EQ(read.lineLimit, 300);
  EXPECT_EQ(read.windowRect, settings.windowRect);
}

TEST_F(WindowSettings, AStatusInfoRecordReadPlacesTheNextWindow) {
  StatusInfoSettings settings;
  settings.windowRect = IRectangle(IPoint(3, 4), IPoint(50, 60));
  settings.words = {1, 2, 3};
  written(settings);
  StatusInfoSettings read(false);
  readBack(read);
  EXPECT_EQ(read.words, settings.words);
  // The rectangle was set by plain assignment to the field, which remembers nothing, unlike
  // setWindowRect in the stack settings.
  EXPECT_EQ(rememberedWindowRect(WindowKind::statusInfo), settings.windowRect);
  manager().setFontForAllWindows(IFont("Times", 11));
  EXPECT_EQ(manager().statusInfoSettings(true).font, IFont("Times", 11));
  // Setting the font for all windows does not make command log settings where there were none.
  EXPECT_FALSE(manager().holds(SettingsManager::commandLogSlot));
}

} // namespace
