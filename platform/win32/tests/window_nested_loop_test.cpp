// Nested waits: the exclusion filter, WM_QUIT taken by a nested loop, and
// completions dispatched by a message box's loop.
#include "window_test_support.h"

#include <thread>

using namespace window_test;

namespace {

// Each posted message carries its index in wParam, so the two excluded copies can be told apart:
// they hold 1 and 3, and the others hold 0, 2 and 4.
TEST(NestedLoop, ExclusionLeavesOneNumberQueuedInOrder) {
  struct Case {
    UINT excluded;
  };
  const Case cases[] = {{WM_LBUTTONUP}, {WM_ORX_DEFERRED_EVENT}};
  for (const auto &c : cases) {
    HWND window = make_window("", 0, 0, 0, 10, 10, HWND_MESSAGE);
    const UINT posted[] = {WM_LBUTTONDOWN, c.excluded, WM_USER, c.excluded, WM_USER + 1};
    for (size_t i = 0; i < std::size(posted); ++i)
      ASSERT_TRUE(PostMessageA(window, posted[i], i, 0));
    MSG m;
    std::vector<std::pair<UINT, WPARAM>> taken;
    // Three takes match the three messages that are not excluded. After them only the excluded
    // number is left in the queue.
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(OrxGetMessageExcept(&m, nullptr, c.excluded), TRUE);
      taken.emplace_back(m.message, m.wParam);
    }
    EXPECT_EQ(taken, (std::vector<std::pair<UINT, WPARAM>>{
                         {WM_LBUTTONDOWN, 0}, {WM_USER, 2}, {WM_USER + 1, 4}}))
        << c.excluded;
    // What is left is the excluded number, in order, for the plain loop.
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, c.excluded);
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, c.excluded);
    EXPECT_EQ(m.wParam, 3u);
    // Both cases use the same thread queue, so it has to be empty before the next round posts its
    // own five messages.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(window);
  }
}

TEST(NestedLoop, PeekTakesOnlyTheNumberAskedAndNoRemoveLeavesIt) {
  HWND window = make_window("", 0, 0, 0, 10, 10, HWND_MESSAGE);
  PostMessageA(window, WM_USER, 1, 0);
  PostMessageA(window, WM_ORX_DEFERRED_EVENT, 2, 0);
  PostMessageA(window, WM_ORX_DEFERRED_EVENT + 1, 3, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)); // still there
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  // Equal lower and upper bounds select a single number. The take reaches past the older WM_USER
  // and leaves it at the head of the queue.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_ORX_DEFERRED_EVENT, WM_ORX_DEFERRED_EVENT, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  // The next number up is still queued here, so a range that reached one too far would show.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_ORX_DEFERRED_EVENT, WM_ORX_DEFERRED_EVENT, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  DestroyWindow(window);
}

TEST(NestedLoop, QuitTakenByANestedLoopEndsItAndTheOuterLoop) {
  clear();
  HWND window = make_window("", 0, 0, 0, 10, 10, HWND_MESSAGE);
  int nestedEnded = 0;
  // The hook runs inside the outer loop's DispatchMessageA, which makes its own loop the nested
  // one. It captures locals by reference, so it must not be called after the test returns.
  hook = [&](HWND, UINT message, WPARAM, LPARAM) {
    if (message != WM_USER)
      return false;
    MSG m;
    BOOL got;
    // A negative answer would end this loop just as zero does, so the exact value of got is
    // checked afterwards.
    while ((got = OrxGetMessageExcept(&m, nullptr, WM_ORX_DEFERRED_EVENT)) > 0)
      DispatchMessageA(&m);
    EXPECT_EQ(got, FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    ++nestedEnded;
    return true;
  };
  PostMessageA(window, WM_USER, 0, 0);
  // The quit is requested before either loop starts, yet the outer loop still gets WM_USER first
  // because WM_QUIT waits behind posted messages. The nested loop then meets the quit, and the
  // outer loop must see it again with code 7.
  PostQuitMessage(7);
  MSG m;
  int outerTurns = 0;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) {
    DispatchMessageA(&m);
    ++outerTurns;
  }
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_EQ(nestedEnded, 1);
  EXPECT_EQ(outerTurns, 1);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)); // taken once by the outer loop
  clear();
  DestroyWindow(window);
}

// Carries state between the modal script, which fills in box and poster, and the hook, which
// answers the box. The thread must be joined before this object is destroyed, or std::thread ends
// the program.
struct Completion {
  HWND box = nullptr;
  HWND target = nullptr;
  std::thread poster;
};

TEST(NestedLoop, CompletionPostedDuringAMessageBoxReachesTheWait) {
  clear();
  OrxResetMessageBoxes();
  HWND control = make_window("", 0, 0, 0, 10, 10, HWND_MESSAGE);
  Completion completion;
  completion.target = control;
  // The box stays open; another thread posts the completion meanwhile.
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *context) {
        auto *c = static_cast<Completion *>(context);
        // The handle is stored before the thread starts, so it is set by the time the posted
        // completion reaches the hook.
        c->box = info->window;
        HWND target = c->target;
        c->poster = std::thread([target] { PostMessageA(target, WM_USER + 1, 0x00050002, 0); });
        return ORX_MODAL_PENDING;
      },
      &completion);
  std::vector<LPARAM> completions;
  hook = [&](HWND, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_USER + 1) {
      completions.push_back(static_cast<LPARAM>(wparam));
      // The user answers the box afterwards.
      PostMessageA(completion.box, WM_COMMAND, IDNO, 0);
      return true;
    }
    return false;
  };
  // The call returns only after the hook has posted the answer, and the hook needs the completion
  // first. The IDNO sent as wParam of WM_COMMAND comes back as the result.
  EXPECT_EQ(MessageBoxA(control, "Really?", "Q", MB_YESNO), IDNO);
  completion.poster.join();
  // The script's context points at a local of this test, so the script is removed before that
  // local goes away.
  OrxSetModalScript(nullptr, nullptr);
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0], 0x00050002);
  EXPECT_TRUE(IsWindowEnabled(control)); // disabled only while the box was open
  EXPECT_EQ(messages_of(control), (std::vector<UINT>{WM_ENABLE, WM_ENABLE}));
  clear();
  DestroyWindow(control);
}

TEST(NestedLoop, QuitEndsAMessageBoxAndStaysForTheOuterLoop) {
  OrxResetMessageBoxes();
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *, void *) {
        // The quit is already pending when the box starts to wait, so no button is needed to end
        // it.
        PostQuitMessage(3);
        return ORX_MODAL_PENDING;
      },
      nullptr);
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  OrxSetModalScript(nullptr, nullptr);
  MSG m;
  // Besides proving that the quit outlived the box, this takes it off the queue, so it cannot end
  // a loop in a later test.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
  EXPECT_EQ(m.wParam, 3u);
}

} // namespace
