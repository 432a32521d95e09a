// TimerHandler on the drivable clock, and the screen measures.
#include "settings/screen_metrics.hpp"
#include "windows/timer_handler.hpp"

#include "iframe.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Returns true from each expiry, so the handler reports the event as handled; the direct dispatch
// test relies on that answer.
class CountingTimer : public TimerHandler {
public:
  int ticks = 0;

protected:
  bool timerExpired(TimerEvent &) override {
    ++ticks;
    return true;
  }
};

class Timers : public ::testing::Test {
protected:
  // The driven clock is global to the process, so TearDown must hand it back or later tests would
  // run on a clock that stands still.
  void SetUp() override { OrxClockDrive(TRUE); }
  void TearDown() override { OrxClockDrive(FALSE); }

  // Advances the clock and runs what is due.
  static void advance(DWORD milliseconds) {
    // Moving the clock does not call the handler by itself. The tick arrives as a WM_TIMER message
    // and counts only once the loop has dispatched it. The null window takes messages for every
    // window of this thread.
    OrxClockAdvance(milliseconds);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
  // Peeks without removing, so the queue stays as it was for whatever runs next.
  static bool timer_pending(HWND window) {
    MSG message;
    return PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_NOREMOVE) != FALSE;
  }

  IFrameWindow frame_;
};

} // namespace

TEST_F(Timers, TicksAtTheIntervalAndRestartsWhenStartedAgain) {
  CountingTimer timer;
  timer.handleEventsFor(&frame_);
  EXPECT_NE(timer.start(&frame_, 4, 150), 0u);
  advance(149);
  EXPECT_EQ(timer.ticks, 0);
  advance(1);
  EXPECT_EQ(timer.ticks, 1);
  advance(100);
  EXPECT_NE(timer.start(&frame_, 4, 150), 0u); // the interval starts anew
  // 200 ms have now passed since the first tick, more than one interval, but only 100 since the
  // restart, so the count stays at 1. The next 50 complete the new 150.
  advance(100);
  EXPECT_EQ(timer.ticks, 1);
  advance(50);
  EXPECT_EQ(timer.ticks, 2);
  timer.stopHandlingEventsFor(&frame_);
}

TEST_F(Timers, StopAnswersTrueAndEndsTheTicks) {
  CountingTimer timer;
  timer.handleEventsFor(&frame_);
  timer.start(&frame_, 3, 100);
  EXPECT_TRUE(timer.stop(&frame_));
  EXPECT_EQ(timer.timerId(), 0u);
  advance(500);
  EXPECT_EQ(timer.ticks, 0);
  timer.stopHandlingEventsFor(&frame_);
}

TEST_F(Timers, DestructorKillsARunningTimer) {
  {
    CountingTimer timer;
    timer.start(&frame_, 1, 100);
  }
  // Moves the clock without advance(), whose loop would take a leftover WM_TIMER off the queue and
  // hide it from the check below.
  OrxClockAdvance(1000);
  EXPECT_FALSE(timer_pending(frame_.handle()));
}

TEST_F(Timers, OtherMessagesAreNotHandled) {
  CountingTimer timer;
  // The events go straight to the handler, with no timer started and no clock involved.
  IEvent paint(&frame_, WM_PAINT, 0, 0);
  EXPECT_FALSE(timer.dispatchHandlerEvent(paint));
  IEvent tick(&frame_, WM_TIMER, 99, 0); // the number is not compared
  EXPECT_TRUE(timer.dispatchHandlerEvent(tick));
  EXPECT_EQ(timer.ticks, 1);
}

TEST(ScreenMetrics, ScreenSizeAndDesktopOrigin) {
  OrxSetSystemMetric(SM_CXSCREEN, 1280);
  OrxSetSystemMetric(SM_CYSCREEN, 720);
  EXPECT_EQ(screenSize(), ISize(1280, 720));
  RECT desktop{};
  GetWindowRect(GetDesktopWindow(), &desktop);
  EXPECT_EQ(desktopOrigin(), IPoint(desktop.left, desktop.top));
  // The metrics set above are global too and have to be put back for other tests.
  OrxResetSystemMetrics();
}
