// A process's storage windows follow the storage change list: deleted,
// new (with the storage open request's target) and changed windows, each
// told bit 5; the notifications reach the manager.
#include "model/program_view_fixture.hpp"
#include "model/storage_window_manager.hpp"

#include <ifont.hpp>
#include <iwindow.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Turns each call it receives into one line of a log, so a test can compare the calls and their
// order in a single check. Only the set of built ids is real state: hasWindow answers from it, and
// with it a change entry for a known id can be told from one for an unknown id.
class RecordingManager : public StorageWindowManager {
public:
  // The log is held by reference and must outlive the manager, so the fixture owns it.
  explicit RecordingManager(std::vector<std::string> &log) : log_(log) {}
  bool hasWindow(uint16_t id) const override { return windows.count(id) != 0; }
  void destroyWindow(uint16_t id) override {
    windows.erase(id);
    note("destroy " + std::to_string(id));
  }
  void rememberWindowRect(const IRectangle &) override { note("rect"); }
  void buildWindow(uint16_t id, uint32_t value, void *target) override {
    windows.insert(id);
    note("build " + std::to_string(id) + " " + std::to_string(value) +
         (target != nullptr ? " target" : ""));
  }
  void updateWindow(uint16_t id, uint16_t flags) override {
    note("update " + std::to_string(id) + " " + std::to_string(flags));
  }
  void openWindow(const std::string &expression) override { note("open " + expression); }
  int openWindowFor(const std::string &expression, const MonitorContext &, IWindow *) override {
    note("open for " + expression);
    return 1;
  }
  void tellChangeBit5(uint16_t id, bool set) override {
    note("bit5 " + std::to_string(id) + " " + std::to_string(set));
  }
  void setWindowFont(const IFont &) override { note("font"); }
  void saveWindowPlacements() override { note("placements"); }
  void executionStarting(int hide, int flag) override {
    note("starting " + std::to_string(hide) + " " + std::to_string(flag));
  }
  void executionEnded(int show, int value) override {
    note("ended " + std::to_string(show) + " " + std::to_string(value));
  }
  void saveToProfile() override { note("save"); }
  std::set<uint16_t> windows;

private:
  void note(const std::string &line) { log_.push_back(line); }
  std::vector<std::string> &log_;
};

class StorageChanges : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    start({" 1 A"}, 2, 10);
    // Made on first use: after the process.
    setStorageWindowManagerFactory(
        [this](DebuggeeProcess &) { return std::make_unique<RecordingManager>(log_); });
  }
  // The factory lives outside the fixture but captures its this pointer. Left in place, it could
  // later be called with a fixture that is gone.
  void TearDown() override {
    ProgramViewTest::TearDown();
    setStorageWindowManagerFactory({});
  }
  // Each entry must end in a newline, because the closing entry of zeros that ends the list is
  // appended directly. A failed script load returns from walk() only; the test itself goes on.
  void walk(const std::string &entries) {
    ASSERT_TRUE(tkfake::loadScript(entries + "once dbs_storage_get_next_changed 0 0 0\n"));
    process_->storageChanged();
  }
  std::vector<std::string> log_;
};

TEST_F(StorageChanges, DeletedNewAndChangedWindows) {
  // Bit 15 for an id without a window changes nothing; flags 0 are skipped.
  walk("once dbs_storage_get_next_changed 0 4 32768\n"
       "once dbs_storage_get_next_changed 0 6 0\n");
  EXPECT_TRUE(log_.empty());
  // New (bit 14, with bit 5), then changed, then deleted.
  walk("once dbs_storage_get_next_changed 0 4 16416\n");
  // 3 has none of bits 5, 14 and 15 set, so the existing window gets an update and is then told
  // bit 5 as 0.
  walk("once dbs_storage_get_next_changed 0 4 3\n");
  walk("once dbs_storage_get_next_changed 0 4 32768\n");
  // The log runs across all three walks. 16416 is 16384 + 32, bits 14 and 5, hence the build
  // followed by "bit5 4 1"; the deletion is not followed by a bit 5 line.
  EXPECT_EQ(log_, (std::vector<std::string>{"rect", "build 4 0", "bit5 4 1", "update 4 3",
                                            "bit5 4 0", "destroy 4"}));
}

TEST_F(StorageChanges, TheStorageOpenRequestsTargetTakesTheNewWindow) {
  // The first word of the target comes back as the value given to buildWindow, here 77. The array
  // must stay alive until popRequest().
  uint32_t target[2] = {77, 0};
  control_->pushRequest(20, target);
  walk("once dbs_storage_get_next_changed 0 9 16384\n");
  control_->popRequest();
  EXPECT_EQ(log_, (std::vector<std::string>{"rect", "build 9 77 target", "bit5 9 0"}));
}

TEST_F(StorageChanges, AStorageWindowIsOpenedThroughTheManager) {
  process_->openStorageWindow("");
  process_->openStorageWindow("TOTAL");
  EXPECT_EQ(log_, (std::vector<std::string>{"open ", "open TOTAL"}));
}

TEST_F(StorageChanges, TheProcessPassesItsNotificationsOn) {
  walk("once dbs_storage_get_next_changed 0 4 16384\n");
  // Drops the lines from building window 4, leaving just the notifications to compare.
  log_.clear();
  process_->setWindowFont(IFont("Courier", 10));
  process_->savePositions();
  process_->beginExecution(1, 2);
  process_->endExecution(0, 5);
  EXPECT_EQ(log_, (std::vector<std::string>{"font", "placements", "starting 1 2", "ended 0 5"}));
}

} // namespace
