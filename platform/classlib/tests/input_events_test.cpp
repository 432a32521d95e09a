// Keyboard and mouse events: the one virtual-key table, the key-state flag
// of releases, and mouse points turned to y from the bottom.
#include "iframe.hpp"
#include "ikeyboard.hpp"
#include "imouse.hpp"
#include "ivkeys.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the lookup with its shift and extended variants, then the fixed numbers, then each pair
// of table rows for a repeated core key. A key pressed with another modifier state belongs in the
// lookup and not in a second row.
TEST(VirtualKeys, TableGivesTheNumbersTheCallersTest) {
  using namespace IVirtualKeys;
  // One lookup and its result. Shift turns tab into backTab, and the extended flag, which Windows
  // sets for Enter on the numeric keypad, turns newLine into enter. A letter such as 'A' gives
  // noKey, since it is reported as a character.
  struct Case {
    uint32_t core;
    bool shift, extended;
    VirtualKey expected;
  } cases[] = {
      {VK_TAB, false, false, tab},        {VK_TAB, true, false, backTab},
      {VK_BACK, false, false, backSpace}, {VK_RETURN, false, false, newLine},
      {VK_RETURN, false, true, enter},    {VK_DELETE, false, false, deleteKey},
      {VK_HOME, false, false, home},      {VK_END, false, false, end},
      {VK_NEXT, false, false, pageDown},  {VK_UP, false, false, up},
      {VK_DOWN, false, false, down},      {0x78, false, false, f9},
      {VK_F12, false, false, f12},        {'A', false, false, noKey},
  };
  // The core key is streamed into the message so that a failure tells which row it came from.
  for (const Case &c : cases)
    EXPECT_EQ(fromCoreKey(c.core, c.shift, c.extended), c.expected) << c.core;
  // The numbers other windows rely on.
  EXPECT_EQ(tab, 1u);
  EXPECT_EQ(backTab, 2u);
  EXPECT_EQ(backSpace, 3u);
  EXPECT_EQ(newLine, 5u);
  EXPECT_EQ(enter, 6u);
  EXPECT_EQ(deleteKey, 11u);
  EXPECT_EQ(up, 18u);
  EXPECT_EQ(down, 19u);
  EXPECT_EQ(f9, 32u);
  EXPECT_EQ(f12, 35u);
  // Each core key appears once.
  for (size_t i = 0; i < std::size(table); ++i)
    for (size_t j = i + 1; j < std::size(table); ++j)
      EXPECT_NE(table[i].coreKey, table[j].coreKey);
}

// Logs both kinds of key event in one list, so a test can compare their order as well as their
// content.
struct Keys : IKeyboardHandler {
  bool virtualKeyPress(IKeyboardEvent &event) override {
    seen.push_back("key " + std::to_string(event.virtualKey()) +
                   (event.isUpTransition() ? " up" : "") + (event.isCtrlDown() ? " ctrl" : ""));
    // Only the up key is reported as handled; the other virtual keys are logged and passed on.
    return event.virtualKey() == IVirtualKeys::up;
  }
  bool characterKeyPress(IKeyboardEvent &event) override {
    seen.push_back(std::string("char ") + event.character());
    return true;
  }
  std::vector<std::string> seen;
};

// A key has no mouse point, so both coordinates are 0 and the key code goes in the last argument.
void key(HWND window, UINT code, DWORD type) { send_input(type, window, 0, 0, code); }

TEST(KeyboardEvents, PressesReleasesCharactersAndCtrl) {
  IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 200, 100),
                     IFrameWindow::noStyle | IFrameWindow::visible);
  Keys keys;
  keys.handleEventsFor(&frame);
  // Key input goes to the window with the focus, so the frame must have it before the first key is
  // sent.
  frame.setFocus();
  key(frame.handle(), VK_UP, ORX_INPUT_KEY_DOWN);
  key(frame.handle(), VK_UP, ORX_INPUT_KEY_UP);
  key(frame.handle(), 'Q', ORX_INPUT_KEY_DOWN);
  key(frame.handle(), 'Q', ORX_INPUT_KEY_UP);
  key(frame.handle(), VK_CONTROL, ORX_INPUT_KEY_DOWN);
  key(frame.handle(), VK_BACK, ORX_INPUT_KEY_DOWN);
  key(frame.handle(), VK_BACK, ORX_INPUT_KEY_UP);
  key(frame.handle(), VK_CONTROL, ORX_INPUT_KEY_UP);
  // The letter gives just "char q": no virtual key, nothing on release, and lower case because
  // shift is up. The ctrl flag already counts the key being handled, so pressing Ctrl logs "key 9
  // ctrl" and releasing it logs "key 9 up".
  EXPECT_EQ(keys.seen, (std::vector<std::string>{"key 18", "key 18 up", "char q", "key 9 ctrl",
                                                 "key 3 ctrl", "key 3 up ctrl", "key 9 up"}));
}

// Pressing and releasing the button both arrive in mouseClicked; the action tells them apart.
struct Clicks : IMouseHandler {
  bool mouseClicked(IMouseEvent &event) override {
    points.push_back(event.mousePosition());
    actions.push_back(event.mouseAction());
    return true;
  }
  std::vector<IPoint> points;
  std::vector<IMouseEvent::MouseAction> actions;
};

TEST(MouseEvents, PointsCountFromTheBottomEdge) {
  IFrameWindow frame(1, nullptr, nullptr, rect(0, 0, 200, 100),
                     IFrameWindow::noStyle | IFrameWindow::visible);
  Clicks clicks;
  clicks.handleEventsFor(&frame);
  // send_input counts y from the top, while the event counts from the bottom. In a window 100
  // high, y 0 becomes 99 and y 99 becomes 0; x stays as it is.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 5, 0);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 7, 99);
  ASSERT_EQ(clicks.points.size(), 2u);
  // y_top = height - 1 - y_bottom.
  EXPECT_EQ(clicks.points[0], IPoint(5, 99));
  EXPECT_EQ(clicks.points[1], IPoint(7, 0));
  EXPECT_EQ(clicks.actions,
            (std::vector<IMouseEvent::MouseAction>{IMouseEvent::down, IMouseEvent::up}));
  // Flipping twice gives the start value again: 100 - 1 - 42 = 57, and 100 - 1 - 57 = 42.
  EXPECT_EQ(IMouseEvent::flipY(IMouseEvent::flipY(42, 100), 100), 42);
}

} // namespace
