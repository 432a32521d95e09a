// A process's command log window follows the command log's changes: closed,
// opened (for the open request's target) and new lines, and the fatal
// reports of a close without a window and a second open.
#include "model/program_view_fixture.hpp"
#include "profile/window_profile_records.hpp"
#include "profile_test_support.hpp"
#include "windows/command_log_manager.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {

// A command log that writes each call down as words. It refers to the test's own log and change
// bits, so a test can set the bits after the process has taken the manager and can read the log
// whatever becomes of the manager. window_ follows build and destroy, because the process asks
// hasWindow to decide what a change calls for.
class RecordingLog : public CommandLogManager {
public:
  RecordingLog(std::vector<std::string> &log, uint32_t &changes) : log_(log), changes_(changes) {}
  uint32_t changeInformation() override { return changes_; }
  bool hasWindow() const override { return window_; }
  void destroyWindow() override {
    window_ = false;
    log_.push_back("destroy");
  }
  void buildWindow(void *target) override {
    window_ = true;
    log_.push_back(target != nullptr ? "build target" : "build");
  }
  void takeNewLines() override { log_.push_back("lines"); }
  void openWindow(int argument) override { log_.push_back("open " + std::to_string(argument)); }
  void openWindowFromProfile(const CommandLogSettings &settings) override {
    const IRectangle &r = settings.windowRect;
    log_.push_back("open from profile " + std::to_string(r.minPoint().x()) + "," +
                   std::to_string(r.minPoint().y()) + "," + std::to_string(r.maxPoint().x()) + "," +
                   std::to_string(r.maxPoint().y()) + " lines " +
                   std::to_string(settings.lineLimit));
  }
  void saveWindowPlacements() override { log_.push_back("placements"); }
  void executionStarting(int, int) override { log_.push_back("starting"); }
  void executionEnded(int, int) override { log_.push_back("ended"); }

private:
  std::vector<std::string> &log_;
  uint32_t &changes_;
  bool window_ = false;
};

class CommandLogChanges : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    start({" 1 A"}, 2, 10);
    // The factory captures the fixture, which is why TearDown takes it out again: left in place,
    // it would refer to a destroyed object.
    setCommandLogManagerFactory(
        [this](DebuggeeProcess &) { return std::make_unique<RecordingLog>(log_, changes_); });
  }
  void TearDown() override {
    ProgramViewTest::TearDown();
    setCommandLogManagerFactory({});
  }
  // The bits must be set before the update, which fetches them through changeInformation.
  void change(uint32_t bits) {
    changes_ = bits;
    process_->updateCommandLog();
  }
  std::vector<std::string> log_;
  uint32_t changes_ = 0;
};

TEST_F(CommandLogChanges, NewLinesBuildTheWindowFirstThenCloseAndOpen) {
  change(CommandLogManager::newLinesBit);
  change(CommandLogManager::newLinesBit);
  change(CommandLogManager::closedBit);
  int target = 0;
  // The open request stays on top of the requests while its change is handled; that is how its
  // target reaches buildWindow and the log says "build target". It is popped again because the
  // target is a local variable.
  control_->pushRequest(89, &target);
  change(CommandLogManager::openedBit);
  control_->popRequest();
  EXPECT_EQ(log_, (std::vector<std::string>{"build", "lines", "lines", "destroy", "build target"}));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(CommandLogChanges, TheWindowIsOpenedThroughTheManager) {
  process_->openCommandLog(0);
  EXPECT_EQ(log_, std::vector<std::string>{"open 0"});
}

TEST_F(CommandLogChanges, ARestoredRecordOpensTheWindowWithItsSettings) {
  CommandLogSettings settings(true);
  settings.windowRect = IRectangle(IPoint(10, 20), IPoint(300, 400));
  settings.lineLimit = 55;
  settings.setToolBar(true);
  const CommandLogProfileRecord written(settings);
  CommandLogProfileRecord read;
  readBackBody(written, read);
  read.restore(*process_);
  EXPECT_EQ(log_, std::vector<std::string>{"open from profile 10,20,300,400 lines 55"});
  // Without a command log there is nothing to open.
  log_.clear();
  // Taking the factory away matters to a process made afterwards, so the old one is replaced.
  setCommandLogManagerFactory({});
  delete process_;
  process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
  read.restore(*process_);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(CommandLogChanges, ACloseWithoutAWindowAndASecondOpenAreFatal) {
  // The first change prepares the state, the second must be fatal: a close with no window built,
  // or an open when one already exists.
  struct Case {
    uint32_t first, second;
    const char *location;
  };
  for (const Case c :
       {Case{0, CommandLogManager::closedBit, "CMDMGR 1.O"},
        Case{CommandLogManager::openedBit, CommandLogManager::openedBit, "CMDMGR 1.1"}}) {
    setCommandLogManagerFactory(
        [this](DebuggeeProcess &) { return std::make_unique<RecordingLog>(log_, changes_); });
    // A new process brings a new log with window_ false, so the window of one case cannot carry
    // over to the next.
    delete process_;
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    // Clears the boxes so that the count below holds only what the second change showed.
    OrxResetMessageBoxes();
    change(c.first);
    ::testing::internal::CaptureStdout();
    change(c.second);
    ::testing::internal::GetCapturedStdout();
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u) << c.location;
    EXPECT_EQ(shown[0].text, resourceText(15105) + "\n" + c.location + " - 0");
    forgetProgramEnd();
  }
}

} // namespace
