// Closing the debugger with and without the question, during a step, and
// the ends of a process and of the program.
#include "capability_script.hpp"
#include "services/ui_events.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "sui_fixture.hpp"

#include <iapp.hpp>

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
