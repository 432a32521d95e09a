// The stack manager of a thread on the fake toolkit: the open request, the
// window the reply's stack change makes, its deletion by the reply, and the
// options dialog's answer.
#include "stack_fixture.hpp"

#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "modal_driver.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "profile/window_profile_records.hpp"
#include "profile_test_support.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"
#include "stack/stack_dialog.hpp"
#include "stack/stack_manager.hpp"
#include "sui_fixture.hpp"

#include <algorithm>
#include <filesystem>

namespace {

TEST_F(Stacks, TheStackSettingsShowTheEnginesColumns) {
  EXPECT_EQ(control_->settingsManager->stackSettings(true).visibleColumns() & 0x3FFu, 0x5u);
  EXPECT_EQ(callCount("dbd_stack_details_get(handle=0, token=74)"), 1u);
}

TEST_F(Stacks, OpeningSendsTheRequestAndTheReplysStackMakesTheWindow) {
  ASSERT_TRUE(tkfake::loadScript("call dba_stack_open\n"));
  fakes::settings().onProcessReply = [&] { stackChange(3, 1, 2); };
  thread_->showStack();
  EXPECT_EQ(callCount("dba_stack_open(handle=0, token=14, thread=4)"), 1u);
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->threadId(), 4u);
  EXPECT_EQ(entries(*window()), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_TRUE(window()->isVisible());
  // A second show only brings it forward.
  fakes::settings().onProcessReply = nullptr;
  thread_->showStack();
  EXPECT_EQ(callCount("dba_stack_open"), 1u);
}

// A stack the engine could not walk whole answers its opening with the walk's failure (the
// toolkit's 280) and its message: no failure of the request and no box, the window comes with
// the stack's rows, the last of them the engine's row that says what the message does, and the
// stop's place goes in the innermost row alone.
TEST_F(Stacks, AStackNotWalkedWholeOpensItsWindowWithTheRowThatEndsIt) {
  ASSERT_TRUE(tkfake::loadScript("call dba_stack_open done=280\n"));
  fakes::settings().onProcessReply = [&] { stackChange(3, 1, 2); };
  thread_->showStack();
  EXPECT_EQ(callCount("dba_stack_open(handle=0, token=14, thread=4)"), 1u);
  for (const std::string &call : services_.calls())
    EXPECT_EQ(call.find("reportToolkitFailure"), std::string::npos) << call;
  const std::vector<std::string> calls = services_.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "waitForEngineReply(14,apply,quiet)"), 1)
      << "the reply's message is not shown";
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(entries(*window()), (std::vector<uint32_t>{1, 2, 3}));
  for (IContainerObject *row : window()->container().rows()) {
    const uint32_t entry = static_cast<StackEntryRow *>(row)->entry();
    EXPECT_EQ(row->fieldText(3), entry == 3 ? "  " : "") << entry;
  }
}

// Opened at the kind's default place, the window widens until every column
// shows whole (no bar along the bottom), never past the screen's edge.
TEST_F(Stacks, AWindowAtTheDefaultWidthShowsEveryColumnWhole) {
  const long screen = IWindow::desktopWindow()->size().width();
  const long standard = StackWindowSettings(true).windowRect().size().width();
  const auto opened = [&](size_t titleLength) -> StackWindow * {
    const std::string title(titleLength, 'W');
    EXPECT_TRUE(tkfake::loadScript("answer dbs_stack_details_sync 0 2 1 \"" + title +
                                   "\" 0 0 3 \"" + title + "\" 0 0 0\n"));
    stackChange(2, 1, 2);
    return window();
  };
  StackWindow *shown = opened(40);
  ASSERT_NE(shown, nullptr);
  EXPECT_GT(shown->rect().size().width(), standard);
  EXPECT_LE(shown->rect().maxPoint().x(), screen);
  EXPECT_FALSE(shown->container().isHorizontallyScrollable()) << "the last column whole";
  stackChange(0, 0, StackManager::stackGone);
  ASSERT_EQ(window(), nullptr);
  // Columns wider than the screen: as wide as the screen lets it be.
  shown = opened(400);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->rect().maxPoint().x(), screen);
  EXPECT_TRUE(shown->container().isHorizontallyScrollable());
}

TEST_F(Stacks, AChangeFromAnEntryOnReplacesTheRowsFromThere) {
  stackChange(4, 1, 2);
  ASSERT_NE(window(), nullptr);
  stackChange(2, 2, 2);
  EXPECT_EQ(entries(*window()), (std::vector<uint32_t>{1, 2}));
}

TEST_F(Stacks, TheWindowGoesOnlyWhenTheReplyReportsTheStackClosed) {
  stackChange(2, 1, 2);
  StackWindow *shown = window();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(tkfake::loadScript("call dba_stack_close\n"));
  EXPECT_TRUE(shown->handleClose());
  // The window joined the window list of its services and fetched the
  // engine's columns through them when it was made; the control object
  // closes the stack at the engine from event 1071.
  EXPECT_EQ(services_.calls(),
            (std::vector<std::string>{"registerWindow()", "waitForEngineReply(74,keep,message)",
                                      "sendEvent(1071,4,0)"}));
  EXPECT_EQ(window(), shown);
  stackChange(0, 0, StackManager::stackGone);
  EXPECT_EQ(window(), nullptr);
}

TEST_F(Stacks, AClosedStackWithoutAWindowIsFatal) {
  stackChange(0, 0, StackManager::stackGone);
  EXPECT_EQ(services_.calls(), (std::vector<std::string>{"reportFatalError(STACK 1.O,0)"}));
  EXPECT_EQ(window(), nullptr);
}

TEST_F(Stacks, AnEntrysSourceIsAskedForAndAnEntryWithoutAViewEndsQuietly) {
  stackChange(3, 1, 2);
  StackWindow &shown = *window();
  shown.container().setCursor(shown.container().rows()[1]);
  // The window list it joined and the columns it fetched when it was made.
  EXPECT_EQ(services_.calls(),
            (std::vector<std::string>{"registerWindow()", "waitForEngineReply(74,keep,message)"}));
  services_.clearCalls();
  ASSERT_TRUE(tkfake::loadScript("call dba_stack_build_view done=283\n"));
  const std::size_t shownBoxes = boxes().size();
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(shown.handleCommand(4601));
  EXPECT_EQ(callCount("dba_stack_build_view(handle=0, token=56, thread=4, entry=2)"), 1u);
  EXPECT_EQ(callCount("dbs_stack_query_view"), 0u);
  EXPECT_EQ(boxes().size(), shownBoxes);
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
  EXPECT_EQ(services_.calls(), (std::vector<std::string>{"waitForEngineReply(56,apply,message)"}));
  // While a request is pending only a beep.
  services_.pending = true;
  EXPECT_TRUE(shown.handleCommand(4601));
  services_.pending = false;
  EXPECT_EQ(services_.calls(),
            (std::vector<std::string>{"waitForEngineReply(56,apply,message)", "beep()"}));
  EXPECT_EQ(callCount("dba_stack_build_view"), 1u);
}

TEST_F(Stacks, AnAcceptedOptionsDialogGivesTheWindowItsColumnsAndRowOrder) {
  stackChange(3, 1, 2);
  StackWindow &shown = *window();
  // In the dialog: column 3 ("Line") off, the reversed order on.
  modal::start();
  const IWindow *parent = nullptr, *owner = nullptr;
  modal::driver() = [&](HWND w) {
    auto &dialog = modal::dialogOf<StackDialog>(w);
    parent = dialog.parent();
    owner = dialog.owner();
    dialog.columnList().setSelected(dialog.columnList().rows()[1], false);
    dialog.reverseBox().select(true);
    modal::command(w, 16010);
    return 16010;
  };
  const uint32_t frameBits = shown.displayWord() & 0x0E000000u;
  EXPECT_TRUE(shown.handleCommand(4202));
  EXPECT_EQ(modal::loops(), 1);
  // A dialog of the desktop over the stack window.
  EXPECT_EQ(parent, IWindow::desktopWindow());
  EXPECT_EQ(owner, &shown);
  EXPECT_EQ(shown.displayWord(), frameBits | 0x1u | 0x80000000u);
  EXPECT_EQ(entries(shown), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(control_->dialogManager()->stackDepth(), 0u);
  // Changed and cancelled, nothing changes.
  modal::driver() = [](HWND w) {
    auto &dialog = modal::dialogOf<StackDialog>(w);
    dialog.columnList().setSelected(dialog.columnList().rows()[1], true);
    dialog.reverseBox().select(false);
    modal::command(w, 2);
    return 2;
  };
  EXPECT_TRUE(shown.handleCommand(4202));
  EXPECT_EQ(modal::loops(), 2);
  EXPECT_EQ(shown.displayWord(), frameBits | 0x1u | 0x80000000u);
  EXPECT_EQ(entries(shown), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(control_->dialogManager()->stackDepth(), 0u);
}

TEST_F(Stacks, TheWindowsRecordIsReadBackAndOpensTheWindowWhereItStood) {
  keepProfileRecords(*control_, *process_, 0x001);
  stackChange(3, 1, 2);
  ASSERT_NE(window(), nullptr);
  const IRectangle stood(IPoint(70, 80), IPoint(470, 380));
  window()->moveSizeTo(stood);
  const uint32_t word = window()->displayWord();

  process_->saveToProfile();
  const auto found = process_->records().find(PROFREC_STACK_WINDOW);
  ASSERT_NE(found, process_->records().end());
  EXPECT_EQ(process_->records().count(PROFREC_STACK_WINDOW), 1u);
  const auto &made = dynamic_cast<const StackProfileRecord &>(*found->second);
  EXPECT_EQ(made.threadId, 4);
  EXPECT_EQ(made.windowSettings.visibleColumns(), word);
  EXPECT_EQ(made.windowSettings.windowRect(), stood);

  StackProfileRecord saved;
  readBackBody(made, saved);
  EXPECT_EQ(saved.threadId, 4);
  EXPECT_EQ(saved.windowSettings.windowRect(), stood);
  EXPECT_EQ(checkedProfile(*control_, std::make_unique<StackProfileRecord>(
                                          saved.windowSettings, saved.maximized, saved.minimized,
                                          saved.threadId)),
            "");

  // The window goes; the record opens the stack again and the reply's
  // stack makes the window at its saved place.
  stackChange(0, 0, StackManager::stackGone);
  ASSERT_EQ(window(), nullptr);
  ASSERT_TRUE(tkfake::loadScript("call dba_stack_open\n"));
  fakes::settings().onProcessReply = [&] { stackChange(3, 1, 2); };
  saved.restore(*process_);
  fakes::settings().onProcessReply = nullptr;
  EXPECT_EQ(callCount("dba_stack_open(handle=0, token=14, thread=4)"), 1u);
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->rect(), stood);
  EXPECT_EQ(window()->displayWord(), word);
  EXPECT_TRUE(window()->isVisible());
  // A window already open is kept as it is.
  saved.restore(*process_);
  EXPECT_EQ(callCount("dba_stack_open"), 1u);
}

TEST_F(Stacks, NoRecordIsHandedInWhenTheProcessDoesNotKeepTheStackWindow) {
  keepProfileRecords(*control_, *process_, 0xFFE);
  stackChange(3, 1, 2);
  ASSERT_NE(window(), nullptr);
  process_->saveToProfile();
  EXPECT_EQ(process_->records().count(PROFREC_STACK_WINDOW), 0u);
}

} // namespace
