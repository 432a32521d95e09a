// The message of a reply and its single showing.
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

namespace {

class ReplyMessage : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
  }
  void TearDown() override {
    // Tests may leave requests queued, as the window test leaves two, so the queue is emptied
    // while the control object is still there and before the base fixture tears down.
    while (!control_->requests().empty())
      control_->popRequest();
    ControlTest::TearDown();
  }
};

TEST_F(ReplyMessage, AFailedRequestWithoutAnEngineTextNamesItsCode) {
  control_->pushRequest(REQ_EXECUTE, nullptr);
  // With 0 as the first argument the expected text is built from the request's code and a resource
  // string, and it is stored both on the control object and on the newest request.
  control_->composeReplyMessage(0, 264);
  EXPECT_EQ(control_->pendingMessage, "2" + resourceText(15100));
  EXPECT_EQ(control_->requests().back().message, control_->pendingMessage);
  // The beep counter is compared with its value before the showing, so the second call must add
  // neither a box nor a beep.
  const DWORD beeps = OrxMessageBeepCount();
  control_->showPendingMessage();
  control_->showPendingMessage();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "2" + resourceText(15100));
  EXPECT_EQ(shown[0].caption, resourceText(15106));
  EXPECT_EQ(shown[0].owner, nullptr);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(control_->pendingMessageShown, 1);
}

TEST_F(ReplyMessage, TheEnginesTextOrItsCodeWhenTheTextIsEmpty) {
  struct Case {
    const char *answer;
    uint16_t rc;
    std::string expected;
  };
  // The last two cases differ only in the return code: with an empty engine text, 0 and 264 both
  // give the request's code 7 followed by resource 15101.
  const Case cases[] = {
      {"\"Storage cannot be read.\"", 264, "Storage cannot be read."},
      {"\"\"", 0, "7" + resourceText(15101)},
      {"\"\"", 264, "7" + resourceText(15101)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    ASSERT_TRUE(tkfake::loadScript(std::string("answer dbs_get_msg 0 ") + c.answer + "\n"));
    control_->pushRequest(7, nullptr);
    control_->composeReplyMessage(12, c.rc);
    EXPECT_EQ(control_->pendingMessage, c.expected);
    EXPECT_EQ(control_->pendingMessageShown, 0);
    control_->popRequest();
  }
  // The first argument, 12, has to arrive at the engine call as its kind; this looks at the last
  // case's call only.
  EXPECT_NE(tkfake::calls().back().find("kind=12"), std::string::npos) << tkfake::calls().back();
}

// The box belongs to the window that was active when the request was made,
// while that window is shown: the window manager keeps it above its owner.
TEST_F(ReplyMessage, TheBoxBelongsToTheWindowThatMadeTheRequest) {
  HWND asker = CreateWindowExA(0, "STATIC", "asker", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(asker, nullptr);
  SetActiveWindow(asker);
  ASSERT_EQ(GetActiveWindow(), asker);
  control_->pushRequest(REQ_EXECUTE, nullptr);
  control_->setRequestMessage("The program has ended.");
  control_->pendingMessageShown = 0;
  control_->showPendingMessage();
  // Once the window is gone, none (this session has no session window).
  control_->pushRequest(REQ_EXECUTE, nullptr);
  // Destroyed after the push, so the request was made while the window was still active and the
  // owner has to be checked again at showing time.
  DestroyWindow(asker);
  control_->setRequestMessage("The program has ended.");
  // The first showing left the flag set; without this reset the second call would show no box.
  control_->pendingMessageShown = 0;
  control_->showPendingMessage();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].owner, asker);
  EXPECT_EQ(shown[1].owner, nullptr);
}

TEST_F(ReplyMessage, NothingIsShownForConnectionsAndStopsOrWithoutText) {
  for (int code : {REQ_OPEN_CONNECTION, REQ_CLOSE_CONNECTION, REQ_STOP}) {
    control_->pushRequest(code, nullptr);
    control_->composeReplyMessage(0, 30);
    control_->showPendingMessage();
    // For these three codes the flag stays 0 even with a failing return code of 30.
    EXPECT_EQ(control_->pendingMessageShown, 0) << code;
    control_->popRequest();
  }
  control_->pushRequest(REQ_EXECUTE, nullptr);
  control_->composeReplyMessage(0, 0);
  control_->showPendingMessage();
  // An execute request with nothing to report still counts as shown, though no box appears.
  EXPECT_EQ(control_->pendingMessageShown, 1);
  EXPECT_TRUE(boxes().empty());
}

} // namespace
