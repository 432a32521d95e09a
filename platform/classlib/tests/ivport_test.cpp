// The view port: its child fills it, keeps its minimum size beyond it and
// scrolls only within what the child's size allows; the spin handler.
#include "iframe.hpp"
#include "ivport.hpp"
#include "window_test_support.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ViewPort, ChildFillsAndScrollsWithinItsSize) {
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 600, 400), IFrameWindow::noStyle};
  IViewPort port(10, &frame, &frame);
  IMultiCellCanvas page(11, &port, &port);
  page.setMinimumSize(ISize(300, 500));
  port.moveSizeTo(rect(0, 0, 400, 200));
  // Wider than the page's minimum: the page takes the port's width.
  EXPECT_EQ(port.viewWindowSize(), ISize(400, 500));
  EXPECT_EQ(placed(page), rect(0, 0, 400, 500));
  port.scrollTo(IPoint(50, 120));
  EXPECT_EQ(port.scrollPosition(), IPoint(0, 120));
  EXPECT_EQ(placed(page), rect(0, -120, 400, 380));
  port.scrollTo(IPoint(0, 900));
  EXPECT_EQ(port.scrollPosition(), IPoint(0, 300));
  port.scrollTo(IPoint(-5, -5));
  EXPECT_EQ(placed(page), rect(0, 0, 400, 500));
}

TEST(ViewPort, WithoutChildNothingHappens) {
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 600, 400), IFrameWindow::noStyle};
  IViewPort port(10, &frame, &frame);
  port.moveSizeTo(rect(0, 0, 100, 100));
  EXPECT_EQ(port.viewWindowSize(), ISize());
  EXPECT_EQ(port.scrollTo(IPoint(10, 10)).scrollPosition(), IPoint(0, 0));
}

} // namespace

#include "ilistctl.hpp"
#include "ispinhdr.hpp"

namespace {

struct Spins : ISpinHandler {
  int ended = 0;
  bool spinEnded(IEvent &) override {
    ++ended;
    return false;
  }
};

TEST(SpinHandler, TextSpinMovesReachIt) {
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 600, 400), IFrameWindow::noStyle};
  ITextSpinButton spin(20, &frame, &frame);
  IEntryField field(21, &frame, &frame);
  Spins spins;
  spin.setItems({"A", "B"});
  spins.handleEventsFor(&spin);
  spins.handleEventsFor(&field);
  spin.spinTo(1);
  EXPECT_EQ(spins.ended, 1);
  // A plain entry field's change is no spin.
  field.sendEvent(IEntryField::changedEvent, 21);
  EXPECT_EQ(spins.ended, 1);
  spins.stopHandlingEventsFor(&spin);
  spins.stopHandlingEventsFor(&field);
}

} // namespace
