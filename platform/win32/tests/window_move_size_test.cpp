// Moving and sizing top-level windows with the pointer: the title bar drags
// the window by the pointer's travel, a sizing border or corner sizes it from
// its side, Esc puts it back; the maximise button and a double click on the
// title bar maximise and restore.
#include "win32/window_hooks.h"
#include "window_test_support.h"

#include <algorithm>

using window_test::make_window;
using window_test::pump;

namespace {

bool rect_is(const RECT &r, const RECT &want) {
  return r.left == want.left && r.top == want.top && r.right == want.right &&
         r.bottom == want.bottom;
}

std::string text_of(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

RECT window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

ORX_INPUT mouse(DWORD type, HWND window, LONG x, LONG y) {
  return ORX_INPUT{type, window, x, y, type == ORX_INPUT_MOUSE_MOVE ? 0u : ORX_BUTTON_LEFT, 0};
}

ORX_INPUT key(DWORD type, HWND window, UINT vk) { return ORX_INPUT{type, window, 0, 0, 0, vk}; }

// A press at X, Y of the window (window coordinates: the client lies at
// 3, 22 of an overlapped window without a menu), moves by DX, DY in two steps
// and a release there; with ESCAPE, Esc comes before the release.
std::vector<ORX_INPUT> drag(HWND window, int x, int y, int dx, int dy, bool escape = false) {
  const int cx = x - 3, cy = y - 22;
  std::vector<ORX_INPUT> inputs = {mouse(ORX_INPUT_BUTTON_DOWN, window, cx, cy),
                                   mouse(ORX_INPUT_MOUSE_MOVE, window, cx + dx / 2, cy + dy / 2),
                                   mouse(ORX_INPUT_MOUSE_MOVE, window, cx + dx, cy + dy)};
  if (escape) {
    inputs.push_back(key(ORX_INPUT_KEY_DOWN, window, VK_ESCAPE));
    inputs.push_back(key(ORX_INPUT_KEY_UP, window, VK_ESCAPE));
  }
  inputs.push_back(mouse(ORX_INPUT_BUTTON_UP, window, cx + dx, cy + dy));
  return inputs;
}

void send(const std::vector<ORX_INPUT> &inputs) {
  ASSERT_EQ(OrxSendInput(static_cast<UINT>(inputs.size()), inputs.data()), inputs.size());
  pump();
}

const window_test::Seen *last_of(HWND window, UINT message) {
  const auto &seen = window_test::seen;
  auto it = std::find_if(seen.rbegin(), seen.rend(), [&](const window_test::Seen &s) {
    return s.window == window && s.message == message;
  });
  return it == seen.rend() ? nullptr : &*it;
}

HWND overlapped(int x, int y, int width, int height) {
  HWND window = make_window("Moved", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height);
  pump();
  window_test::seen.clear();
  return window;
}

// The title bar's press starts SC_MOVE; each move places the window by the
// pointer's travel (WM_MOVE with the window's new place), the release ends
// it and gives the capture back.
TEST(WindowMoveSize, DraggingTheTitleBarMovesTheWindowByTheTravel) {
  window_test::clear();
  HWND window = overlapped(100, 100, 200, 100);
  send(drag(window, 100, 10, 50, 30));
  EXPECT_TRUE(rect_is(window_rect(window), RECT{150, 130, 350, 230}))
      << text_of(window_rect(window));
  const auto *command = last_of(window, WM_SYSCOMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wparam, static_cast<WPARAM>(SC_MOVE | HTCAPTION));
  EXPECT_EQ(command->lparam, MAKELPARAM(200, 110));
  const auto *moved = last_of(window, WM_MOVE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->lparam, MAKELPARAM(150, 130));
  EXPECT_EQ(last_of(window, WM_SIZE), nullptr) << "a move keeps the size";
  EXPECT_EQ(GetCapture(), nullptr);
  // The next drag starts from where the window now is.
  send(drag(window, 100, 10, -20, 5));
  EXPECT_TRUE(rect_is(window_rect(window), RECT{130, 135, 330, 235}))
      << text_of(window_rect(window));
  DestroyWindow(window);
}

TEST(WindowMoveSize, EscDuringADragPutsTheWindowBack) {
  window_test::clear();
  HWND window = overlapped(100, 100, 300, 200);
  struct Case {
    const char *name;
    int x, y;
  };
  const Case cases[] = {{"title bar", 100, 10}, {"bottom right corner", 298, 198}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    window_test::seen.clear();
    send(drag(window, c.x, c.y, 40, 25, true));
    EXPECT_TRUE(rect_is(window_rect(window), RECT{100, 100, 400, 300}))
        << text_of(window_rect(window));
    EXPECT_TRUE(last_of(window, WM_MOVE) || last_of(window, WM_SIZE))
        << "the window followed the pointer before Esc";
    EXPECT_EQ(GetCapture(), nullptr);
  }
  DestroyWindow(window);
}

// Each side and corner of a 300 x 200 window at 100, 100 dragged by 20, 15:
// the sides it names move, the others stay; WM_SIZE gives the new client.
TEST(WindowMoveSize, EachBorderAndCornerSizesFromItsSide) {
  window_test::clear();
  struct Case {
    const char *name;
    int x, y;
    WPARAM side;
    RECT after;
  };
  const Case cases[] = {
      {"left", 1, 100, WMSZ_LEFT, {120, 100, 400, 300}},
      {"right", 298, 100, WMSZ_RIGHT, {100, 100, 420, 300}},
      {"top", 150, 1, WMSZ_TOP, {100, 115, 400, 300}},
      {"bottom", 150, 198, WMSZ_BOTTOM, {100, 100, 400, 315}},
      {"top left", 1, 1, WMSZ_TOPLEFT, {120, 115, 400, 300}},
      {"top right", 298, 1, WMSZ_TOPRIGHT, {100, 115, 420, 300}},
      {"bottom left", 1, 198, WMSZ_BOTTOMLEFT, {120, 100, 400, 315}},
      {"bottom right", 298, 198, WMSZ_BOTTOMRIGHT, {100, 100, 420, 315}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = overlapped(100, 100, 300, 200);
    send(drag(window, c.x, c.y, 20, 15));
    EXPECT_TRUE(rect_is(window_rect(window), c.after)) << text_of(window_rect(window));
    const auto *command = last_of(window, WM_SYSCOMMAND);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->wparam, SC_SIZE + c.side);
    const auto *size = last_of(window, WM_SIZE);
    ASSERT_NE(size, nullptr);
    const LONG width = c.after.right - c.after.left, height = c.after.bottom - c.after.top;
    EXPECT_EQ(size->lparam, MAKELPARAM(width - 6, height - 25));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, width - 6);
    EXPECT_EQ(client.bottom, height - 25);
    DestroyWindow(window);
  }
}

// Dragged far inwards, a window keeps room for its title bar's buttons: the
// border 3 each side, 2 pixels and five places of a 15 pixel button with its
// 2 pixel gap (system menu, minimise, maximise, close and one for the
// title); and the title bar's height with the borders. The side dragged
// stops, the opposite one stays.
TEST(WindowMoveSize, SizingStopsAtTheSmallestSizeTheTitleBarNeeds) {
  window_test::clear();
  const LONG smallest = 3 + 3 + 4 + 5 * 17, lowest = 3 + 19 + 3;
  HWND window = overlapped(100, 100, 300, 200);
  send(drag(window, 298, 198, -400, -400));
  EXPECT_TRUE(rect_is(window_rect(window), RECT{100, 100, 100 + smallest, 100 + lowest}))
      << text_of(window_rect(window));
  DestroyWindow(window);
  window = overlapped(100, 100, 300, 200);
  send(drag(window, 1, 1, 400, 400));
  EXPECT_TRUE(rect_is(window_rect(window), RECT{400 - smallest, 300 - lowest, 400, 300}))
      << text_of(window_rect(window));
  DestroyWindow(window);
}

// A click on the maximise button fills the screen; a second one, or
// SC_RESTORE, gives the rectangle before back. A double click on the title
// bar does the same.
TEST(WindowMoveSize, MaximiseAndRestoreByButtonDoubleClickAndCommand) {
  window_test::clear();
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const RECT normal{100, 100, 300, 200};
  HWND window = overlapped(100, 100, 200, 100);
  // The maximise button's middle is at 170, 10 of the window.
  const std::vector<ORX_INPUT> button = {mouse(ORX_INPUT_BUTTON_DOWN, window, 167, -12),
                                         mouse(ORX_INPUT_BUTTON_UP, window, 167, -12)};
  send(button);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(rect_is(window_rect(window), screen)) << text_of(window_rect(window));
  const auto *size = last_of(window, WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->lparam, MAKELPARAM(screen.right - 6, screen.bottom - 25));
  // A maximised window does not move by its title bar.
  send(drag(window, 100, 10, 30, 30));
  EXPECT_TRUE(rect_is(window_rect(window), screen)) << text_of(window_rect(window));
  // The button now sits at the screen's right end.
  const LONG right = screen.right - 30 - 3;
  send({mouse(ORX_INPUT_BUTTON_DOWN, window, right, -12),
        mouse(ORX_INPUT_BUTTON_UP, window, right, -12)});
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_TRUE(rect_is(window_rect(window), normal)) << text_of(window_rect(window));
  const auto *command = last_of(window, WM_SYSCOMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wparam, static_cast<WPARAM>(SC_RESTORE));

  const std::vector<ORX_INPUT> twice = {
      mouse(ORX_INPUT_BUTTON_DOWN, window, 97, -12), mouse(ORX_INPUT_BUTTON_UP, window, 97, -12),
      mouse(ORX_INPUT_BUTTON_DOWN, window, 97, -12), mouse(ORX_INPUT_BUTTON_UP, window, 97, -12)};
  window_test::seen.clear();
  send(twice);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(rect_is(window_rect(window), screen)) << text_of(window_rect(window));
  EXPECT_NE(last_of(window, WM_NCLBUTTONDBLCLK), nullptr);
  send(twice);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_TRUE(rect_is(window_rect(window), normal)) << text_of(window_rect(window));

  SendMessageA(window, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(rect_is(window_rect(window), screen));
  SendMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(rect_is(window_rect(window), normal)) << text_of(window_rect(window));
  DestroyWindow(window);
}

// A window without a maximise button is not maximised by a double click on
// its title bar, and one without a sizing border is not sized by its edge.
TEST(WindowMoveSize, FixedWindowsKeepTheirSize) {
  window_test::clear();
  HWND window =
      make_window("", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 100);
  pump();
  const int edge = GetSystemMetrics(SM_CXDLGFRAME);
  const LONG cx = 100 - edge, cy = 10 - edge - 19;
  send({mouse(ORX_INPUT_BUTTON_DOWN, window, cx, cy), mouse(ORX_INPUT_BUTTON_UP, window, cx, cy),
        mouse(ORX_INPUT_BUTTON_DOWN, window, cx, cy), mouse(ORX_INPUT_BUTTON_UP, window, cx, cy)});
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_TRUE(rect_is(window_rect(window), RECT{100, 100, 300, 200}))
      << text_of(window_rect(window));
  const LONG bx = 199 - edge, by = 50 - edge - 19;
  send({mouse(ORX_INPUT_BUTTON_DOWN, window, bx, by),
        mouse(ORX_INPUT_MOUSE_MOVE, window, bx + 30, by),
        mouse(ORX_INPUT_BUTTON_UP, window, bx + 30, by)});
  EXPECT_TRUE(rect_is(window_rect(window), RECT{100, 100, 300, 200}))
      << text_of(window_rect(window));
  DestroyWindow(window);
}

} // namespace

// The window manager's close button asks as the system menu's Close does:
// WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE; a disabled window is not asked.
TEST(WindowMoveSize, TheScreensCloseSendsTheSystemCommandThenTheClose) {
  window_test::clear();
  HWND window = overlapped(100, 100, 200, 100);
  const ORX_INPUT close{ORX_INPUT_CLOSE, window, 0, 0, 0, 0};
  ASSERT_EQ(OrxSendInput(1, &close), 1u);
  pump();
  const auto *command = last_of(window, WM_SYSCOMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wparam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
  const auto &seen = window_test::seen;
  const auto at = [&](UINT message) {
    return std::find_if(seen.begin(), seen.end(), [&](const window_test::Seen &s) {
      return s.window == window && s.message == message;
    });
  };
  ASSERT_NE(at(WM_CLOSE), seen.end());
  EXPECT_LT(at(WM_SYSCOMMAND), at(WM_CLOSE));
  window_test::seen.clear();
  EnableWindow(window, FALSE);
  EXPECT_EQ(OrxSendInput(1, &close), 0u);
  pump();
  EXPECT_EQ(last_of(window, WM_SYSCOMMAND), nullptr);
  EXPECT_EQ(last_of(window, WM_CLOSE), nullptr);
  EnableWindow(window, TRUE);
  DestroyWindow(window);
}

// A move or a size by the window manager places the window as SetWindowPos
// does: WM_MOVE with the new place, WM_SIZE with the client's new size.
TEST(WindowMoveSize, AMoveOrSizeOnTheScreenPlacesTheWindow) {
  window_test::clear();
  struct Case {
    const char *name;
    RECT placed;
    bool moves, sizes;
  };
  const Case cases[] = {{"moved", {150, 120, 350, 220}, true, false},
                        {"sized", {150, 120, 450, 320}, false, true},
                        {"both", {10, 20, 110, 220}, true, true}};
  HWND window = overlapped(100, 100, 200, 100);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    window_test::seen.clear();
    ASSERT_TRUE(OrxScreenPlaced(window, &c.placed));
    pump();
    EXPECT_TRUE(rect_is(window_rect(window), c.placed)) << text_of(window_rect(window));
    const auto *moved = last_of(window, WM_MOVE);
    EXPECT_EQ(moved != nullptr, c.moves);
    if (moved) {
      EXPECT_EQ(moved->lparam, MAKELPARAM(c.placed.left, c.placed.top));
    }
    const auto *sized = last_of(window, WM_SIZE);
    EXPECT_EQ(sized != nullptr, c.sizes);
    if (sized) {
      EXPECT_EQ(sized->lparam, MAKELPARAM(c.placed.right - c.placed.left - 6,
                                          c.placed.bottom - c.placed.top - 25));
    }
  }
  DestroyWindow(window);
}
