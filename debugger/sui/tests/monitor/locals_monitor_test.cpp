// The local-variables monitor of a thread on the control object and the
// fake toolkit: its title, one window per thread, the open and close of
// the thread's locals in the engine.
#include "debuggee_process.hpp"
#include "debuggee_thread.hpp"
#include "locals_monitor_window.hpp"
#include "model/model_fixture.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitor_model.hpp"
#include "profile/monitor_profile_record.hpp"
#include "profile_window_openers.hpp"
#include "settings/monitor_settings.hpp"

#include <windows.h>

#include <memory>
#include <string>

namespace {

class LocalsMonitor : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    installMonitorModels();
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
  for (unsigned long item : {5221UL, 5223UL, 5224UL, 5227UL, 5261UL, 5262UL, 5263UL, 5265UL})
    EXPECT_TRUE(bar->hasItem(item)) << item;
  for (unsigned long item : {5222UL, 5225UL, 5226UL, 5264UL, 5291UL, 5292UL})
    EXPECT_FALSE(bar->hasItem(item)) << item;
  EXPECT_FALSE(window->offersDisabling());
}

TEST_F(LocalsMonitor, ALocalReportedByTheEngineMakesTheWindowWithoutAnOpen) {
  ASSERT_TRUE(tkfake::loadScript("monnode 1 9 0 3 \"i\" \"3\" 1 0\n"
                                 "once dbs_mon_get_next_changed 0 9 16384\n"
                                 "once dbs_mon_get_next_changed 0 0 0\n"));
  model_->applyChanges();
  MonitorEntry *entry = model_->findEntry(9);
  ASSERT_NE(entry, nullptr);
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
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  window->close();
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_mon_close_local_var"), 0u);
  const HWND handle = window->handle();
  window->close();
  EXPECT_EQ(callCount("dba_mon_close_local_var(handle=0, token=38, thread=12, entry=0)"), 1u);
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

} // namespace
