// A message sent to every top-level window.
#include "windows.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Sends one private message to HWND_BROADCAST and counts which windows received it. The window
// procedure appends each arrival to a shared list, and it runs on both the test's thread and a
// second one, so each access to the list takes the mutex. The second thread must have its window
// ready before the broadcast and must keep fetching messages until it is told to quit.
constexpr UINT kProbe = WM_USER + 77;

std::mutex seenMutex;
std::vector<std::pair<HWND, LPARAM>> seen;

LRESULT CALLBACK probe_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kProbe) {
    std::lock_guard lock(seenMutex);
    seen.emplace_back(window, lparam);
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// Registers the class on first use only, since a second registration under the same name would
// fail.
const char *probe_class() {
  static const char *name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = probe_procedure;
    wc.lpszClassName = "OrxBroadcastProbe";
    EXPECT_NE(RegisterClassA(&wc), 0);
    return "OrxBroadcastProbe";
  }();
  return name;
}

HWND make(HWND parent, DWORD style = WS_OVERLAPPED) {
  HWND window =
      CreateWindowExA(0, probe_class(), "", style, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

size_t count_for(HWND window) {
  std::lock_guard lock(seenMutex);
  size_t n = 0;
  for (const auto &[w, l] : seen)
    n += w == window ? 1 : 0;
  return n;
}

// A sent broadcast reaches every top-level window, on this thread and on
// another one, before SendMessageA returns; children and message-only
// windows get nothing.
TEST(WindowBroadcast, SendReachesEveryTopLevelWindowBeforeReturning) {
  {
    std::lock_guard lock(seenMutex);
    seen.clear();
  }
  HWND first = make(nullptr);
  HWND second = make(nullptr, WS_POPUP);
  HWND child = make(first, WS_CHILD);
  HWND hidden = make(HWND_MESSAGE);
  std::promise<std::pair<HWND, DWORD>> made;
  std::thread other([&] {
    HWND own = make(nullptr);
    // Handing over the window and thread id also tells the main thread that the window exists.
    made.set_value({own, GetCurrentThreadId()});
    MSG m;
    // Sent messages run while it waits.
    while (GetMessageA(&m, nullptr, 0, 0) > 0)
      DispatchMessageA(&m);
    DestroyWindow(own);
  });
  const auto [remote, remoteThread] = made.get_future().get();

  // The address itself is compared below, not the text, so the parameter has to arrive unchanged.
  static const char kText[] = "windows";
  EXPECT_EQ(SendMessageA(HWND_BROADCAST, kProbe, 0, reinterpret_cast<LPARAM>(kText)), 0);
  EXPECT_EQ(count_for(first), 1u);
  EXPECT_EQ(count_for(second), 1u);
  EXPECT_EQ(count_for(remote), 1u);
  EXPECT_EQ(count_for(child), 0u);
  EXPECT_EQ(count_for(hidden), 0u);
  {
    std::lock_guard lock(seenMutex);
    for (const auto &[w, l] : seen)
      EXPECT_EQ(reinterpret_cast<const char *>(l), kText);
  }
  // WM_QUIT makes GetMessageA return 0, which lets the thread destroy its own window before the
  // join.
  ASSERT_TRUE(PostThreadMessageA(remoteThread, WM_QUIT, 0, 0));
  other.join();
  for (HWND w : {child, first, second, hidden})
    DestroyWindow(w);
}

} // namespace
