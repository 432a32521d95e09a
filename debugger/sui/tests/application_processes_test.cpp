// The Application's processes: the current process, look-up by id, the end
// that destroys them first, the broadcasts, and the change walks that
// remove modules and parts.
#include "bindings/module_part_tks.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "sui_fixture.hpp"

#include <ifont.hpp>

namespace {

// Shared log of what the processes were told, one entry per call, as the process id followed by
// the call, for example "6 removeModule 12". It lives outside the processes so that a test can
// still read the "destroyed" entries after the Application has deleted them.
std::vector<std::string> seen;

// A process that does nothing but log the calls it gets. It adds itself to the Application while
// being constructed and takes itself out while being destroyed, so a test only has to create one.
class RecordingProcess : public DebuggeeProcess {
public:
  RecordingProcess(Application &application, int32_t id)
      : DebuggeeProcess(application.services()), application_(application), id_(id) {
    application_.addProcess(this);
  }
  ~RecordingProcess() override {
    // Logged from the destructor, so the order of these entries is the order in which the
    // Application deletes its processes.
    note("destroyed");
    application_.removeProcess(this);
  }
  int32_t processId() const override { return id_; }
  uint32_t currentThreadId() const override { return 0; }
  DebuggeeThread *findThread(uint32_t) override { return nullptr; }
  void setWindowFont(const IFont &) override { note("font"); }
  void setCurrentThread(uint32_t t) override { note("current " + std::to_string(t)); }
  void runAllThreads(unsigned long v) override { note("runAll " + std::to_string(v)); }
  void applyExceptionChoice(unsigned e) override { note("choice " + std::to_string(e)); }
  void breakpointsChanged() override { note("breakpoints"); }
  void savePositions() override { note("positions"); }
  void showRunningDisplay(int w) override { note("running " + std::to_string(w)); }
  void beginExecution(int w, int r) override {
    note("begin " + std::to_string(w) + " " + std::to_string(r));
  }
  void endExecution(int w, int r) override {
    note("end " + std::to_string(w) + " " + std::to_string(r));
  }
  void storageChanged() override { note("storage"); }
  void registersChanged() override { note("registers"); }
  void stacksChanged() override { note("stacks"); }
  void threadsChanged() override { note("threads"); }
  void removeModule(uint32_t m) override { note("removeModule " + std::to_string(m)); }
  void removePart(uint16_t p) override { note("removePart " + std::to_string(p)); }

private:
  void note(const std::string &what) const { seen.push_back(std::to_string(id_) + " " + what); }
  Application &application_;
  int32_t id_;
};

class Processes : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    // The log is global: processes destroyed at the end of an earlier test have left their entries
    // in it.
    seen.clear();
  }
  // Made on the heap, as the Application destroys them.
  static void made(Application &application, int32_t id) {
    // The Application owns it from here: it registered itself.
    std::make_unique<RecordingProcess>(application, id).release();
  }
};

} // namespace

namespace {

TEST_F(Processes, AnIdWithoutAProcessMeansTheFirstOne) {
  DebuggeeApplication application(control_->services());
  // With keepProgram set, the Application sends no dba_stop when it goes out of scope at the end
  // of the test.
  application.keepProgram = 1;
  made(application, 3);
  // Only process 3 exists, so the unknown id 7 falls back to it, just as 0 does. Once 5 is added,
  // asking for 5 finds that process itself and not the first one.
  EXPECT_EQ(application.process(7)->processId(), 3);
  EXPECT_EQ(application.process(0)->processId(), 3);
  made(application, 5);
  EXPECT_EQ(application.process(5)->processId(), 5);
  EXPECT_TRUE(application.hasProcess(9)); // any process
  EXPECT_TRUE(application.hasProcess(5));
  EXPECT_TRUE(boxes().empty());
}

// Each failed look-up returns null and also shows one message box. hasProcess asks the same
// question without a box, so callers can test first.
TEST_F(Processes, NoProcessIsFatal) {
  DebuggeeApplication application(control_->services());
  application.keepProgram = 1;
  EXPECT_FALSE(application.hasProcess(0));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(application.process(0), nullptr);
  EXPECT_EQ(application.findThread(12), nullptr);
  ::testing::internal::GetCapturedStdout();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  // The box text ends with the place of the failure and the id asked for: 1.0 with 0 for the
  // process, 1.1 with 12 for the thread.
  EXPECT_EQ(shown[0].text, resourceText(15105) + "\nApplication 1.0  - 0");
  EXPECT_EQ(shown[1].text, resourceText(15105) + "\nApplication 1.1  - 12");
  forgetProgramEnd();
}

// keepProgram stays unset here, so leaving the inner scope both deletes the processes and sends
// the one dba_stop.
TEST_F(Processes, TheEndDestroysEveryProcessBeforeTheProgramIsStopped) {
  {
    DebuggeeApplication application(control_->services());
    made(application, 4);
    made(application, 2);
    made(application, 9);
    // Clears the records and connects afresh, so the count below covers just the Application's
    // end.
    fakes::calls().clear();
    tkfake::reset();
    connect();
  }
  // Made as 4, 2, 9 but destroyed as 2, 4, 9: the order follows the ids, not the creation.
  EXPECT_EQ(seen, (std::vector<std::string>{"2 destroyed", "4 destroyed", "9 destroyed"}));
  EXPECT_EQ(callCount("dba_stop("), 1u);
}

TEST_F(Processes, BroadcastsReachEveryProcess) {
  DebuggeeApplication application(control_->services());
  application.keepProgram = 1;
  made(application, 1);
  made(application, 2);
  application.setCurrentThread(7);
  application.breakpointsChanged();
  application.runAllThreads(13);
  application.applyExceptionChoice(1031);
  application.showRunningDisplay(0);
  application.threadsChanged();
  application.saveAllPositions();
  application.setFontForAllWindows(IFont());
  // Eight broadcasts to two processes give sixteen entries. They come in pairs because a broadcast
  // reaches process 1 and then process 2 before the next one starts.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "1 current 7", "2 current 7", "1 breakpoints", "2 breakpoints", "1 runAll 13",
                      "2 runAll 13", "1 choice 1031", "2 choice 1031", "1 running 0", "2 running 0",
                      "1 threads", "2 threads", "1 positions", "2 positions", "1 font", "2 font"}));
  seen.clear();
}

TEST_F(Processes, TheWalksRemoveOnlyWhatWasRemovedFromTheCurrentProcess) {
  DebuggeeApplication application(control_->services());
  application.keepProgram = 1;
  made(application, 6);
  made(application, 8);
  // Each line answers one call with an id and its change flags, and id 0 ends the walk. Modules
  // are removed when bit 32 is set: 11 with 1 stays, 12 with 32 goes, and 15 with 33 (32 + 1) goes
  // too, so the bit is tested and not the whole value. For parts the bit is 16: part 3 goes, while
  // part 4 with 32 stays.
  ASSERT_TRUE(tkfake::loadScript("once dbs_mod_get_next_changed 0 11 1 0\n"
                                 "once dbs_mod_get_next_changed 0 12 32 0\n"
                                 "once dbs_mod_get_next_changed 0 15 33 0\n"
                                 "once dbs_mod_get_next_changed 0 0 0 0\n"
                                 "once dbs_part_get_next_changed 0 3 16 0\n"
                                 "once dbs_part_get_next_changed 0 4 32 0\n"
                                 "once dbs_part_get_next_changed 0 0 0 0\n"));
  application.walkChangedModules();
  application.walkChangedParts();
  // All entries belong to process 6, the first one; process 8 is told nothing.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"6 removeModule 12", "6 removeModule 15", "6 removePart 3"}));
  // Three modules and the closing 0 make four calls. Each call passes the id the last one
  // returned, so the final call carries module 15.
  EXPECT_EQ(callCount("dbs_mod_get_next_changed("), 4u);
  EXPECT_EQ(callCount("dbs_mod_get_next_changed(handle=0, module=15)"), 1u);
  EXPECT_EQ(callCount("dbs_part_get_next_changed("), 3u);
  seen.clear();
}

} // namespace
