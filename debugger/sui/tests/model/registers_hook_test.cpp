// The registers binding and the thread's registers hook on the fake toolkit:
// a series of group opens, the window the first reply makes, a refused open,
// closing every group, and the assertion report. The hooks ask the control
// object's services, or recording ones, and make recording windows.
#include "bindings/reg_tk.hpp"
#include "capability_script.hpp"
#include "control/session_parts.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/thread_reg_hook.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "recording_session_services.hpp"
#include "services/assertion_report.hpp"
#include "settings/settings_manager.hpp"
#include "settings/window_settings.hpp"

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives register opens from a thread through its hook and the binding to a scripted engine, then
// compares the recorded calls in order. SetUp makes the features, settings, hook factory, process
// and thread 1 in that order, since each step uses earlier ones. While a request waits, the
// onProcessReply callback plays the engine's part by reporting changed registers, and that report
// is what makes or updates a window. Tests share the recorded call lists and the recorded windows,
// so SetUp empties the calls and TearDown the windows.
class Registers : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    // An engine with a registers window.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_windows_options", 1u << 30}}) +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_get_profileFile_name 0 \"\"\n"));
    // The settings manager is built from the engine features, so these come first here and go last
    // in TearDown.
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_why 0 0 0\n"
                                   "once dbs_thrd_get_next_changed 0 1 2\n"
                                   "once dbs_thrd_get_next_changed 0 0 0\n"
                                   // The registers record's defaults: no groups.
                                   "answer dbs_registers_details_intk 0 1\n"
                                   "answer dbs_registers_details_sync 0 0 0\n"));
    // The factory must be in place before thread 1 asks for its hook; otherwise no recording
    // window would be made.
    installHooks(control_->services());
    // release() gives up ownership at once: process_ is a plain pointer that this class never
    // deletes.
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    // The two scripted dbs_thrd_get_next_changed answers feed this walk: the first yields thread
    // 1, the zeros end it. Without it findThread(1) has nothing to find.
    process_->threadsChanged();
    thread_ = process_->findThread(1);
    ASSERT_NE(thread_, nullptr);
    record_.groupCount = 3;
    record_.groupId = {11, 12, 13};
    // Each reply reports register changes of thread 1.
    fakes::settings().onProcessReply = [this] {
      // The flag is read before registersChanged() runs, so the list holds what the hook had set
      // when the reply came in.
      finishedAtReply_.push_back(thread_->registerHook()->requestFinished);
      process_->registersChanged();
    };
    // Drops what the setup itself recorded, so that counts in a test cover the test's own calls.
    fakes::calls().clear();
  }
  void TearDown() override {
    // The callback captures this fixture, so it is removed before anything it touches goes away.
    // The windows refer to the thread and are dropped before the base class tears down.
    fakes::settings().onProcessReply = nullptr;
    fakes::registersWindows().clear();
    setThreadRegHookFactory(nullptr);
    control_->settingsManager.reset();
    control_->engineFeatures_.reset();
    ModelTest::TearDown();
  }
  // The threads' hooks are made with SERVICES; their windows are recorded
  // ("buildRegistersWindow(1,none)").
  static void installHooks(SessionServices &services) {
    // SERVICES is captured by reference and handed on to each hook made, so it has to outlive the
    // use of the factory and of those hooks.
    setThreadRegHookFactory([&services](DebuggeeThread &) {
      return std::make_unique<ThreadRegHook>(
          services,
          [](DebuggeeThread &thread, int requestFinished, RegistersWindowSettings *record) {
            fakes::record("buildRegistersWindow(" + std::to_string(requestFinished) + "," +
                          (record != nullptr ? "record" : "none") + ")");
            fakes::registersWindows().push_back(
                std::make_unique<fakes::RecordingRegistersWindow>(thread, requestFinished, record));
          });
    });
  }
  // Returns the toolkit calls that begin with PREFIX, in the order they were made; rfind with
  // position 0 matches at the start of the line only.
  static std::vector<std::string> sent(const std::string &prefix) {
    std::vector<std::string> lines;
    for (const std::string &line : tkfake::calls())
      if (line.rfind(prefix, 0) == 0)
        lines.push_back(line);
    return lines;
  }
  DebuggeeProcess *process_ = nullptr;
  DebuggeeThread *thread_ = nullptr;
  // Tests compare this record by address, so it must stay in place for as long as a window may
  // hold it.
  RegistersWindowSettings record_{false};
  // One entry per reply: the hook's requestFinished at that moment.
  std::vector<int> finishedAtReply_;
};

TEST_F(Registers, ThreeGroupsAreOpenedAndTheWindowRefreshesOnlyAfterTheLast) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 5 11 268435456\n"
                                 "call dba_registers_open2\ncall dba_registers_open2\n"
                                 "call dba_registers_open2\n"));
  ThreadRegistersWindow *window = thread_->openRegistersWindow(&record_);
  EXPECT_EQ(sent("dba_registers_open2"),
            (std::vector<std::string>{
                "dba_registers_open2(handle=0, token=78, thread=1, group=11, flag=0)",
                "dba_registers_open2(handle=0, token=78, thread=1, group=12, flag=0)",
                "dba_registers_open2(handle=0, token=78, thread=1, group=13, flag=0)"}));
  // Three groups give three replies. The flag is still 0 for groups 11 and 12 and is 1 by the time
  // the reply for 13 arrives.
  EXPECT_EQ(finishedAtReply_, (std::vector<int>{0, 0, 1}));
  // The first reply made the window with the open's record; the later
  // replies update it, and only the last asks for a refresh.
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(fakes::registersWindows().size(), 1u);
  EXPECT_EQ(fakes::registersWindows()[0]->madeWithRequestFinished, 0);
  EXPECT_EQ(fakes::registersWindows()[0]->record, &record_);
  EXPECT_EQ(fakes::count("buildRegistersWindow("), 1u);
  EXPECT_TRUE(fakes::called("updateRegister(0)"));
  EXPECT_TRUE(fakes::called("updateRegister(1)"));
  EXPECT_TRUE(fakes::called("setDisplayPercentage()"));
  EXPECT_EQ(thread_->registersWindow(), window);
  // A second request finds the window: nothing is sent.
  const std::size_t opens = sent("dba_registers_open2").size();
  // Passing no record shows that the groups are not consulted again: the existing window is
  // returned before a record is needed.
  EXPECT_EQ(thread_->openRegistersWindow(nullptr), window);
  EXPECT_EQ(sent("dba_registers_open2").size(), opens);
}

// The hook's own part on recording services: the busy text framing the
// series, and the record only an open of ours outstanding hands the window.
TEST_F(Registers, TheSeriesShowsTheBusyTextAndOnlyAnOpenOfOursGivesTheWindowItsRecord) {
  RecordingSessionServices services;
  services.settings = control_->settingsManager.get();
  // The opens' replies are taken by the control object's wait.
  services.replyWaiter = &control_->services();
  // Thread 1 already exists, but its hook has not been used yet in this test, so the calls
  // expected below reach these services and not the control object's.
  installHooks(services);
  struct Case {
    int requestCode;
    void *requestTarget;
    void *made;
  };
  // Both cases carry the same target and differ in the code alone: with the open token the window
  // gets &record_, with 14 it gets null although the target is set.
  for (const Case &c : {Case{RegTK::openToken, &record_, &record_}, Case{14, &record_, nullptr}}) {
    SCOPED_TRACE(c.requestCode);
    services.requestCode = c.requestCode;
    services.requestTarget = c.requestTarget;
    services.clearCalls();
    ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 5 11 268435456\n"
                                   "call dba_registers_open2\ncall dba_registers_open2\n"
                                   "call dba_registers_open2\n"));
    ASSERT_NE(thread_->openRegistersWindow(&record_), nullptr);
    // The three groups' opens wait through the hook's services.
    const std::string open = "waitForEngineReply(78,apply,message)";
    EXPECT_EQ(services.calls(),
              (std::vector<std::string>{"showSessionBusyMessage(17124,0)", open, open, open,
                                        "showSessionReadyMessage()"}));
    ASSERT_EQ(fakes::registersWindows().size(), 1u);
    EXPECT_EQ(fakes::registersWindows()[0]->record, c.made);
    // The next case needs a thread without a window, because an existing one would be returned
    // without sending any open.
    fakes::registersWindows().clear();
  }
}

TEST_F(Registers, AnOpenTheEngineRefusesStopsTheSeriesQuietly) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 5 11 268435456\n"
                                 "call dba_registers_open2\n"
                                 "call dba_registers_open2 done=284\n"));
  const std::size_t shown = boxes().size();
  EXPECT_EQ(thread_->openRegistersWindow(&record_), nullptr);
  // Group 11 is opened, group 12 is refused with done=284, and group 13 is never asked for.
  EXPECT_EQ(sent("dba_registers_open2").size(), 2u);
  EXPECT_EQ(thread_->registersWindow(), nullptr);
  EXPECT_TRUE(fakes::registersWindows().empty());
  // The reply for group 11 had already made a window, so stopping the series also has to discard
  // it; the thread is left with none.
  EXPECT_TRUE(fakes::called("discard()"));
  EXPECT_EQ(boxes().size(), shown);
  // The flag turns 1 for the last group only, and the series never got that far.
  EXPECT_EQ(thread_->registerHook()->requestFinished, 0);
}

TEST_F(Registers, ARefusedOpenWhileARequestIsPendingSendsNothing) {
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_EQ(thread_->openRegistersWindow(&record_), nullptr);
  // Reset before the checks, so a failing one cannot leave the request pending for the teardown.
  control_->requestPending = 0;
  // The counter keeps running, hence the difference: one beep for the whole series, not one for
  // each of the three groups.
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(sent("dba_registers_open2").empty());
}

TEST_F(Registers, AThreadWithoutChangedRegistersIsLeftAlone) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 0 0 0\n"));
  process_->registersChanged();
  // An all-zero answer means no changed register, so the hook asks for no update and the report
  // makes no window.
  EXPECT_EQ(thread_->registerHook()->isThreadUpdateRequired(*thread_), 0);
  EXPECT_EQ(fakes::count("buildRegistersWindow("), 0u);
  // The walk starts at register 0 for the thread.
  EXPECT_FALSE(sent("dbs_registers_get_next_changed(handle=0, thread=1, register=0").empty());
}

TEST_F(Registers, RegistersReportedWithoutAnOpenMakeAWindowWithoutARecord) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 5 11 268435456\n"));
  process_->registersChanged();
  ASSERT_EQ(fakes::registersWindows().size(), 1u);
  EXPECT_EQ(fakes::registersWindows()[0]->record, nullptr);
  // No series is under way, so the flag is already 1 when the window is made; during a three-group
  // open the first reply makes it with 0.
  EXPECT_EQ(fakes::registersWindows()[0]->madeWithRequestFinished, 1);
  EXPECT_TRUE(fakes::called("buildRegistersWindow(1,none)"));
}

TEST_F(Registers, ClosingGroupZeroClosesEveryGroup) {
  // The second answer serves the registersChanged() that the fixture runs on a reply: it finds no
  // register, so closing makes no window.
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_close2\n"
                                 "answer dbs_registers_get_next_changed 0 0 0 0\n"));
  RegTK registers(control_->services());
  // Group 0 travels to the engine as it is, in a single request, and is not expanded into one
  // close per group.
  registers.closeReg(1, 0);
  EXPECT_EQ(
      sent("dba_registers_close2"),
      std::vector<std::string>{"dba_registers_close2(handle=0, token=79, thread=1, group=0)"});
}

TEST_F(Registers, AFailingSendIsFatalUnderItsLocation) {
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_set_value rc=5\n"
                                 "answer tk_rc_from_last_cma_or_dba 5\n"));
  RegTK registers(control_->services());
  ::testing::internal::CaptureStdout();
  // A failed send makes setValue return 0. Standard output is captured around this call and thrown
  // away; the check rests on the message box.
  EXPECT_EQ(registers.setValue(1, 11, 5, "0x10"), 0);
  ::testing::internal::GetCapturedStdout();
  const auto shown = boxes();
  // An ASSERT, since back() on an empty list would be undefined.
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(std::string(shown.back().text).find("RTK.5"), std::string::npos) << shown.back().text;
  forgetProgramEnd();
}

TEST_F(Registers, TheBindingsRequestsGoThroughTheServicesItIsMadeWith) {
  RecordingSessionServices services;
  // A handle other than the 0 seen in the other tests proves that the binding takes it from its
  // services for each request.
  services.handle = 4;
  RegTK registers(services);
  services.replyCode = RegTK::notOpened;
  // A notOpened reply gives 0 without a message box, as the check at the end confirms.
  EXPECT_EQ(registers.openReg(1, 11, nullptr), 0);
  services.replyCode = 0;
  EXPECT_EQ(registers.setValue(1, 11, 5, "0x10"), 1);
  registers.detailsGet();
  EXPECT_EQ(callCount("dba_registers_open2(handle=4, token=78, thread=1"), 1u);
  EXPECT_EQ(callCount("dba_registers_set_value(handle=4, token=80"), 1u);
  EXPECT_EQ(callCount("dbd_registers_details_get(handle=4, token=82"), 1u);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"waitForEngineReply(78,apply,message)",
                                                        "waitForEngineReply(80,apply,message)",
                                                        "waitForEngineReply(82,keep,message)"}));

  services.clearCalls();
  // The reply code is still 0, so the 0 returned next comes from the pending request alone. Each
  // refused call beeps once and sends nothing.
  services.pending = true;
  EXPECT_EQ(registers.openReg(1, 11, nullptr), 0);
  registers.closeReg(1, 0);
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"beep()", "beep()"}));
  EXPECT_EQ(callCount("dba_registers_close2("), 0u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(Registers, TheAssertionReportNamesTheCheckTheSourceAndTheLine) {
  const std::size_t before = boxes().size();
  reportAssertion("m_pClientWindow", "sui/src/ipreg", 7);
  const auto shown = boxes();
  // Exactly one box per report, counted from the boxes already there.
  ASSERT_EQ(shown.size(), before + 1);
  EXPECT_STREQ(shown.back().caption, "Assert - m_pClientWindow");
  EXPECT_STREQ(shown.back().text, "FileName:  sui/src/ipreg\nLineNumber:  7");
  EXPECT_EQ(shown.back().owner, nullptr);
}

} // namespace
