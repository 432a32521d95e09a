// The command log's close of the pass-through log: one request, waited for;
// a refusal is a fatal toolkit failure; a pending request only beeps.
#include "bindings/command_tk.hpp"
#include "model/model_fixture.hpp"
#include "recording_session_services.hpp"

#include <string>
#include <vector>

namespace {

class CommandLogClose : public ModelTest {};

TEST_F(CommandLogClose, SendsTheCloseAndWaitsForItsReply) {
  CommandTK(control_->services()).close();
  EXPECT_EQ(callCount("dba_passthru_close(handle=0, token=90"), 1u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(CommandLogClose, ARefusedCloseIsAToolkitFailure) {
  // The request itself goes out; it is its reply that carries code 5.
  ASSERT_TRUE(tkfake::loadScript("call dba_passthru_close done=5\n"));
  CommandTK(control_->services()).close();
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(std::string(shown[0].text).find("CMDTK1.4"), std::string::npos) << shown[0].text;
}

TEST_F(CommandLogClose, WhileARequestIsOutstandingItOnlyBeeps) {
  control_->requestPending = 1;
  // The beep count runs on through the whole program, so only the difference means anything.
  const DWORD beeps = OrxMessageBeepCount();
  CommandTK(control_->services()).close();
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_passthru_close("), 0u);
}

TEST_F(CommandLogClose, AsksTheServicesItIsMadeWith) {
  RecordingSessionServices services;
  // Handle 4 instead of the usual 0 shows that the handle comes from the services passed in.
  services.handle = 4;
  CommandTK(services).close();
  EXPECT_EQ(callCount("dba_passthru_close(handle=4, token=90"), 1u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(90,apply,message)"}));

  services.clearCalls();
  // The close waits as before, and the failure is reported only after the reply.
  services.replyCode = 5;
  CommandTK(services).close();
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(90,apply,message)",
                                                        "reportToolkitFailure(CMDTK1.4)"}));

  services.clearCalls();
  services.pending = true;
  CommandTK(services).close();
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()"}));
  // The count covers the whole test: two closes from the rounds above, and none from the pending
  // one.
  EXPECT_EQ(callCount("dba_passthru_close("), 2u);
}

} // namespace
