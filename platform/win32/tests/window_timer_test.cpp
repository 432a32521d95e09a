// Window and thread timers on the driven and real clocks.
#include "windows.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The tests set timers and then read the message queue directly, since this window procedure
// records nothing. Most of them hold a DrivenTimerClock, under which time is moved by
// OrxClockAdvance, so a period can be checked to the millisecond. The last test runs on the real
// clock and blocks in GetMessageA until its timer is due.
LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

// The static initializer registers the class on the first call alone, because registering the same
// name again would fail. The caller owns the window and has to destroy it.
HWND make_window() {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_procedure;
    wc.lpszClassName = "OrxTimerTest";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "OrxTimerTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                         nullptr);
}

// Being a scoped object, it hands the real clock back even when an ASSERT leaves the test early.
struct DrivenTimerClock {
  DrivenTimerClock() { OrxClockDrive(TRUE); }
  ~DrivenTimerClock() { OrxClockDrive(FALSE); }
};

TEST(WindowTimer, FiresOnTheDrivenClock) {
  DrivenTimerClock clock;
  HWND window = make_window();
  ASSERT_EQ(SetTimer(window, 42, 100, nullptr), 42u);
  MSG msg;
  OrxClockAdvance(99);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  OrxClockAdvance(1);
  ASSERT_TRUE(PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(msg.hwnd, window);
  EXPECT_EQ(msg.wParam, 42u);
  // One WM_TIMER per period, however long the queue was not read.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Ten periods of 100 pass here, yet the two peeks find one message and then none.
  OrxClockAdvance(1000);
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // Posted messages come first.
  OrxClockAdvance(100);
  // The timer is already due when WM_USER is posted, so the order below shows priority, not
  // arrival.
  PostMessageA(window, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));

  EXPECT_TRUE(KillTimer(window, 42));
  EXPECT_FALSE(KillTimer(window, 42));
  OrxClockAdvance(500);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

// A timer procedure gets no user pointer, so its calls are collected in a global that the test
// clears first.
std::vector<UINT_PTR> procedureCalls;
void CALLBACK timer_procedure(HWND, UINT message, UINT_PTR id, DWORD) {
  EXPECT_EQ(message, static_cast<UINT>(WM_TIMER));
  procedureCalls.push_back(id);
}

TEST(WindowTimer, ThreadTimerWithProcedure) {
  DrivenTimerClock clock;
  procedureCalls.clear();
  // Without a window the system picks the id, so the returned value has to be kept for KillTimer.
  UINT_PTR first = SetTimer(nullptr, 0, 10, timer_procedure);
  UINT_PTR second = SetTimer(nullptr, 0, 20, timer_procedure);
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, second);
  OrxClockAdvance(10);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  DispatchMessageA(&msg);
  EXPECT_EQ(procedureCalls, std::vector<UINT_PTR>{first});
  // A killed timer's message no longer calls its procedure.
  OrxClockAdvance(10);
  // At 20 both timers are due; whichever message comes is killed by its own id. One of the
  // KillTimer calls at the end therefore finds nothing, and their results are not checked.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  KillTimer(nullptr, msg.wParam);
  DispatchMessageA(&msg);
  EXPECT_EQ(procedureCalls.size(), 1u);
  KillTimer(nullptr, first);
  KillTimer(nullptr, second);
}

TEST(WindowTimer, WaitingGetMessageWakesWhenTheClockAdvances) {
  DrivenTimerClock clock;
  HWND window = make_window();
  SetTimer(window, 1, 50, nullptr);
  // The delay lets the main thread reach GetMessageA first. Should the clock advance earlier, the
  // timer is simply due already and the test still passes.
  std::thread advancer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    OrxClockAdvance(50);
  });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  advancer.join();
  DestroyWindow(window);
  // The window's timer went with it.
  OrxClockAdvance(1000);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(WindowTimer, RealClockTimerFires) {
  HWND window = make_window();
  SetTimer(window, 3, 20, nullptr);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, window, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(SetTimer(window, 3, 20, nullptr), 3u);
  DWORD error = 0;
  // The last error is kept per thread, so it must be read inside the thread whose SetTimer was
  // refused.
  std::thread([&] {
    EXPECT_EQ(SetTimer(window, 4, 20, nullptr), 0u);
    error = GetLastError();
  }).join();
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
  DestroyWindow(window);
}

} // namespace
