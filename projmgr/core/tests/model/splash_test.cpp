// The splash box of a slow project load: none for a quick load, one
// desktop-owned box closed by its thread's quit message for a slow one; the
// splash event is closed in both cases.
#include "project_files.h"

#include <iph_project.hpp>
#include <iph_splash.hpp>
#include <iphprjio.hpp>

#include <iphmsg.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>

namespace {

// Whether the splash event still exists anywhere in this namespace.
bool splashEventExists() {
  HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, kIphSplashEvent);
  if (event == nullptr)
    return false;
  CloseHandle(event);
  return true;
}

class Splash : public ::testing::Test {
protected:
  void SetUp() override { OrxResetMessageBoxes(); }
  void TearDown() override {
    OrxSetModalScript(nullptr, nullptr);
    iphSetWaitScale(100);
  }
};

// Tells the test that a box is up and leaves it to its thread's quit.
struct BoxWatch {
  std::promise<void> up;
  static int CALLBACK script(const ORX_MODAL_INFO *, void *context) {
    static_cast<BoxWatch *>(context)->up.set_value();
    return ORX_MODAL_PENDING;
  }
};

TEST_F(Splash, QuickLoadShowsNoBox) {
  // The 2000 ms wait grows beyond any test run.
  iphSetWaitScale(1000000);
  int ran = 0;
  iphRunWithSplash([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  EXPECT_FALSE(splashEventExists());

  // Through loadFiles as well.
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Mixed/Src/a.cbl", "a");
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  project->refreshAllFiles();
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  EXPECT_FALSE(splashEventExists());
}

TEST_F(Splash, SlowLoadShowsOneBoxThatQuitCloses) {
  // Both waits time out at once: the box comes up while the work waits for
  // it, and the wait thread's quit message closes it.
  iphSetWaitScale(0);
  BoxWatch watch;
  OrxSetModalScript(&BoxWatch::script, &watch);
  std::future<void> up = watch.up.get_future();
  iphRunWithSplash([&] {
    up.wait();
    EXPECT_TRUE(splashEventExists());
  });
  ASSERT_EQ(OrxMessageBoxCount(), 1u);
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &record));
  EXPECT_EQ(record.owner, nullptr);
  EXPECT_EQ(std::string(record.caption), IPHMessageText(1).str());
  EXPECT_EQ(std::string(record.text), IPHMessageText(91).str());
  EXPECT_FALSE(splashEventExists());
}

// The user closes the box while the work goes on; the work then fails.
TEST_F(Splash, BoxClosedByTheUserAndFailingWorkEndCleanly) {
  iphSetWaitScale(0);
  struct Closing {
    std::promise<void> up;
    static int CALLBACK script(const ORX_MODAL_INFO *, void *context) {
      static_cast<Closing *>(context)->up.set_value();
      return IDOK;
    }
  } closing;
  OrxSetModalScript(&Closing::script, &closing);
  std::future<void> up = closing.up.get_future();
  EXPECT_THROW(iphRunWithSplash([&] {
                 up.wait();
                 throw std::runtime_error("walk failed");
               }),
               std::runtime_error);
  EXPECT_FALSE(splashEventExists());
  ASSERT_EQ(OrxMessageBoxCount(), 1u);
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &record));
  EXPECT_EQ(record.answer, IDOK);
}

} // namespace
