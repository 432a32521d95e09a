// The thread and process requests on the fake toolkit: what each sends, the
// replies it accepts, and what it does while another request is
// outstanding or a modal dialog is open.
#include "bindings/context_tk.hpp"
#include "bindings/process_tk.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "recording_session_services.hpp"
#include "services/ui_events.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {

// Gives each test process 3 with thread 1, found the way the program finds it: through the
// engine's thread change list. Tests then look at two separate logs, the toolkit calls (callCount,
// tkfake) and the calls on the faked control (fakes).
class Requests : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_program_name 0 \"PROG\"\n"
                                   "answer dbs_view_query_number 0 1\n"
                                   "answer dbs_view_get_name 0 \"Source\"\n"
                                   "answer dbs_view_get_class 0 1\n"
                                   "answer dbs_view_get_attrs 0 128\n"
                                   "answer dbs_thrd_where_part 0 0\n"
                                   "answer dbs_thrd_get_info 0 0 0 0 0\n"
                                   "answer dbs_why 0 0 0\n"
                                   "once dbs_thrd_get_next_changed 0 1 2\n"
                                   "once dbs_thrd_get_next_changed 0 0 0\n"));
    // The fixture's pointer does not own the process, and TearDown does not delete it.
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    // Reads the two "once" entries: thread 1 with flags 2, then the zeros that end the list.
    // findThread(1) has nothing to find before this.
    process_->threadsChanged();
    thread_ = process_->findThread(1);
    ASSERT_NE(thread_, nullptr);
    // Only the fakes' log is emptied. Toolkit calls made during the setup stay in theirs.
    fakes::calls().clear();
  }
  // These settings outlive the fixture, so a test that changes them would otherwise affect the
  // next one.
  void TearDown() override {
    fakes::settings().modalDialogOpen = false;
    fakes::settings().realControl = false;
    ModelTest::TearDown();
  }
  // Delivers the events posted so far.
  static void pump() {
    // Runs until the queue is empty, so events posted by a handler during dispatch are delivered
    // too. Without PM_REMOVE the same message would be found forever.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
  DebuggeeProcess *process_ = nullptr;
  DebuggeeThread *thread_ = nullptr;
};

// The program view a run to a location is chosen in.
class Target : public RunToLocationSource {
public:
  // The four values reappear in the request as part=12, line=2, view=3 and value=40.
  ViewLineLocation runToLocationTarget() const override { return {12, 2, 3, 40}; }
};

TEST_F(Requests, StepKindsPostTheirEventsAndTheHandlerSendsTheStep) {
  struct Case {
    void (*step)(DebuggeeThread &);
    int kind;
  };
  const Case cases[] = {{[](DebuggeeThread &t) { t.stepKind2(3); }, 2},
                        {[](DebuggeeThread &t) { t.stepKind3(3); }, 3},
                        {[](DebuggeeThread &t) { t.stepKind1(3); }, 1},
                        {[](DebuggeeThread &t) { t.stepKind4(3); }, 4}};
  // The step function only posts an event; the request goes out when pump() delivers it. Calls add
  // up over the loop, but each kind occurs once, so each count is 1.
  for (const Case &c : cases) {
    c.step(*thread_);
    pump();
    EXPECT_EQ(callCount("dba_step(handle=0, token=2, thread=1, view=3, kind=" +
                        std::to_string(c.kind) + ", value=1)"),
              1u)
        << c.kind;
  }
  EXPECT_TRUE(boxes().empty());
}

// 0 and 5 lie just outside the accepted kinds 1 to 4. Kind 5 does exist as a request, but it is
// sent by the application's run() and not through requestStep.
TEST_F(Requests, AStepOfAnyOtherKindOnlyBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  thread_->requestStep(3, 0);
  thread_->requestStep(3, 5);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_EQ(callCount("dba_step("), 0u);
}

TEST_F(Requests, RunIsThreadZeroViewZeroKindFive) {
  // There is no pump() here: the request must be out by the time run() returns.
  application_->run();
  EXPECT_EQ(callCount("dba_step(handle=0, token=2, thread=0, view=0, kind=5, value=1)"), 1u);
}

TEST_F(Requests, RunToLocationTravelsByItsEventAndJumpGoesAtOnce) {
  fakes::settings().realControl = true;
  const Target view;
  thread_->runToLocation(view);
  pump();
  EXPECT_EQ(fakes::count("runToLocation(1,"), 1u);
  EXPECT_EQ(callCount("dba_run_to_loc(handle=0, token=2, thread=1, part=12, line=2, view=3, "
                      "value=40, mode=0)"),
            1u);
  // Sent without an event, so no pump() is needed and the control's runToLocation count stays at
  // 1. Mode 1 marks the jump, where the run to a location has mode 0.
  thread_->jumpToLocation(12, 2, 3, 41);
  EXPECT_EQ(fakes::count("runToLocation("), 1u);
  EXPECT_EQ(callCount("dba_run_to_loc(handle=0, token=2, thread=1, part=12, line=2, view=3, "
                      "value=41, mode=1)"),
            1u);
}

TEST_F(Requests, AcceptedAndRefusedReplies) {
  struct Case {
    bool step;
    int done;
    const char *location; // null: no box
  };
  // The accepted codes depend on the request. 261 is fine for a step but an error for a run to a
  // location, 258 is the reverse, and 279 is fine for both.
  const Case cases[] = {
      {true, 0, nullptr},      {true, 261, nullptr},      {true, 279, nullptr},
      {true, 258, "THDTK1.6"}, {false, 258, nullptr},     {false, 271, nullptr},
      {false, 279, nullptr},   {false, 261, "THDTK1.10"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + " " + std::to_string(c.done));
    OrxResetMessageBoxes();
    drain();
    ASSERT_TRUE(tkfake::loadScript(std::string("call ") + (c.step ? "dba_step" : "dba_run_to_loc") +
                                   " done=" + std::to_string(c.done) + "\n"));
    ThreadTK binding(control_->services());
    ::testing::internal::CaptureStdout();
    const uint16_t rc =
        c.step ? binding.step(1, 3, 2, 1) : binding.runToLocation(1, 12, 0, 3, 9, 0);
    ::testing::internal::GetCapturedStdout();
    // The reply code is returned unchanged whether it was accepted or not; the box is the only
    // difference.
    EXPECT_EQ(rc, c.done);
    const auto shown = boxes();
    if (c.location == nullptr) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, resourceText(15105) + "\n" + c.location + " - 0");
    }
    forgetProgramEnd();
  }
}

TEST_F(Requests, WhileARequestIsPendingEveryWrapperRefuses) {
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  ThreadTK thread(control_->services());
  thread.step(1, 3, 2, 1);
  thread.runToLocation(1, 12, 0, 3, 9, 0);
  thread.setEnablement(1, 1);
  ProcessTK process(control_->services());
  EXPECT_EQ(process.detach(3, 0), 9999);
  EXPECT_EQ(process.attach(3, 0, "P"), 9999);
  EXPECT_EQ(process.attachByName(1, "P"), 9999);
  // 77 and "kept" are marker values: a refused list request must leave the caller's count and
  // texts alone.
  uint32_t count = 77, selection = 5;
  std::vector<std::string> texts{"kept"};
  process.processList(count, selection, texts);
  control_->requestPending = 0;
  // Seven calls are refused but only four of them beep. A detach is one of the quiet ones,
  // reporting the refusal through its return value.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 4);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(texts, std::vector<std::string>{"kept"});
  // rfind with position 0 tests for a prefix. Calls beginning with dbs_ are allowed, as the setup
  // makes them; a dba_ or dbd_ call would mean that a request got out.
  for (const std::string &call : tkfake::calls())
    EXPECT_TRUE(call.rfind("dba_", 0) != 0 && call.rfind("dbd_", 0) != 0) << call;
}

TEST_F(Requests, AModalDialogTurnsAStepAwayAndComesToTheFront) {
  fakes::settings().modalDialogOpen = true;
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  const DWORD beeps = OrxMessageBeepCount();
  thread_->stepKind2(3);
  const Target view;
  thread_->runToLocation(view);
  pump();
  // The events are pumped first, so the zero counts below mean the two requests were dropped and
  // not merely still waiting in the queue.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  EXPECT_EQ(fakes::count("activateTopDialog()"), 2u);
  EXPECT_EQ(callCount("dba_step("), 0u);
  EXPECT_EQ(fakes::count("runToLocation("), 0u);
}

TEST_F(Requests, RunningOnAfterAnException) {
  struct Case {
    unsigned event;
    uint32_t mark;
    const char *posted; // null: nothing
  };
  // The three choices run on with 6, 10 and 11. Any other event, such as 1033, or a thread without
  // the mark posts nothing.
  const Case cases[] = {{UIEV_EXCEPTION_CHOICE_A, 1, "runOn(1,6)"},
                        {UIEV_EXCEPTION_CHOICE_B, 1, "runOn(1,10)"},
                        {UIEV_EXCEPTION_CHOICE_C, 1, "runOn(1,11)"},
                        {1033, 1, nullptr},
                        {UIEV_EXCEPTION_CHOICE_A, 0, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.event);
    fakes::calls().clear();
    thread_->exceptionPending = c.mark;
    application_->applyExceptionChoice(c.event);
    pump();
    // The mark is gone after each case, even when the event was not one of the choices and nothing
    // was posted.
    EXPECT_EQ(thread_->exceptionPending, 0u);
    if (c.posted != nullptr)
      EXPECT_EQ(fakes::calls(), std::vector<std::string>{c.posted});
    else
      EXPECT_TRUE(fakes::calls().empty());
  }
}

// Both directions use the same request, token 9, and differ only in the flag.
TEST_F(Requests, FreezeAndThaw) {
  thread_->setThawed(false);
  thread_->setThawed(true);
  EXPECT_EQ(callCount("dba_thrd_set_enablement(handle=0, token=9, thread=1, flag=1)"), 1u);
  EXPECT_EQ(callCount("dba_thrd_set_enablement(handle=0, token=9, thread=1, flag=0)"), 1u);
}

TEST_F(Requests, ProcessRequests) {
  ProcessTK process(control_->services());
  // A null name is allowed and travels as an empty string.
  EXPECT_EQ(process.attach(42, 5, nullptr), 0);
  EXPECT_EQ(callCount("dba_process_attach(handle=0, token=83, process=42, key=5, name=\"\")"), 1u);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_process_list_sync 0 0 0\n"
                                 "answer dbs_process_detach_defaults 0 2\n"));
  // The outputs start with old contents to show that a successful but empty list overwrites the
  // count and clears the texts.
  uint32_t count = 9, selection = 9;
  std::vector<std::string> texts{"old"};
  process.processList(count, selection, texts);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(callCount("dbd_process_list_get(handle=0, token=86)"), 1u);
  EXPECT_EQ(process.detachDefaults(), 2);
  ASSERT_TRUE(tkfake::loadScript("call dba_process_detach done=5\n"));
  ::testing::internal::CaptureStdout();
  // Any error code comes back to the caller as it is and also raises one box, which names the
  // place of the failure.
  EXPECT_EQ(process.detach(42, 2), 5);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(callCount("dba_process_detach(handle=0, token=84, process=42, action=2)"), 1u);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, resourceText(15105) + "\nPROCESSTK1.3 - 0");
  forgetProgramEnd();
}

TEST_F(Requests, ActiveProcessesAndDetails) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_process_activelist_sync 0 2\n"
                                 "answer dbs_process_activelist_info 0 7 1\n"
                                 "answer dbs_process_details_sync 0 0\n"));
  ProcessTK process(control_->services());
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  process.refreshActiveList(count, ids);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(callCount("dbd_process_activelist_get(handle=0, token=99)"), 1u);
  // Refreshing the list gives the count; the entries are read one at a time by index afterwards.
  const ProcessTK::ActiveEntry entry = process.activeListEntry(0);
  EXPECT_EQ(entry.word, 7u);
  EXPECT_EQ(entry.state, 1);
  tk_details_record **details = nullptr;
  process.processDetails(count, details);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(callCount("dbd_process_details_get(handle=0, token=87)"), 1u);
  // A refused fetch leaves the outputs as they were.
  control_->requestPending = 1;
  count = 5;
  process.refreshActiveList(count, ids);
  process.processDetails(count, details);
  control_->requestPending = 0;
  EXPECT_EQ(count, 5u);
  // The prefix matches both the active list and the details request, one each from the first half.
  // The count staying at 2 shows that the refused calls sent nothing.
  EXPECT_EQ(callCount("dbd_process_"), 2u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace

namespace {

TEST_F(Requests, AnAmbiguousLocationWithOneCandidateGoesThroughAllThreeSteps) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_context_ambiguous_info 0 77\n"));
  // The toolkit log already holds the calls of the setup, so the search starts behind them.
  const size_t before = tkfake::calls().size();
  std::vector<uint32_t> candidates;
  EXPECT_EQ(ContextTK(control_->services()).resolveAmbiguousContext({12, 40, 2, 5}, candidates), 0);
  EXPECT_EQ(candidates, std::vector<uint32_t>{77});
  const std::vector<std::string> calls = tkfake::calls();
  std::vector<std::string> steps;
  // Keeps the context calls and the posts, cut off at the bracket so that arguments do not matter.
  // What remains is the order: the request, the posted message, then the reading of the answer.
  for (size_t i = before; i < calls.size(); ++i)
    if (const std::string &call = calls[i];
        call.find("context_ambiguous") != std::string::npos || call.rfind("post(", 0) == 0)
      steps.push_back(call.substr(0, call.find('(')));
  EXPECT_EQ(steps, (std::vector<std::string>{"dbd_context_ambiguous", "post",
                                             "dbs_context_ambiguous_info"}));
  EXPECT_EQ(callCount("dbd_context_ambiguous(handle=0, token=52, "), 1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Requests, AnAmbiguousLocationIsResolvedThroughTheServicesTheBindingIsMadeWith) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_context_ambiguous_info 0 77\n"));
  // Handle 4 differs from the 0 of the fixture's control, so the handle in the toolkit call shows
  // which services the binding used.
  RecordingSessionServices services;
  services.handle = 4;
  std::vector<uint32_t> candidates;
  EXPECT_EQ(ContextTK(services).resolveAmbiguousContext({12, 40, 2, 5}, candidates), 0);
  EXPECT_EQ(candidates, std::vector<uint32_t>{77});
  EXPECT_EQ(callCount("dbd_context_ambiguous(handle=4, token=52, "), 1u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(52,keep,message)"}));

  services.clearCalls();
  // With a failing reply the function still returns 0. The caller can tell only by the empty
  // candidate list, and the failure is reported through the services.
  services.replyCode = 9;
  candidates.clear();
  EXPECT_EQ(ContextTK(services).resolveAmbiguousContext({12, 40, 2, 5}, candidates), 0);
  EXPECT_TRUE(candidates.empty());
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(52,keep,message)",
                                                        "reportToolkitFailure(CTK1.1)"}));

  services.clearCalls();
  services.pending = true;
  EXPECT_EQ(ContextTK(services).resolveAmbiguousContext({12, 40, 2, 5}, candidates), 0);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()"}));
  // Still the two calls from before: the pending request stopped the third at the beep.
  EXPECT_EQ(callCount("dbd_context_ambiguous("), 2u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Requests, TheThreadAndProcessBindingsAskTheServicesTheyAreMadeWith) {
  RecordingSessionServices services;
  services.handle = 4;
  ThreadTK thread(services);
  ProcessTK process(services);
  // 261 is an accepted reply for a step, so no failure report appears among the services' calls
  // below.
  services.replyCode = 261;
  EXPECT_EQ(thread.step(7, 1, 2, 0), 261);
  services.replyCode = 0;
  EXPECT_EQ(process.detach(3, 1), 0);
  EXPECT_EQ(callCount("dba_step(handle=4, token=2, thread=7"), 1u);
  EXPECT_EQ(
      callCount("dba_process_detach(handle=4, token=" + std::to_string(REQ_DETACH) + ", process=3"),
      1u);
  // Step and detach wait with "apply", while the ambiguous context query waits with "keep".
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{"waitForEngineReply(2,apply,message)",
                                      "waitForEngineReply(" + std::to_string(REQ_DETACH) +
                                          ",apply,message)"}));
  services.clearCalls();
  services.pending = true;
  // A refused step returns 0, the same as an accepted one, and beeps. A refused detach has its own
  // return value and stays silent, so one beep is expected for the two calls.
  EXPECT_EQ(thread.step(7, 1, 2, 0), 0);
  EXPECT_EQ(process.detach(3, 1), ProcessTK::refused);
  EXPECT_EQ(services.calls(), std::vector<std::string>{"beep()"}) << "a refused detach is quiet";
  EXPECT_EQ(callCount("dba_step("), 1u);
  EXPECT_TRUE(boxes().empty());
}

} // namespace

namespace {

// The thread number the session window shows: the engine's, or, while the
// engine numbers none (-1), the system's thread id, as gdb shows the thread.
TEST_F(Requests, TheThreadNumberIsTheSystemsWhenTheEngineGivesNone) {
  const struct {
    const char *answer;
    // 4294967295 is -1 as an unsigned 32-bit number. With it the 8398 before it is used; a real
    // number such as 7 wins over 8398; and with a system id of 0 there is nothing to fall back on,
    // so -1 remains.
    int32_t number;
  } cases[] = {{"0 0 0 8398 4294967295", 8398}, {"0 0 0 8398 7", 7}, {"0 0 0 0 4294967295", -1}};
  for (const auto &c : cases) {
    ASSERT_TRUE(tkfake::loadScript(std::string("answer dbs_thrd_get_info ") + c.answer + "\n"));
    // The cast turns the unsigned word back into a signed number, so that the -1 case compares
    // equal.
    EXPECT_EQ(static_cast<int32_t>(ThreadTK(control_->services()).threadInfo(1).word1), c.number)
        << c.answer;
  }
}

} // namespace
