// The storage manager on the fake toolkit: each open command sends its own
// request, the reply's change list makes the windows (the open's target
// taking the later of two), the line range kept for a window height, and an
// engine-side deletion removing a window without a request.
#include "model/program_view_fixture.hpp"
#include "storage/storage_manager.hpp"

#include <ifont.hpp>
#include <iwindow.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Puts its id in front of every line, so windows sharing one log can be told apart. The destructor
// logs too, which lets a test see when the manager drops a window.
class LoggedWindow : public StorageManagedWindow {
public:
  LoggedWindow(std::vector<std::string> &log, uint16_t id) : log_(log), id_(id) {}
  ~LoggedWindow() override { note("gone"); }
  void applyChange(uint16_t, uint16_t flags) override { note("change " + std::to_string(flags)); }
  void updateTitle(bool affected) override { note(affected ? "title 1" : "title 0"); }
  void showAndFocus() override { note("focus"); }
  void doProfile() override { note("profile"); }
  void savePlacement() override { note("placement"); }
  void applyFont(const IFont &) override { note("font"); }
  void showFrame(bool show) override { note(show ? "show" : "hide"); }
  void refreshToolBar(int value) override { note("refresh " + std::to_string(value)); }
  void updateToolBar(int value) override { note("toolbar " + std::to_string(value)); }

private:
  void note(const std::string &what) { log_.push_back(std::to_string(id_) + " " + what); }
  std::vector<std::string> &log_;
  uint16_t id_;
};

class StorageManagerTest : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    start({" 1 A"}, 2, 10);
    setStorageWindowManagerFactory([this](DebuggeeProcess &process) {
      auto made = std::make_unique<StorageManager>(
          process, [this](DebuggeeProcess &, uint16_t id, const StorageProfileRecord *record) {
            // Gathers the record handed over for each new window, in creation order; null is kept
            // as well, since a test checks for it.
            records_.push_back(record);
            return std::make_unique<LoggedWindow>(log_, id);
          });
      // The plain pointer has to be taken before the return moves ownership to the caller. It is
      // valid only as long as the manager's new owner keeps it.
      manager_ = made.get();
      return made;
    });
  }
  void TearDown() override {
    ProgramViewTest::TearDown();
    setStorageWindowManagerFactory({});
  }
  // Asking the process first makes the factory run if it has not yet done so; until then manager_
  // is null.
  StorageManager &manager() {
    process_->storageManager();
    return *manager_;
  }
  void walk(const std::string &entries) {
    ASSERT_TRUE(tkfake::loadScript(entries + "once dbs_storage_get_next_changed 0 0 0\n"));
    process_->storageChanged();
  }
  StorageManager *manager_ = nullptr;
  std::vector<std::string> log_;
  std::vector<const StorageProfileRecord *> records_;
};

TEST_F(StorageManagerTest, EachOpenCommandSendsItsOwnRequest) {
  // The window cannot be found again by id 0: every command asks the engine.
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_open2 done=0\ncall dba_storage_open2 done=0\n"));
  process_->openStorageWindow("");
  process_->openStorageWindow("");
  // Default settings: style 1, unit 1, 16 units, from a fixed address.
  EXPECT_EQ(callCount("dba_storage_open2(handle=0, token=20, first=-30, last=45, unit=1, style=1, "
                      "units=16, enable1=0, enable2=1, expression=\"\","),
            2u);
}

TEST_F(StorageManagerTest, TheViewsStorageCommandTwiceOpensTwoWindows) {
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_windows_options", 1u << 28}}) +
                                 "answer dbs_view_is_verified 0 1\nanswer dbs_why 0 0 0\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  manager();
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_open2 done=0\ncall dba_storage_open2 done=0\n"));
  // Each reply reports one new view: 5, then 6.
  uint16_t next = 5;
  // Runs while a command is being handled, once per reply, so the first open yields window 5 and
  // the second window 6. It refers to the local counter, so it is removed again before the test
  // ends.
  fakes::settings().onProcessReply = [&] {
    walk("once dbs_storage_get_next_changed 0 " + std::to_string(next++) + " 16384\n");
  };
  EXPECT_TRUE(view->handleCommand(2404));
  EXPECT_TRUE(view->handleCommand(2404));
  fakes::settings().onProcessReply = nullptr;
  EXPECT_EQ(callCount("dba_storage_open2(handle=0, token=20, "), 2u)
      << ::testing::PrintToString(tkfake::calls());
  EXPECT_TRUE(manager().hasWindow(5));
  EXPECT_TRUE(manager().hasWindow(6));
  EXPECT_NE(manager().findWindow(5), manager().findWindow(6));
  // 16384 is bit 14 without bit 5, hence "title 0". The focus comes from the open command; windows
  // made by a bare walk do not get it.
  EXPECT_EQ(log_, (std::vector<std::string>{"5 title 0", "5 focus", "6 title 0", "6 focus"}));
}

TEST_F(StorageManagerTest, TwoNewViewsInOneOpenBothGetTheRecordAndTheTargetKeepsTheLater) {
  // Only the record's identity matters here.
  const auto *record = reinterpret_cast<const StorageProfileRecord *>(&records_);
  StorageOpenTarget target;
  target.record = record;
  // Pushing the request by hand puts an open in flight without sending anything to the engine.
  control_->pushRequest(20, &target);
  walk("once dbs_storage_get_next_changed 0 5 16384\n"
       "once dbs_storage_get_next_changed 0 7 16416\n");
  control_->popRequest();
  EXPECT_EQ(records_, (std::vector<const StorageProfileRecord *>{record, record}));
  // Window 5 was put in the target first and then replaced by window 7. 16416 also carries bit 5,
  // so 7 alone gets "title 1".
  EXPECT_EQ(target.window, manager().findWindow(7));
  EXPECT_NE(target.window, nullptr);
  EXPECT_EQ(log_, (std::vector<std::string>{"5 title 0", "7 title 1"}));
}

TEST_F(StorageManagerTest, ANewViewWithoutAnOpenOutstandingHasNoRecord) {
  walk("once dbs_storage_get_next_changed 0 2 16384\n");
  EXPECT_EQ(records_, (std::vector<const StorageProfileRecord *>{nullptr}));
}

TEST_F(StorageManagerTest, AnEngineSideDeletionRemovesTheWindowWithoutARequest) {
  walk("once dbs_storage_get_next_changed 0 2 16384\n");
  // 2048 has neither bit 14 nor bit 15, so window 2 is changed and its title refreshed. The entry
  // for 9 deletes a window that was never made and leaves no trace in the log.
  walk("once dbs_storage_get_next_changed 0 2 2048\n"
       "once dbs_storage_get_next_changed 0 9 32768\n");
  walk("once dbs_storage_get_next_changed 0 2 32768\n");
  EXPECT_FALSE(manager().hasWindow(2));
  // The shortened name covers the open request and any other call that begins this way.
  EXPECT_EQ(callCount("dba_storage"), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"2 title 0", "2 change 2048", "2 title 0", "2 gone"}));
}

TEST_F(StorageManagerTest, AnOpenWhileARequestIsOutstandingSendsNothing) {
  control_->requestPending = 1;
  // A null result is how the caller learns that no open was sent.
  EXPECT_EQ(manager().openWindow("x", {}, 0, nullptr), nullptr);
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dba_storage_open2"), 0u);
}

TEST_F(StorageManagerTest, NotificationsReachEveryWindow) {
  walk("once dbs_storage_get_next_changed 0 2 16384\n");
  log_.clear();
  process_->beginExecution(1, 0);
  process_->endExecution(0, 5);
  manager().layOutToolBars(1);
  manager().layOutToolBars(0);
  // Some calls leave no line: endExecution with 0 as its first argument does not show the frame
  // again, and layOutToolBars(0) does not touch the tool bar.
  EXPECT_EQ(log_, (std::vector<std::string>{"2 hide", "2 refresh 5", "2 toolbar 1"}));
}

// The height is multiplied before it is divided by the character height, and the fraction is
// dropped. For 6/12 that gives 2 * 6 / 12 = 1 line before and 3 * 6 / 12 = 1 after; dividing first
// would give 0 for both. For 120/12 it gives 20 and 30.
TEST(StorageLineRange, KeepsTwoHeightsBeforeAndThreeAfter) {
  struct Case {
    long height, charHeight;
    int32_t first, last;
  };
  const Case cases[] = {
      {3, 12, 0, 0},                      // under a third of a line
      {5, 12, 0, 1},                      // between a third and a half
      {6, 12, -1, 1},                     // half a line
      {120, 12, -20, 30}, {100, 0, 0, 0}, // no font height
  };
  for (const Case &c : cases) {
    // The rectangle starts at y = 40, so a range worked out from the bottom edge instead of the
    // height would fail here.
    const StorageLineRange range =
        storageLineRange(IRectangle(IPoint(10, 40), IPoint(200, 40 + c.height)), c.charHeight);
    EXPECT_EQ(range.first, c.first) << c.height << "/" << c.charHeight;
    EXPECT_EQ(range.last, c.last) << c.height << "/" << c.charHeight;
  }
}

} // namespace
