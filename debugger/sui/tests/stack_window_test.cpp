// The stack window's close request, commands and submenus, made with
// recording services that answer with the control object's parts.
#include "capability_script.hpp"
#include "control/session_parts.hpp"
#include "recording_session_services.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "stack/stack_window.hpp"
#include "sui_fixture.hpp"

#include <imenu.hpp>
#include <itoolbar.hpp>

namespace {

// Drives a stack window for thread 7 by calling its close, command and menu handlers directly. The
// effects are read in four places: the log of the recording services, the fake toolkit's calls,
// the container's rows, and the display word, which is kept both in the window and in the stored
// settings. open() makes the window and empties the log, so each test sees only what its own
// commands caused. The services hold plain pointers to parts the control object owns, which fixes
// the order of setup and teardown.
class StackWindowTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    // The answers must be loaded before the engine features, the settings manager and the window
    // are made, since these are built from them.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_windows_options", 1u << 29}}) +
                                   helpFileAnswer() + "answer dbs_get_default_settings 0 0\n" +
                                   // The window shows the engine's columns: one, held.
                                   "answer dbs_stack_details_intk 0 1\n"
                                   "answer dbs_stack_details_sync 0 1 1 \"Entry\" 0 0 0\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    services_.handle = control_->toolkitHandle();
    services_.settings = control_->settingsManager.get();
    services_.resources = control_->resourceLibrary();
  }
  void TearDown() override {
    // The window goes first, because its services still point to the settings manager that is
    // reset next.
    window_.reset();
    control_->settingsManager.reset();
    ControlTest::TearDown();
  }
  // Opens a window with the given display word and rows numbered from 1, so that entry n sits at
  // index n - 1 until the order is reversed.
  StackWindow &open(uint32_t displayWord, uint32_t rows) {
    StackWindowSettings settings;
    settings.setVisibleColumns(displayWord);
    window_ = std::make_unique<StackWindow>(services_, 7, settings, nullptr);
    // The window joins the window list of the services it is made with.
    EXPECT_EQ(services_.calls(), (std::vector<std::string>{"registerWindow()"}));
    services_.clearCalls();
    for (uint32_t e = 1; e <= rows; ++e)
      window_->container().addEntry(e);
    return *window_;
  }
  static std::vector<uint32_t> entries(StackWindow &window) {
    std::vector<uint32_t> list;
    for (IContainerObject *row : window.container().rows())
      list.push_back(static_cast<StackEntryRow *>(row)->entry());
    return list;
  }
  RecordingSessionServices services_;
  std::unique_ptr<StackWindow> window_;
};

TEST_F(StackWindowTest, CloseSendsTheThreadsEventOrOnlyBeepsWhilePending) {
  StackWindow &window = open(0x3, 2);
  // A refused close still counts as handled: the handler returns true, but only a beep is logged
  // and no event is sent.
  services_.pending = true;
  EXPECT_TRUE(window.handleClose());
  services_.pending = false;
  EXPECT_EQ(services_.calls(), (std::vector<std::string>{"beep()"}));
  services_.clearCalls();
  EXPECT_TRUE(window.handleClose());
  EXPECT_EQ(services_.calls(), (std::vector<std::string>{"sendEvent(1071,7,0)"}));
  // The window stays until the engine reports the stack closed.
  EXPECT_EQ(window.container().objectCount(), 2u);
}

TEST_F(StackWindowTest, ReversingTwiceLeavesBothWordsAndTheRows) {
  StackWindow &window = open(0x3, 3);
  StackWindowSettings &stored = control_->settingsManager->stackSettings(true);
  // The stored word need not equal the one passed to open(), so the change is checked by XOR with
  // its earlier value: only the top bit may differ.
  const uint32_t storedBefore = stored.visibleColumns();
  // Index 2 is entry 3. It moves to index 0 and back again, and the cursor must follow it both
  // times.
  window.container().setCursor(window.container().rows()[2]);
  EXPECT_TRUE(window.handleCommand(4503));
  EXPECT_EQ(entries(window), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(window.displayWord() & 0x80000000u, 0x80000000u);
  EXPECT_EQ(stored.visibleColumns() ^ storedBefore, 0x80000000u);
  EXPECT_TRUE(window.handleCommand(4503));
  EXPECT_EQ(entries(window), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(window.displayWord() & 0x80000000u, 0u);
  EXPECT_EQ(stored.visibleColumns(), storedBefore);
  ASSERT_NE(window.container().cursoredEntry(), nullptr);
  EXPECT_EQ(window.container().cursoredEntry()->entry(), 3u);
}

TEST_F(StackWindowTest, ReversingOneRowFlipsBothBitsAndMovesNothing) {
  StackWindow &window = open(0x3, 1);
  StackWindowSettings &stored = control_->settingsManager->stackSettings(true);
  const uint32_t storedBefore = stored.visibleColumns();
  EXPECT_TRUE(window.handleCommand(4503));
  // With one row there is nothing to move, yet the bit still flips: 0x3 becomes 0x80000003.
  EXPECT_EQ(window.displayWord(), 0x80000003u);
  EXPECT_EQ(stored.visibleColumns() ^ storedBefore, 0x80000000u);
  EXPECT_EQ(entries(window), (std::vector<uint32_t>{1}));
}

TEST_F(StackWindowTest, EntryCommandsWithoutACursoredRowDoNothing) {
  StackWindow &window = open(0x3, 2);
  // Having no cursored row is not the same as a pending request: the commands are handled without
  // even a beep.
  const DWORD beeps = OrxMessageBeepCount();
  for (unsigned long id : {4601ul, 4602ul, 4603ul})
    EXPECT_TRUE(window.handleCommand(id)) << id;
  EXPECT_EQ(callCount("dba_stack_"), 0u);
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
  EXPECT_TRUE(services_.calls().empty());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(StackWindowTest, EntryCommandsAskForTheCursoredEntry) {
  StackWindow &window = open(0x3, 3);
  // The row at index 1 is entry 2, the number both requests must carry.
  window.container().setCursor(window.container().rows()[1]);
  EXPECT_TRUE(window.handleCommand(4602));
  EXPECT_TRUE(window.handleCommand(4603));
  EXPECT_EQ(callCount("dba_stack_set_breakpoint(handle=0, token=76, thread=7, entry=2)"), 1u);
  EXPECT_EQ(callCount("dba_stack_open_storage(handle=0, token=77, thread=7, entry=2)"), 1u);
  // While a request is pending they only beep.
  services_.pending = true;
  EXPECT_TRUE(window.handleCommand(4602));
  // Reversing sends the engine nothing, yet it is refused as well while a request is pending, so
  // there are two beeps and the rows keep their order.
  EXPECT_TRUE(window.handleCommand(4503));
  services_.pending = false;
  EXPECT_EQ(services_.calls(),
            (std::vector<std::string>{"waitForEngineReply(76,apply,message)",
                                      "waitForEngineReply(77,apply,message)", "beep()", "beep()"}));
  EXPECT_EQ(callCount("dba_stack_set_breakpoint("), 1u);
  EXPECT_EQ(entries(window), (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(StackWindowTest, TheOptionsMenuIsDisabledWhilePendingAndExitIsNot) {
  StackWindow &window = open(0x3, 1);
  ASSERT_NE(window.menuBar(), nullptr);
  IMenu &menu = *window.menuBar();
  // The data windows' submenus ask the services the window is made with.
  services_.pending = true;
  EXPECT_TRUE(window.handleMenuShow(menu, 4200));
  EXPECT_TRUE(window.handleMenuShow(menu, 4100));
  services_.pending = false;
  // The pending flag is already off here, but the items keep the state they got when the submenu
  // was last shown. They are enabled only when it is shown again below.
  for (unsigned long id = 4201; id <= 4206; ++id)
    EXPECT_FALSE(menu.isItemEnabled(id)) << id;
  EXPECT_TRUE(menu.isItemEnabled(4101));
  EXPECT_TRUE(window.handleMenuShow(menu, 4200));
  for (unsigned long id = 4201; id <= 4206; ++id)
    EXPECT_TRUE(menu.isItemEnabled(id)) << id;
}

TEST_F(StackWindowTest, TheToolBarItemRemovesAndBuildsTheToolBar) {
  // The tool bar bit in the opening word is what gives the window its tool bar from the start.
  StackWindow &window = open(0x3 | StackWindowSettings::toolBarBit, 1);
  ASSERT_NE(window.menuBar(), nullptr);
  IMenu &menu = *window.menuBar();
  StackWindowSettings &stored = control_->settingsManager->stackSettings(true);
  ASSERT_NE(window.toolBar(), nullptr);
  EXPECT_TRUE(menu.isItemChecked(4204));
  // One command switches four things together: the tool bar itself, the menu check mark, and the
  // bit in the window's word and in the stored one.
  EXPECT_TRUE(window.handleCommand(4204));
  EXPECT_EQ(window.toolBar(), nullptr);
  EXPECT_FALSE(menu.isItemChecked(4204));
  EXPECT_EQ(window.displayWord() & StackWindowSettings::toolBarBit, 0u);
  EXPECT_EQ(stored.visibleColumns() & StackWindowSettings::toolBarBit, 0u);
  EXPECT_TRUE(window.handleCommand(4204));
  // The first tool bar was removed, so the new one and its buttons are fetched afresh.
  ASSERT_NE(window.toolBar(), nullptr);
  std::vector<unsigned long> ids;
  for (IToolBarButton *button : window.toolBarButtons)
    ids.push_back(button->commandId());
  EXPECT_EQ(ids, (std::vector<unsigned long>{4503, 4502}));
  // The run button is kept apart from the list, which holds just the other two.
  ASSERT_NE(window.runButton, nullptr);
  EXPECT_EQ(window.runButton->commandId(), 4500u);
  EXPECT_TRUE(menu.isItemChecked(4204));
  EXPECT_NE(window.displayWord() & StackWindowSettings::toolBarBit, 0u);
  EXPECT_NE(stored.visibleColumns() & StackWindowSettings::toolBarBit, 0u);
}

TEST_F(StackWindowTest, OtherIdsGoToTheSharedCommands) {
  StackWindow &window = open(0x3, 1);
  EXPECT_TRUE(window.handleCommand(930));
  EXPECT_TRUE(window.handleCommand(9501));
  // An id that neither the window nor the shared commands know is reported as not handled.
  EXPECT_FALSE(window.handleCommand(4999));
}

} // namespace
