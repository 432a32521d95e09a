// Run control: the windows around a run, attach, detach, switch and the
// restart after the program ended.
#include "capability_script.hpp"
#include "services/event_records.hpp"
#include "services/ui_events.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"

#include <win32/debug_script.h>

#include <algorithm>
#include <cstring>

namespace {

// Sends commands to a control object whose session window and application are fakes. The fakes log
// their calls in fakes::calls(), while requests to the engine appear in tkfake::calls().
class RunControl : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
    // The process being debugged is number 3, and the default action for a detach is 0; both
    // values return in the expected detach requests.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_get_default_settings 0 0\n"
                                                       "answer dbs_get_process_id 0 3\n"
                                                       "answer dbs_get_program_name 0 \"other\"\n"
                                                       "answer dbs_bkpt_query_autoset_entry 0 1\n"
                                                       "answer dbs_bkpt_query_date 0 1\n"
                                                       "answer dbs_get_status 0 0 0\n"
                                                       "answer dbs_process_detach_defaults 0 0\n"));
    why(0);
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    control_->setSessionWindow(&fakes::sessionWindow());
    fakes::parts().createApplication(*control_);
    fakes::settings().realControl = true;
    // Calls logged during the setup are dropped, so a test can compare the whole list.
    fakes::calls().clear();
  }
  void TearDown() override {
    // The platform script is global state and would otherwise reach into the next test.
    win32::script::reset();
    MSG message;
    // The bounds 0, 0 mean no filter, so every message waiting for this window is removed, not
    // just the private events.
    while (PeekMessageA(&message, control_->handle(), 0, 0, PM_REMOVE)) {
    }
    control_->setSessionWindow(nullptr);
    ControlTest::TearDown();
  }
  // The platform waits for an attach to PID: one can be made.
  static void attachWaitedFor(uint32_t pid) {
    win32::script::Script script;
    script.pid = pid;
    win32::script::install(script);
  }
  // Replaces the previous stop reason and leaves the rest of the script as it was, so a test can
  // call it repeatedly.
  static void why(int reason) {
    ASSERT_TRUE(tkfake::loadScript("answer dbs_why 0 9 " + std::to_string(reason) + "\n"));
  }
};

TEST_F(RunControl, ARunPutsTheSessionWindowAwayWithTheOption) {
  control_->settingsManager->generalSettings(true).setOption01(true);
  control_->runCommand();
  // The window is minimized before the run and restored after it, with the tool bar switched on
  // either side. The first argument of beginExecution and endExecution follows the option: 1 here,
  // 0 below.
  EXPECT_EQ(fakes::calls(),
            (std::vector<std::string>{"runCommand()", "minimize()", "setToolBarRunning(1)",
                                      "beginExecution(1,1)", "run()", "endExecution(1,1)",
                                      "restoreFromMinimized()", "focusWithProgramView()",
                                      "setToolBarStopped(1)"}));
  // Without the option the window stays.
  control_->settingsManager->generalSettings(true).setOption01(false);
  fakes::calls().clear();
  control_->runCommand();
  EXPECT_FALSE(fakes::called("minimize()"));
  EXPECT_TRUE(fakes::called("beginExecution(0,1)"));
  EXPECT_TRUE(fakes::called("endExecution(0,1)"));
}

TEST_F(RunControl, ARunThatEndsTheProgramLeavesTheRunningState) {
  for (int reason : {3, 4, 9, 11}) {
    SCOPED_TRACE(reason);
    // The reason has to be in place before the run, as it is asked for when the run comes back.
    why(reason);
    fakes::calls().clear();
    control_->runCommand();
    EXPECT_TRUE(fakes::called("run()"));
    // After these reasons there is no program to return to, so the stopped state is not entered.
    EXPECT_EQ(fakes::count("endExecution("), 0u);
    EXPECT_EQ(fakes::count("setToolBarStopped("), 0u);
  }
}

TEST_F(RunControl, RunOnStepsTheThreadWithTheEventsKind) {
  control_->runOn(5, 0x10A);
  EXPECT_TRUE(fakes::called("beginExecution(0,0)"));
  // The kind is the low byte of the event: 0x10A gives 0x0A, the 10 in "step(10,5,0,1)"; 5 is the
  // thread.
  EXPECT_TRUE(fakes::called("step(10,5,0,1)"));
  control_->runToLocation(5, 77);
  EXPECT_TRUE(fakes::called("Application::runToLocation(5,77)"));
}

TEST_F(RunControl, AttachingWhileDebuggingDetachesFirst) {
  attachWaitedFor(4000034);
  auto record = std::make_unique<AttachRecord>();
  record->processId = 34;
  record->program = "other";
  // The record travels as a number, like the parameter of an event. release() hands over
  // ownership, so the test must not use the record after this call.
  control_->attachProcess(reinterpret_cast<unsigned long>(record.release()));
  // The detach goes first, with the engine's default action.
  const std::vector<std::string> calls = tkfake::calls();
  const auto detach = std::find(calls.begin(), calls.end(),
                                "dba_process_detach(handle=0, token=84, process=3, action=0)");
  const auto attach =
      std::find(calls.begin(), calls.end(),
                "dba_process_attach2(handle=0, token=83, process=34, name=\"other\")");
  // Both iterators point into the same copy of the log, so comparing them compares the order of
  // the requests.
  ASSERT_NE(detach, calls.end());
  EXPECT_LT(detach, attach);
  EXPECT_TRUE(fakes::called("destroyApplication()"));
  // After success the attach dialog is closed; a refusal sends it command 16013 instead.
  EXPECT_TRUE(fakes::called("dismissTop(16002)"));
  EXPECT_EQ(control_->debuggeeProgram, "other");
  EXPECT_EQ(control_->attachedToProcess, 1);
  EXPECT_EQ(callCount("dbs_restore_de_initialization("), 1u);
}

// Under qemu-i386 no running program can be attached to: the program being
// debugged is not let go for it, and the refusal says why.
TEST_F(RunControl, AnAttachThePlatformCannotMakeLetsNothingGo) {
  win32::script::reset();
  control_->debuggeeProgram = "prog";
  // Kept to show that the application is the same object afterwards, not one destroyed and made
  // again.
  Application *before = control_->application();
  auto record = std::make_unique<AttachRecord>();
  record->processId = 34;
  record->program = "other";
  control_->attachProcess(reinterpret_cast<unsigned long>(record.release()));
  // The refusal comes before any request to the engine, so neither the detach nor a restart is
  // seen.
  EXPECT_EQ(callCount("dba_process_detach("), 0u);
  EXPECT_EQ(callCount("dba_process_attach2("), 0u);
  EXPECT_EQ(callCount("dbs_start("), 0u);
  EXPECT_EQ(callCount("dbs_restore_de_initialization("), 0u);
  EXPECT_FALSE(fakes::called("destroyApplication()"));
  EXPECT_EQ(control_->application(), before);
  EXPECT_EQ(control_->debuggeeProgram, "prog");
  EXPECT_EQ(control_->attachedToProcess, 0);
  // The dialog is told, as after any refused attach, and stays for Cancel.
  EXPECT_TRUE(fakes::called("postCommandToTop(16013)"));
  EXPECT_FALSE(fakes::called("dismissTop(16002)"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_STREQ(boxes()[0].text, "The debugger cannot attach to a running process: it debugs the "
                                "programs it starts under qemu-i386 (File > Startup).");
  // Without a program to keep, the engine is asked and gives its refusal.
  fakes::calls().clear();
  // With no application there is nothing to lose, so the early refusal does not apply and the
  // attach request goes out.
  fakes::parts().destroyApplication();
  ASSERT_EQ(control_->application(), nullptr);
  record = std::make_unique<AttachRecord>();
  record->processId = 34;
  control_->attachProcess(reinterpret_cast<unsigned long>(record.release()));
  // The text is matched from the start of the call, so it may stop before the name argument.
  EXPECT_EQ(callCount("dba_process_attach2(handle=0, token=83, process=34"), 1u);
}

TEST_F(RunControl, ARefusedDetachChangesNothing) {
  // The process binding refuses while a request is outstanding.
  control_->requestPending = 1;
  // The attach itself would be possible here, so the refusal can come just from the detach.
  attachWaitedFor(4000034);
  auto record = std::make_unique<AttachRecord>();
  record->processId = 34;
  control_->debuggeeProgram = "prog";
  control_->attachProcess(reinterpret_cast<unsigned long>(record.release()));
  EXPECT_TRUE(fakes::called("postCommandToTop(16013)"));
  EXPECT_FALSE(fakes::called("destroyApplication()"));
  EXPECT_EQ(callCount("dba_process_detach("), 0u);
  EXPECT_EQ(callCount("dba_process_attach2("), 0u);
  EXPECT_NE(control_->application(), nullptr);
  EXPECT_EQ(control_->debuggeeProgram, "prog");
  // A switch is refused alike, without a dialog to tell.
  fakes::calls().clear();
  control_->switchProcess(42);
  EXPECT_EQ(callCount("dba_process_attach("), 0u);
  EXPECT_FALSE(fakes::called("postCommandToTop(16013)"));
  // Cleared before the teardown, which would otherwise run with a request marked as outstanding.
  control_->requestPending = 0;
}

TEST_F(RunControl, DetachingTheLastProcessRestartsTheEngineSide) {
  // The record's first two values are the process and the action, as the request shows. With 0 as
  // the third, the engine side is started again; with 1, as in the second detach, it is not.
  control_->detachProcess(reinterpret_cast<unsigned long>(
      std::make_unique<DetachRecord>(DetachRecord{3, 1, 0}).release()));
  EXPECT_EQ(callCount("dba_process_detach(handle=0, token=84, process=3, action=1)"), 1u);
  EXPECT_EQ(callCount("dbs_start("), 1u);
  EXPECT_EQ(callCount("dbs_restore_de_initialization("), 1u);
  EXPECT_TRUE(fakes::called("rebuildProcessList()"));
  fakes::parts().createApplication(*control_);
  control_->detachProcess(reinterpret_cast<unsigned long>(
      std::make_unique<DetachRecord>(DetachRecord{4, 1, 1}).release()));
  // The engine's call log is not cleared in between, so a count still at 1 means that the second
  // detach added nothing.
  EXPECT_EQ(callCount("dbs_start("), 1u);
  EXPECT_EQ(callCount("dbs_restore_de_initialization("), 1u);
}

TEST_F(RunControl, TheRestartAfterTheEndKeepsTheProgram) {
  // A non-empty option leads to the one dba_prepare_child request expected below.
  control_->childProgramsOption = "child";
  control_->restartAfterEnd();
  EXPECT_TRUE(fakes::called("keepProgram(1)"));
  EXPECT_EQ(callCount("dba_stop("), 0u);
  EXPECT_EQ(callCount("dba_prepare_child("), 1u);
  // The name is emptied here although keepProgram(1) was called, so the kept program must not be
  // looked for in debuggeeProgram.
  EXPECT_TRUE(control_->debuggeeProgram.empty());
}

TEST_F(RunControl, SwitchingAttachesToTheOtherProcess) {
  control_->switchProcess(42);
  // Process 3 is let go first, with the default action 0. The switch then uses dba_process_attach
  // with the process number and an empty name, where attachProcess uses dba_process_attach2.
  EXPECT_EQ(callCount("dba_process_detach(handle=0, token=84, process=3, action=0)"), 1u);
  EXPECT_EQ(callCount("dba_process_attach(handle=0, token=83, process=42, key=0, name=\"\")"), 1u);
  EXPECT_EQ(control_->attachedToProcess, 1);
}

} // namespace
