// Window placement: the show state, the normal rectangle and the corners of
// the minimised and maximised states, as placement keepers store and apply
// them.
#include "window_test_support.h"

using namespace window_test;

namespace {

// Takes edges, not a size: a window made at 10, 20 with size 600 by 400 has the edges 10, 20, 610,
// 420.
bool same(const RECT &r, LONG left, LONG top, LONG right, LONG bottom) {
  return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

WINDOWPLACEMENT placementOf(HWND window) {
  WINDOWPLACEMENT placement{};
  // The caller states the structure's size in length before the call, as the Win32 placement
  // functions expect.
  placement.length = sizeof placement;
  EXPECT_TRUE(GetWindowPlacement(window, &placement));
  return placement;
}

TEST(WindowPlacement, ANewWindowIsNormalWithUnsetCorners) {
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 10, 20, 600, 400);
  const WINDOWPLACEMENT placement = placementOf(window);
  // Three 4-byte fields, two 8-byte points and a 16-byte rectangle make 12 + 16 + 16 = 44.
  EXPECT_EQ(placement.length, 44u);
  EXPECT_EQ(placement.flags, 0u);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  // A coordinate of -1 stands for a corner that was never set; it is not a position on the screen.
  EXPECT_EQ(placement.ptMinPosition.x, -1);
  EXPECT_EQ(placement.ptMaxPosition.y, -1);
  EXPECT_TRUE(same(placement.rcNormalPosition, 10, 20, 610, 420));
  EXPECT_FALSE(IsIconic(window));
  EXPECT_FALSE(IsZoomed(window));
  DestroyWindow(window);
}

TEST(WindowPlacement, MaximisedAndMinimisedStatesKeepTheNormalRectangle) {
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 10, 20, 600, 400);
  WINDOWPLACEMENT placement = placementOf(window);
  placement.showCmd = SW_SHOWMAXIMIZED;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  EXPECT_TRUE(IsZoomed(window));
  RECT r{};
  GetWindowRect(window, &r);
  // The maximised corner is still -1, -1 here, and the window starts at 0, 0, so the unset mark is
  // not used as a coordinate.
  EXPECT_TRUE(same(r, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
  // A move while maximised leaves the normal rectangle.
  MoveWindow(window, 5, 5, 50, 50, TRUE);
  EXPECT_TRUE(same(placementOf(window).rcNormalPosition, 10, 20, 610, 420));

  placement = placementOf(window);
  // SW_MINIMIZE goes in and SW_SHOWMINIMIZED comes back below: the placement reports the state
  // reached, not the command given.
  placement.showCmd = SW_MINIMIZE;
  placement.flags = WPF_RESTORETOMAXIMIZED;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(IsZoomed(window));
  GetWindowRect(window, &r);
  // With no minimised corner set, the window is parked far off the screen.
  EXPECT_EQ(r.left, -32000);
  placement = placementOf(window);
  EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(placement.flags, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));

  // The structure read back still has WPF_RESTORETOMAXIMIZED in its flags. SW_RESTORE nevertheless
  // leads to the normal rectangle, and the flag is gone afterwards.
  placement.showCmd = SW_RESTORE;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  GetWindowRect(window, &r);
  EXPECT_TRUE(same(r, 10, 20, 610, 420));
  EXPECT_EQ(placementOf(window).flags, 0u);
  DestroyWindow(window);
}

TEST(WindowPlacement, CornersAndNegativeCoordinatesAreKept) {
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  placement.showCmd = SW_SHOWMINIMIZED;
  // The x and y values differ, so swapped coordinates would show. Neither is -1, so this corner
  // replaces the off-screen default.
  placement.ptMinPosition = POINT{-7, 700};
  placement.ptMaxPosition = POINT{-4, -4};
  placement.rcNormalPosition = RECT{-100, -50, 200, 150};
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, -7);
  EXPECT_EQ(r.top, 700);
  const WINDOWPLACEMENT back = placementOf(window);
  EXPECT_EQ(back.ptMaxPosition.x, -4);
  EXPECT_TRUE(same(back.rcNormalPosition, -100, -50, 200, 150));
  // The same structure is applied again with only the command changed, which moves the window from
  // its minimised corner to its maximised one. Being negative does not make -4 count as unset.
  placement.showCmd = SW_SHOWMAXIMIZED;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, -4);
  EXPECT_EQ(r.top, -4);
  DestroyWindow(window);
}

TEST(WindowPlacement, RefusedPlacementsChangeNothing) {
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 1, 2, 30, 40);
  struct Case {
    UINT length;
    RECT normal;
  };
  // In order: a length one byte short of 44, right before left, bottom before top, a width of 10 +
  // 2147483648 and a height of 2147483647 + 2. The last two sizes do not fit in a signed 32-bit
  // value.
  const Case cases[] = {{43, RECT{0, 0, 10, 10}},
                        {sizeof(WINDOWPLACEMENT), RECT{50, 0, 10, 10}},
                        {sizeof(WINDOWPLACEMENT), RECT{0, 50, 10, 10}},
                        {sizeof(WINDOWPLACEMENT), RECT{INT32_MIN, 0, 10, 10}},
                        {sizeof(WINDOWPLACEMENT), RECT{0, -2, 10, INT32_MAX}}};
  for (const Case &c : cases) {
    WINDOWPLACEMENT placement{};
    placement.length = c.length;
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.rcNormalPosition = c.normal;
    // Cleared in each round, so an error left by the round before cannot satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(SetWindowPlacement(window, &placement));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Each case also asks for the maximised state, so a placement applied in part before it was
    // refused would show here.
    EXPECT_FALSE(IsZoomed(window));
  }
  EXPECT_TRUE(same(placementOf(window).rcNormalPosition, 1, 2, 31, 42));
  DestroyWindow(window);
  // The length is left at zero, but the destroyed window is the error that gets reported.
  WINDOWPLACEMENT placement{};
  EXPECT_FALSE(GetWindowPlacement(window, &placement));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST(WindowPlacement, CornersAtTheEdgeOfTheRangeStayWithinIt) {
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
  WINDOWPLACEMENT placement = placementOf(window);
  placement.showCmd = SW_SHOWMINIMIZED;
  placement.ptMinPosition = POINT{INT32_MAX, INT32_MAX};
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  RECT r{};
  GetWindowRect(window, &r);
  // Adding the window's size to a corner at INT32_MAX would overflow, so right and bottom stop at
  // the limit and the rectangle is empty.
  EXPECT_TRUE(same(r, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));
  DestroyWindow(window);
}

TEST(WindowPlacement, VisibilityStaysAsShowWindowLeftIt) {
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10);
  WINDOWPLACEMENT placement = placementOf(window);
  placement.showCmd = SW_SHOWMAXIMIZED;
  SetWindowPlacement(window, &placement);
  // The window was made without WS_VISIBLE, and maximising it through a placement does not show
  // it.
  EXPECT_FALSE(IsWindowVisible(window));
  ShowWindow(window, SW_SHOW);
  // SW_HIDE does two things here: it hides the window that ShowWindow made visible, and it ends
  // the maximised state.
  placement.showCmd = SW_HIDE;
  SetWindowPlacement(window, &placement);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_FALSE(IsZoomed(window));
  DestroyWindow(window);
}

} // namespace
