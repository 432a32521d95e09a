// The Application on the real control object and the fake toolkit: its
// registration, the stop at its end and the step's timing on the clock.
#include "capability_script.hpp"
#include "model/application.hpp"
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

#include <orxdftk1.h>

#include <atomic>
#include <thread>

namespace {

// Counts the calls that start with the prefix. Ending it at the open parenthesis matches a call
// with any arguments but no longer function name; a full argument list counts that exact call.
size_t toolkitCount(std::string_view prefix) {
  size_t n = 0;
  for (const std::string &call : tkfake::calls())
    n += call.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

// The walks over processes recorded, the rest the real Application's.
class WatchedApplication : public DebuggeeApplication {
public:
  using DebuggeeApplication::DebuggeeApplication;
  // Atomic because the clock thread in stepHeld polls it while the step is still under way.
  std::atomic<int> runningDisplays{0};
  void beginExecution(int w, int r) override {
    fakes::record("beginExecution(" + std::to_string(w) + "," + std::to_string(r) + ")");
  }
  void endExecution(int w, int s) override {
    fakes::record("endExecution(" + std::to_string(w) + "," + std::to_string(s) + ")");
  }
  void showRunningDisplay(int) override { ++runningDisplays; }
};

class ApplicationTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    // Drops what making and connecting the control object recorded, since tests compare the whole
    // list.
    fakes::calls().clear();
  }
};

TEST_F(ApplicationTest, RegistersWhileItLivesAndStopsTheProgramAtItsEnd) {
  {
    DebuggeeApplication application(control_->services());
    EXPECT_EQ(control_->application(), &application);
    EXPECT_EQ(application.keepProgram, 0);
    EXPECT_EQ(application.longRunning, 0);
    EXPECT_EQ(application.messageBoxOpen, 0);
    EXPECT_EQ(toolkitCount("dba_stop("), 0u);
  }
  // The destructor has taken the Application out of the control object, so no dangling pointer
  // stays behind.
  EXPECT_EQ(control_->application(), nullptr);
  EXPECT_EQ(toolkitCount("dba_stop("), 1u);
}

// Either condition alone is enough to hold back the stop, so the rows cover each one singly and
// both together.
TEST_F(ApplicationTest, AKeptProgramOrAPendingRequestIsNotStopped) {
  struct Row {
    int keep, pending;
  };
  for (const Row row : {Row{1, 0}, Row{0, 1}, Row{1, 1}}) {
    {
      DebuggeeApplication application(control_->services());
      application.keepProgram = row.keep;
      control_->requestPending = row.pending;
    }
    // Reset only after the inner scope, because the Application's destructor has to see the
    // pending request.
    control_->requestPending = 0;
    EXPECT_EQ(toolkitCount("dba_stop("), 0u) << row.keep << row.pending;
    EXPECT_EQ(control_->application(), nullptr);
  }
}

// RUNOPTIONS the engine's run capabilities; answers the interrupts sent.
size_t haltsWith(ControlObjectWindow &control, uint32_t runOptions) {
  // Words that are not named answer 0, so the run options are the only capability that varies.
  EXPECT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_run_options", runOptions}})));
  DebuggeeApplication application(control.services());
  application.keepProgram = 1;
  application.halt();
  return toolkitCount("dbx_interrupt_pgm(");
}

TEST_F(ApplicationTest, HaltWithoutTheHaltCapabilitySendsNothing) {
  EXPECT_EQ(haltsWith(*control_, 0), 0u);
}

TEST_F(ApplicationTest, HaltInterruptsAnEngineThatCanHaltAtOnce) {
  // Bit 24 of the run options is what lets halt send its interrupt; with 0 in the test above it
  // sends none.
  EXPECT_EQ(haltsWith(*control_, 1u << 24), 1u);
  EXPECT_EQ(toolkitCount("dbx_interrupt_pgm(handle=0, value=0)"), 1u);
}

TEST_F(ApplicationTest, RunIsAStepOfKindFiveOnThreadZero) {
  WatchedApplication application(control_->services());
  application.keepProgram = 1;
  application.run();
  EXPECT_EQ(toolkitCount("dba_step(handle=0, token=2, thread=0, view=0, kind=5, value=1)"), 1u);
  // run sends its step straight to the toolkit without announcing the execution, unlike the step
  // event in stepHeld.
  EXPECT_EQ(fakes::count("beginExecution("), 0u);
}

// A step whose reply the fake holds DELAY ms on the driven clock; answers
// what the step passed on at its end.
std::vector<std::string> stepHeld(ControlObjectWindow &control, unsigned delay,
                                  int &runningDisplays) {
  EXPECT_TRUE(tkfake::loadScript("call dba_step after=" + std::to_string(delay)));
  WatchedApplication application(control.services());
  application.keepProgram = 1;
  // Started before the event is dispatched, because the dispatch does not come back until the step
  // has ended, and the held reply needs the clock to move meanwhile.
  std::thread clock = driveClockOnce("dba_step(", delay,
                                     [&application] { return application.runningDisplays != 0; });
  // The two parameters arrive in dba_step as thread 7 and view 3; the event id selects kind 2.
  IEvent event(&control, UIEV_STEP_KIND2, 7, 3);
  control.dispatchHandlers(event);
  // The thread's lambda refers to the local application, so it must finish before this function
  // returns.
  clock.join();
  runningDisplays = application.runningDisplays;
  return fakes::calls();
}

TEST_F(ApplicationTest, AStepOutlastingTheStepTimerEndsAsLongRunning) {
  int displays = 0;
  // The step timer runs out between the two delays tested: 2500 ms shows the running display once
  // and ends with 1, while 1500 ms below shows none and ends with 0.
  const std::vector<std::string> calls = stepHeld(*control_, 2500, displays);
  EXPECT_EQ(calls, (std::vector<std::string>{"beginExecution(0,0)", "processReply(1,1,2,0)",
                                             "endExecution(0,1)"}));
  EXPECT_EQ(displays, 1);
  EXPECT_EQ(toolkitCount("dba_step(handle=0, token=2, thread=7, view=3, kind=2, value=1)"), 1u);
}

TEST_F(ApplicationTest, AShortStepEndsAsNotLongRunning) {
  int displays = 0;
  const std::vector<std::string> calls = stepHeld(*control_, 1500, displays);
  EXPECT_EQ(calls, (std::vector<std::string>{"beginExecution(0,0)", "processReply(1,1,2,0)",
                                             "endExecution(0,0)"}));
  EXPECT_EQ(displays, 0);
}

} // namespace
