// The message queue: posting, filters and WM_QUIT.
#include "windows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// A window's procedure runs on the thread that owns the window, so each thread records into its
// own vector and needs no lock. Null turns recording off. A test that points this at a local
// vector has to reset it before the vector goes away.
thread_local std::vector<Seen> *seenByProcedure = nullptr;

LRESULT CALLBACK recording_procedure(HWND window, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  // Messages below WM_USER, such as those sent while a window is created, are left out so that
  // tests can check exact counts.
  if (seenByProcedure && message >= WM_USER)
    seenByProcedure->push_back({window, message, wparam, lparam});
  // A result computed from wParam lets a sender verify that its own value made the round trip: 21
  // gives 42.
  if (message == WM_USER + 50)
    return static_cast<LRESULT>(wparam * 2);
  return DefWindowProcA(window, message, wparam, lparam);
}

const char *recording_class() {
  // The initialiser of a local static runs once even when several threads arrive together. That
  // matters because windows of this class are also made on other threads, and registering the same
  // name twice fails.
  static const char *name = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_procedure;
    wc.lpszClassName = "OrxQueueTestWindow";
    EXPECT_NE(RegisterClassA(&wc), 0);
    return "OrxQueueTestWindow";
  }();
  return name;
}

HWND make_message_window() {
  HWND window = CreateWindowExA(0, recording_class(), "", 0, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, nullptr, nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

TEST(WindowQueue, PostFromAnotherThreadReachesProcedure) {
  std::vector<Seen> seen;
  seenByProcedure = &seen;
  HWND window = make_message_window();
  std::thread poster([window] {
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(
          PostMessageA(window, WM_USER + 1, static_cast<WPARAM>(i), 100 + i));
    // A different number marks the end. Posts from one thread keep their order, so all three
    // earlier messages have been dispatched when the loop sees it.
    EXPECT_TRUE(PostMessageA(window, WM_USER + 2, 0, 0));
  });
  MSG msg;
  for (;;) {
    // Greater than zero excludes both other answers, 0 for WM_QUIT and -1 for an error.
    ASSERT_GT(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.hwnd, window);
    DispatchMessageA(&msg);
    if (msg.message == WM_USER + 2)
      break;
  }
  poster.join();
  ASSERT_EQ(seen.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].message, WM_USER + 1u);
    EXPECT_EQ(seen[i].wparam, static_cast<WPARAM>(i));
    EXPECT_EQ(seen[i].lparam, 100 + i);
  }
  EXPECT_TRUE(DestroyWindow(window));
  seenByProcedure = nullptr;
}

TEST(WindowQueue, RangeFilterLeavesOtherMessagesInOrder) {
  HWND window = make_message_window();
  const UINT order[] = {WM_USER + 1, WM_USER + 10, WM_USER + 2, WM_USER + 11,
                        WM_USER + 3};
  for (UINT i = 0; i < 5; ++i)
    ASSERT_TRUE(PostMessageA(window, order[i], i, 0));
  MSG msg;
  // Look without removing, then take the ones in range.
  ASSERT_TRUE(
      PeekMessageA(&msg, window, WM_USER + 10, WM_USER + 19, PM_NOREMOVE));
  // WM_USER + 1 is older but outside the range, so the look passes over it. The next call finds
  // the same message again because nothing was removed.
  EXPECT_EQ(msg.message, WM_USER + 10u);
  ASSERT_TRUE(
      PeekMessageA(&msg, window, WM_USER + 10, WM_USER + 19, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 10u);
  ASSERT_TRUE(
      PeekMessageA(&msg, window, WM_USER + 10, WM_USER + 19, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 11u);
  EXPECT_FALSE(
      PeekMessageA(&msg, window, WM_USER + 10, WM_USER + 19, PM_REMOVE));
  // The others are still there, in their order.
  for (UINT expected : {WM_USER + 1, WM_USER + 2, WM_USER + 3}) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, expected);
  }
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

TEST(WindowQueue, WindowAndThreadFilters) {
  HWND a = make_message_window();
  HWND b = make_message_window();
  ASSERT_TRUE(PostMessageA(a, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 0, 0)); // thread message
  ASSERT_TRUE(PostMessageA(b, WM_USER + 3, 0, 0));
  MSG msg;
  // The filter on b passes over two older messages, one for a and one for no window.
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3u);
  // A window handle of -1 selects only messages posted to the thread itself, whereas null accepts
  // those and window messages alike.
  ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  EXPECT_EQ(msg.hwnd, nullptr);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  DestroyWindow(a);
  DestroyWindow(b);
  // A filter naming no window is refused.
  EXPECT_EQ(GetMessageA(&msg, a, 0, 0), -1);
  // The -1 is nonzero, so a loop that tested only for nonzero would take this error for a message.
  // That is why the loops here compare with > 0.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowQueue, QuitComesAfterPostedMessagesAndPassesFilters) {
  HWND window = make_message_window();
  // The quit is requested before the post and still delivered after it: it is held back until no
  // posted message is waiting.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageA(window, WM_USER + 5, 0, 0));
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 5u);
  // WM_QUIT is outside this range and still delivered.
  EXPECT_EQ(GetMessageA(&msg, nullptr, WM_USER, WM_USER + 100), FALSE);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // Getting the WM_QUIT used it up, so a second loop on this thread would not end by it.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

TEST(WindowQueue, SendFromAnotherThreadWaitsForTheOwner) {
  std::vector<Seen> seen;
  seenByProcedure = &seen;
  HWND window = make_message_window();
  std::atomic<bool> returned{false};
  // The async policy forces a separate thread. A deferred call would run inside get() on the owner
  // thread, where a send calls the procedure directly and nothing waits.
  auto result = std::async(std::launch::async, [&] {
    LRESULT r = SendMessageA(window, WM_USER + 50, 21, 0);
    returned = true;
    return r;
  });
  // The send has reached this thread's queue; the sender waits until this
  // thread takes messages.
  ASSERT_TRUE(OrxWaitForSentMessage(window));
  // The message has arrived but this thread has not yet asked for any, so neither the procedure
  // nor the sender may have moved on.
  EXPECT_FALSE(returned.load());
  EXPECT_TRUE(seen.empty());
  MSG msg;
  // A sent message is run inside the peek and is not handed back through msg, so the peek's result
  // says nothing about it. The loop watches the flag, which the sender sets only after its send
  // has returned.
  while (!returned.load())
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); // runs the sent message
  EXPECT_EQ(result.get(), 42);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, WM_USER + 50u);
  // A send from the owner thread calls the procedure directly.
  EXPECT_EQ(SendMessageA(window, WM_USER + 50, 5, 0), 10);
  DestroyWindow(window);
  seenByProcedure = nullptr;
}

// The other thread's window answers by sending back to ours while our send
// to it is waiting: both must complete.
TEST(WindowQueue, CrossSendsDoNotDeadlock) {
  HWND mine = make_message_window();
  std::promise<HWND> theirsPromise;
  // Static because relay captures nothing, as it must to serve as a plain window procedure. It is
  // set before the other thread starts, so that thread reads the finished value.
  static HWND backTarget;
  backTarget = mine;
  // Runs on the other thread while this one is blocked in its send. The send back can finish only
  // if a waiting sender still runs messages sent to its own windows.
  static WNDPROC relay = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 60)
      return SendMessageA(backTarget, WM_USER + 50, wp + 1, 0) + 1;
    return DefWindowProcA(w, m, wp, lp);
  };
  std::thread other([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = relay;
    wc.lpszClassName = "OrxRelayWindow";
    RegisterClassA(&wc);
    HWND theirs = CreateWindowExA(0, "OrxRelayWindow", "", 0, 0, 0, 0, 0,
                                  HWND_MESSAGE, nullptr, nullptr, nullptr);
    theirsPromise.set_value(theirs);
    MSG msg;
    // GetMessageA also runs the incoming send while it waits. The loop ends when the WM_QUIT
    // posted below makes it answer 0.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
      DispatchMessageA(&msg);
    // A window can be destroyed only by the thread that created it, so this happens here and not
    // in the test body.
    DestroyWindow(theirs);
  });
  // Waits until the other thread has created its window, so the send below has a valid target.
  HWND theirs = theirsPromise.get_future().get();
  EXPECT_EQ(SendMessageA(theirs, WM_USER + 60, 3, 0), 9); // (3 + 1) * 2 + 1
  EXPECT_TRUE(PostThreadMessageA(GetWindowThreadProcessId(theirs, nullptr),
                                 WM_QUIT, 0, 0));
  other.join();
  DestroyWindow(mine);
}

TEST(WindowQueue, SendToWindowOfEndedThreadAnswersZero) {
  std::promise<HWND> made;
  std::thread owner([&] {
    HWND window = make_message_window();
    made.set_value(window);
    // Ends with the send waiting in its queue, never taken.
    EXPECT_TRUE(OrxWaitForSentMessage(window));
  });
  HWND window = made.get_future().get();
  auto result = std::async(std::launch::async, [window] {
    return SendMessageA(window, WM_USER + 50, 1, 0);
  });
  owner.join();
  // The procedure would have answered 1 * 2 = 2, so zero shows that it never ran and that the end
  // of the owner thread released the sender.
  EXPECT_EQ(result.get(), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
  EXPECT_FALSE(OrxWaitForSentMessage(window));
}

TEST(WindowQueue, PostThreadMessage) {
  std::promise<DWORD> id;
  std::promise<MSG> got;
  std::thread receiver([&] {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
    // The id is handed over only after the peek has made the queue, so the post cannot arrive
    // before there is one.
    id.set_value(static_cast<DWORD>(::gettid()));
    GetMessageA(&msg, nullptr, 0, 0);
    got.set_value(msg);
  });
  DWORD thread = id.get_future().get();
  EXPECT_TRUE(PostThreadMessageA(thread, WM_APP + 1, 11, 22));
  MSG msg = got.get_future().get();
  // The thread has to be over before the last post, which expects its id to be refused.
  receiver.join();
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, WM_APP + 1u);
  EXPECT_EQ(msg.wParam, 11u);
  EXPECT_EQ(msg.lParam, 22);
  // The thread and its queue are gone now.
  EXPECT_FALSE(PostThreadMessageA(thread, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST(WindowQueue, TranslateMessagePostsCharacters) {
  HWND window = make_message_window();
  // Built by hand and never queued: TranslateMessage works from the structure alone and posts its
  // character to the window named in it.
  MSG key{};
  key.hwnd = window;
  key.message = WM_KEYDOWN;
  key.wParam = 'Q';
  EXPECT_TRUE(TranslateMessage(&key));
  key.wParam = 0x70; // a function key gives no character
  EXPECT_FALSE(TranslateMessage(&key));
  key.message = WM_USER;
  EXPECT_FALSE(TranslateMessage(&key));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_CHAR));
  // The key code is the capital letter, but without Shift the character is the small one.
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('q'));
  // Three calls left one character, so the two that answered FALSE posted nothing.
  EXPECT_FALSE(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

} // namespace
