/*
 * Runs the control object's waitForEngineReply on the test thread against a scripted toolkit, and
 * checks which messages its loop dispatches, which it leaves for later and what state remains. A
 * test usually starts a request whose completion is held, posts messages to a message-only window
 * and then enters the wait. A posted message whose handler calls tkfake::releaseHeld lets the
 * completion through, so the release comes from inside the loop under test. The window procedure
 * and the tests share the statics behind seen, watchedControl and onMessage, which the Wait
 * fixture resets around each test. An EventSpy on the control object records the events dispatched
 * to it.
 */
#include "model/application.hpp"
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

#include <iaccel.hpp>
#include <idll.hpp>
#include <iframe.hpp>

#include <thread>

namespace {

// What a test window saw: message, first parameter and the control
// object's flags at that moment.
struct Seen {
  UINT message;
  WPARAM wparam;
  int requestPending;
  int programRunning;
};

std::vector<Seen> &seen() {
  static std::vector<Seen> list;
  return list;
}
// The control object whose flags the test window writes down.
ControlObjectWindow *&watchedControl() {
  static ControlObjectWindow *control = nullptr;
  return control;
}
// Empty means that messages are only recorded. A hook runs inside the dispatch of its message, so
// it can open a box or start a nested wait there.
std::function<void(UINT, WPARAM)> &onMessage() {
  static std::function<void(UINT, WPARAM)> hook;
  return hook;
}

// The control object's flags are read through watchedControl without a test for null, so these
// messages may be dispatched only between SetUp and TearDown.
LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONUP || message >= WM_APP) {
    // Recorded before the hook runs: the entry then holds the flags as they were on arrival, and
    // messages dispatched by a loop inside the hook come after it in the list.
    seen().push_back(
        {message, wparam, watchedControl()->requestPending, watchedControl()->programRunning});
    if (onMessage())
      onMessage()(message, wparam);
    return 0;
  }
  // Creation messages such as WM_NCCREATE lie below WM_APP and must get here, since answering
  // WM_NCCREATE with 0 would make CreateWindowExA fail.
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND testWindow() {
  // Made on first use and kept for the later tests. Posted messages go to the queue of the thread
  // that made the window, so the first call must come from the thread that runs the waits.
  static HWND window = [] {
    WNDCLASSA type{};
    type.lpfnWndProc = recordingProcedure;
    type.lpszClassName = "SuiWaitTest";
    RegisterClassA(&type);
    return CreateWindowExA(0, "SuiWaitTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

// Records the control object's events, handling none, so a test sees what
// reached it.
class EventSpy : public IHandler {
public:
  // Returning false lets the event go on to its normal handling, so the spy does not change what
  // the control object does with it.
  bool dispatchHandlerEvent(IEvent &event) override {
    events.push_back(event.eventId());
    if (onEvent)
      onEvent(event.eventId());
    return false;
  }
  std::vector<unsigned long> events;
  std::function<void(unsigned long)> onEvent;
};

class Wait : public ControlTest {
protected:
  // The spy is attached last, so what happens while the control object is made and connected is
  // not in its list.
  void SetUp() override {
    ControlTest::SetUp();
    seen().clear();
    onMessage() = nullptr;
    watchedControl() = &make({});
    connect();
    spy.handleEventsFor(control_.get());
  }
  // The spy and the pointer let go of the control object before the base fixture tears down, and
  // the hook is dropped because it may refer to locals of the finished test.
  void TearDown() override {
    spy.stopHandlingEventsFor(control_.get());
    onMessage() = nullptr;
    watchedControl() = nullptr;
    ControlTest::TearDown();
  }

  // A debug request of CODE whose completion the test releases.
  void heldRequest(int code, const char *done = "0") {
    // The text after "done=" becomes the result of the wait: "7" makes waitForEngineReply return
    // 7. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(tkfake::loadScript(std::string("call dba_determine_EPDC_level hold done=") + done));
    ASSERT_EQ(dba_determine_EPDC_level(0, static_cast<uint16_t>(code)), 0);
  }
  void post(UINT message, WPARAM wparam = 0) { PostMessageA(testWindow(), message, wparam, 0); }
  // Posts a message whose handling releases the held completion.
  void releaseFromLoop() {
    // Replaces the hook a test has set. Posted messages keep their order, so whatever the test
    // posted to this thread earlier has been met by the wait's loop before the completion is
    // released.
    onMessage() = [](UINT message, WPARAM) {
      if (message == WM_APP + 1)
        tkfake::releaseHeld();
    };
    post(WM_APP + 1);
  }
  // Dispatches what is queued now and returns without blocking, so it shows what a finished wait
  // has left behind.
  static void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
  }

  EventSpy spy;
};

TEST_F(Wait, AnExecutionRequestReturnsTheWorkersCodeAndIsNotDispatched) {
  heldRequest(REQ_EXECUTE, "7");
  releaseFromLoop();
  // Taken after the request is made, so the difference counts only the reads done by the wait
  // itself.
  const size_t before = callCount("tk_rc_from_last_cma_or_dba");
  EXPECT_EQ(control_->waitForEngineReply(REQ_EXECUTE, nullptr, 1, 1, 1), 7)
      << ::testing::PrintToString(tkfake::calls()) << programEndRequested();
  EXPECT_EQ(callCount("tk_rc_from_last_cma_or_dba"), before + 1) << "read once per wait";
  ASSERT_EQ(seen().size(), 1u);
  // The single entry is the release message, handled in the middle of the wait: both flags are 1
  // there and back at 0 once the wait has returned.
  EXPECT_EQ(seen()[0].programRunning, 1);
  EXPECT_EQ(seen()[0].requestPending, 1);
  EXPECT_EQ(control_->programRunning, 0);
  EXPECT_EQ(control_->requestPending, 0);
  EXPECT_TRUE(control_->requests().empty());
  EXPECT_TRUE(std::find(spy.events.begin(), spy.events.end(), 1025u) == spy.events.end())
      << "the completion ends the wait without being dispatched";
  ASSERT_NE(control_->storedCompletion, nullptr);
  // The result sits in the upper 16 bits and the request code in the lower ones: result 7 for
  // request 2 gives 0x00070002, the same value as in the toolkit's call log below.
  EXPECT_EQ(control_->storedCompletion->parameter1, (7ul << 16) | 2u);
  EXPECT_TRUE(fakes::called("processReply(1,1,2,7)"));
  // A posted completion from the worker thread, not this one.
  const auto calls = tkfake::calls();
  // The first logged call serves as the reference for the test's own thread.
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == "post(message=1025, param1=0x00070002)") {
      EXPECT_NE(tkfake::threadOf(i), tkfake::threadOf(0));
    }
  }
}

TEST_F(Wait, MouseReleasesAndDeferredEventsByRequestCode) {
  struct Row {
    int code;
    bool mouseInside;    // the button release is dispatched inside the wait
    bool deferredInside; // the deferred event reaches the control object inside
  };
  // The two columns are independent: REQ_EXECUTE lets the clicks in and holds the event back,
  // REQ_VIEW_LINES does the reverse, and REQ_PREPARE lets both in.
  const std::vector<Row> rows = {{REQ_EXECUTE, true, false},
                                 {REQ_VIEW_LINES, false, true},
                                 {REQ_STORAGE_RANGE, false, true},
                                 {REQ_STOP, true, false},
                                 {REQ_PREPARE, true, true}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.code);
    seen().clear();
    fakes::calls().clear();
    heldRequest(row.code);
    // The parameters 1 and 2 tell the two releases apart, so that the order can be checked after
    // some of them have been held back.
    post(WM_LBUTTONUP, 1);
    post(WM_LBUTTONUP, 2);
    control_->postEvent(UIEV_SET_ALL_BREAKPOINTS_ENABLED, 1);
    releaseFromLoop();
    control_->waitForEngineReply(row.code, nullptr, 1, 1, 1);
    // Counted before pump runs, so only clicks dispatched inside the wait are included.
    const size_t insideMouse = static_cast<size_t>(std::count_if(
        seen().begin(), seen().end(), [](const Seen &s) { return s.message == WM_LBUTTONUP; }));
    EXPECT_EQ(insideMouse, row.mouseInside ? 2u : 0u);
    EXPECT_EQ(fakes::count("setAllBreakpointsEnabled(1)"), row.deferredInside ? 1u : 0u);
    // Brings out what the wait held back. For REQ_VIEW_LINES the clicks seen go from 0 to 2 here;
    // for REQ_EXECUTE they stay at 2, and a third would mean one was delivered twice.
    pump();
    std::vector<WPARAM> order;
    for (const Seen &s : seen())
      if (s.message == WM_LBUTTONUP)
        order.push_back(s.wparam);
    EXPECT_EQ(order, (std::vector<WPARAM>{1, 2})) << "in order, once each";
    EXPECT_EQ(fakes::count("setAllBreakpointsEnabled(1)"), 1u) << "handed over exactly once";
  }
}

// The events that restart the engine side reach the control object during a
// wait, sent or posted, but are handled once the last outstanding request
// has been processed: the restart starts the toolkit's session data again,
// which the request's command is still writing.
TEST_F(Wait, EventsThatRestartTheEngineSideWaitForTheOutstandingRequests) {
  struct Row {
    unsigned number;
    const char *handler;
  };
  for (const Row row : {Row{UIEV_PROCESS_ENDED, "processEnded()"},
                        Row{UIEV_RESTART_PROGRAM, "restartAfterEnd()"}}) {
    SCOPED_TRACE(row.handler);
    fakes::calls().clear();
    heldRequest(REQ_VIEW_LINES);
    control_->sendEvent(row.number);
    control_->postEvent(row.number);
    // A request made while the reply is processed: its wait takes them too.
    bool nested = false;
    fakes::settings().onProcessReply = [this, row, &nested] {
      // Without this guard a reply processed by the nested wait would run the hook again and start
      // yet another request.
      if (nested)
        return;
      nested = true;
      heldRequest(REQ_STOP);
      control_->sendEvent(row.number);
      releaseFromLoop();
      control_->waitForEngineReply(REQ_STOP, nullptr, 0, 1, 1);
      EXPECT_EQ(fakes::count(row.handler), 0u) << "the outer request is still outstanding";
    };
    releaseFromLoop();
    control_->waitForEngineReply(REQ_VIEW_LINES, nullptr, 1, 1, 1);
    EXPECT_EQ(fakes::count(row.handler), 0u);
    EXPECT_TRUE(fakes::called("processReply(1,1,6,0)")) << ::testing::PrintToString(fakes::calls());
    pump();
    // The hook holds a reference to nested, which ends with this pass of the loop, so it must be
    // removed before then.
    fakes::settings().onProcessReply = nullptr;
    EXPECT_TRUE(nested);
    // The three are the event sent and the one posted before the outer wait, and the one sent from
    // the nested request.
    EXPECT_EQ(fakes::count(row.handler), 3u) << "each handled once, after the wait";
  }
}

// Holds a message box open until the control object has seen the
// completion; the box's own loop dispatches it.
struct BoxHold {
  HWND box = nullptr;
};
int CALLBACK holdBox(const ORX_MODAL_INFO *info, void *context) {
  static_cast<BoxHold *>(context)->box = info->window;
  // Released only once the box is up, so that the box's loop and not the wait's own is the one to
  // take the completion.
  tkfake::releaseHeld();
  return ORX_MODAL_PENDING;
}

TEST_F(Wait, ACompletionTakenByAMessageBoxLoopEndsTheOuterWait) {
  heldRequest(REQ_EXECUTE, "9");
  BoxHold hold;
  OrxSetModalScript(holdBox, &hold);
  // Runs while the box's loop dispatches the completion: it queues one more message and then
  // closes the box, which returns control to the outer wait.
  spy.onEvent = [&hold](unsigned long id) {
    if (id != UIEV_DEBUG_COMMAND_DONE)
      return;
    // Must still be queued when the outer wait ends.
    PostMessageA(testWindow(), WM_APP + 3, 0, 0);
    OrxEndModal(hold.box, IDOK);
  };
  onMessage() = [](UINT message, WPARAM) {
    if (message == WM_APP + 2)
      MessageBoxA(nullptr, "inner", "box", MB_OK);
  };
  post(WM_APP + 2);
  EXPECT_EQ(control_->waitForEngineReply(REQ_EXECUTE, nullptr, 1, 1, 1), 9);
  // Unlike in an ordinary wait, the completion is dispatched as an event here, because the box's
  // loop knows nothing of the wait. The outer wait must still end, with the code 9.
  EXPECT_EQ(std::count(spy.events.begin(), spy.events.end(), 1025u), 1);
  EXPECT_EQ(control_->completionArrived, 1);
  // The one entry is WM_APP + 2, which opened the box. WM_APP + 3 was queued before the box
  // closed, so a wait that took one more message after the completion would show it here.
  ASSERT_EQ(seen().size(), 1u) << "no further message after the box";
  pump();
  EXPECT_EQ(seen().size(), 2u);
  // The hook refers to hold, which is gone by the time TearDown detaches the spy.
  spy.onEvent = nullptr;
}

TEST_F(Wait, ALostConnectionShowsOneFatalBox) {
  for (const char *done : {"20", "21"}) {
    OrxResetMessageBoxes();
    heldRequest(REQ_VIEW_LINES, done);
    releaseFromLoop();
    EXPECT_EQ(control_->waitForEngineReply(REQ_VIEW_LINES, nullptr, 1, 1, 1), std::stoi(done));
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, resourceText(17156));
    // A quit left in the queue would end the wait of the second pass before its completion came.
    drain(); // the fatal message asked the loop to end
  }
}

TEST_F(Wait, ANestedWaitPushesItsOwnEntry) {
  // The first line serves the outer request and holds its completion; the second serves the nested
  // request and completes without help. Both must be in one script, so heldRequest is not used.
  ASSERT_TRUE(tkfake::loadScript("call dba_determine_EPDC_level hold\n"
                                 "call dba_determine_EPDC_level"));
  ASSERT_EQ(dba_determine_EPDC_level(0, REQ_EXECUTE), 0);
  size_t depth = 0;
  int pendingAfterInner = -1;
  size_t stackAfterInner = 0;
  onMessage() = [&](UINT message, WPARAM) {
    if (message != WM_APP + 4)
      return;
    control_->inReplyDialog = 1;
    // Samples the stack while the nested reply is processed, when it must hold both the outer and
    // the nested entry.
    fakes::settings().onProcessReply = [&] { depth = control_->requests().size(); };
    dba_determine_EPDC_level(0, REQ_VIEW_LINES);
    control_->waitForEngineReply(REQ_VIEW_LINES, nullptr, 1, 1, 1);
    fakes::settings().onProcessReply = nullptr;
    pendingAfterInner = control_->requestPending;
    stackAfterInner = control_->requests().size();
    control_->inReplyDialog = 0;
    // The outer completion is let go only after the nested wait has returned and the samples are
    // taken, so the outer request is certain to be outstanding in them.
    tkfake::releaseHeld();
  };
  post(WM_APP + 4);
  control_->waitForEngineReply(REQ_EXECUTE, nullptr, 1, 1, 1);
  EXPECT_EQ(depth, 2u);
  EXPECT_EQ(pendingAfterInner, 1) << "the outer request is still outstanding";
  EXPECT_EQ(stackAfterInner, 1u);
  EXPECT_EQ(control_->requestPending, 0);
  EXPECT_EQ(control_->currentRequestCode(), 0);
}

TEST_F(Wait, AQuitEndsTheWaitStaysForTheOuterLoopAndProcessesNoReply) {
  for (int code : {REQ_PREPARE, REQ_EXECUTE}) {
    SCOPED_TRACE(code);
    fakes::calls().clear();
    heldRequest(code);
    // The completion is still held, so the quit is what ends this wait.
    PostQuitMessage(3);
    control_->waitForEngineReply(code, nullptr, 1, 1, 1);
    EXPECT_EQ(fakes::count("processReply("), 0u);
    EXPECT_EQ(fakes::count("createApplication("), 0u);
    MSG m;
    // GetMessageA returns 0 only for WM_QUIT. The outer loop must find it after the wait, with its
    // exit code 3 intact.
    EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0) << "the quit is still there";
    EXPECT_EQ(m.wParam, 3u);
    // Released and removed here, so that the next pass does not take this completion for its own.
    tkfake::releaseHeld();
    // Take the late completion.
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.message, 1025u);
  }
}

TEST_F(Wait, PrepareRepliesMakeTheApplicationUnlessTheyFailed) {
  struct Row {
    int code;
    const char *done;
    bool application;
    const char *reply;
  };
  // A failed prepare or attach still has its reply processed, with 0 as the first argument and the
  // result as the last: 275 for REQ_PREPARE gives processReply(0,1,1,275), and no application is
  // made.
  const std::vector<Row> rows = {{REQ_PREPARE, "0", true, "processReply(1,1,1,0)"},
                                 {REQ_PREPARE, "275", false, "processReply(0,1,1,275)"},
                                 {REQ_ATTACH, "264", false, "processReply(0,1,83,264)"},
                                 {REQ_ATTACH, "0", true, "processReply(1,1,83,0)"},
                                 {REQ_OPEN_CONNECTION, "0", false, ""}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.reply);
    fakes::calls().clear();
    heldRequest(row.code, row.done);
    releaseFromLoop();
    control_->waitForEngineReply(row.code, nullptr, 1, 1, 1);
    EXPECT_EQ(fakes::count("createApplication()"), row.application ? 1u : 0u);
    if (*row.reply)
      EXPECT_TRUE(fakes::called(row.reply)) << ::testing::PrintToString(fakes::calls());
    else
      EXPECT_EQ(fakes::count("processReply("), 0u);
  }
}

TEST_F(Wait, TheSessionWindowShowsTheRequest) {
  control_->setSessionWindow(&fakes::sessionWindow());
  const std::vector<std::pair<int, std::string>> rows = {
      {REQ_PREPARE, "showBusyMessage(17123,1)"},
      {REQ_EXECUTE, "showBusyMessage(17122,1)"},
      {REQ_START_PROGRAM, "showBusyMessage(17121,1)"},
      {REQ_VIEW_LINES, "showBusyMessage(17124,0)"}};
  for (const auto &[code, busy] : rows) {
    fakes::calls().clear();
    heldRequest(code);
    releaseFromLoop();
    control_->waitForEngineReply(code, nullptr, 1, 1, 1);
    // Two entries are needed for front and back to be different calls; on an empty list both would
    // be undefined.
    ASSERT_GE(fakes::calls().size(), 2u);
    EXPECT_EQ(fakes::calls().front(), busy);
    EXPECT_EQ(fakes::calls().back(), "showReadyMessage()");
  }
  control_->setSessionWindow(nullptr);
}

TEST_F(Wait, KeysGoToTheAcceleratorsOfTheirWindowAndParentsButNeverTheObjectWindow) {
  IDynamicLinkLibrary resources("SuiTestRes");
  IFrameWindow frame(200, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(200, 100)));
  IAccelerator keys(3000, &frame, &resources);
  // Has no accelerators of its own, so a key posted to it can become a command only through its
  // parent frame.
  IFrameWindow child(201, &frame, &frame, IRectangle(IPoint(0, 0), IPoint(50, 50)), 0);
  // Uses the same table as the frame. If the wait looked up keys for the object window, the second
  // key would turn into a command in objectCommands.
  IAccelerator onObject(3000, control_.get(), &resources);
  struct Commands : IHandler {
    bool dispatchHandlerEvent(IEvent &event) override {
      if (event.eventId() == WM_COMMAND)
        ids.push_back(event.parameter1() & 0xFFFF);
      return false;
    }
    std::vector<unsigned long> ids;
  } frameCommands, objectCommands;
  frameCommands.handleEventsFor(&frame);
  objectCommands.handleEventsFor(control_.get());
  heldRequest(REQ_EXECUTE);
  PostMessageA(child.handle(), WM_KEYDOWN, 0x70, 0);
  PostMessageA(control_->handle(), WM_KEYDOWN, 0x70, 0);
  releaseFromLoop();
  control_->waitForEngineReply(REQ_EXECUTE, nullptr, 1, 1, 1);
  EXPECT_EQ(frameCommands.ids, (std::vector<unsigned long>{3001}));
  EXPECT_TRUE(objectCommands.ids.empty());
  // Both handlers are locals and are detached while they and their windows still exist.
  frameCommands.stopHandlingEventsFor(&frame);
  objectCommands.stopHandlingEventsFor(control_.get());
}

} // namespace
