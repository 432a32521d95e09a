// Without a display the presenter shows nothing: Qt runs offscreen and makes
// no screen window, and a window still draws into its image.
#include "gdi/presenter.h"
#include "win32/gdi.h"
#include "windows.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

HWND make_window(const char *title) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrxHeadlessTest";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "OrxHeadlessTest", title, WS_OVERLAPPED | WS_VISIBLE, 20, 30, 160, 90,
                         nullptr, nullptr, nullptr, nullptr);
}

TEST(Headless, NothingIsShownWithoutADisplay) {
  HWND window = make_window("Headless");
  ASSERT_NE(window, nullptr);
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
    DispatchMessageA(&m);
  EXPECT_FALSE(win32::gdi::presenter_active());
  EXPECT_FALSE(win32::gdi::presenter_call([] {}));
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_TRUE(QGuiApplication::topLevelWindows().isEmpty());
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  ReleaseDC(window, dc);
  DestroyWindow(window);
}

} // namespace
