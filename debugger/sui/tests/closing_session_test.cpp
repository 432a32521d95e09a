// Closing the debugger with and without the question, during a step, and
// the ends of a process and of the program.
#include "capability_script.hpp"
#include "model/application.hpp"
#include "services/ui_events.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "sui_fixture.hpp"

#include <iapp.hpp>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class CloseSession : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    make({});
    connect();
    engine({{"cms_fct_run_options", 1u << 24}});
    control_->setSessionWindow(&fakes::sessionWindow());
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    directory_ = testPath("close");
    fs::create_directories(directory_);
    control_->profileDirectory_ = directory_.string() + "/";
    control_->settingsFileName = "dbgui.@wy";
    fakes::parts().createApplication(*control_);
    fakes::settings().realControl = true;
  }
  void TearDown() override {
    MSG message;
    while (control_ && PeekMessageA(&message, control_->handle(), 0, 0, PM_REMOVE)) {
    }
    if (control_)
      control_->setSessionWindow(nullptr);
    ControlTest::TearDown();
    fs::remove_all(directory_);
  }
  void engine(const std::map<std::string, uint32_t> &words) {
    control_->settingsManager.reset();
    ASSERT_TRUE(
        tkfake::loadScript(capabilityWords(words) + "answer dbs_get_debug_engine_platform 0 6\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  }
  bool posted(unsigned number) {
    MSG message;
    return PeekMessageA(&message, control_->handle(), number, number, PM_REMOVE) != 0;
  }
  fs::path directory_;
};

TEST_F(CloseSession, AnAttachedProcessOnPlatform6IsAskedFor) {
  control_->attachedToProcess = 1;
  for (int answer : {IDNO, IDCANCEL}) {
    SCOPED_TRACE(answer);
    OrxResetMessageBoxes();
    OrxScriptMessageBoxAnswer(answer);
    fakes::calls().clear();
    control_->closeDebugger(true);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, resourceText(17141));
    EXPECT_EQ(callCount("cma_close("), 0u);
    EXPECT_FALSE(fakes::called("saveProfileAtClose()"));
    EXPECT_FALSE(posted(UIEV_SHUTDOWN));
    EXPECT_NE(control_->settingsManager, nullptr);
  }
  // Without the question (1043) nothing is asked.
  OrxResetMessageBoxes();
  EXPECT_EXIT(
      {
        control_->closeDebugger(false);
        IApplication::current().run();
        std::exit(IApplication::current().exitCode());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(CloseSession, AnsweredYesTheProfileAndTheSettingsAreWritten) {
  control_->attachedToProcess = 1;
  OrxScriptMessageBoxAnswer(IDYES);
  control_->closeDebugger(true);
  EXPECT_TRUE(fakes::called("saveProfileAtClose()"));
  EXPECT_EQ(callCount("cma_close("), 1u);
  EXPECT_TRUE(fs::exists(directory_ / "dbgui.@wy"));
  EXPECT_EQ(control_->settingsManager, nullptr);
  EXPECT_TRUE(posted(UIEV_SHUTDOWN));
  // The shutdown closes nothing a second time.
  control_.reset();
  EXPECT_EQ(callCount("cma_close("), 1u);
}

TEST_F(CloseSession, ClosingDuringAStepHaltsAndGivesTheConnectionUp) {
  EXPECT_EXIT(
      {
        control_->requestPending = 1;
        control_->closeDebugger(true);
        control_->requestPending = 0;
        IEvent event(control_.get(), UIEV_SHUTDOWN);
        control_->dispatchHandlers(event);
        // The shutdown ends the process itself.
        std::exit(5);
      },
      ::testing::ExitedWithCode(0), "");
  // In this process: the halt and no close.
  control_->requestPending = 1;
  control_->closeDebugger(true);
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dbx_interrupt_pgm(handle=0, value=1)"), 1u);
  EXPECT_EQ(callCount("cma_close("), 0u);
  EXPECT_EQ(control_->connectionClosed, 1);
}

TEST_F(CloseSession, AModalDialogKeepsTheDebuggerOpen) {
  fakes::settings().modalDialogOpen = true;
  control_->closeDebugger(false);
  EXPECT_TRUE(fakes::called("raiseModalDialog()"));
  EXPECT_FALSE(posted(UIEV_SHUTDOWN));
  fakes::settings().modalDialogOpen = false;
}

TEST_F(CloseSession, TheLastProcessEndingOnAnEngineThatCanNeitherLoadNorAttachCloses) {
  control_->processEnded();
  EXPECT_TRUE(fakes::called("destroyApplication()"));
  EXPECT_TRUE(posted(UIEV_EXIT_NO_CONFIRM));
  EXPECT_FALSE(fakes::called("openStartupDialog()"));
  // An engine that can load asks for the next program.
  engine({{"cms_fct_general_functions", 1u << 22}});
  fakes::parts().createApplication(*control_);
  control_->debuggeeProgram = "prog";
  control_->processEnded();
  EXPECT_TRUE(control_->debuggeeProgram.empty());
  EXPECT_TRUE(fakes::called("openStartupDialog()"));
  EXPECT_FALSE(posted(UIEV_EXIT_NO_CONFIRM));
  // With processes left, nothing more.
  engine({{"cms_fct_general_functions", (1u << 22) | (1u << 30)}});
  fakes::calls().clear();
  fakes::sessionWindows().processesRemain = true;
  control_->processEnded();
  EXPECT_TRUE(fakes::called("rebuildProcessList()"));
  EXPECT_FALSE(fakes::called("openStartupDialog()"));
}

// A message-only window whose one message releases the completion the fake
// toolkit holds: queued behind other messages, it lets them be taken first.
HWND releasingWindow() {
  static HWND window = [] {
    WNDCLASSA type{};
    type.lpfnWndProc = [](HWND handle, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
      if (message != WM_APP)
        return DefWindowProcA(handle, message, wparam, lparam);
      tkfake::releaseHeld();
      return 0;
    };
    type.lpszClassName = "SuiReleasesHeldCompletion";
    RegisterClassA(&type);
    return CreateWindowExA(0, type.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                           nullptr);
  }();
  return window;
}

// The end of the program can be reported twice: a window that asks the
// engine something while the end is told gets a reply that still gives the
// end as the stop reason. The second report, taken by the wait for the
// first one's stop, must not start the toolkit's session data again under
// the command the toolkit is carrying out (that frees what the command
// writes), nor ask for the next program a second time.
TEST_F(CloseSession, AnEndReportedTwiceRestartsTheToolkitOnceAfterTheStop) {
  engine({{"cms_fct_general_functions", 1u << 22}});
  fakes::parts().makeApplication = [](SessionServices &services) -> std::unique_ptr<Application> {
    return std::make_unique<DebuggeeApplication>(services);
  };
  fakes::parts().createApplication(*control_);
  fakes::calls().clear();
  ASSERT_TRUE(tkfake::loadScript("call dba_stop hold\n"));
  control_->sendEvent(UIEV_PROCESS_ENDED);
  control_->sendEvent(UIEV_PROCESS_ENDED);
  // The stop's completion comes after the second report.
  PostMessageA(releasingWindow(), WM_APP, 0, 0);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);

  const std::vector<std::string> calls = tkfake::calls();
  const auto stop = std::find_if(calls.begin(), calls.end(),
                                 [](const std::string &c) { return c.rfind("dba_stop(", 0) == 0; });
  const auto done = std::find(stop, calls.end(), "post(message=1025, param1=0x00000005)");
  ASSERT_NE(done, calls.end()) << ::testing::PrintToString(calls);
  EXPECT_EQ(std::vector<std::string>(stop + 1, done), std::vector<std::string>{})
      << "nothing is asked of the toolkit while the stop is outstanding";
  EXPECT_EQ(std::count(done, calls.end(), "dbs_start(handle=0)"), 1)
      << ::testing::PrintToString(calls);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string &c) { return c.rfind("dba_stop(", 0) == 0; }),
            1);
  EXPECT_EQ(fakes::count("openStartupDialog()"), 1u) << "one end, one question for what next";
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
}

TEST_F(CloseSession, TheProgramEndedAnswerStartsItAgain) {
  control_->debuggeeProgram = "prog";
  fakes::settings().modalDialogOpen = true;
  control_->programEnded();
  EXPECT_TRUE(fakes::called("startProgram()"));
  EXPECT_TRUE(fakes::called("popDialog()"));
  EXPECT_STREQ(control_->settingsManager->startupSettings(true).programHistory[0].data(), "prog");
  fakes::settings().modalDialogOpen = false;
  fakes::parts().destroyApplication();
  control_->programEnded();
  EXPECT_TRUE(posted(UIEV_SHUTDOWN));
}

} // namespace
