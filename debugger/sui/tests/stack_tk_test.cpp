// The stack requests: tokens, the pending refusal and the fatal failures.
#include "bindings/neighbour_tks.hpp"
#include "recording_session_services.hpp"
#include "sui_fixture.hpp"

#include <orxdftk1.h>

#include <string>
#include <vector>

namespace {

// Sends stack requests through StackTK to the fake toolkit and reads back the recorded calls. A
// request first asks its services whether another is pending and then only beeps; otherwise it
// queues the toolkit call and waits for the reply under the same token. The first tests use the
// control object's services, the later ones a recording double whose handle, pending flag and
// reply code are set by hand. buildView goes further: after the reply it queries the location and
// may run a second request to convert it.
class StackRequests : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
  }
};

TEST_F(StackRequests, EachRequestCarriesItsTokenThreadAndEntry) {
  // Each request has its own token, and closing names only the thread, with no entry.
  StackTK(control_->services()).setBreakpointAtReturn(7, 3);
  StackTK(control_->services()).openEntryStorage(7, 2);
  StackTK(control_->services()).closeStack(9);
  EXPECT_EQ(callCount("dba_stack_set_breakpoint(handle=0, token=76, thread=7, entry=3)"), 1u);
  EXPECT_EQ(callCount("dba_stack_open_storage(handle=0, token=77, thread=7, entry=2)"), 1u);
  EXPECT_EQ(callCount("dba_stack_close(handle=0, token=15, thread=9)"), 1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(StackRequests, APendingRequestOnlyBeeps) {
  // The count is compared with its value before the requests, as earlier beeps are included in it.
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  StackTK(control_->services()).setBreakpointAtReturn(7, 3);
  StackTK(control_->services()).openEntryStorage(7, 3);
  StackTK(control_->services()).closeStack(7);
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dba_stack_"), 0u);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 3);
}

TEST_F(StackRequests, AFailureToQueueIsFatalWithTheRequestsOwnLocation) {
  struct Case {
    const char *function;
    void (*run)(SessionServices &);
    const char *location;
  };
  // The lambdas capture nothing, so they convert to plain function pointers and get the services
  // as an argument.
  const Case cases[] = {
      {"dba_stack_close", [](SessionServices &services) { StackTK(services).closeStack(4); },
       "STKTK1.3"},
      {"dba_stack_set_breakpoint",
       [](SessionServices &services) { StackTK(services).setBreakpointAtReturn(4, 1); },
       "STKTK1.15"},
      {"dba_stack_open_storage",
       [](SessionServices &services) { StackTK(services).openEntryStorage(4, 1); }, "STKTK1.13"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.function);
    ASSERT_TRUE(tkfake::loadScript(std::string("call ") + c.function + " rc=9\n"));
    // Boxes pile up over the cases, so each case expects exactly one more than it started with.
    const size_t before = boxes().size();
    ::testing::internal::CaptureStdout();
    c.run(control_->services());
    ::testing::internal::GetCapturedStdout();
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), before + 1);
    const std::string text = shown.back().text;
    // The separator marks the end of the location: without it, a shorter one such as "STKTK1.1"
    // would also match "STKTK1.13" and "STKTK1.15".
    EXPECT_NE(text.find(std::string(c.location) + " - "), std::string::npos) << text;
    EXPECT_TRUE(programEndRequested());
    // Without this the next case would find the end already requested and pass without asking for
    // it.
    forgetProgramEnd();
  }
}

TEST_F(StackRequests, TheRequestsGoThroughTheServicesTheBindingIsMadeWith) {
  RecordingSessionServices services;
  // The control object's handle is 0, so a 4 in the recorded calls shows that the handle came from
  // these services.
  services.handle = 4;
  StackTK binding(services);
  binding.closeStack(9);
  binding.detailsGet();
  // Only buildView runs under this reply code. It still waits for its reply, then returns false
  // and starts no conversion.
  services.replyCode = 283;
  tk_location where{};
  EXPECT_FALSE(binding.buildView(7, 2, where));
  EXPECT_EQ(callCount("dba_stack_close(handle=4, token=15, thread=9)"), 1u);
  EXPECT_EQ(callCount("dbd_stack_details_get(handle=4, token=74"), 1u);
  EXPECT_EQ(callCount("dba_stack_build_view(handle=4, token=56"), 1u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(15,apply,message)",
                                                        "waitForEngineReply(74,keep,message)",
                                                        "waitForEngineReply(56,apply,message)"}));

  services.clearCalls();
  // Both kinds of call are refused before the toolkit is reached, and buildView also reports the
  // refusal by returning false.
  services.pending = true;
  binding.setBreakpointAtReturn(7, 3);
  EXPECT_FALSE(binding.buildView(7, 2, where));
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()", "beep()"}));
  EXPECT_EQ(callCount("dba_stack_set_breakpoint("), 0u);
  EXPECT_TRUE(boxes().empty());
}

// An entry the engine places in another view (a frame without source lines, shown in the
// disassembly view) is converted to the source view; one in the source view is not.
TEST_F(StackRequests, AnEntrysViewIsConvertedToTheSourceView) {
  RecordingSessionServices services;
  services.handle = 4;
  // The control object's wait takes each reply, so that what a query answers is read before
  // the next completion is posted.
  services.replyWaiter = &control_->services();
  StackTK binding(services);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_stack_query_view 0 5 4660 2\n"
                                 "answer dbs_context_query_convert 0 5 17 1 0\n"));
  tk_location where{};
  ASSERT_TRUE(binding.buildView(7, 2, where));
  EXPECT_EQ(callCount("dba_stack_build_view(handle=4, token=56, thread=7, entry=2)"), 1u);
  EXPECT_EQ(callCount("dba_context_convert(handle=4, token=88, part=5, line=4660, view=2, word=0, "
                      "target=1)"),
            1u);
  EXPECT_EQ(where.part, 5);
  EXPECT_EQ(where.line, 17u);
  EXPECT_EQ(where.view, 1);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(56,apply,message)",
                                                        "waitForEngineReply(88,apply,quiet)"}));

  services.clearCalls();
  // This entry is already in view 1, so its location is returned as queried. The toolkit's record
  // is not cleared in between, so the conversion count stays at the 1 from before.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_stack_query_view 0 5 17 1\n"));
  where = {};
  ASSERT_TRUE(binding.buildView(7, 3, where));
  EXPECT_EQ(callCount("dba_context_convert("), 1u) << "no second conversion";
  EXPECT_EQ(where.line, 17u);
  EXPECT_EQ(where.view, 1);
  EXPECT_TRUE(boxes().empty());
}

} // namespace
