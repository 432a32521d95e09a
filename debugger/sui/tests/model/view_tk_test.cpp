// The view binding on the fake toolkit's scripted conduit: fetches widened
// within the view, unverified files, verification, refusals and the search
// start.
#include "bindings/view_tk.hpp"
#include "sui_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks how the view binding turns requests for lines, verification and searches into toolkit
// calls, by counting the call texts that the fake toolkit records. The fixture writes a 30-line
// source file, which the fake serves once a test calls conduit(). The scripted answer to the
// verified query decides whether lines may be read at all. Tests load their script first and then
// build a ViewTK on the control's services, as the binding meets the answers while it runs.
class Views : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    file_ = testPath("source").string();
    std::ofstream out(file_);
    for (int i = 1; i <= 30; ++i)
      out << "    " << i << " LINE " << i << "\n";
  }
  void TearDown() override {
    std::filesystem::remove(file_);
    ControlTest::TearDown();
  }
  // With false the conduit still has its file and only the verified query answers 0, so a missing
  // line then comes from the refusal and not from an absent source.
  void conduit(bool verified = true) {
    ASSERT_TRUE(tkfake::loadScript("conduit " + file_ + "\nanswer dbs_view_is_verified 0 " +
                                   (verified ? "1" : "0") + "\n"));
  }
  const ViewKey key{12, 0, 1};
  const ViewTK::Bounds thirty{1, 30};
  std::string file_;
};

TEST_F(Views, AFetchTakesTheWholeSmallViewInOneRequest) {
  conduit();
  ViewTK view(control_->services());
  // Fifty lines of margin on each side of 10 to 12 would give -40 to 62. Clipped to the view's
  // bounds that is 1 to 30, hence one request with first=1 and count=30, from which the lines read
  // below are served.
  EXPECT_TRUE(view.ensureLinesHeld(key, thirty, 10, 12));
  EXPECT_EQ(callCount("dba_view_get_text("), 1u);
  EXPECT_EQ(callCount("dba_view_get_text(handle=0, token=6, conduit=1, first=1, count=30)"), 1u);
  uint8_t attribute = 9;
  std::string text;
  for (const uint32_t n : {1u, 12u, 30u}) {
    ASSERT_TRUE(view.line(key, thirty, n, attribute, text));
    EXPECT_EQ(text, "    " + std::to_string(n) + " LINE " + std::to_string(n));
  }
  EXPECT_EQ(callCount("dba_view_get_text("), 1u);
  EXPECT_FALSE(ViewTK::lineFetchInProgress());
}

TEST_F(Views, TheMarginsStayWithinTheView) {
  struct Case {
    uint32_t first, last, sentFirst, count;
  };
  // A 1,000-line view: a line past the end falls back on the last line.
  const Case cases[] = {{500, 510, 450, 111}, {1, 1, 1, 51}, {990, 2000, 940, 61}};
  // The range sent is first - 50 to last + 50, clipped to 1 to 1000. For 500 to 510 that is 450 to
  // 560, 111 lines; for 1 to 1 it is 1 to 51; for 990 to 2000 the last line becomes 1000, and 940
  // to 1000 makes 61.
  for (const Case &c : cases) {
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_view_open_conduit 0 4\n"
                                   "answer dbs_view_get_text_info 0 0 0\n"));
    ViewTK view(control_->services());
    const size_t before = callCount("dba_view_get_text(");
    EXPECT_TRUE(view.fetchLines(key, {1, 1000}, c.first, c.last));
    EXPECT_EQ(callCount("dba_view_get_text(") - before, 1u);
    EXPECT_EQ(callCount("dba_view_get_text(handle=0, token=6, conduit=4, first=" +
                        std::to_string(c.sentFirst) + ", count=" + std::to_string(c.count) + ")"),
              1u)
        << c.first;
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_close_conduit 0\n"));
  }
}

TEST_F(Views, AFailedFetchLeavesNoFetchFlagAndRestoresTheReadyFlag) {
  conduit();
  ASSERT_TRUE(tkfake::loadScript("call dba_view_get_text done=5\n"));
  ViewTK view(control_->services());
  // Set to 1 beforehand, so that a fetch which cleared the flag and gave up without putting it
  // back would show.
  int ready = 1;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(view.fetchLines(key, thirty, 1, 1, &ready));
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(ViewTK::lineFetchInProgress());
  EXPECT_EQ(ready, 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, resourceText(15105) + "\nCV1.11.3 - 0");
  forgetProgramEnd();
}

TEST_F(Views, AnUnverifiedFileShowsNoLines) {
  conduit(false);
  ViewTK view(control_->services());
  uint8_t attribute = 7;
  std::string text = "kept";
  EXPECT_FALSE(view.line(key, thirty, 3, attribute, text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(attribute, 7);
  EXPECT_EQ(callCount("dba_view_get_text("), 0u);
}

TEST_F(Views, VerifyingAVerifiedFileSendsNothing) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  EXPECT_TRUE(ViewTK(control_->services()).verifyView(key));
  EXPECT_EQ(callCount("dba_view_get_info("), 0u);
}

TEST_F(Views, VerificationTriesTheEngineThenThisMachineOnce) {
  struct Case {
    int engineTried, localTried;
    std::vector<int> levels;
  };
  const Case cases[] = {{0, 0, {0, 1}}, {1, 0, {1}}, {1, 1, {}}};
  for (const Case &c : cases) {
    // The two once answers are used up in order, the first for the engine's attempt and the second
    // for this machine's. With 0 and 0 both flag=0 and flag=1 are sent; with 1 and 0 only flag=1;
    // with 1 and 1 nothing.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"
                                   "once dbs_view_verify_attempted 0 " +
                                   std::to_string(c.engineTried) +
                                   "\nonce dbs_view_verify_attempted 0 " +
                                   std::to_string(c.localTried) + "\n"));
    const size_t before = callCount("dba_view_get_info(");
    EXPECT_FALSE(ViewTK(control_->services()).verifyView(key));
    EXPECT_EQ(callCount("dba_view_get_info(") - before, c.levels.size());
    // At least one and not exactly one: the flag=1 call of the first case is still on record when
    // the second case runs.
    for (const int level : c.levels)
      EXPECT_GE(callCount("dba_view_get_info(handle=0, token=7, part=12, file=0, flag=" +
                          std::to_string(level) + ")"),
                1u);
  }
}

TEST_F(Views, WhileARequestIsPendingNothingIsSentOrBeeped) {
  conduit();
  ViewTK view(control_->services());
  // The conduit is opened while requests are still allowed, so the refusals below come from the
  // pending request alone. Opening it makes no dba_ call, as the final count of 0 shows.
  view.conduitOf(key);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_FALSE(view.fetchLines(key, thirty, 1, 5));
  EXPECT_FALSE(view.setFileName(key, "x.c"));
  uint32_t line = 5, column = 6;
  EXPECT_FALSE(view.search(key, {}, line, column));
  EXPECT_EQ(line, 5u);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
  EXPECT_EQ(callCount("dba_"), 0u);
}

TEST_F(Views, ASearchStartsAfterTheSelectionStart) {
  struct Case {
    int32_t selectionLine;
    uint32_t column;
  };
  // Selection at display column 14 with an 8-character prefix.
  for (const Case c : {Case{7, 7}, Case{6, 1}, Case{-1, 1}}) {
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_open_conduit 0 2\n"
                                   "answer dbs_view_close_conduit 0\n"));
    ViewTK view(control_->services());
    ViewTK::Search request;
    request.cursorLine = 7;
    request.selectionLine = c.selectionLine;
    request.selectionStart = 14;
    request.prefixLength = 8;
    request.lastLine = 30;
    request.firstVisible = 3;
    request.lastVisible = 22;
    request.text = "LINE";
    const std::string sent = "dba_view_search_via_conduit(handle=0, token=29, conduit=2, "
                             "record={start_line=7, start_column=" +
                             std::to_string(c.column) +
                             ", last_line=30, pattern=\"LINE\", exact=0}, before=50, after=70)";
    // The last two cases send the same text, so only the difference tells whether this pass sent
    // it.
    const size_t before = callCount(sent);
    uint32_t line = 9, column = 9;
    EXPECT_TRUE(view.search(key, request, line, column));
    EXPECT_EQ(callCount(sent) - before, 1u) << c.selectionLine;
  }
}

} // namespace
