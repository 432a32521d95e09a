/*
 * Drives the control object through its ways of ending: a shutdown event during start-up, after
 * the connection was given up and in normal running, plain destruction, and the self-check option.
 * Cases that end the process run in a death test's child. Two of them send the child's toolkit
 * calls to a file, which the parent reads afterwards to count them. An environment variable
 * carries that file's path from parent to child, so both use the same one. The remaining cases
 * stay in the process and count calls and released parts directly.
 */
#include "capability_script.hpp"
#include "services/ui_events.hpp"
#include "sui_fixture.hpp"

#include <iapp.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class Closing : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    // In this style the child starts the test program afresh and runs the one test up to its death
    // statement, so the fixture is set up there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test's child runs this again: it takes its parent's file.
    if (const char *given = std::getenv("SUI_CLOSING_LOG")) {
      log_ = given;
      return;
    }
    // The process id and test name keep test programs running side by side from sharing a log.
    log_ = fs::temp_directory_path() /
           ("sui_closing_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
    fs::remove(log_);
    ::setenv("SUI_CLOSING_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("SUI_CLOSING_LOG");
    ::unsetenv("TKUIFAKE_LOG");
    fs::remove(log_);
    ControlTest::TearDown();
  }

  // The fake's log written by a death test's child.
  size_t childCalls(const std::string &prefix) {
    // A log that was never written cannot be opened and counts as 0 calls. A test that expects 0
    // therefore also checks that cma_open was logged.
    std::ifstream in(log_);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0)
        ++n;
    return n;
  }
  // Called inside the death statement, so the child alone redirects its log.
  void logToFile() { ::setenv("TKUIFAKE_LOG", log_.c_str(), 1); }

  fs::path log_;
};

TEST_F(Closing, ShutdownWhileStartingAbortsClosingOnlyWithAnApplication) {
  for (bool withApplication : {false, true}) {
    SCOPED_TRACE(withApplication);
    // Both rounds use one file; calls left from the first would count in the second.
    fs::remove(log_);
    EXPECT_DEATH(
        {
          logToFile();
          make({});
          connect();
          control_->startingUp = 1;
          if (withApplication)
            fakes::parts().createApplication(*control_);
          IEvent event(control_.get(), UIEV_SHUTDOWN);
          control_->dispatchHandlers(event);
        },
        "");
    EXPECT_GT(childCalls("cma_open("), 0u) << "the child wrote its log";
    // Without an application cma_close must not be logged; with one it is logged exactly once.
    EXPECT_EQ(childCalls("cma_close("), withApplication ? 1u : 0u);
  }
}

TEST_F(Closing, ShutdownAfterTheConnectionWasGivenUpCleansUpAndExits) {
  EXPECT_EXIT(
      {
        logToFile();
        make({});
        connect();
        control_->connectionClosed = 1;
        control_->setSessionWindow(&fakes::sessionWindow());
        IEvent event(control_.get(), UIEV_SHUTDOWN);
        control_->dispatchHandlers(event);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_GT(childCalls("cma_open("), 0u);
  EXPECT_EQ(childCalls("cma_close("), 0u);
}

TEST_F(Closing, ANormalShutdownEndsTheLoopAndClosesOnce) {
  // The services, features and settings manager are put in place by hand, so that the shutdown has
  // each of them to release.
  make({});
  connect();
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_mon_get_languages 0 5 \"C\"\n"));
  control_->engineFeatures_ = std::make_unique<EngineFeatures>();
  control_->engineFeatures()->dataRepresentations(control_->services());
  control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
  const fs::path directory = testPath("closing");
  fs::create_directories(directory);
  fs::remove(directory / "settings.@wy");
  control_->profileDirectory_ = directory.string() + "/";
  control_->settingsFileName = "settings.@wy";
  control_->setSessionWindow(&fakes::sessionWindow());
  control_->sendEvent(UIEV_SHUTDOWN);
  // The test goes on only if the shutdown event makes the loop return.
  IApplication::current().run();
  EXPECT_EQ(IApplication::current().exitCode(), 0);
  EXPECT_TRUE(fakes::called("closeSessionWindow()"));
  EXPECT_FALSE(control_->hasSessionWindow());
  // A cleanup before the destructor's own: each part goes once.
  control_->shutDownSession();
  // The features went, and the representation model with them.
  EXPECT_EQ(control_->engineFeatures(), nullptr);
  // The settings file was written once, before the manager went.
  EXPECT_EQ(control_->settingsManager, nullptr);
  ASSERT_TRUE(fs::exists(directory / "settings.@wy"));
  EXPECT_EQ(fs::file_size(directory / "settings.@wy"), 84u);
  // With the file gone, a second write by the destructor would bring it back and fail the check
  // after the reset.
  fs::remove(directory / "settings.@wy");
  control_.reset();
  EXPECT_FALSE(fs::exists(directory / "settings.@wy"));
  EXPECT_EQ(callCount("cma_close("), 1u);
  EXPECT_EQ(fakes::releases().dialogManager, 1);
  EXPECT_EQ(fakes::parts().integrationReleases, 1);
}

TEST_F(Closing, DestroyingTheControlObjectClosesTheConnection) {
  make({});
  connect();
  control_.reset();
  EXPECT_EQ(callCount("cma_close(handle=0, token=4)"), 1u);
  EXPECT_EQ(fakes::parts().integrationReleases, 1);
}

TEST_F(Closing, SelfCheckEndsWith67AfterTheSessionStart) {
  EXPECT_EXIT(
      {
        make({"-qselfcheck"});
        IEvent event(control_.get(), UIEV_START_SESSION);
        control_->dispatchHandlers(event);
      },
      ::testing::ExitedWithCode(67), "");
}

} // namespace
