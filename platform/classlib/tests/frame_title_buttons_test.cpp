// A click on a system button of a frame's title bar: Close closes the frame,
// Maximize changes its state (restores a maximized frame), Minimize leaves
// it (nothing would bring it back on a display without a window manager),
// the system-menu box opens the system menu below it, whose chosen item is
// run and whose refused items are disabled.
#include "iframe.hpp"
#include "isysmenu.hpp"
#include "window_test_support.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace frame_title_buttons_test {

// The menus shown, and the answer given to them.
struct MenuScript {
  std::string items;
  POINT at{};
  int answer = 0;
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto &self = *static_cast<MenuScript *>(context);
    if (info->kind != ORX_MODAL_MENU)
      return 0;
    self.items = info->text;
    RECT r{};
    GetWindowRect(info->window, &r);
    self.at = POINT{r.left, r.top};
    return self.answer;
  }
};

class FrameTitleButtons : public ::testing::Test {
protected:
  void SetUp() override { OrxSetModalScript(MenuScript::run, &script); }
  void TearDown() override { OrxSetModalScript(nullptr, nullptr); }

  // The middle of system button SIGN (0 system menu, 1 minimise, 2
  // maximise, 3 close) as the title bar lays them out: boxes as high as the
  // bar less 4, 2 from its top; the system menu's at its left, then from
  // its right Close, Maximize and Minimize. The frame is WIDTH wide (its
  // width now when 0).
  POINT middle(int sign, long width = 0) {
    const ORX_FRAME_LOOK look{TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE};
    int border = 0;
    RECT caption{}, bar{};
    OrxFrameParts(&look, static_cast<int>(width ? width : frame.size().width()), FALSE, &border,
                  &caption, &bar);
    const int size = caption.bottom - caption.top - 4;
    const int y = caption.top + 2 + size / 2;
    const int right = caption.right - 2;
    const int lefts[] = {static_cast<int>(caption.left) + 2, right - 2 - 3 * size,
                         right - 2 - 2 * size, right - size};
    return POINT{lefts[sign] + size / 2, y};
  }
  void click(int sign) {
    const POINT p = middle(sign);
    SendMessageA(frame.handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(frame.handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    dispatch_all();
  }

  MenuScript script;
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(20, 30), IPoint(320, 230)),
                     IFrameWindow::defaultStyle | IFrameWindow::visible};
};

TEST_F(FrameTitleButtons, TheButtonsChangeTheFramesState) {
  const ORX_FRAME_LOOK look{TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE};
  RECT whole{};
  GetWindowRect(frame.handle(), &whole);
  static const UINT parts[] = {HTSYSMENU, HTMINBUTTON, HTMAXBUTTON, HTCLOSE};
  for (int sign = 0; sign < 4; ++sign) {
    const POINT p = middle(sign);
    EXPECT_EQ(
        OrxFrameHitTest(&look, whole.right - whole.left, whole.bottom - whole.top, FALSE, p.x, p.y),
        parts[sign])
        << sign;
  }
  const ORX_FRAME_LOOK plain{TRUE, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE};
  const POINT close = middle(3);
  EXPECT_EQ(OrxFrameHitTest(&plain, 300, 200, FALSE, close.x, close.y), UINT(HTCAPTION));
  click(1);
  EXPECT_FALSE(frame.isMinimized());
  click(2);
  EXPECT_TRUE(frame.isMaximized());
  click(2);
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_TRUE(IsWindow(frame.handle()));
  click(3);
  EXPECT_FALSE(IsWindow(frame.handle()));
}

TEST_F(FrameTitleButtons, TheSystemMenuOpensBelowItsBoxAndRunsItsChoice) {
  script.answer = ISystemMenu::idMaximize;
  RECT outer{};
  GetWindowRect(frame.handle(), &outer);
  click(0);
  EXPECT_EQ(script.items, "61728\t&Restore\n61472\tMi&nimize\n61488\tMa&ximize\n61536\t&Close\n")
      << script.items;
  const ORX_FRAME_LOOK look{TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE, FALSE};
  int border = 0;
  RECT caption{}, bar{};
  OrxFrameParts(&look, 300, FALSE, &border, &caption, &bar);
  EXPECT_EQ(script.at.x, outer.left + caption.left);
  EXPECT_EQ(script.at.y, outer.top + caption.bottom);
  EXPECT_TRUE(frame.isMaximized());
  // A refused item is disabled, and refused when chosen all the same.
  frame.restore();
  ISystemMenu(&frame).disableItem(ISystemMenu::idClose);
  script.answer = ISystemMenu::idClose;
  click(0);
  EXPECT_TRUE(IsWindow(frame.handle()));
}

} // namespace frame_title_buttons_test
