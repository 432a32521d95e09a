// The breakpoint list of a process: it follows the toolkit's change list,
// answers the state at a line and toggles, enables and clears through the
// fake toolkit.
#include "model/breakpoint_list.hpp"
#include "model/debuggee_process.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "recording_session_services.hpp"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class Breakpoints : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_TRUE(tkfake::loadScript(kProcessScript));
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
  }
  void TearDown() override {
    delete process_;
    ModelTest::TearDown();
  }
  BreakpointList &list() { return *process_->breakpointList(); }
  // The change list reports breakpoint ID (thread, enabled) at part 12,
  // file 1, view 2, line LINE as new.
  void report(uint32_t id, uint32_t thread, int enabled, uint32_t line) {
    const std::string n = std::to_string(id);
    ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 " + n +
                                   " 16384\n"
                                   "once dbs_bkpt_get_next_changed 0 0 0\n"
                                   "once dbs_bkpt_query_params 0 " +
                                   n + " " + std::to_string(thread) + " 0 " +
                                   std::to_string(enabled) + " 12 1 2 " + std::to_string(line) +
                                   "\n"));
    list().takeChangedBreakpoints(0);
  }
  DebuggeeProcess *process_ = nullptr;
};

constexpr ViewLineLocation at40{12, 1, 2, 40};

TEST_F(Breakpoints, TheStateAtALineFollowsTheChangeList) {
  EXPECT_FALSE(list().hasBreakpoints());
  EXPECT_EQ(list().breakpointStateAt(at40, 1), 0);
  report(5, 0, 1, 40);
  EXPECT_TRUE(list().hasBreakpoints());
  struct Case {
    ViewLineLocation where;
    uint32_t thread;
    int state;
  };
  // One enabled breakpoint of every thread at line 40.
  for (const Case &c : {Case{at40, 1, 2}, Case{at40, 7, 2}, Case{{12, 1, 2, 41}, 1, 0},
                        Case{{12, 0, 2, 40}, 1, 0}, Case{{12, 1, 3, 40}, 1, 0}})
    EXPECT_EQ(list().breakpointStateAt(c.where, c.thread), c.state) << c.where.line;
  // A disabled one of thread 7 at the same line: thread 7 sees it, thread 1
  // does not.
  report(6, 7, 0, 40);
  EXPECT_EQ(list().breakpointStateAt(at40, 7), 1);
  EXPECT_EQ(list().breakpointStateAt(at40, 1), 2);
  // Deleted (bit 15), the first one goes without a query.
  ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 5 32768\n"
                                 "once dbs_bkpt_get_next_changed 0 0 0\n"));
  list().takeChangedBreakpoints(0);
  EXPECT_EQ(list().breakpointStateAt(at40, 1), 0);
  EXPECT_EQ(list().breakpointStateAt(at40, 7), 1);
  EXPECT_EQ(list().breakpoints().size(), 1u);
  EXPECT_EQ(callCount("dbs_bkpt_get_changed("), 3u);
  EXPECT_EQ(callCount("dbs_bkpt_query_params("), 2u);
}

// Breakpoints > Show all, where no breakpoints window is made: a box lists
// each breakpoint (a disabled one says so), or says there is none.
TEST_F(Breakpoints, ShowAllListsTheBreakpointsInABox) {
  EXPECT_EQ(list().listText(),
            "The program has no breakpoints. A double click on a line's number sets one, and "
            "so does the Breakpoints menu.");
  report(5, 0, 1, 40);
  report(6, 7, 0, 52);
  EXPECT_EQ(list().listText(), "The breakpoints of the program (each program view marks them on "
                               "their lines):\n  Line 40\n  Line 52 (disabled)");
  const DWORD boxes = OrxMessageBoxCount();
  OrxScriptMessageBoxAnswer(IDOK);
  list().showWindow(nullptr);
  ASSERT_EQ(OrxMessageBoxCount(), boxes + 1);
  ORX_MESSAGE_BOX_RECORD shown{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(boxes, &shown));
  EXPECT_STREQ(shown.caption, "Breakpoints");
  EXPECT_EQ(std::string(shown.text), list().listText());
}

TEST_F(Breakpoints, TheLineToggleSetsWhereThereIsNoneAndClearsWhereThereAre) {
  list().setLineBreakpointAt(at40, 1, 1, nullptr);
  // Every thread: thread 0; the line word holds the file index.
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=12, line=1, view=2, "
                      "word=40, type=0, enabled=1"),
            1u);
  // Hit counts from 1, every 1, no last hit: the engine refuses a 0.
  const auto blocks = tkfake::breakpointBlocks();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].wordAt(55), 1u);
  EXPECT_EQ(blocks[0].wordAt(59), 1u);
  EXPECT_EQ(blocks[0].wordAt(63), 0u);
  list().setLineBreakpointAt(at40, 1, 0, nullptr);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=1, part=12, line=1, view=2, "
                      "word=40, type=0"),
            1u);
  report(5, 0, 1, 40);
  report(6, 1, 0, 40);
  list().setLineBreakpointAt(at40, 1, 1, nullptr);
  EXPECT_EQ(callCount("dba_bkpt_clear(handle=0, token=36, count=1, id=5)"), 1u);
  EXPECT_EQ(callCount("dba_bkpt_clear(handle=0, token=36, count=1, id=6)"), 1u);
  EXPECT_EQ(callCount("dba_bkpt_set("), 2u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Breakpoints, AnAddressToggleSendsTheAddressText) {
  list().setAddressBreakpointAt({12, 0, 2, 3}, 1, 0, "0x00401000");
  // An address breakpoint's kind extension is zero; the location only finds
  // the breakpoints to clear.
  EXPECT_EQ(
      callCount("dba_bkpt_set(handle=0, token=41, thread=1, part=0, line=0, view=0, "
                "word=0, type=1, enabled=1, expression=null, address=0, text5=\"0x00401000\")"),
      1u);
  EXPECT_EQ(fakes::count("processReply(1,1,41,"), 1u);
}

TEST_F(Breakpoints, AnAmbiguousLineGetsOneBreakpointPerContext) {
  ASSERT_TRUE(tkfake::loadScript("call dba_bkpt_set done=273\n"
                                 "answer dbs_context_ambiguous_info 0 77 78\n"));
  EXPECT_EQ(list().setLineBreakpoint(at40, 1, 1), 0);
  EXPECT_EQ(callCount("dbd_context_ambiguous(handle=0, token=52, "), 1u);
  // Each candidate entry pins one breakpoint.
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=1, part=12, line=1, view=2, "
                      "word=40, type=0, enabled=1, expression=null, address=77,"),
            1u);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=1, part=12, line=1, view=2, "
                      "word=40, type=0, enabled=1, expression=null, address=78,"),
            1u);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=1, part=12, line=1, view=2, "
                      "word=40, type=0"),
            3u);
  // Refused: 1; set: 0.
  ASSERT_TRUE(tkfake::loadScript("call dba_bkpt_set done=255\n"));
  EXPECT_EQ(list().setLineBreakpoint(at40, 1, 1), 1);
  EXPECT_EQ(list().setLineBreakpoint(at40, 1, 1), 0);
}

TEST_F(Breakpoints, EnablingAtALineTouchesOnlyTheOnesInTheOtherState) {
  report(5, 0, 1, 40);
  report(6, 1, 0, 40);
  list().enableAtLocation(at40, 1, 0);
  EXPECT_EQ(callCount("dba_bkpt_set_enable(handle=0, token=37, count=1, id=6, flag=1)"), 1u);
  list().enableAtLocation(at40, 1, 1);
  EXPECT_EQ(callCount("dba_bkpt_set_enable(handle=0, token=37, count=1, id=5, flag=0)"), 1u);
  EXPECT_EQ(callCount("dba_bkpt_set_enable("), 2u);
}

TEST_F(Breakpoints, EntryBreakpointAndDeleteAllAfterTheQuestion) {
  list().setEntryBreakpoint(88, 0);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=0, line=0, view=0, "
                      "word=0, type=2"),
            1u);
  OrxScriptMessageBoxAnswer(IDNO);
  process_->deleteAllBreakpoints(nullptr);
  EXPECT_EQ(callCount("dba_bkpt_clear_all("), 0u);
  OrxScriptMessageBoxAnswer(IDYES);
  process_->deleteAllBreakpoints(nullptr);
  EXPECT_EQ(callCount("dba_bkpt_clear_all(handle=0, token=38)"), 1u);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(std::string(shown[0].text), "Delete every breakpoint of the program?");
  EXPECT_EQ(std::string(shown[0].caption), "Delete all breakpoints");
}

TEST_F(Breakpoints, WhileARequestIsPendingEveryOperationBeepsAndSendsNothing) {
  report(5, 0, 1, 40);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  list().setLineBreakpointAt(at40, 1, 1, nullptr);
  list().setLineBreakpointAt({12, 1, 2, 41}, 1, 1, nullptr);
  list().setAddressBreakpointAt(at40, 1, 1, "0x1");
  EXPECT_EQ(list().setLineBreakpoint(at40, 1, 1), 1);
  list().setEntryBreakpoint(88, 0);
  list().enableAtLocation(at40, 1, 1);
  list().deleteAll(nullptr);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 7);
  for (const std::string &call : tkfake::calls())
    EXPECT_NE(call.rfind("dba_bkpt", 0), 0u) << call;
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Breakpoints, AListsRequestsGoThroughItsServices) {
  RecordingSessionServices services;
  services.handle = 4;
  BreakpointList own(*process_, services);
  const size_t posted = callCount("post(");
  own.setEntryBreakpoint(88, 0);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=4, token=41, thread=0, part=0, line=0, view=0, "
                      "word=0, type=2"),
            1u);
  // The set's reply shows no message of its own: the pending one follows.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(41,apply,quiet)",
                                                        "showPendingMessage()"}));
  // The recording services wait for no reply, and the fake posts the set's
  // completion from its own thread, freeing what its calls handed out: the
  // change list is read once that post is made.
  tkfake::waitForLog("post(", posted + 1);
  ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 5 16384\n"
                                 "once dbs_bkpt_get_next_changed 0 0 0\n"
                                 "once dbs_bkpt_query_params 0 5 0 0 1 12 1 2 40\n"));
  own.takeChangedBreakpoints(0);
  EXPECT_EQ(callCount("dbs_bkpt_get_changed(handle=4)"), 1u);
  ASSERT_EQ(own.breakpointStateAt(at40, 1), 2);
  services.clearCalls();
  own.enableAtLocation(at40, 1, 1);
  own.setLineBreakpointAt(at40, 1, 1, nullptr);
  EXPECT_EQ(callCount("dba_bkpt_set_enable(handle=4, token=37, count=1, id=5, flag=0)"), 1u);
  EXPECT_EQ(callCount("dba_bkpt_clear(handle=4, token=36, count=1, id=5)"), 1u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(37,apply,message)",
                                                        "waitForEngineReply(36,apply,message)"}));
  // A refused call is the services' toolkit failure, and nothing waits.
  ASSERT_TRUE(tkfake::loadScript("call dba_bkpt_set rc=4\n"));
  services.clearCalls();
  EXPECT_EQ(own.setLineBreakpoint(at40, 1, 1), 1);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"reportToolkitFailure(BPTK1.6)"}));
  // A request pending at the services: a beep and nothing sent.
  services.pending = true;
  services.clearCalls();
  const size_t sent = callCount("dba_bkpt");
  own.setEntryBreakpoint(88, 0);
  own.setAllEnabled(1);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()", "beep()"}));
  EXPECT_EQ(callCount("dba_bkpt"), sent);
  EXPECT_EQ(fakes::count("processReply("), 0u) << "the control object waited for nothing";
  EXPECT_TRUE(boxes().empty());
}

} // namespace
