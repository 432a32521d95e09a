// The stack requests: tokens, the pending refusal and the fatal failures.
#include "neighbour_tks.hpp"
#include "sui_fixture.hpp"

namespace {

class StackRequests : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
  }
};

TEST_F(StackRequests, EachRequestCarriesItsTokenThreadAndEntry) {
  StackTK().setBreakpointAtReturn(7, 3);
  StackTK().openEntryStorage(7, 2);
  StackTK().closeStack(9);
  EXPECT_EQ(callCount("dba_stack_set_breakpoint(handle=0, token=76, thread=7, entry=3)"), 1u);
  EXPECT_EQ(callCount("dba_stack_open_storage(handle=0, token=77, thread=7, entry=2)"), 1u);
  EXPECT_EQ(callCount("dba_stack_close(handle=0, token=15, thread=9)"), 1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(StackRequests, APendingRequestOnlyBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  StackTK().setBreakpointAtReturn(7, 3);
  StackTK().openEntryStorage(7, 3);
  StackTK().closeStack(7);
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dba_stack_"), 0u);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 3);
}

TEST_F(StackRequests, AFailureToQueueIsFatalWithTheRequestsOwnLocation) {
  struct Case {
    const char *function;
    void (*run)();
    const char *location;
  };
  const Case cases[] = {
      {"dba_stack_close", [] { StackTK().closeStack(4); }, "STKTK1.3"},
      {"dba_stack_set_breakpoint", [] { StackTK().setBreakpointAtReturn(4, 1); }, "STKTK1.15"},
      {"dba_stack_open_storage", [] { StackTK().openEntryStorage(4, 1); }, "STKTK1.13"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.function);
    ASSERT_TRUE(tkfake::loadScript(std::string("call ") + c.function + " rc=9\n"));
    const size_t before = boxes().size();
    ::testing::internal::CaptureStdout();
    c.run();
    ::testing::internal::GetCapturedStdout();
    const auto shown = boxes();
    ASSERT_EQ(shown.size(), before + 1);
    const std::string text = shown.back().text;
    EXPECT_NE(text.find(std::string(c.location) + " - "), std::string::npos) << text;
    EXPECT_TRUE(programEndRequested());
    forgetProgramEnd();
  }
}

} // namespace
