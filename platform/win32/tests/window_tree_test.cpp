// Child windows, places and sizes, visibility, enabling, focus, activation,
// window text, the desktop and help.
#include "window_test_support.h"

#include <algorithm>

using namespace window_test;

namespace {

// Each test builds a small window tree with make_window, changes it, and checks what the query
// calls answer or which messages recording_procedure put into seen. The vector and the hook are
// shared by all tests on the thread, so tests that depend on them call clear() first and empty
// seen again just before the call being checked, which drops the messages of the setup. Destroying
// a window takes its children and owned windows along, so the cleanup mostly names top-level
// windows.
bool same(const RECT &r, LONG left, LONG top, LONG right, LONG bottom) {
  return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

TEST(WindowTree, ChildrenIdsParentsAndOwners) {
  HWND frame = make_window("Frame", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  HWND a = make_window("", WS_CHILD, 10, 20, 50, 30, frame, 101);
  HWND b = make_window("", WS_CHILD, 0, 0, 5, 5, frame, 102);
  HWND inner = make_window("", WS_CHILD, 1, 2, 3, 4, a, 103);
  HWND popup = make_window("", WS_POPUP, 0, 0, 10, 10, frame);
  HWND owned = make_window("", WS_OVERLAPPED, 0, 0, 10, 10, frame);
  struct Case {
    HWND window;
    int id;
    HWND parent;
  };
  // The frame's id is 0 because make_window passes its default id as a null menu handle.
  const Case cases[] = {{a, 101, frame}, {b, 102, frame}, {inner, 103, a}, {frame, 0, nullptr}};
  for (const auto &c : cases) {
    EXPECT_EQ(GetDlgCtrlID(c.window), c.id);
    EXPECT_EQ(GetParent(c.window), c.parent);
  }
  EXPECT_EQ(GetDlgItem(frame, 102), b);
  EXPECT_EQ(GetDlgItem(frame, 103), nullptr); // not a direct child
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  EXPECT_EQ(GetDlgItem(a, 103), inner);
  EXPECT_TRUE(IsChild(frame, inner));
  EXPECT_FALSE(IsChild(frame, popup));
  EXPECT_EQ(GetParent(popup), frame); // a pop-up's parent is its owner
  // GetParent names the owner just for WS_POPUP windows; for an overlapped window the owner shows
  // through GW_OWNER alone.
  EXPECT_EQ(GetParent(owned), nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), frame);
  // Destroying the frame takes its children and owned windows along.
  EXPECT_TRUE(DestroyWindow(frame));
  for (HWND w : {a, b, inner, popup, owned})
    EXPECT_FALSE(IsWindow(w));
}

// GWLP_HWNDPARENT of a top-level window names its owner: a new owner takes
// the window along when it is destroyed, the old one no longer does.
TEST(WindowTree, SettingTheOwnerOfATopLevelWindowMovesItToTheNewOwner) {
  clear();
  HWND hidden = make_window("", WS_OVERLAPPED, 0, 0, 10, 10);
  HWND view = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND child = make_window("", WS_CHILD, 1, 1, 5, 5, view, 7);
  HWND dialog = make_window("", WS_POPUP, 0, 0, 50, 50, hidden);
  // The call answers the previous value, here the owner given at creation.
  EXPECT_EQ(SetWindowLongPtrA(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(view)),
            reinterpret_cast<LONG_PTR>(hidden));
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), view);
  EXPECT_EQ(GetWindowLongPtrA(dialog, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(view));
  // A child named as owner gives its top-level window.
  SetWindowLongPtrA(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(child));
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), view);
  // No window, and an owner that the window itself owns, change nothing.
  struct Refused {
    LONG_PTR value;
    DWORD error;
  };
  // A destroyed window supplies a handle that no longer names anything. The first refused case
  // counts on this value not being given out again to box, which is created next.
  HWND gone = make_window("", WS_OVERLAPPED, 0, 0, 10, 10);
  DestroyWindow(gone);
  // Since dialog owns box, making box the owner of dialog would close a loop of owners.
  HWND box = make_window("", WS_POPUP, 0, 0, 10, 10, dialog);
  for (const Refused &r : {Refused{reinterpret_cast<LONG_PTR>(gone), ERROR_INVALID_WINDOW_HANDLE},
                           Refused{reinterpret_cast<LONG_PTR>(box), ERROR_INVALID_PARAMETER},
                           Refused{reinterpret_cast<LONG_PTR>(dialog), ERROR_INVALID_PARAMETER}}) {
    // The owner before the call is view, which is not null, so 0 can only mean failure here and
    // the error code below belongs to this call.
    EXPECT_EQ(SetWindowLongPtrA(dialog, GWLP_HWNDPARENT, r.value), 0);
    EXPECT_EQ(GetLastError(), r.error);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), view);
  }
  // Back to the first owner: the view's end no longer takes the dialog.
  EXPECT_EQ(SetWindowLongPtrA(dialog, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hidden)),
            reinterpret_cast<LONG_PTR>(view));
  EXPECT_TRUE(DestroyWindow(view));
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), hidden);
  // A child's GWLP_HWNDPARENT is not an owner: setting it is refused.
  HWND frame = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND inner = make_window("", WS_CHILD, 1, 1, 5, 5, frame, 8);
  EXPECT_EQ(SetWindowLongPtrA(inner, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hidden)), 0);
  EXPECT_EQ(GetParent(inner), frame);
  // The destruction runs down two steps: hidden owns dialog, and dialog owns box.
  EXPECT_TRUE(DestroyWindow(hidden));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(box));
  DestroyWindow(frame);
}

TEST(WindowTree, SetParentMovesAChildAndItsChildrenUnderAnotherParent) {
  clear();
  HWND frame = make_window("", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  HWND a = make_window("", WS_CHILD, 10, 20, 50, 30, frame, 1);
  HWND b = make_window("", WS_CHILD, 60, 70, 50, 30, frame, 2);
  HWND inner = make_window("", WS_CHILD, 1, 2, 3, 4, a, 3);
  HWND leaf = make_window("", WS_CHILD, 0, 0, 1, 1, inner, 4);
  // SetParent answers the former parent. The child keeps its id and its coordinates, which from
  // now on count from the client area of b.
  EXPECT_EQ(SetParent(inner, b), a);
  EXPECT_EQ(GetParent(inner), b);
  EXPECT_EQ(GetDlgItem(b, 3), inner);
  EXPECT_EQ(GetDlgItem(a, 3), nullptr);
  RECT r;
  // The frame's client starts at 100 + 3 = 103 and 50 + 3 + 19 = 72. Adding b's place (60, 70) and
  // inner's (1, 2) gives 164, 144, and the size 3 by 4 gives 167, 148.
  ASSERT_TRUE(GetWindowRect(inner, &r));
  // The frame's client starts inside its sizing border and title bar.
  EXPECT_TRUE(same(r, 164, 144, 167, 148)) << "its place is kept in the new parent";
  // Never under itself or its own child, never a top-level window.
  struct Refused {
    HWND child, parent;
    DWORD error;
  };
  // The chain is now frame, b, inner, leaf, so putting b under leaf would close a loop two levels
  // down, not just one. A null parent is expected to fail as an invalid handle.
  for (const Refused c :
       {Refused{b, leaf, ERROR_INVALID_PARAMETER}, Refused{inner, inner, ERROR_INVALID_PARAMETER},
        Refused{frame, b, ERROR_INVALID_PARAMETER},
        Refused{inner, nullptr, ERROR_INVALID_WINDOW_HANDLE}}) {
    // The cases run one after another and two neighbours expect the same code, so the error is
    // reset to keep an old one from passing for a new one.
    SetLastError(0);
    EXPECT_EQ(SetParent(c.child, c.parent), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(GetParent(b), frame);
  // The old parent goes without the moved child.
  EXPECT_TRUE(DestroyWindow(a));
  EXPECT_TRUE(IsWindow(inner));
  EXPECT_TRUE(IsWindow(leaf));
  EXPECT_TRUE(DestroyWindow(b));
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_FALSE(IsWindow(leaf));
  DestroyWindow(frame);
}

TEST(WindowTree, RectanglesMovesAndSizes) {
  clear();
  HWND frame = make_window("", WS_OVERLAPPEDWINDOW, 100, 50, 300, 200);
  HWND child = make_window("", WS_CHILD, 10, 20, 50, 30, frame, 1);
  RECT r;
  ASSERT_TRUE(GetWindowRect(frame, &r));
  EXPECT_TRUE(same(r, 100, 50, 400, 250));
  // Its client lies inside the sizing border (3) and the title bar (19).
  ASSERT_TRUE(GetClientRect(frame, &r));
  // The width is 300 - 2 * 3 = 294 and the height 200 - 2 * 3 - 19 = 175. Client rectangles start
  // at 0, 0.
  EXPECT_TRUE(same(r, 0, 0, 294, 175));
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The left edge is 100 + 3 + 10 = 113 and the top 50 + 3 + 19 + 20 = 92; the size 50 by 30 gives
  // the other two.
  EXPECT_TRUE(same(r, 113, 92, 163, 122));
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_TRUE(same(r, 0, 0, 50, 30));
  // The point goes from the child to the screen as 113 + 5 = 118 and 92 + 6 = 98, then into the
  // frame's client as 118 - 103 = 15 and 98 - 72 = 26.
  POINT p{5, 6};
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 118);
  EXPECT_EQ(p.y, 98);
  ASSERT_TRUE(ScreenToClient(frame, &p));
  EXPECT_EQ(p.x, 15);
  EXPECT_EQ(p.y, 26);

  seen.clear();
  ASSERT_TRUE(MoveWindow(child, 12, 20, 60, 35, TRUE));
  // A call that changes both place and size sends WM_MOVE before WM_SIZE. The child has no border,
  // so its client values equal the ones passed in.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_MOVE));
  EXPECT_EQ(seen[0].lparam, MAKELPARAM(12, 20));
  EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(seen[1].wparam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(seen[1].lparam, MAKELPARAM(60, 35));
  seen.clear();
  // SWP_NOMOVE makes the two zeros meaningless: the child stays at 12, 20 and gets no WM_MOVE.
  ASSERT_TRUE(SetWindowPos(child, nullptr, 0, 0, 70, 35, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(messages_of(child), (std::vector<UINT>{WM_SIZE}));
  seen.clear();
  ASSERT_TRUE(SetWindowPos(child, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_EQ(messages_of(child), (std::vector<UINT>{WM_MOVE}));
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The client origin 103, 72 plus the new place 1, 1 gives 104, 73. The size 70 by 35 from the
  // earlier call still holds, giving 174 and 108.
  EXPECT_TRUE(same(r, 104, 73, 174, 108));
  seen.clear();
  ASSERT_TRUE(MoveWindow(child, 1, 1, 70, 35, TRUE)); // nothing changes: no messages
  EXPECT_TRUE(messages_of(child).empty());
  EXPECT_FALSE(GetWindowRect(reinterpret_cast<HWND>(0x7777), &r));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  clear();
  DestroyWindow(frame);
}

TEST(WindowTree, VisibilityAndEnabling) {
  clear();
  HWND frame = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND child = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, 1);
  // WS_VISIBLE is just the child's own flag; IsWindowVisible also requires its ancestors to be
  // visible.
  EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
  // ShowWindow answers whether the window was visible before, not whether the call worked, so
  // FALSE is right for the first showing.
  EXPECT_FALSE(ShowWindow(frame, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_TRUE(ShowWindow(frame, SW_SHOW)); // was visible already
  EXPECT_TRUE(ShowWindow(child, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child));
  EXPECT_NE(GetWindowLongA(frame, GWL_STYLE) & WS_VISIBLE, 0);

  seen.clear();
  EXPECT_FALSE(EnableWindow(child, FALSE)); // was enabled
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, FALSE)); // was disabled; no second WM_ENABLE
  // messages_of filters by window but seen[0] does not, so the next check also relies on no other
  // window having received a message first.
  ASSERT_EQ(messages_of(child), (std::vector<UINT>{WM_ENABLE}));
  EXPECT_EQ(seen[0].wparam, static_cast<WPARAM>(FALSE));
  EXPECT_NE(GetWindowLongA(child, GWL_STYLE) & WS_DISABLED, 0);
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_TRUE(IsWindowEnabled(child));
  HWND disabled = make_window("", WS_CHILD | WS_DISABLED, 0, 0, 1, 1, frame, 2);
  EXPECT_FALSE(IsWindowEnabled(disabled));
  clear();
  DestroyWindow(frame);
}

TEST(WindowTree, FocusAndActivation) {
  clear();
  HWND first = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND second = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HWND a = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, first, 1);
  HWND b = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, first, 2);
  HWND c = make_window("", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, second, 3);
  // Windows of the setup may have taken focus or activation. Both are dropped so that the first
  // SetFocus starts from nothing, and seen is emptied afterwards to lose the messages of the drop
  // itself.
  SetFocus(nullptr);
  SetActiveWindow(nullptr);
  seen.clear();

  // The answer is the window that had the focus before, here none. The top-level window is
  // activated before its child gets the focus, and the zero wparam of WM_SETFOCUS says that no
  // window lost it.
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), a);
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(seen, (std::vector<Seen>{{first, WM_ACTIVATE, WA_ACTIVE, 0}, {a, WM_SETFOCUS, 0, 0}}));

  seen.clear();
  // Both children share one top-level window, so no WM_ACTIVATE appears.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(seen, (std::vector<Seen>{{a, WM_KILLFOCUS, reinterpret_cast<WPARAM>(b), 0},
                                     {b, WM_SETFOCUS, reinterpret_cast<WPARAM>(a), 0}}));

  // Focus into the other top-level window moves the activation.
  seen.clear();
  // The activation is settled before the focus leaves b. Each WM_ACTIVATE names the other window
  // in lparam, and each focus message names it in wparam.
  EXPECT_EQ(SetFocus(c), b);
  EXPECT_EQ(seen,
            (std::vector<Seen>{{first, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(second)},
                               {second, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(first)},
                               {b, WM_KILLFOCUS, reinterpret_cast<WPARAM>(c), 0},
                               {c, WM_SETFOCUS, reinterpret_cast<WPARAM>(b), 0}}));

  // A hidden window's child loses the focus, with its message.
  ShowWindow(second, SW_SHOW);
  seen.clear();
  ShowWindow(second, SW_HIDE);
  EXPECT_EQ(GetFocus(), nullptr);
  // The message is searched for instead of comparing the whole list, which leaves open what else
  // the hiding sends.
  EXPECT_NE(std::find(seen.begin(), seen.end(), Seen{c, WM_KILLFOCUS, 0, 0}), seen.end());
  SetFocus(c); // back, for what follows

  // A disabled window takes no focus and loses it when disabled.
  EnableWindow(a, FALSE);
  // Null means refusal here, not that nothing had the focus; the next check shows c still holding
  // it.
  EXPECT_EQ(SetFocus(a), nullptr);
  EXPECT_EQ(GetFocus(), c);
  // The focus is on c, which stays enabled itself; disabling its parent is enough to take it away.
  EnableWindow(second, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  clear();
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST(WindowTree, TheOwnerIsActiveWhenItsActiveDialogEnds) {
  clear();
  HWND owner = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  HWND other = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  // A new visible top-level window becomes active, as the check on dialog below expects, so the
  // owner has to be made active again after other was created.
  SetActiveWindow(owner);
  HWND dialog = make_window("", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, owner);
  EXPECT_EQ(GetActiveWindow(), dialog);
  // Destroyed, the dialog gives the activation and the keys to its owner
  // (DefWindowProc's WM_ACTIVATE gives them to the owner itself).
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
  // Hidden, as well.
  dialog = make_window("", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, owner);
  EXPECT_EQ(GetActiveWindow(), dialog);
  ShowWindow(dialog, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), owner);
  // Not when it was not active, nor to an owner that is hidden or disabled.
  ShowWindow(dialog, SW_SHOWNOACTIVATE);
  // With other active, the end of the dialog gives up no activation, so the owner must not receive
  // it.
  SetActiveWindow(other);
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), other);
  dialog = make_window("", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 50, 50, owner);
  EnableWindow(owner, FALSE);
  DestroyWindow(dialog);
  // The activation is not passed to other either, although that window is visible and enabled.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EnableWindow(owner, TRUE);
  clear();
  DestroyWindow(other);
  DestroyWindow(owner);
}

TEST(WindowTree, WindowTextThroughMessages) {
  HWND window = make_window("Start", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
  char text[8];
  EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 5);
  EXPECT_STREQ(text, "Start");
  EXPECT_TRUE(SetWindowTextA(window, "A longer title"));
  EXPECT_EQ(GetWindowTextLengthA(window), 14);
  // The 8 bytes hold 7 characters and the terminating null, and the answer counts the characters
  // alone.
  EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 7); // cut to fit
  EXPECT_STREQ(text, "A longe");
  EXPECT_EQ(GetWindowTextA(reinterpret_cast<HWND>(0x7777), text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  DestroyWindow(window);
}

TEST(WindowTree, DesktopHasTheConfiguredScreen) {
  HWND desktop = GetDesktopWindow();
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(GetDesktopWindow(), desktop);
  RECT r;
  ASSERT_TRUE(GetWindowRect(desktop, &r));
  EXPECT_TRUE(same(r, 0, 0, 1024, 768));
  ASSERT_TRUE(OrxSetSystemMetric(SM_CXSCREEN, 1280));
  ASSERT_TRUE(OrxSetSystemMetric(SM_CYSCREEN, 1024));
  // The same desktop handle reports the new size, so its rectangle follows the metrics instead of
  // being fixed at creation.
  ASSERT_TRUE(GetClientRect(desktop, &r));
  EXPECT_TRUE(same(r, 0, 0, 1280, 1024));
  // The metrics outlive the test; left changed, they would break the 1024 by 768 check when the
  // tests are repeated in one process.
  OrxResetSystemMetrics();
}

TEST(WindowTree, F1SendsHelpWithTheContextOfTheFocusedControl) {
  clear();
  HWND frame = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
  HWND field = make_window("", WS_CHILD | WS_VISIBLE, 20, 30, 40, 10, frame, 205);
  ASSERT_TRUE(SetWindowContextHelpId(field, 4711));
  EXPECT_EQ(GetWindowContextHelpId(field), 4711u);
  SetFocus(field);
  std::vector<HELPINFO> helps;
  std::vector<HWND> receivers;
  // Answering false lets WM_HELP go on to DefWindowProcA, which hands it to the parent; answering
  // true would end it at the field. The structure is copied because lparam points to data of the
  // sender.
  hook = [&](HWND window, UINT message, WPARAM, LPARAM lparam) {
    if (message == WM_HELP) {
      helps.push_back(*reinterpret_cast<HELPINFO *>(lparam));
      receivers.push_back(window);
    }
    return false;
  };
  // The event carries the frame, yet the field is the first receiver expected, because it has the
  // focus.
  ORX_INPUT key{ORX_INPUT_KEY_DOWN, frame, 0, 0, 0, VK_F1};
  ASSERT_EQ(OrxSendInput(1, &key), 1u);
  key.type = ORX_INPUT_KEY_UP;
  OrxSendInput(1, &key);
  pump();
  // The field gets it first and hands it to its parent.
  ASSERT_EQ(receivers, (std::vector<HWND>{field, frame}));
  // Both receivers get the same description: the frame, too, sees the field's id, handle and
  // context, not its own.
  for (const HELPINFO &h : helps) {
    EXPECT_EQ(h.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(h.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(h.iCtrlId, 205);
    EXPECT_EQ(h.hItemHandle, static_cast<HANDLE>(field));
    EXPECT_EQ(h.dwContextId, 4711u);
  }
  // The hook refers to the two local vectors, so it must be removed before they go out of scope
  // and before DestroyWindow sends further messages.
  clear();
  DestroyWindow(frame);
}

} // namespace
