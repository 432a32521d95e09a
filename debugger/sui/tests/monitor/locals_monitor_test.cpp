// The local-variables monitor of a thread on the control object and the
// fake toolkit: its title, one window per thread, the open and close of
// the thread's locals in the engine.
#include "capability_script.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/model_fixture.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitors/locals_monitor_window.hpp"
#include "monitors/monitor_model.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/profile_window_openers.hpp"
#include "profile_test_support.hpp"
#include "reference_image.hpp"
#include "settings/monitor_settings.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <cstdio>

#include <memory>
#include <string>

namespace {

// Drives the locals monitor of thread 12 from the command, the engine's reports and saved profile
// records down to a real window, and checks the open and close calls that the fake toolkit
// records. SetUp scripts the answers, makes process 3 with its thread and fetches the process's
// monitor model; show() then runs the command through that model. The application owns the
// process, so the fixture's pointers are borrowed and must not be used after TearDown resets it.
// The record tests fill or save a MonitorProfileRecord and restore it, some of them into further
// processes with ids of their own.
class LocalsMonitor : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    installMonitorModels();
    // Answers given with once are used up before the standing ones apply. The thread walk
    // therefore reports thread 12 and then 0, which ends it, while the walk over changed monitors
    // finds nothing until a test scripts a change.
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_why 0 0 0\n"
                                   "once dbs_thrd_get_next_changed 0 12 2\n"
                                   "once dbs_thrd_get_next_changed 0 0 0\n"
                                   "answer dbs_mon_get_next_changed 0 0 0\n"
                                   "answer dbs_mon_get_context 0 12 0\n"
                                   "answer dbs_mon_get_expression 0 \"i\"\n"
                                   "answer dbs_mon_get_moduleName 0 \"M\"\n"
                                   "answer dbs_mon_get_partName 0 \"P\"\n"
                                   "answer dbs_mon_get_fileName 0 \"f\"\n"
                                   "answer dbs_mon_get_type_flags 0 3\n"
                                   "answer dbs_get_help_filename 0 \"\"\n"));
    // release() leaves the process to the application, which frees it; deleting it here as well
    // would free it twice.
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    process_->threadsChanged();
    thread_ = process_->findThread(12);
    ASSERT_NE(thread_, nullptr);
    model_ = monitorModelOf(*process_);
  }
  void TearDown() override {
    application_.reset();
    setMonitorTreeFactory(nullptr);
    ModelTest::TearDown();
  }
  LocalsMonitorWindow *show() {
    // The cast gives null both when no window came back and when it is of another class, so one
    // null test covers both.
    return dynamic_cast<LocalsMonitorWindow *>(model_->windowKinds().showLocalsMonitor(*thread_));
  }
  DebuggeeProcess *process_ = nullptr;
  DebuggeeThread *thread_ = nullptr;
  MonitorModel *model_ = nullptr;
};

TEST_F(LocalsMonitor, TheThreadsWindowOpensTheLocalsOnceAndEndsItsTitleWithTheThread) {
  LocalsMonitorWindow *window = show();
  ASSERT_NE(window, nullptr);
  const std::string title = window->title();
  // Guards the subtraction below: on a title under three characters size() - 3 would wrap round
  // and substr would throw.
  ASSERT_GE(title.size(), 3u);
  EXPECT_EQ(title.substr(title.size() - 3), ":12") << title;
  EXPECT_EQ(callCount("dba_mon_open_local_var(handle=0, token=37, thread=12, entry=0)"), 1u);
  // A second command brings the same window forward and sends nothing.
  EXPECT_EQ(show(), window);
  EXPECT_EQ(callCount("dba_mon_open_local_var"), 1u);
}

TEST_F(LocalsMonitor, TheMenuBarHasNoDeleteAllEnablementNorStatusColumn) {
  LocalsMonitorWindow *window = show();
  ASSERT_NE(window, nullptr);
  IMenuBar *bar = window->menuBar();
  ASSERT_NE(bar, nullptr);
  // These items must be in the menu and those of the second loop must not. The checks go on after
  // a failure, so the item number is printed to tell which one it was.
  for (unsigned long item : {5221UL, 5223UL, 5224UL, 5227UL, 5261UL, 5262UL, 5263UL, 5265UL})
    EXPECT_TRUE(bar->hasItem(item)) << item;
  for (unsigned long item : {5222UL, 5225UL, 5226UL, 5264UL, 5291UL, 5292UL})
    EXPECT_FALSE(bar->hasItem(item)) << item;
  EXPECT_FALSE(window->offersDisabling());
}

TEST_F(LocalsMonitor, ALocalReportedByTheEngineMakesTheWindowWithoutAnOpen) {
  // One change followed by 0, which ends the walk. The flags word 16384 makes the model take
  // monitor 9 as new, and the standing context answer places it in thread 12.
  ASSERT_TRUE(tkfake::loadScript("monnode 1 9 0 3 \"i\" \"3\" 1 0\n"
                                 "once dbs_mon_get_next_changed 0 9 16384\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"));
  model_->applyChanges();
  MonitorEntry *entry = model_->findEntry(9);
  ASSERT_NE(entry, nullptr);
  // The entry's window listener is the container, whose owner is the window made for the report,
  // reached here without going through show().
  auto *container = dynamic_cast<MonitorContainer *>(entry->windowListener());
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->owner().windowKind(), MonitorWindowSite::localsKind);
  EXPECT_EQ(callCount("dba_mon_open_local_var"), 0u);
  // The same thread's command finds that window.
  EXPECT_EQ(show(), &container->owner());
  EXPECT_EQ(callCount("dba_mon_open_local_var"), 0u);
}

TEST_F(LocalsMonitor, ClosingClosesTheLocalsAndTheWindowGoesWithTheEvent) {
  LocalsMonitorWindow *window = show();
  ASSERT_NE(window, nullptr);
  // With a request pending the close is refused with one beep and no call, and the window stays
  // for the second attempt.
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  window->close();
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_mon_close_local_var"), 0u);
  // The handle is kept because the window object is gone after the pump; IsWindow can be asked
  // without touching that object.
  const HWND handle = window->handle();
  window->close();
  EXPECT_EQ(callCount("dba_mon_close_local_var(handle=0, token=38, thread=12, entry=0)"), 1u);
  // The close call has gone out, but the window is destroyed only when messages are dispatched, so
  // it outlives the call to close().
  EXPECT_TRUE(IsWindow(handle));
  monitortest::pump();
  EXPECT_FALSE(IsWindow(handle));
  // Opening again asks the engine afresh.
  ASSERT_NE(show(), nullptr);
  EXPECT_EQ(callCount("dba_mon_open_local_var"), 2u);
}

TEST_F(LocalsMonitor, TheWindowGoesWithItsThread) {
  LocalsMonitorWindow *window = show();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->handle();
  // No pump is needed here: removing the thread destroys the window before the call returns.
  process_->removeThread(12);
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(LocalsMonitor, ARecordOpensTheLocalsAgainWhereTheWindowStoodUnlessOneIsOpen) {
  MonitorProfileRecord record(PROFREC_LOCALS_MONITOR);
  record.threadId = 12;
  const IRectangle stood(IPoint(40, 50), IPoint(440, 350));
  record.windowSettings.windowRect = stood;
  record.restore(*process_);
  EXPECT_EQ(callCount("dba_mon_open_local_var(handle=0, token=37, thread=12, entry=0)"), 1u);
  auto *window =
      dynamic_cast<LocalsMonitorWindow *>(model_->windowKinds().existingLocalsMonitor(*thread_));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->rect(), stood);
  EXPECT_FALSE(window->isMaximized());
  // A thread with its window keeps it; a thread the process lacks opens
  // nothing.
  record.restore(*process_);
  record.threadId = 99;
  record.restore(*process_);
  EXPECT_EQ(callCount("dba_mon_open_local_var"), 1u);
}

TEST_F(LocalsMonitor, AContainerRestoredFromTheProfileIsDrawnInItsStoredColours) {
  const IColor text(160, 20, 40), ground(250, 230, 90);
  MonitorProfileRecord record(PROFREC_LOCALS_MONITOR);
  record.threadId = 12;
  record.windowSettings.windowRect = IRectangle(IPoint(40, 50), IPoint(440, 350));
  record.windowSettings.colorA = text;
  record.windowSettings.colorB = ground;
  MonitorProfileRecord copy(PROFREC_LOCALS_MONITOR);
  // The colours pass through the written form of the record before they are used, so a field lost
  // in writing or reading shows up as a wrong colour.
  readBackBody(record, copy);
  copy.restore(*process_);
  auto *window =
      dynamic_cast<LocalsMonitorWindow *>(model_->windowKinds().existingLocalsMonitor(*thread_));
  ASSERT_NE(window, nullptr);
  MonitorContainer &container = window->container();
  EXPECT_EQ(container.foregroundColor().asRGBLong(), text.asRGBLong());
  EXPECT_EQ(container.backgroundColor().asRGBLong(), ground.asRGBLong());
  // The kind's own colours stay for new windows.
  const MonitorWindowSettings *kind = window->windowSettings();
  ASSERT_NE(kind, nullptr);
  EXPECT_NE(kind->colorA.asRGBLong(), text.asRGBLong());
  EXPECT_NE(kind->colorB.asRGBLong(), ground.asRGBLong());
  // The window is shown and its messages are pumped first, so that it has been painted when the
  // image is taken.
  window->show();
  pumpMessages();
  // The process id keeps test runs side by side from writing the same image.
  const std::string png = ::testing::TempDir() + "sui_restored_colours_" +
                          std::to_string(GetCurrentProcessId()) + ".png";
  ASSERT_TRUE(saveWindowImage(container.handle(), png.c_str()));
  // The bottom right corner lies below the rows.
  EXPECT_EQ(pillow(png, {"im.getpixel((im.width - 3, im.height - 3))"}),
            std::vector<std::string>{pillowRGB(ground)});
  std::remove(png.c_str());
}

TEST_F(LocalsMonitor, TheWindowsRecordHoldsItsThreadAndNoExpressions) {
  LocalsMonitorWindow *window = show();
  ASSERT_NE(window, nullptr);
  window->maximize();
  const MonitorProfileRecord record(*window);
  EXPECT_EQ(record.recordCode(), PROFREC_LOCALS_MONITOR);
  EXPECT_EQ(record.threadId, 12);
  EXPECT_EQ(record.maximized, 1);
  EXPECT_TRUE(record.entries().empty());
}

// A further process of the program, with thread 12, on the same model kinds.
// The application owns its processes by id: each one made needs an id of its
// own, or the one it replaces is never freed.
DebuggeeProcess &secondProcess(Application &application, int32_t processId = 4) {
  // The once pair feeds threadsChanged() below, so it is loaded just before. The check is an
  // EXPECT because a failing ASSERT returns without a value, which does not compile in a function
  // that returns a reference.
  EXPECT_TRUE(tkfake::loadScript("once dbs_thrd_get_next_changed 0 12 2\n"
                                 "once dbs_thrd_get_next_changed 0 0 0\n"));
  DebuggeeProcess *made = std::make_unique<DebuggeeProcess>(application, processId).release();
  made->threadsChanged();
  return *made;
}

// The split of a live window is where its bar stands, in whole pixels:
// SPLITTOLERANCE allows for that.
void expectSameRecords(const MonitorProfileRecord &got, const MonitorProfileRecord &want,
                       float splitTolerance = 0.0F) {
  // The checks do not stop at the first difference, so one run shows each field that differs. With
  // the default tolerance of 0 the split must match exactly, and the entries are compared by
  // number only.
  const MonitorWindowSettings &g = got.windowSettings, &w = want.windowSettings;
  EXPECT_EQ(got.recordCode(), want.recordCode());
  EXPECT_EQ(g.windowRect, w.windowRect);
  EXPECT_EQ(g.colorA.asRGBLong(), w.colorA.asRGBLong());
  EXPECT_EQ(g.colorB.asRGBLong(), w.colorB.asRGBLong());
  EXPECT_EQ(g.font, w.font);
  EXPECT_EQ(g.toolBar, w.toolBar);
  EXPECT_EQ(g.flyOverHelp, w.flyOverHelp);
  EXPECT_EQ(g.infoArea, w.infoArea);
  EXPECT_EQ(g.firstPaneVisible, w.firstPaneVisible);
  EXPECT_EQ(g.secondPaneVisible, w.secondPaneVisible);
  EXPECT_NEAR(g.splitPercent, w.splitPercent, splitTolerance);
  EXPECT_EQ(g.treeFlag, w.treeFlag);
  EXPECT_EQ(got.maximized, want.maximized);
  EXPECT_EQ(got.minimized, want.minimized);
  EXPECT_EQ(got.threadId, want.threadId);
  EXPECT_EQ(got.popupByte, want.popupByte);
  EXPECT_EQ(got.entries().size(), want.entries().size());
}

TEST_F(LocalsMonitor, AWindowOfItsOwnSettingsComesBackFromItsProfileInANewProcess) {
  // The tool bar asks whether the engine can halt.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords()));
  LocalsMonitorWindow *window = show();
  ASSERT_NE(window, nullptr);
  const IRectangle stood(IPoint(30, 40), IPoint(530, 440));
  // Sized before it is maximised: the frame then keeps this rectangle as the one to go back to,
  // and the restored window is asked for it below.
  window->moveSizeTo(stood);
  window->setToolBar(true, 0, true);
  window->setFlyOverHelp(true, true);
  window->setInfoArea(true, true);
  window->setLocationColumnVisible(true);
  const IFont chosen("DejaVu Sans", 13);
  window->setWindowFont(chosen);
  window->maximize();
  // The record is a copy of its own: the colours and the split set next change what is saved, not
  // the live window.
  MonitorProfileRecord saved(*window);
  // Values no default has.
  saved.windowSettings.colorA = IColor(10, 20, 30);
  saved.windowSettings.colorB = IColor(200, 210, 220);
  saved.windowSettings.splitPercent = 62.5F;
  MonitorProfileRecord read(PROFREC_LOCALS_MONITOR);
  readBackBody(saved, read);
  expectSameRecords(read, saved);
  // checkedProfile takes the record over, so it gets one filled a second time from saved, while
  // read stays for the restore.
  auto written = std::make_unique<MonitorProfileRecord>(PROFREC_LOCALS_MONITOR);
  readBackBody(saved, *written);
  EXPECT_EQ(checkedProfile(*control_, std::move(written)), "");

  // The new process also has a thread 12 but no locals window for it, so restoring must open one
  // and not find the first. Both open calls name thread 12, which is why the same text is counted
  // twice.
  DebuggeeProcess &next = secondProcess(*application_);
  DebuggeeThread *thread = next.findThread(12);
  ASSERT_NE(thread, nullptr);
  read.restore(next);
  auto *restored = dynamic_cast<LocalsMonitorWindow *>(
      monitorModelOf(next)->windowKinds().existingLocalsMonitor(*thread));
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(callCount("dba_mon_open_local_var(handle=0, token=37, thread=12, entry=0)"), 2u);
  EXPECT_TRUE(restored->isMaximized());
  EXPECT_EQ(restored->IFrameWindow::restoreRect(), stood);
  EXPECT_TRUE(restored->isToolBarShown());
  EXPECT_NE(restored->toolBar(), nullptr);
  EXPECT_TRUE(restored->isFlyOverHelpOn());
  EXPECT_TRUE(restored->isInfoAreaShown());
  EXPECT_TRUE(restored->container().isLocationColumnShown());
  EXPECT_FALSE(restored->container().isStatusColumnShown());
  EXPECT_EQ(restored->container().font(), chosen);
  // The bar stands on whole pixels, laid out again as the frame was
  // maximised: a few pixels of a pane wider than a thousand.
  const float pixel = 0.5F;
  // The split is a percentage: 0.5 of a pane 1,000 pixels wide is 5 pixels, so 62.0 to 63.0
  // passes.
  EXPECT_NEAR(restored->container().splitPercentage(), 62.5F, pixel);
  EXPECT_FALSE(restored->isAlwaysOnTop());
  // Saved again, it holds what it was restored from.
  expectSameRecords(MonitorProfileRecord(*restored), read, pixel);
}

TEST_F(LocalsMonitor, ARestoredRecordLeavesTheWindowInItsFrameStateAndItsOffOptionsOff) {
  struct Case {
    int32_t maximized, minimized;
  };
  // Process 3 is the fixture's, so the three cases take 4, 5 and 6.
  int32_t processId = 4;
  // The third case sets both flags: maximised wins, and the window must not be minimised.
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{1, 1}}) {
    MonitorProfileRecord record(PROFREC_LOCALS_MONITOR);
    record.threadId = 12;
    record.windowSettings.windowRect = IRectangle(IPoint(5, 6), IPoint(305, 206));
    record.maximized = c.maximized;
    record.minimized = c.minimized;
    // Neither the status column nor always-on-top is the locals window's.
    record.windowSettings.firstPaneVisible = 1;
    record.windowSettings.treeFlag = 1;
    DebuggeeProcess &next = secondProcess(*application_, processId++);
    record.restore(next);
    DebuggeeThread *thread = next.findThread(12);
    ASSERT_NE(thread, nullptr);
    auto *restored = dynamic_cast<LocalsMonitorWindow *>(
        monitorModelOf(next)->windowKinds().existingLocalsMonitor(*thread));
    ASSERT_NE(restored, nullptr) << c.maximized << c.minimized;
    EXPECT_EQ(restored->isMaximized(), c.maximized == 1) << c.maximized << c.minimized;
    EXPECT_EQ(restored->isMinimized(), c.maximized == 0 && c.minimized == 1);
    if (c.maximized == 0 && c.minimized == 0) {
      EXPECT_TRUE(restored->isVisible());
    }
    // Whatever the frame state, the normal rectangle stays the stored one, 300 by 200 at (5, 6).
    EXPECT_EQ(restored->IFrameWindow::restoreRect(), record.windowSettings.windowRect);
    EXPECT_FALSE(restored->isToolBarShown());
    EXPECT_EQ(restored->toolBar(), nullptr);
    EXPECT_FALSE(restored->isInfoAreaShown());
    EXPECT_FALSE(restored->isFlyOverHelpOn());
    EXPECT_FALSE(restored->container().isStatusColumnShown());
    EXPECT_FALSE(restored->container().isLocationColumnShown());
    EXPECT_FALSE(restored->isAlwaysOnTop());
    // Ends the case by taking its window away with the thread; the process stays with the
    // application until TearDown.
    next.removeThread(12);
  }
}

} // namespace
