// The windows a process and its threads keep besides the program views:
// the breakpoints, status, stack and registers windows are made on first
// use, hear what the process hears, and go once.
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/view_process_setup.hpp"
#include "model_fixture.hpp"
#include "monitors/monitor_model.hpp"
#include "profile/window_profile_records.hpp"
#include "profile_test_support.hpp"
#include "window_fakes.hpp"
#include "windows/status_info_window.hpp"

#include <ifont.hpp>

#include <string>
#include <vector>

namespace {

using windowfakes::notes;

// The process runs with fake windows that write what they hear into notes(). The tests drive the
// process or its thread 1 and compare the notes, including their order.
class ProcessWindows : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    process_ = startViewProcess(*application_, *control_);
  }
  void TearDown() override {
    // Some tests delete the process themselves to watch its windows go. They must set process_ to
    // nullptr, since deleting null does nothing and a second delete of the old pointer would be
    // undefined.
    delete process_;
    ModelTest::TearDown();
  }
  // The result is dereferenced unchecked, so thread 1 must exist and the process must not have
  // been deleted yet.
  DebuggeeThread &thread() { return *process_->findThread(1); }
  // Every window of the process and of thread 1 open.
  void openAll() {
    process_->showBreakpointsWindow();
    process_->showStatusInformation(7);
    ASSERT_NE(process_->monitorTree(), nullptr);
    monitorModelOf(*process_)->windowKinds().programMonitor(*process_, nullptr);
    thread().showStack();
    windowfakes::RegistersWindow::openFor(thread());
    thread().showLocalsMonitor();
    // Making and showing the windows leaves notes too. They are dropped here so that a test sees
    // only what it causes itself.
    notes().clear();
  }
  // Gives a monitor that is already open and makes none, so openAll() has to run first.
  DebuggerFrameWindow &monitor(bool locals) {
    MonitorWindowKinds &kinds = monitorModelOf(*process_)->windowKinds();
    return locals ? *kinds.existingLocalsMonitor(thread()) : *kinds.existingProgramMonitor();
  }

  // A fixture member is constructed before SetUp() and destroyed after TearDown(), so this object
  // is there both when the process starts and when it is deleted.
  windowfakes::Installed windows_;
  DebuggeeProcess *process_ = nullptr;
};

TEST_F(ProcessWindows, TheProcessesNotificationsReachEveryWindow) {
  openAll();
  using List = std::vector<std::string>;
  // The font goes to the three windows of the thread first and to those of the process after them.
  // The placements below come in the opposite order, process before thread.
  process_->setWindowFont(IFont("Courier", 10));
  EXPECT_EQ(notes(), (List{"stack.font", "registers.font", "locals.font", "breakpoints.font",
                           "program.font", "status.font"}));
  notes().clear();
  process_->savePositions();
  const List placements{"program.placement", "breakpoints.placement", "status.placement",
                        "stack.placement",   "registers.placement",   "locals.placement"};
  EXPECT_EQ(notes(), placements);
  notes().clear();
  // Here only the breakpoints and stack windows leave a note; both arguments reach them unchanged,
  // first at the start and then at the end.
  process_->beginExecution(0, 1);
  process_->endExecution(0, 3);
  EXPECT_EQ(notes(), (List{"breakpoints.starting(0,1)", "stack.starting(0,1)",
                           "breakpoints.ended(0,3)", "stack.ended(0,3)"}));
  // Hidden while the program runs, shown again after it.
  IFrameWindow *const hidden[] = {&thread().registersWindow()->frame(), &monitor(true),
                                  &monitor(false)};
  // The windows are shown first, as otherwise the check for being hidden would also pass for a
  // window that was never visible.
  for (IFrameWindow *window : hidden)
    window->show();
  process_->beginExecution(1, 0);
  for (IFrameWindow *window : hidden)
    EXPECT_FALSE(window->isVisible());
  process_->endExecution(1, 0);
  for (IFrameWindow *window : hidden)
    EXPECT_TRUE(window->isVisible());
  notes().clear();
  // The positions are saved first.
  process_->saveToProfile();
  // One save gives twelve notes: the same six placements as savePositions(), then six profile
  // notes in the order the font took.
  List saved = placements;
  for (const char *profile : {"stack.profile", "registers.profile", "locals.profile",
                              "breakpoints.profile", "program.profile", "status.profile"})
    saved.push_back(profile);
  EXPECT_EQ(notes(), saved);
  notes().clear();
  // Register 5 changed (the walk ends when it is answered again).
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 5 11 268435456\n"));
  process_->registersChanged();
  EXPECT_EQ(notes(), List{"registers.update(1)"});
}

TEST_F(ProcessWindows, WithoutTheirCodeNoWindowIsMade) {
  // With the factories gone, the show calls and the notifications after them must cope with
  // windows that do not exist. The getters then give nullptr.
  setBreakpointsWindowFactory(nullptr);
  setStatusInfoWindowFactory(nullptr);
  setThreadStackManagerFactory(nullptr);
  process_->showBreakpointsWindow();
  process_->showStatusInformation(0);
  thread().showStack();
  // No register changed.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_registers_get_next_changed 0 0 0 0\n"));
  thread().showRegistersWindow();
  process_->registersChanged();
  process_->setWindowFont(IFont("Courier", 10));
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(process_->statusInfoWindow(), nullptr);
  EXPECT_EQ(thread().registersWindow(), nullptr);
}

TEST_F(ProcessWindows, ARegistersWindowStillHeldGoesWithItsThread) {
  windowfakes::RegistersWindow::openFor(thread());
  thread().showRegistersWindow();
  EXPECT_TRUE(thread().registersWindow()->frame().isVisible());
  // Deleting the process takes its thread along, and with it the registers window, which is
  // counted once.
  delete process_;
  process_ = nullptr;
  EXPECT_EQ(windowfakes::destroyed(), 1);
}

TEST_F(ProcessWindows, ASecondRegistersWindowIsFatal) {
  ThreadRegistersWindow *first = &windowfakes::RegistersWindow::openFor(thread());
  ASSERT_NE(first, nullptr);
  // The test owns this second window. The thread must refuse it and keep the first, otherwise it
  // would be left holding a pointer to a window that the unique_ptr frees at the end of the test.
  auto second = std::make_unique<windowfakes::RegistersWindow>(thread());
  ::testing::internal::CaptureStdout();
  // What the report prints to standard output is captured and dropped; the message box is what
  // gets checked.
  thread().setRegistersWindow(second.get());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(thread().registersWindow(), first);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, resourceText(15105) + "\nTHREAD 1.1 - 0");
  forgetProgramEnd();
}

TEST_F(ProcessWindows, TheStatusWindowIsMadeOnceAndGoesOnce) {
  // The first call makes the window with 7 and shows it. The second finds it there and only shows
  // it, so 8 appears in no note.
  process_->showStatusInformation(7);
  process_->showStatusInformation(8);
  EXPECT_EQ(notes(), (std::vector<std::string>{"status.made(7)", "status.show", "status.show"}));
  // Closed by its own code: the process forgets it and makes a new one.
  delete process_->statusInfoWindow();
  // The window's own destruction must clear the pointer in the process. If it stayed, deleting the
  // process would touch a window already gone.
  EXPECT_EQ(process_->statusInfoWindow(), nullptr);
  EXPECT_EQ(windowfakes::destroyed(), 1);
  process_->showStatusInformation(9);
  ASSERT_NE(process_->statusInfoWindow(), nullptr);
  delete process_;
  process_ = nullptr;
  // One window was deleted directly and one went with the process, which makes two; a double
  // delete would raise the count.
  EXPECT_EQ(windowfakes::destroyed(), 2);
}

TEST_F(ProcessWindows, ARestoredStatusRecordMakesTheWindowWithItsSettingsOnlyWhenThereIsNone) {
  StatusInfoSettings settings(true);
  // The corners (15,25) and (215,125) come back as the four numbers in the settings note below.
  settings.windowRect = IRectangle(IPoint(15, 25), IPoint(215, 125));
  const StatusInfoProfileRecord written(settings);
  StatusInfoProfileRecord read;
  // The record is written and read back first, so restore() works with what survived the saved
  // form and not with the original settings.
  readBackBody(written, read);
  // The new window gets its settings before it is shown, so it first appears at the saved place.
  read.restore(*process_);
  EXPECT_EQ(notes(), (std::vector<std::string>{"status.made(0)", "status.settings(15,25,215,125)",
                                               "status.show"}));
  // One held is only shown again.
  notes().clear();
  // No settings note follows this time: a window that is already open keeps the placement it has.
  read.restore(*process_);
  EXPECT_EQ(notes(), std::vector<std::string>{"status.show"});
  // Without the window's code nothing is made.
  delete process_->statusInfoWindow();
  setStatusInfoWindowFactory(nullptr);
  notes().clear();
  read.restore(*process_);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(process_->statusInfoWindow(), nullptr);
}

} // namespace
