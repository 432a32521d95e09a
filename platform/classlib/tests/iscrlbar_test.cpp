// Scroll bars: range, visible amount and box position kept within 32767;
// clicks on the arrows and the track and drags of the box reach the owner's
// scroll handler with the bar and the position.
#include "iframe.hpp"
#include "iscrlbar.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Scrolls : IScrollHandler {
  std::vector<std::string> seen;
  bool note(const char *what, IScrollEvent &event, bool handled = true) {
    seen.push_back(std::string(what) + " " + std::to_string(event.scrollBarId()) + " " +
                   std::to_string(event.newScrollBoxPosition()));
    return handled;
  }
  bool lineUp(IScrollEvent &e) override { return note("lineUp", e); }
  bool lineDown(IScrollEvent &e) override { return note("lineDown", e); }
  bool lineLeft(IScrollEvent &e) override { return note("lineLeft", e); }
  bool pageUp(IScrollEvent &e) override { return note("pageUp", e); }
  bool pageDown(IScrollEvent &e) override { return note("pageDown", e); }
  // The box events are left to the bar, which then moves its box.
  bool scrollBoxTrack(IScrollEvent &e) override { return note("track", e, false); }
  bool scrollBoxPositionChange(IScrollEvent &e) override { return note("position", e, false); }
};

class ScrollBars : public ::testing::Test {
protected:
  void SetUp() override { scrolls.handleEventsFor(&frame); }
  IFrameWindow frame{26502, nullptr, nullptr, rect(0, 0, 300, 216),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  Scrolls scrolls;
};

TEST_F(ScrollBars, ValuesStayWithin32767) {
  IScrollBar bar(880, &frame, &frame, rect(284, 0, 300, 200));
  // A 70,000-line file at scale 3: range [1, 70000 / 3 + 1].
  const long scale = (70000 - 1) / 32767 + 1;
  ASSERT_EQ(scale, 3);
  bar.setScrollableRange(IRange(1, 70000 / scale + 1));
  bar.setVisibleCount(40 / scale);
  bar.moveScrollBoxTo(30000 / scale);
  EXPECT_EQ(bar.scrollableRange(), IRange(1, 23334));
  EXPECT_EQ(bar.visibleCount(), 13);
  EXPECT_EQ(bar.scrollBoxPosition(), 10000);
  bar.moveScrollBoxTo(30000);
  EXPECT_EQ(bar.scrollBoxPosition(), 23334);
  // Unscaled values are cut at the bar's maximum.
  bar.setScrollableRange(IRange(0, 70000));
  bar.setVisibleCount(50000);
  bar.moveScrollBoxTo(40000);
  EXPECT_EQ(bar.scrollableRange(), IRange(0, 32767));
  EXPECT_EQ(bar.visibleCount(), 32767);
  EXPECT_EQ(bar.scrollBoxPosition(), 32767);
  bar.setScrollableRange(IRange(10, 5));
  EXPECT_EQ(bar.scrollableRange(), IRange(5, 10));
  EXPECT_EQ(bar.scrollBoxPosition(), 10);
}

TEST_F(ScrollBars, ArrowsTrackAndBoxReachTheOwner) {
  // 200 long, arrows 16 each, a track of 168; range 0 to 100 with 20
  // visible gives a box 168 * 20 / 120 = 28 long that moves in 140 pixels.
  IScrollBar bar(880, &frame, &frame, rect(284, 0, 300, 200));
  bar.setScrollableRange(IRange(0, 100));
  bar.setVisibleCount(20);
  bar.moveScrollBoxTo(50); // the box at 16 + 70 = 86 to 114
  EXPECT_EQ(bar.scrollBoxRect(), rect(0, 86, 16, 114));
  const auto press = [&](long y) {
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 290, y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 290, y);
  };
  press(5);
  press(195);
  press(50);
  press(150);
  EXPECT_EQ(bar.scrollBoxPosition(), 50); // line and page events move nothing themselves
  // Drag the box from its middle (y 100) 35 pixels up: it starts at 51,
  // 35 of 140 pixels, position 25.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 290, 100);
  send_input(ORX_INPUT_MOUSE_MOVE, frame.handle(), 290, 65);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 290, 65);
  EXPECT_EQ(scrolls.seen,
            (std::vector<std::string>{"lineUp 880 50", "lineDown 880 50", "pageUp 880 50",
                                      "pageDown 880 50", "track 880 25", "position 880 25"}));
  EXPECT_EQ(bar.scrollBoxPosition(), 25);
}

TEST_F(ScrollBars, HorizontalBarsGiveLeftAndRight) {
  IScrollBar bar(870, &frame, &frame, rect(0, 200, 284, 216), IScrollBar::horizontal);
  bar.setScrollableRange(IRange(1, 300));
  EXPECT_FALSE(bar.isVertical());
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 4, 208);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 4, 208);
  EXPECT_EQ(scrolls.seen, (std::vector<std::string>{"lineLeft 870 1"}));
}

} // namespace
