// The non-client area of top-level windows: the whole window against its
// client, the mapping of client points, AdjustWindowRect, the parts a point
// lies on, and the close button.
#include "win32/window_hooks.h"
#include "window_test_support.h"

using window_test::make_window;
using window_test::messages_of;
using window_test::pump;
using window_test::recording_class;
using window_test::Seen;

namespace {

// All four edges are compared, so a rectangle of the right size in the wrong place fails too.
bool frame_rect_is(const RECT &r, LONG left, LONG top, LONG right, LONG bottom) {
  return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

HMENU bar_with_file() {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open");
  // With MF_POPUP the id argument carries the pop-up's handle; from then on the pop-up belongs to
  // the bar and goes when the bar is destroyed.
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  return bar;
}

// A class whose windows draw their own frame.
const char *own_frame_class() {
  // The static runs the registration once per process. A second RegisterClassA under the same name
  // would fail, so later calls reuse the first result.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.style = ORX_CS_OWNFRAME;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrxOwnFrameTest";
    return RegisterClassA(&wc) != 0;
  }();
  // Checked on each call and not just the first, so a failed registration shows up in each test
  // that uses the class.
  EXPECT_TRUE(registered);
  return "OrxOwnFrameTest";
}

TEST(WindowFrame, WindowClientAndMappingByStyleAndMenu) {
  window_test::clear();
  // The sizes come from the metrics, so the table holds for whatever they are. Styles with a
  // sizing border use edge, a caption without one uses dialogEdge.
  const int edge = GetSystemMetrics(SM_CXFRAME), dialogEdge = GetSystemMetrics(SM_CXDLGFRAME);
  const int caption = GetSystemMetrics(SM_CYCAPTION), bar = GetSystemMetrics(SM_CYMENU);
  struct Case {
    const char *name;
    DWORD style;
    bool menu;
    bool ownFrame;
    // Distances from the window's edges to the client's, not a rectangle. With a border of 3 and a
    // caption and menu bar of 19 each, the top of the second row is 3 + 19 + 19 = 41.
    RECT insets; // left, top, right, bottom
  };
  // The last row has the styles and the menu of the second and still expects no insets: the class
  // decides there, not the window's style.
  const Case cases[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, false, false, {edge, edge + caption, edge, edge}},
      {"overlapped with a menu",
       WS_OVERLAPPEDWINDOW,
       true,
       false,
       {edge, edge + caption + bar, edge, edge}},
      {"dialog frame",
       WS_POPUP | WS_CAPTION | WS_SYSMENU,
       false,
       false,
       {dialogEdge, dialogEdge + caption, dialogEdge, dialogEdge}},
      {"plain pop-up", WS_POPUP, false, false, {0, 0, 0, 0}},
      {"thin border", WS_POPUP | WS_BORDER, false, false, {1, 1, 1, 1}},
      {"pop-up with a menu", WS_POPUP, true, false, {0, bar, 0, 0}},
      {"own frame", WS_OVERLAPPEDWINDOW, true, true, {0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = CreateWindowExA(0, c.ownFrame ? own_frame_class() : recording_class(), "Framed",
                                  c.style, 100, 50, 300, 200, nullptr,
                                  c.menu ? bar_with_file() : nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetMenu(window) != nullptr, c.menu);
    RECT r{};
    ASSERT_TRUE(GetWindowRect(window, &r));
    EXPECT_TRUE(frame_rect_is(r, 100, 50, 400, 250)) << "the whole window";
    // What the insets leave of 300 x 200: with a border of 3 and a caption of 19 the first row has
    // a client of 294 x 175.
    const LONG width = 300 - c.insets.left - c.insets.right;
    const LONG height = 200 - c.insets.top - c.insets.bottom;
    ASSERT_TRUE(GetClientRect(window, &r));
    EXPECT_TRUE(frame_rect_is(r, 0, 0, width, height)) << r.right << "x" << r.bottom;
    // Unequal coordinates, so that swapped axes would show. The same point is then mapped back and
    // must come out as 5, 6.
    POINT p{5, 6};
    ASSERT_TRUE(ClientToScreen(window, &p));
    EXPECT_EQ(p.x, 100 + c.insets.left + 5);
    EXPECT_EQ(p.y, 50 + c.insets.top + 6);
    ASSERT_TRUE(ScreenToClient(window, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 6);
    // A child lies in the client.
    HWND child = make_window("", WS_CHILD, 10, 20, 30, 40, window, 1);
    // The child's 10, 20 counts from the client's corner, so its screen position moves with the
    // insets: left is 100 + inset + 10, bottom is 50 + inset + 20 + 40.
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_TRUE(frame_rect_is(r, 110 + c.insets.left, 70 + c.insets.top, 140 + c.insets.left,
                              110 + c.insets.top));
    // AdjustWindowRectEx is given a style and a menu flag but no class, so it cannot know of a
    // window that draws its own frame.
    if (!c.ownFrame) {
      // The client in screen coordinates. Growing it by the frame must give exactly the rectangle
      // the window was created with.
      RECT adjusted{100 + c.insets.left, 50 + c.insets.top, 100 + c.insets.left + width,
                    50 + c.insets.top + height};
      ASSERT_TRUE(AdjustWindowRectEx(&adjusted, c.style, c.menu, 0));
      EXPECT_TRUE(frame_rect_is(adjusted, 100, 50, 400, 250))
          << "AdjustWindowRectEx gives the window back";
    }
    // Whatever lies above the client counts, even the thin border and the menu bar of a pop-up
    // without a border; the plain pop-up and the own frame expect false.
    EXPECT_EQ(OrxWindowFrameLook(window, nullptr), !c.ownFrame && c.insets.top > 0);
    DestroyWindow(window);
  }
  // Children and windows without a frame style are not adjusted.
  RECT r{0, 0, 10, 10};
  // WS_CHILD outweighs both the caption style and the menu flag. Having nothing to add is still a
  // success, while the null rectangle below is a failure.
  ASSERT_TRUE(AdjustWindowRect(&r, WS_CHILD | WS_CAPTION, TRUE));
  EXPECT_TRUE(frame_rect_is(r, 0, 0, 10, 10));
  EXPECT_FALSE(AdjustWindowRect(nullptr, WS_CAPTION, FALSE));
}

TEST(WindowFrame, TheMetricsSizeTheFrame) {
  window_test::clear();
  // The metrics are set before the window is created, and they hold for the whole process until
  // they are reset.
  ASSERT_TRUE(OrxSetSystemMetric(SM_CYCAPTION, 25));
  ASSERT_TRUE(OrxSetSystemMetric(SM_CXFRAME, 5));
  HWND window = make_window("", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  RECT r{};
  GetClientRect(window, &r);
  // 200 - 5 - 5 = 190 across and 100 - 5 - 25 - 5 = 65 down.
  EXPECT_TRUE(frame_rect_is(r, 0, 0, 190, 65));
  // The way back: the top moves up by border and caption, 5 + 25 = 30, the other sides out by 5.
  RECT adjusted{0, 0, 190, 65};
  AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE);
  EXPECT_TRUE(frame_rect_is(adjusted, -5, -30, 195, 70));
  DestroyWindow(window);
  // Other tests here write the border of 3 and the caption of 19 as plain numbers, so the changed
  // metrics must not outlive this one.
  OrxResetSystemMetrics();
}

TEST(WindowFrame, SetMenuTakesTheBarFromTheClient) {
  window_test::clear();
  HWND window = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
  pump();
  // Drops what creating and showing the window recorded, so that the first entry below comes from
  // SetMenu.
  window_test::seen.clear();
  HMENU bar = bar_with_file();
  ASSERT_TRUE(SetMenu(window, bar));
  RECT r{};
  GetClientRect(window, &r);
  // Border, caption, menu bar and border come off the height, which leaves 56.
  EXPECT_EQ(r.bottom, 100 - 3 - 19 - 19 - 3);
  ASSERT_FALSE(window_test::seen.empty());
  // Nothing is pumped between SetMenu and this check, so WM_SIZE has to arrive during the call. It
  // carries the new client size, 200 - 3 - 3 = 194 by 56.
  EXPECT_EQ(window_test::seen[0].message, static_cast<UINT>(WM_SIZE));
  EXPECT_EQ(window_test::seen[0].lparam, MAKELPARAM(194, 56));
  ASSERT_TRUE(SetMenu(window, nullptr));
  GetClientRect(window, &r);
  EXPECT_EQ(r.bottom, 100 - 3 - 19 - 3);
  // The window let go of the bar with SetMenu(window, nullptr), so destroying it is left to the
  // test.
  DestroyMenu(bar);
  DestroyWindow(window);
}

// A window that draws its own frame draws its menu bar as it paints: a
// title greyed or enabled is shown once DrawMenuBar makes it paint again.
TEST(WindowFrame, DrawMenuBarPaintsAWindowThatDrawsItsOwnFrame) {
  window_test::clear();
  HMENU bar = bar_with_file();
  HWND window = CreateWindowExA(0, own_frame_class(), "Own frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                0, 0, 200, 100, nullptr, bar, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  pump();
  // Nothing may be waiting to be painted before the menu changes, or the last check would pass
  // without DrawMenuBar doing anything.
  ASSERT_TRUE(ValidateRect(window, nullptr));
  ASSERT_FALSE(GetUpdateRect(window, nullptr, FALSE));
  EnableMenuItem(bar, 0, MF_BYPOSITION | MF_GRAYED);
  ASSERT_TRUE(DrawMenuBar(window));
  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "the bar's new state is never drawn";
  DestroyWindow(window);
}

// The parts of a 200 x 100 frame with a menu at 100, 100: sizing border 3
// whose corners reach 19 along the sides, title bar 19 with buttons 15
// square 2 from its top and ends, menu bar 19. A border that does not size
// is HTBORDER all round.
TEST(WindowFrame, HitTestNamesThePartUnderAScreenPoint) {
  window_test::clear();
  HWND window = CreateWindowExA(0, recording_class(), "Parts", WS_OVERLAPPEDWINDOW, 100, 100, 200,
                                100, nullptr, bar_with_file(), nullptr, nullptr);
  struct Case {
    // Counted from the window's corner, not the client's; the loop adds the window's position of
    // 100, 100.
    int x, y;
    LRESULT part;
  };
  // Many rows sit on either side of a limit. The right corner starts at 200 - 19 = 181, so 180 is
  // plain HTTOP; the menu bar covers 22 to 40, so 41 is the client. The close button ends 2 before
  // the border, at 195, and starts at 180 and 5 down, so 185, 3 is still caption. The right edge
  // itself, 200, is outside.
  const Case cases[] = {
      {1, 50, HTLEFT},          {198, 50, HTRIGHT},       {50, 1, HTTOP},
      {50, 98, HTBOTTOM},       {1, 1, HTTOPLEFT},        {10, 1, HTTOPLEFT},
      {1, 18, HTTOPLEFT},       {1, 19, HTLEFT},          {198, 1, HTTOPRIGHT},
      {181, 0, HTTOPRIGHT},     {180, 0, HTTOP},          {1, 98, HTBOTTOMLEFT},
      {198, 98, HTBOTTOMRIGHT}, {199, 81, HTBOTTOMRIGHT}, {100, 10, HTCAPTION},
      {10, 10, HTSYSMENU},      {185, 10, HTCLOSE},       {170, 10, HTMAXBUTTON},
      {155, 10, HTMINBUTTON},   {140, 10, HTCAPTION},     {185, 3, HTCAPTION},
      {10, 30, HTMENU},         {150, 40, HTMENU},        {10, 41, HTCLIENT},
      {196, 96, HTCLIENT},      {200, 50, HTNOWHERE},     {-1, 50, HTNOWHERE},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 100 + c.y)), c.part)
        << c.x << "," << c.y;
  DestroyWindow(window);
  HWND fixed = make_window("", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 200, 100);
  for (const POINT p : {POINT{1, 1}, POINT{1, 50}, POINT{198, 98}, POINT{50, 99}})
    EXPECT_EQ(SendMessageA(fixed, WM_NCHITTEST, 0, MAKELPARAM(100 + p.x, 100 + p.y)), HTBORDER)
        << p.x << "," << p.y;
  DestroyWindow(fixed);
}

// The type makes this a press or a release of the left button. Points count from the client's
// corner, so one in the title bar has a negative y.
ORX_INPUT press(DWORD type, HWND window, LONG x, LONG y) {
  return ORX_INPUT{type, window, x, y, ORX_BUTTON_LEFT, 0};
}

// A click on the close button (client coordinates above the client) is
// WM_NCLBUTTONDOWN and UP on HTCLOSE, then SC_CLOSE and WM_CLOSE, which
// destroys the window; a press there released elsewhere closes nothing, and
// a click in the client still reaches the client.
TEST(WindowFrame, TheCloseButtonSendsScCloseAndWmClose) {
  window_test::clear();
  HWND window = make_window("", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 100);
  pump();
  window_test::seen.clear();
  // The close button's middle: 185, 10 of the window, the client at 3, 22.
  const ORX_INPUT away[] = {press(ORX_INPUT_BUTTON_DOWN, window, 182, -12),
                            press(ORX_INPUT_BUTTON_UP, window, 100, -12)};
  ASSERT_EQ(OrxSendInput(2, away), 2u);
  pump();
  // The release lands on the caption at 103, 10 of the window, so neither WM_SYSCOMMAND nor
  // WM_CLOSE may follow.
  EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}));
  EXPECT_TRUE(IsWindow(window));
  window_test::seen.clear();
  const ORX_INPUT inside[] = {press(ORX_INPUT_BUTTON_DOWN, window, 20, 30),
                              press(ORX_INPUT_BUTTON_UP, window, 20, 30)};
  ASSERT_EQ(OrxSendInput(2, inside), 2u);
  pump();
  EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  window_test::seen.clear();
  const ORX_INPUT click[] = {press(ORX_INPUT_BUTTON_DOWN, window, 182, -12),
                             press(ORX_INPUT_BUTTON_UP, window, 182, -12)};
  ASSERT_EQ(OrxSendInput(2, click), 2u);
  pump();
  // Non-client messages carry screen coordinates: 100 + 185 and 100 + 10.
  const LPARAM at = MAKELPARAM(285, 110);
  const std::vector<Seen> expected = {{window, WM_NCLBUTTONDOWN, HTCLOSE, at},
                                      {window, WM_NCLBUTTONUP, HTCLOSE, at},
                                      {window, WM_SYSCOMMAND, SC_CLOSE, at},
                                      {window, WM_CLOSE, 0, 0}};
  // The comparison below takes the first four entries, so there must be that many; destroying the
  // window may record more after them.
  ASSERT_GE(window_test::seen.size(), expected.size());
  EXPECT_EQ(std::vector<Seen>(window_test::seen.begin(), window_test::seen.begin() + 4), expected);
  // The click has destroyed the window, so there is no DestroyWindow at the end of this test.
  EXPECT_FALSE(IsWindow(window));
}

} // namespace
