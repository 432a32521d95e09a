// The identification and program-wide toolkit calls.
#include "bindings/info_tk.hpp"
#include "capability_script.hpp"
#include "recording_session_services.hpp"
#include "sui_fixture.hpp"

#include <string>
#include <vector>

namespace {

class Info : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
  }
  // The fatal box's location, or "" when none was shown.
  std::string fatalLocation() {
    // Cuts the location out of the last box: the text after the first line break, up to the last "
    // - ". From "Error\nT1.12 - text" it takes "T1.12".
    const auto shown = boxes();
    if (shown.empty())
      return "";
    const std::string &text = shown.back().text;
    const auto start = text.find('\n') + 1;
    return text.substr(start, text.rfind(" - ") - start);
  }
};

TEST_F(Info, QueriesCopyTheToolkitsAnswers) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_profileFile_name 0 \"PROG\"\n"
                                 "answer dbs_get_program_name 0 \"prog.exe\"\n"
                                 "answer dbs_get_machine_name 0 \"host\"\n"
                                 "answer dbs_get_help_filename 0 \"h.hlp\"\n"
                                 "answer dbs_get_debug_engine_platform 0 6\n"
                                 "answer dbs_get_debug_engine_id 0 12\n"
                                 "answer dbs_get_program_timestamp 0 1 2 3\n"
                                 "answer dbs_view_query_number 0 3\n"
                                 "answer dbs_view_get_name 0 \"Disasm\" \"Source\"\n"
                                 "answer dbs_view_get_class 0 1 2\n"
                                 "answer dbs_view_get_attrs 0 5\n"));
  InfoTK info(control_->services());
  EXPECT_EQ(info.profileFileName(), "PROG");
  EXPECT_EQ(info.programName(), "prog.exe");
  EXPECT_EQ(info.machineName(), "host");
  EXPECT_EQ(info.helpFileName(), "h.hlp");
  EXPECT_EQ(info.debugEnginePlatform(), 6);
  EXPECT_EQ(info.debugEngineId(), 12);
  const InfoTK::Timestamp stamp = info.programTimestamp();
  EXPECT_EQ(stamp.words[0], 1u);
  // The words count from 0, so the answer 1 2 3 puts 3 in words[2]. Views count from 1, which
  // makes "Source" view 2.
  EXPECT_EQ(stamp.words[2], 3u);
  EXPECT_EQ(info.viewCount(), 3);
  EXPECT_EQ(info.viewName(2), "Source");
  EXPECT_EQ(info.viewClass(2), 2);
  EXPECT_EQ(info.viewAttributes(1), 5);
  EXPECT_EQ(callCount("dbs_view_get_name(handle=0, view=2"), 1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Info, AFailingQueryIsFatalUnderItsOwnLocation) {
  struct Case {
    const char *query;
    const char *location;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*ask)(InfoTK &);
  };
  // The help file name is the exception in the last row: its failure shows no box and gives an
  // empty name, so help can be absent without ending the program.
  const Case cases[] = {
      {"dbs_get_profileFile_name", "T1.121", [](InfoTK &i) { i.profileFileName(); }},
      {"dbs_get_program_name", "T1.12", [](InfoTK &i) { i.programName(); }},
      {"dbs_get_machine_name", "T1.20", [](InfoTK &i) { i.machineName(); }},
      {"dbs_get_debug_engine_platform", "T1.15", [](InfoTK &i) { i.debugEnginePlatform(); }},
      {"dbs_get_debug_engine_id", "T1.14", [](InfoTK &i) { i.debugEngineId(); }},
      {"dbs_get_program_timestamp", "T1.13", [](InfoTK &i) { i.programTimestamp(); }},
      {"dbs_view_query_number", "T1.7", [](InfoTK &i) { i.viewCount(); }},
      {"dbs_view_get_name", "T1.8", [](InfoTK &i) { i.viewName(1); }},
      {"dbs_view_get_class", "T1.9", [](InfoTK &i) { i.viewClass(1); }},
      {"dbs_view_get_attrs", "T1.10", [](InfoTK &i) { i.viewAttributes(1); }},
      {"dbs_get_help_filename", "", [](InfoTK &i) { EXPECT_EQ(i.helpFileName(), ""); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.query);
    // fatalLocation() reads the last box, so one left from the previous case would hide that the
    // current case showed none.
    OrxResetMessageBoxes();
    // Return code 30 without values stands for the failure; the successful answers in these tests
    // use 0.
    ASSERT_TRUE(tkfake::loadScript(std::string("answer ") + c.query + " 30\n"));
    InfoTK info(control_->services());
    ::testing::internal::CaptureStdout();
    c.ask(info);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(fatalLocation(), c.location);
    // A fatal query marks the program as ending, and that must not carry over into the next case.
    forgetProgramEnd();
  }
}

TEST_F(Info, HaltBeforeCloseOnlyWhenTheEngineCanHalt) {
  ASSERT_TRUE(tkfake::loadScript(capabilityWords()));
  InfoTK(control_->services()).haltBeforeClose();
  EXPECT_EQ(callCount("dbx_interrupt_pgm("), 0u);
  // Bit 24 of the run options is what allows the halt. The default words above leave it unset and
  // no interrupt is sent; with it set, one goes out with value 1.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_run_options", 1u << 24}})));
  InfoTK(control_->services()).haltBeforeClose();
  EXPECT_EQ(callCount("dbx_interrupt_pgm(handle=0, value=1)"), 1u);
}

TEST_F(Info, StopProgramWaitsForItsReply) {
  InfoTK(control_->services()).stopProgram();
  EXPECT_EQ(callCount("dba_stop(handle=0, token=5)"), 1u);
  // Its completion arrived; a stop's reply has no change lists to apply.
  EXPECT_EQ(callCount("post("), 2u);
  // The wait is over when stopProgram() returns, so the next request is free to start.
  EXPECT_FALSE(control_->isRequestPending());
  EXPECT_EQ(fakes::count("processReply("), 0u);
}

TEST_F(Info, TheJobListIsCopiedAndRefusedWhileBusy) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_jobs_list_sync 0 \"JOB1\" \"JOB2\"\n"));
  EXPECT_EQ(InfoTK(control_->services()).jobsList("J*"),
            (std::vector<std::string>{"JOB1", "JOB2"}));
  // Token 72 marks the request; the names themselves are then read with dbs_jobs_list_sync.
  EXPECT_EQ(callCount("dbd_jobs_list_get(handle=0, token=72"), 1u);
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  // A pending request turns the call away before it reaches the engine: an empty list, one beep,
  // and the request count still at 1 from the first call.
  EXPECT_TRUE(InfoTK(control_->services()).jobsList("J*").empty());
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dbd_jobs_list_get("), 1u);
}

TEST_F(Info, TheRequestsAndQueriesGoThroughTheServicesItIsMadeWith) {
  RecordingSessionServices services;
  // Differs from the 0 of the control's own session, so the calls below show whose handle was
  // used.
  services.handle = 4;
  InfoTK info(services);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_jobs_list_sync 0 \"JOB1\"\n"
                                 "answer dbs_get_program_name 0 \"PROG\"\n"));
  EXPECT_EQ(info.jobsList("J*"), std::vector<std::string>{"JOB1"});
  info.stopProgram();
  EXPECT_EQ(info.programName(), "PROG");
  EXPECT_EQ(callCount("dbs_get_program_name(handle=4)"), 1u);
  EXPECT_EQ(callCount("dbd_jobs_list_get(handle=4, token=72"), 1u);
  EXPECT_EQ(callCount("dba_stop(handle=4, token=5)"), 1u);
  // The two requests wait in the order they were made, first 72 and then 5. programName() leaves
  // no entry, since a query needs no reply.
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(72,keep,message)",
                                                        "waitForEngineReply(5,keep,message)"}));
  services.clearCalls();
  services.pending = true;
  EXPECT_TRUE(info.jobsList("J*").empty());
  EXPECT_EQ(services.calls(), std::vector<std::string>{"beep()"});
  EXPECT_EQ(callCount("dbd_jobs_list_get("), 1u);
}

} // namespace
