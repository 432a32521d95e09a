// The monitor windows a program view owns: its pop-ups and its own monitor.
// The view owns them; the model's deletion event goes through the view, so
// a window the view deleted first leaves nothing behind.
#include "dialogs/dialog_manager.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitor/view_monitor_fixture.hpp"
#include "monitors/monitor_model.hpp"
#include "monitors/popup_monitor_window.hpp"
#include "monitors/view_monitor_window.hpp"
#include "monitors/view_monitors.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile/program_view_record.hpp"
#include "services/session_services.hpp"
#include "settings/monitor_settings.hpp"

#include <iwindow_dump.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// fitSize is checked at and just past its bounds: the width is held between 150 and 400, and the
// height has an upper bound of 400 while 30 passes through unchanged.
TEST(PopupMonitorFit, WidthAndHeightKeepToTheirBounds) {
  struct Case {
    long width, height, fittedWidth, fittedHeight;
  };
  // Traced through the cases, 120 is raised to 150, 151 stays, 600 drops to 400, and the heights
  // 1000 and 401 both drop to 400.
  for (const Case c : {Case{120, 30, 150, 30}, Case{150, 1000, 150, 400}, Case{151, 400, 151, 400},
                       Case{600, 401, 400, 400}}) {
    long width = c.width, height = c.height;
    // The size is fitted in place through the two arguments, so the case is copied first and its
    // original values remain for the failure messages.
    PopupMonitorWindow::fitSize(width, height);
    EXPECT_EQ(width, c.fittedWidth) << c.width;
    EXPECT_EQ(height, c.fittedHeight) << c.height;
  }
}

// Each call takes the height off nextY and stores the result as the new nextY. With a height of
// 200 the positions run 300 - 200 = 100, then 100 - 200 would be negative, so the count starts
// again at the screen height: 700, then 500. The x stays the same across the wrap.
TEST(PopupMonitorFit, EachPopupStandsAboveThePreviousOneAndWrapsAtTheFarEdge) {
  // The screen height is set for the whole process, so the reset at the end must be reached. The
  // checks in between are EXPECTs, which go on after a failure, where an ASSERT would leave the
  // function early.
  OrxSetSystemMetric(SM_CYSCREEN, 900);
  PopupMonitorRegistry registry(endedSessionServices());
  registry.nextX = 30;
  registry.nextY = 300;
  const IPoint first = PopupMonitorWindow::nextPlace(registry, 200);
  EXPECT_EQ(first.x(), 30);
  EXPECT_EQ(first.y(), 100);
  EXPECT_EQ(registry.nextY, 100);
  const IPoint second = PopupMonitorWindow::nextPlace(registry, 200);
  EXPECT_EQ(second.y(), 900 - 200);
  const IPoint third = PopupMonitorWindow::nextPlace(registry, 200);
  EXPECT_EQ(third.y(), 900 - 400);
  EXPECT_EQ(third.x(), 30);
  OrxResetSystemMetrics();
}

// The three words differ only in the bits 0x02, 0x04 and 0x08, and these alone decide the close
// mode. The 0x80 they have in common has no part in it.
TEST(PopupMonitorFit, TheCloseModeComesFromTheMonitorOptions) {
  EXPECT_EQ(PopupMonitorWindow::closeModeOf(0x82), PopupMonitorWindow::closeKeep);
  EXPECT_EQ(PopupMonitorWindow::closeModeOf(0x84), PopupMonitorWindow::closePart);
  EXPECT_EQ(PopupMonitorWindow::closeModeOf(0x88), PopupMonitorWindow::closeRun);
}

TEST_F(ViewOwnedMonitors, APopupIsTitledShownAndPlacedBelowTheRegistrysPosition) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  PopupMonitorRegistry *registry = view_->popupMonitors();
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(registry->count(), 1u);
  // The links are checked from both ends: the registry's monitor leads to the window, and the
  // window names the registry as its owner.
  EXPECT_EQ(registry->monitors()[0]->monitorSite(), shown);
  EXPECT_EQ(shown->popupOwner(), registry);
  EXPECT_EQ(shown->title(), "total");
  EXPECT_TRUE(shown->isVisible());
  EXPECT_FALSE(listed(shown)) << "pop-ups are not in the Windows menu";
  // The default options close it when the thread stops in another part.
  EXPECT_EQ(shown->closeMode(), PopupMonitorWindow::closePart);
  // At the registry's x; its far edge where the next one's begins.
  const IRectangle rect = shown->rect();
  // The registry is read after the pop-up was placed. Placing it moved nextY to the window's own
  // minimum y, so both values match this window's corner and not the position the registry had
  // before.
  EXPECT_EQ(rect.minPoint().x(), registry->nextX);
  EXPECT_EQ(rect.minPoint().y(), registry->nextY);
  EXPECT_GE(rect.size().width(), PopupMonitorWindow::minWidth);
  EXPECT_LE(rect.size().width(), PopupMonitorWindow::maxWidth);
  // The value column is filled with blanks to ten characters, so "41" is followed by eight of them
  // before the tab.
  const std::string tree = OrxDumpWindowTree(shown->handle(), true);
  EXPECT_NE(tree.find("item \"total\t41        \t"), std::string::npos) << tree;
  // A second pop-up stands directly beyond the first.
  PopupMonitorWindow *next = popup(6, "count");
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, shown);
  EXPECT_EQ(registry->count(), 2u);
  EXPECT_EQ(next->rect().maxPoint().y(), rect.minPoint().y());
}

TEST_F(ViewOwnedMonitors, APopupWhoseMonitorIsDeletedGoesWithTheEvent) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  // The handle is kept apart because the window object is gone by the last checks, while IsWindow
  // can still be asked about the handle.
  const HWND handle = shown->handle();
  // Closing it while a request is outstanding only beeps.
  control_->requestPending = 1;
  EXPECT_FALSE(shown->close());
  control_->requestPending = 0;
  // The refused close stops before the engine is called, so the monitor and its window stay as
  // they were.
  EXPECT_EQ(callCount("dba_mon_close("), 0u);
  EXPECT_TRUE(IsWindow(handle));
  // The close request's reply deletes the monitor; the pop-up stays until
  // the event is dispatched, then leaves the registry.
  deletedWithTheReply(5);
  // The result is false here too, although the request went out: the window outlives this call,
  // and it is the dispatched event that deletes it.
  EXPECT_FALSE(shown->close());
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  // The model drops its entry with the reply, before the window goes. Until the event is
  // dispatched the registry still counts a pop-up that has no entry in the model.
  EXPECT_EQ(model_->entryCount(), 0u);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(view_->popupMonitors()->count(), 1u);
  monitortest::pump();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(view_->popupMonitors()->count(), 0u);
  // With no pop-up left and no monitor of its own made in this test, the view reports that it owns
  // nothing.
  EXPECT_FALSE(view_->ownsMonitors());
}

TEST_F(ViewOwnedMonitors, APopupTheViewDeletedFirstLeavesNoDeletionBehind) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  deletedWithTheReply(5);
  shown->close();
  // The event is queued; the view's registry deletes the window first.
  ASSERT_TRUE(view_->popupMonitors()->destroy(*shown));
  // The event queued by the close is dispatched only now, when its window has already been
  // deleted. It must not reach the old window, nor take the count below zero; shown itself may no
  // longer be used.
  monitortest::pump();
  EXPECT_EQ(view_->popupMonitors()->count(), 0u);
  // The model goes on with new pop-ups.
  PopupMonitorWindow *next = popup(6, "count");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(view_->popupMonitors()->count(), 1u);
}

TEST_F(ViewOwnedMonitors, AViewThatGoesTakesItsPopupsAndTheirQueuedDeletion) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  // The second pop-up is never closed, so the view goes with one window whose deletion is queued
  // and one that is still in full use.
  ASSERT_NE(popup(6, "count"), nullptr);
  const HWND first = shown->handle();
  deletedWithTheReply(5);
  shown->close();
  // The thread ends with its views while the deletion is queued.
  process_->removeThread(1);
  // The window is gone before any event is dispatched, which shows that the view's end deletes it
  // and not the queued deletion.
  EXPECT_FALSE(IsWindow(first));
  // Monitor 6 had no close reply of its own, so its entry can only have left the model together
  // with the view's windows.
  EXPECT_EQ(model_->entryCount(), 0u);
  // The queued deletion is dispatched after both the view and its registry are gone, and must get
  // by without either.
  monitortest::pump();
  EXPECT_EQ(model_->entryCount(), 0u);
}

TEST_F(ViewOwnedMonitors, ThePartRuleClosesAPopupOnlyWhenNoRequestIsPending) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  const HWND handle = shown->handle();
  // This only starts the timer. The pop-up qualifies because the default options give it
  // closePart, and the close itself is left to a tick.
  model_->schedulePartPopupsClose();
  ASSERT_TRUE(model_->isPopupTimerRunning());
  // A tick during a request leaves it; the next one closes its monitor.
  control_->requestPending = 1;
  // The tick is sent directly, and SendMessageA returns once it has been handled, so the test can
  // check the outcome at once without waiting for the timer.
  SendMessageA(model_->handle(), WM_TIMER, MonitorModel::popupTimerId, 0);
  EXPECT_EQ(callCount("dba_mon_close("), 0u);
  control_->requestPending = 0;
  deletedWithTheReply(5);
  SendMessageA(model_->handle(), WM_TIMER, MonitorModel::popupTimerId, 0);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  // The timer stops with the tick that sent the close request, without waiting for the window to
  // be deleted.
  EXPECT_FALSE(model_->isPopupTimerRunning());
  monitortest::pump();
  EXPECT_FALSE(IsWindow(handle)) << "gone without any user action";
  EXPECT_EQ(view_->popupMonitors()->count(), 0u);
}

TEST_F(ViewOwnedMonitors, TheViewsOwnMonitorIsTitledAfterTheViewAndTakesEveryViewMonitor) {
  const std::string total = "total", count = "count";
  // The reply is set up before the request because the monitor arrives while monitorExpression
  // runs, and its window is looked up right after the call.
  nextReply(5, MONTYPE_VIEW, MONCHG_NEW, node(5, "total", "41"));
  ASSERT_EQ(view_->monitorExpression(ProgramViewWindow::MonitorKind::view, 0, &total, nullptr), 1);
  // The cast also checks the kind of window: a pop-up or any other window for monitor 5 would give
  // null here.
  auto *own = dynamic_cast<ViewMonitorWindow *>(windowOf(5));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(view_->viewMonitor(), nullptr);
  EXPECT_EQ(view_->viewMonitor()->monitorSite(), own);
  EXPECT_EQ(&own->view(), view_);
  EXPECT_EQ(own->title(), resourceText(17200) + " - Source: P - " + resourceText(17216) + ":1");
  // If the resource text were empty, the title comparison above could pass with that part of the
  // title left out, so the text has to exist.
  EXPECT_FALSE(resourceText(17200).empty());
  EXPECT_TRUE(own->isVisible());
  EXPECT_FALSE(listed(own));
  nextReply(6, MONTYPE_VIEW, MONCHG_NEW, node(6, "count", "3"));
  ASSERT_EQ(view_->monitorExpression(ProgramViewWindow::MonitorKind::view, 0, &count, nullptr), 1);
  // The second monitor joins the window that is already there: both ids lead to the same window,
  // and its container counts two monitors.
  EXPECT_EQ(windowOf(6), own);
  EXPECT_EQ(own->container().monitorCount(), 2u);
  const std::string tree = OrxDumpWindowTree(own->handle(), true);
  EXPECT_NE(tree.find("item \"count\t3         \t"), std::string::npos) << tree;
  // It hides and comes back with its view.
  view_->hide();
  EXPECT_FALSE(own->isVisible());
  view_->show();
  EXPECT_TRUE(own->isVisible());
}

TEST_F(ViewOwnedMonitors, ClosingTheViewMonitorKeepsItsSplitAndTheViewHasNoneAfterwards) {
  const std::string total = "total";
  nextReply(5, MONTYPE_VIEW, MONCHG_NEW, node(5, "total", "41"));
  ASSERT_EQ(view_->monitorExpression(ProgramViewWindow::MonitorKind::view, 0, &total, nullptr), 1);
  auto *own = dynamic_cast<ViewMonitorWindow *>(windowOf(5));
  ASSERT_NE(own, nullptr);
  const HWND handle = own->handle();
  control_->requestPending = 1;
  EXPECT_FALSE(own->close());
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dba_mon_close("), 0u);
  // A refused close must also leave the view's link to its monitor in place, not just the window.
  EXPECT_NE(view_->viewMonitor(), nullptr);
  // The reference is to the settings held by the manager, so what the close writes there can be
  // read through it afterwards.
  ViewMonitorSettings &settings = control_->settingsManager->viewMonitorSettings(true);
  // The split is set to zero beforehand, so any value above zero after the close must have been
  // written by the close.
  settings.splitPercent = 0.0F;
  const IRectangle kept = settings.windowRect;
  deletedWithTheReply(5);
  own->close();
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  EXPECT_GT(settings.splitPercent, 0.0F) << "the split is kept";
  EXPECT_EQ(settings.windowRect, kept) << "the rectangle is not";
  monitortest::pump();
  EXPECT_FALSE(IsWindow(handle));
  // The view lets go of the window when the deletion is dispatched. Were the old pointer left in
  // the view, the request below would reach a deleted window instead of making a new one.
  EXPECT_EQ(view_->viewMonitor(), nullptr);
  EXPECT_FALSE(view_->ownsMonitors());
  // The next monitor for the view makes a new window.
  nextReply(7, MONTYPE_VIEW, MONCHG_NEW, node(7, "total", "42"));
  ASSERT_EQ(view_->monitorExpression(ProgramViewWindow::MonitorKind::view, 0, &total, nullptr), 1);
  EXPECT_NE(view_->viewMonitor(), nullptr);
  EXPECT_NE(windowOf(7), nullptr);
}

// The reply comes after the view went. A monitor for the view's own window has nowhere to go then,
// so the model keeps no entry for it, while a pop-up in the same position gets a window of its
// own.
TEST_F(ViewOwnedMonitors, AViewGoneBeforeItsMonitorArrivedGetsNone) {
  viewGoesBeforeTheReply(ProgramViewWindow::MonitorKind::view, MONTYPE_VIEW);
  EXPECT_EQ(model_->findEntry(5), nullptr);
}

// A saved monitor window's record with the monitors it brings back.
class SavedRecord : public ProfileRecord, public SavedMonitorsRecord {
public:
  // The record brings back one monitor. Its module, part and file names are the ones the restore
  // test later looks for in the engine call, so the two must be changed together.
  SavedRecord(uint16_t code, const std::string &expression) : ProfileRecord(code) {
    MonitorModel::SavedMonitor saved;
    saved.text = expression;
    saved.thread = 1;
    saved.partId = 5;
    saved.view = 1;
    saved.moduleName = "LIB.DLL";
    saved.partName = "P";
    saved.fileName = "main.c";
    monitors_.push_back(saved);
  }
  // The list is returned by reference and belongs to the record, so it is valid only as long as
  // the record lives.
  const std::vector<MonitorModel::SavedMonitor> &savedMonitors() const override {
    return monitors_;
  }

private:
  std::vector<MonitorModel::SavedMonitor> monitors_;
};

// A saved pop-up's record with its window part: the stored rectangle and
// close mode.
class SavedPopupRecord : public SavedRecord, public SavedMonitorWindowRecord {
public:
  SavedPopupRecord(const std::string &expression, const IRectangle &rect, int32_t closeMode)
      : SavedRecord(PROFREC_POPUP_MONITOR, expression), closeMode_(closeMode) {
    settings_.windowRect = rect;
  }
  const MonitorWindowSettings &settingsPart() const override { return settings_; }
  bool wasMaximized() const override { return false; }
  // For a pop-up the placement mode carries the close mode, which is how closeRun gets from the
  // record to the restored window.
  int32_t placementMode() const override { return closeMode_; }

private:
  PopupMonitorSettings settings_{false};
  int32_t closeMode_;
};

TEST_F(ViewOwnedMonitors, AViewBuiltFromItsRecordBringsItsMonitorThenItsPopupsBack) {
  // The part name is answered with part 5, which is why the restored view is looked up in view set
  // 5 below.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_module_from_designation 0 9\n"
                                 "answer dbs_mod_part_id_from_name 0 5\n"));
  // The fixture's own view is dropped first, so the single view found in set 5 after the restore
  // can only have come from the record. The pointer to the old view is cleared with it.
  thread().dropViewSet(5);
  view_ = nullptr;
  ProgramViewRecord record;
  record.threadId = 1;
  ProgramViewRecord::setName(record.moduleName, "LIB.DLL");
  ProgramViewRecord::setName(record.partName, "P");
  ProgramViewRecord::setName(record.viewKindName, "Source");
  record.font = IFont("Courier", 10);
  record.frameRect = IRectangle(IPoint(50, 60), IPoint(650, 560));
  record.viewMonitor = std::make_unique<SavedRecord>(PROFREC_VIEW_MONITOR, "total");
  const IRectangle stored(IPoint(40, 50), IPoint(340, 250));
  record.popups.push_back(
      std::make_unique<SavedPopupRecord>("count", stored, PopupMonitorWindow::closeRun));
  // Each open's reply brings its monitor: the view's, then the pop-up's.
  struct Reply {
    unsigned id, type;
    const char *name;
  };
  // The order matters: the first open takes the first reply, so this list must follow the order in
  // which the restore opens the monitors, the view's own before the pop-ups.
  const std::vector<Reply> replies = {{5, MONTYPE_VIEW, "total"}, {6, MONTYPE_POPUP, "count"}};
  size_t next = 0;
  // The hook runs at each reply during the restore and hands the model the next monitor. It
  // captures local variables by reference, so it is taken out again as soon as the restore is
  // done.
  fakes::settings().onProcessReply = [&] {
    // Once both replies are used up, later ones bring nothing, and the index stays at 2 for the
    // check below.
    if (next >= replies.size())
      return;
    const Reply &r = replies[next++];
    // The script describes one monitor with its node, expression and type, then names its id once
    // as changed, followed by an entry of 0.
    ASSERT_TRUE(tkfake::loadScript(node(r.id, r.name, "1") + "answer dbs_mon_get_expression 0 \"" +
                                   r.name + "\"\nanswer dbs_mon_get_type_flags 0 " +
                                   std::to_string(r.type) + "\nonce dbs_mon_get_next_changed 0 " +
                                   std::to_string(r.id) +
                                   " 16384\n"
                                   "once dbs_mon_get_next_changed 0 0 0\n"));
    model_->applyChanges();
  };
  record.restore(*process_);
  fakes::settings().onProcessReply = {};
  PartViewSet *set = thread().viewSet(5);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->views().size(), 1u);
  auto *view = dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
  ASSERT_NE(view, nullptr);
  // Both prepared replies were used, so both monitors were opened during the restore.
  EXPECT_EQ(next, 2u);
  // Opened again by their names, with no owner for the engine's messages.
  const std::vector<std::string> &calls = tkfake::calls();
  std::vector<std::string> opens;
  for (const std::string &call : calls)
    if (call.rfind("dba_mon_open(", 0) == 0)
      opens.push_back(call);
  // The opens are kept in call order, so index 0 is the view's monitor and index 1 the pop-up's.
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_NE(opens[0].find("expression=\"total\""), std::string::npos) << opens[0];
  EXPECT_NE(opens[0].find("text1=\"LIB.DLL\", text2=\"P\", text3=\"main.c\""), std::string::npos)
      << opens[0];
  EXPECT_NE(opens[1].find("expression=\"count\""), std::string::npos) << opens[1];
  ASSERT_NE(view->viewMonitor(), nullptr);
  EXPECT_EQ(windowOf(5), view->viewMonitor()->monitorSite());
  ASSERT_NE(view->popupMonitors(), nullptr);
  ASSERT_EQ(view->popupMonitors()->count(), 1u);
  auto *restored = dynamic_cast<PopupMonitorWindow *>(windowOf(6));
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(restored->isRestored());
  EXPECT_EQ(restored->title(), "count");
  EXPECT_TRUE(restored->isVisible());
  // Neither fitted nor placed: its stored rectangle and close mode, and the
  // registry's next place is left to the next new pop-up.
  EXPECT_EQ(restored->rect(), stored);
  // The default options would give closePart, so closeRun shows that the mode was taken from the
  // record.
  EXPECT_EQ(restored->closeMode(), PopupMonitorWindow::closeRun);
  // Had the restored pop-up been placed like a new one, nextY would have moved on from the maximum
  // y of the settings rectangle.
  EXPECT_EQ(view->popupMonitors()->nextY,
            control_->settingsManager->popupMonitorSettings(true).windowRect.maxPoint().y());
}

TEST_F(ViewOwnedMonitors, ARunClosesThePopupsThatCloseOnARun) {
  // The options are set before the pop-up is asked for. In 0x88 it is the 0x08 bit that selects
  // closeRun.
  control_->settingsManager->monitorDialogSettings(true).choices = 0x88;
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->closeMode(), PopupMonitorWindow::closeRun);
  const HWND handle = shown->handle();
  deletedWithTheReply(5);
  // Starting the run sends the close request by itself, as the count below shows; nothing here
  // calls close on the pop-up. The reply therefore has to be set up before this line.
  process_->beginExecution(0, 0);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  monitortest::pump();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(view_->popupMonitors()->count(), 0u);
}

TEST_F(ViewOwnedMonitors, AStopInAnotherPartStartsThePartRule) {
  ASSERT_NE(popup(5, "total"), nullptr);
  // The same part again: nothing to close.
  thread().update();
  EXPECT_FALSE(model_->isPopupTimerRunning());
  // The thread now stops in part 6 while the pop-up belongs to part 5. The update only starts the
  // timer, and the pop-up stays until a tick closes it.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 6\n"));
  thread().update();
  EXPECT_TRUE(model_->isPopupTimerRunning());
}

TEST_F(ViewOwnedMonitors, SavingAPopupsPlaceKeepsOnlyItsRectangleForTheNextViews) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  const IRectangle placed(IPoint(40, 300), IPoint(240, 420));
  shown->moveSizeTo(placed);
  PopupMonitorSettings &settings = control_->settingsManager->popupMonitorSettings(true);
  // A value set by hand here must survive the save, which shows that the save writes the rectangle
  // and leaves the split alone.
  settings.splitPercent = 12.5F;
  shown->saveWindowPlacement();
  EXPECT_EQ(settings.windowRect, placed);
  EXPECT_EQ(settings.splitPercent, 12.5F) << "the split is not saved";
  // A registry made later starts at its minimum x and maximum y.
  const PopupMonitorRegistry later(control_->services());
  // The saved rectangle runs from (40, 300) to (240, 420), so the registry starts at (40, 420). A
  // first pop-up 120 high would then stand at y 420 - 120 = 300, where the saved one was.
  EXPECT_EQ(later.nextX, 40);
  EXPECT_EQ(later.nextY, 420);
}

TEST_F(ViewOwnedMonitors, TheLastViewMonitorClosedDecidesTheSplit) {
  ViewMonitorSettings &settings = control_->settingsManager->viewMonitorSettings(true);
  float kept = 0.0F, first = 0.0F;
  for (unsigned id : {5u, 6u}) {
    ViewMonitorWindow *own = viewMonitor(id, "total", node(id, "total", "41"));
    ASSERT_NE(own, nullptr);
    // The two turns use different split positions, 60 and then 90, so the second close has to
    // replace what the first one stored.
    own->container().setDetailsViewSplit(&own->container().nameColumn(), id == 5 ? 60 : 90);
    // The percentage is read before the close, because the container goes with its window.
    kept = own->container().splitPercentage();
    deletedWithTheReply(id);
    own->close();
    monitortest::pump();
    // The next turn needs a view without a monitor, or its request would join the existing window,
    // so a failure here ends the test.
    ASSERT_EQ(view_->viewMonitor(), nullptr);
    EXPECT_FLOAT_EQ(settings.splitPercent, kept) << id;
    if (id == 5)
      first = kept;
  }
  // If both positions gave the same percentage, the loop could not show that the second close
  // overwrote the first.
  EXPECT_NE(first, kept) << "two different splits";
}

TEST_F(ViewOwnedMonitors, APopupAskedForByAViewThatWentStandsOnItsOwn) {
  viewGoesBeforeTheReply(ProgramViewWindow::MonitorKind::popup, MONTYPE_POPUP);
  auto *orphan = dynamic_cast<PopupMonitorWindow *>(windowOf(5));
  ASSERT_NE(orphan, nullptr);
  // The window exists and is visible, but no registry holds it, so no view's end will take it
  // along.
  EXPECT_EQ(orphan->registry(), nullptr) << "not in the registry of the view that went";
  EXPECT_TRUE(orphan->isVisible());
}

TEST_F(ViewOwnedMonitors, TheViewsOwnMonitorGoesWithTheViewEvenWhileItsDeletionIsQueued) {
  ViewMonitorWindow *own = viewMonitor(5, "total", node(5, "total", "41"));
  ASSERT_NE(own, nullptr);
  const HWND handle = own->handle();
  deletedWithTheReply(5);
  own->close();
  process_->removeThread(1);
  // Removing the thread deleted the view, so the fixture's pointer is cleared before anything can
  // use it.
  view_ = nullptr;
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(model_->entryCount(), 0u);
  // The queued deletion finds nothing left to delete.
  monitortest::pump();
  EXPECT_EQ(model_->entryCount(), 0u);
}

TEST_F(ViewOwnedMonitors, AViewMonitorFromItsRecordTakesItsRectangleStateAndOptions) {
  struct Case {
    int32_t maximized, minimized;
  };
  // The three cases cover a maximized, a minimized and a normal window, all with the same stored
  // rectangle.
  for (const Case c : {Case{1, 0}, Case{0, 1}, Case{0, 0}}) {
    MonitorProfileRecord record(PROFREC_VIEW_MONITOR);
    record.windowSettings.windowRect = IRectangle(IPoint(30, 40), IPoint(430, 340));
    record.windowSettings.secondPaneVisible = 1;
    record.windowSettings.font = IFont("DejaVu Sans", 13);
    record.maximized = c.maximized;
    record.minimized = c.minimized;
    // The window is built straight from the record through the model's window kinds, with no
    // request to the engine, so only the record's own values are checked.
    auto *shown =
        dynamic_cast<ViewMonitorWindow *>(model_->windowKinds().viewMonitor(*view_, &record));
    ASSERT_NE(shown, nullptr) << c.maximized << c.minimized;
    EXPECT_EQ(shown->isMaximized(), c.maximized == 1) << c.maximized << c.minimized;
    EXPECT_EQ(shown->isMinimized(), c.minimized == 1) << c.maximized << c.minimized;
    if (c.maximized == 0 && c.minimized == 0) {
      EXPECT_TRUE(shown->isVisible());
    }
    // The qualified call asks the frame class itself and passes by any override. The restore
    // rectangle is compared because it holds in all three states, whereas the current one changes
    // when the window is maximized or minimized.
    EXPECT_EQ(shown->IFrameWindow::restoreRect(), record.windowSettings.windowRect);
    EXPECT_TRUE(shown->container().isLocationColumnShown());
    EXPECT_FALSE(shown->container().isStatusColumnShown());
    EXPECT_EQ(shown->container().font(), record.windowSettings.font);
    // The view's monitor is cleared so that the next case starts with none; shown may not be used
    // after this.
    view_->setViewMonitor(nullptr);
  }
}

} // namespace
