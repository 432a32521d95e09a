/*
 * Checks how the control window turns incoming numbered events into actions. The Events fixture
 * builds a connected window on fakes, deliver() hands it one event directly, and the log of the
 * fakes shows what was called and in which order. Recorder tries the message handler base by
 * itself, without a window. The step tests let a second thread drive the fake clock while the main
 * thread waits for the engine, so long and short steps are told apart without real delays.
 */
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

#include <thread>

namespace {

class Events : public ControlTest {
protected:
  // The order matters: the window must be made and connected before the application, the dialog
  // manager and the session window are attached to it. The log is cleared last, so calls made
  // during set-up do not show up in a test's comparison.
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    fakes::parts().createApplication(*control_);
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    control_->setSessionWindow(&fakes::sessionWindow());
    fakes::calls().clear();
  }
  void TearDown() override {
    // Detaches the fake session window while control_ still exists; the base class's TearDown
    // comes after.
    control_->setSessionWindow(nullptr);
    ControlTest::TearDown();
  }

  // True only if a handler took the event and set its result to 1. The event goes straight to
  // dispatchHandlers, so the action has run by the time this returns and the log can be read at
  // once.
  bool deliver(unsigned number, unsigned long p1 = 0, unsigned long p2 = 0) {
    IEvent event(control_.get(), number, p1, p2);
    return control_->dispatchHandlers(event) && event.result() == 1;
  }
};

TEST_F(Events, EveryEventReachesItsAction) {
  struct Row {
    unsigned number;
    unsigned long p1, p2;
    std::vector<std::string> calls;
  };
  // The calls are compared as a whole list, so order and extra calls count: the tool bar must
  // change to running before the run starts. Numbers in the expected texts show where the
  // parameters go. UIEV_STEP_KIND2 with 5 and 6 gives step(2,5,6,1): the kind, the two parameters,
  // then a fixed 1. UIEV_EXIT and UIEV_EXIT_NO_CONFIRM differ only in the argument of
  // closeDebugger, 1 or 0.
  const std::vector<Row> rows = {
      {UIEV_EXCEPTION_CHOICE_A, 0, 0, {"beginExecution(1,1)", "applyExceptionChoice(1030)"}},
      {UIEV_EXCEPTION_CHOICE_B, 0, 0, {"beginExecution(1,1)", "applyExceptionChoice(1031)"}},
      {UIEV_EXCEPTION_CHOICE_C, 0, 0, {"beginExecution(1,1)", "applyExceptionChoice(1032)"}},
      {UIEV_EXIT, 0, 0, {"closeDebugger(1)"}},
      {UIEV_PROCESS_ENDED, 0, 0, {"processEnded()"}},
      {UIEV_DETACH_PROCESS, 77, 0, {"detachProcess(77)"}},
      {UIEV_ATTACH_PROCESS, 78, 0, {"attachProcess(78)"}},
      {UIEV_SET_ALL_BREAKPOINTS_ENABLED, 1, 0, {"setAllBreakpointsEnabled(1)"}},
      {UIEV_SWITCH_PROCESS, 42, 0, {"switchProcess(42)"}},
      {UIEV_RESTART_PROGRAM, 0, 0, {"restartAfterEnd()"}},
      {UIEV_EXIT_NO_CONFIRM, 0, 0, {"closeDebugger(0)"}},
      {UIEV_RUN, 0, 0, {"setToolBarRunning(1)", "runCommand()"}},
      {UIEV_STEP_KIND2, 5, 6, {"step(2,5,6,1)"}},
      {UIEV_STEP_KIND3, 5, 6, {"step(3,5,6,1)"}},
      {UIEV_STEP_KIND1, 5, 6, {"step(1,5,6,1)"}},
      {UIEV_STEP_KIND4, 5, 6, {"step(4,5,6,1)"}},
      {UIEV_RUN_TO_LOCATION, 5, 9, {"setToolBarRunning(1)", "runToLocation(5,9)"}},
      {UIEV_CLOSE_STORAGE_WINDOW, 4, 0, {"closeStorageWindow(4)"}},
      {UIEV_CLOSE_BREAKPOINTS_WINDOW, 0, 0, {"destroyBreakpointsWindow()"}},
      {UIEV_CLOSE_COMMAND_LOG, 0, 0, {"closeCommandLog()"}},
      {UIEV_DIALOG_DONE, 0, 0, {"popDialog()"}},
      {UIEV_DIALOG_CANCELLED, 0, 0, {"popDialog()"}},
      {UIEV_OPEN_ATTACH_DIALOG, 0, 0, {"popDialog()", "openProcessAttachDialog()"}},
      {UIEV_RUN_AFTER_EXCEPTION, 5, 10, {"setToolBarRunning(1)", "runOn(5,10)"}},
      {UIEV_UPDATE_THREADS, 8, 0, {"runAllThreads(8)"}},
      {UIEV_RUN_THREAD, 5, 8, {"setToolBarRunning(1)", "runOn(5,8)"}},
      {UIEV_PROGRAM_ENDED, 0, 0, {"programEnded()", "restoreFromMinimized()"}},
  };
  for (const Row &row : rows) {
    // Each row must see only its own calls, so the log is emptied before every delivery.
    fakes::calls().clear();
    EXPECT_TRUE(deliver(row.number, row.p1, row.p2)) << row.number;
    EXPECT_EQ(fakes::calls(), row.calls) << row.number;
  }
}

TEST_F(Events, TheStackWindowsCloseClosesTheThreadsStackAtTheEngine) {
  ASSERT_TRUE(tkfake::loadScript("call dba_stack_close\n"));
  EXPECT_TRUE(deliver(UIEV_CLOSE_STACK_WINDOW, 3, 0));
  // The thread is the event's first parameter. The next count uses only the function name, so a
  // second close with other arguments would be noticed too.
  EXPECT_EQ(callCount("dba_stack_close(handle=0, token=15, thread=3)"), 1u);
  EXPECT_EQ(callCount("dba_stack_close("), 1u);
  EXPECT_TRUE(boxes().empty());
}

// deliver() is also false for an event taken with a result other than 1, so the empty log is
// needed to show that no action ran.
TEST_F(Events, OtherNumbersAreNotHandled) {
  for (unsigned number : {1028u, 1044u, 1124u, 1024u, 1126u, 1070u}) {
    EXPECT_FALSE(deliver(number, 1, 2)) << number;
  }
  EXPECT_TRUE(fakes::calls().empty());
}

TEST_F(Events, CompletionsAreStored) {
  // The first parameter packs two numbers, 5 in the upper and 4 in the lower 16 bits, giving
  // 327684. It must be stored unsplit, together with the event number 1026 and the window's own
  // handle.
  EXPECT_TRUE(deliver(UIEV_CONNECTION_COMMAND_DONE, (5 << 16) | 4, 9));
  EXPECT_EQ(control_->completionArrived, 1);
  ASSERT_NE(control_->storedCompletion, nullptr);
  EXPECT_EQ(control_->storedCompletion->message, 1026u);
  EXPECT_EQ(control_->storedCompletion->parameter1, (5ul << 16) | 4);
  EXPECT_EQ(control_->storedCompletion->parameter2, 9ul);
  EXPECT_EQ(control_->storedCompletion->window, control_->handle());
}

class Recorder : public PrivateMessageHandler {
public:
  std::vector<unsigned long> numbers;

protected:
  bool handleUserMessage(UserMessageEvent &event) override {
    numbers.push_back(event.eventId());
    // Any value but 0 would do: it tells an event that got here from one the base class passed
    // over, whose result stays 0.
    event.setResult(5);
    return true;
  }
};

// 1023 and 1024 are the two sides of the limit. 0xFFE0 shows that high numbers get through as
// well, and 275 that a system message below 1024 does not.
TEST(PrivateMessages, OnlyNumbersFrom1024ReachTheHandler) {
  Recorder recorder;
  for (unsigned long number : {0x10ul, 275ul, 1023ul, 1024ul, 1125ul, 0xFFE0ul}) {
    IEvent event(nullptr, number);
    const bool handled = recorder.dispatchHandlerEvent(event);
    EXPECT_EQ(handled, number >= 1024) << number;
    EXPECT_EQ(event.result(), number >= 1024 ? 5 : 0) << number;
  }
  EXPECT_EQ(recorder.numbers, (std::vector<unsigned long>{1024, 1125, 0xFFE0}));
}

// A step whose completion the fake holds DELAY ms on the driven clock; the
// clock is driven from a second thread while the program waits.
void stepWith(ControlObjectWindow &control, unsigned delay) {
  ASSERT_TRUE(tkfake::loadScript("call dba_determine_EPDC_level after=" + std::to_string(delay)));
  // Makes the fake's step behave like a real one: it sends the request and then waits for the
  // reply. The lambda holds the window by reference, so it may run only while that window lives.
  fakes::settings().onStep = [&control] {
    dba_determine_EPDC_level(0, REQ_EXECUTE);
    control.waitForEngineReply(REQ_EXECUTE, nullptr, 1, 1, 1);
  };
  // Must start before the event is dispatched, because dispatching blocks this thread until the
  // reply arrives, and the reply needs the clock to move. The join afterwards keeps the thread
  // from outliving the step.
  std::thread clock = driveClockOnce("dba_determine_EPDC_level(", delay,
                                     [] { return fakes::runningDisplays() != 0; });
  IEvent event(&control, UIEV_STEP_KIND2, 1, 2);
  control.dispatchHandlers(event);
  clock.join();
}

TEST_F(Events, ALongStepShowsTheRunningStateOnceAndTheStoppedStateAfter) {
  stepWith(*control_, 2500);
  EXPECT_EQ(fakes::application()->longRunning, 1);
  EXPECT_EQ(fakes::count("showRunningDisplay(0)"), 1u);
  EXPECT_EQ(fakes::count("setToolBarRunning(1)"), 1u);
  EXPECT_EQ(fakes::calls().back(), "setToolBarStopped(1)");
}

// A step of 1500 ms ends before the running state is due, while the 2500 ms step above gets it.
// Advancing another 1000 ms reaches 2500 in all, so a timer left behind by the step would fire and
// be seen in the counts.
TEST_F(Events, AShortStepNeverShowsTheRunningState) {
  stepWith(*control_, 1500);
  OrxClockAdvance(1000); // the step timer is gone
  drain();
  EXPECT_EQ(fakes::application()->longRunning, 0);
  EXPECT_EQ(fakes::count("showRunningDisplay("), 0u);
  EXPECT_EQ(fakes::count("setToolBarRunning("), 0u);
  EXPECT_EQ(fakes::count("setToolBarStopped("), 0u);
}

} // namespace
