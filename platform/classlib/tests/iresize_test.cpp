// Resize events: the size before and after each change, and a handler
// that sizes the window back.
#include "iframe.hpp"
#include "iresize.hpp"
#include "window_test_support.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Sizes : IResizeHandler {
  bool windowResize(IResizeEvent &event) override {
    seen.push_back({event.oldSize(), event.newSize()});
    if (limit != 0 && event.newSize().height() > limit) {
      const IPoint at = event.window()->rect().minPoint();
      event.window()->moveSizeTo(IRectangle(
          at, IPoint(at.x() + event.oldSize().width(), at.y() + event.oldSize().height())));
      return true;
    }
    return false;
  }
  std::vector<std::pair<ISize, ISize>> seen;
  long limit = 0;
};

TEST(Resizes, EachChangeCarriesTheSizeBeforeAndAHandlerMaySizeItBack) {
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  Sizes sizes;
  sizes.handleEventsFor(&frame);
  sizes.noteSize(&frame);
  frame.moveSizeTo(rect(0, 0, 400, 350));
  ASSERT_EQ(sizes.seen.size(), 1u);
  EXPECT_EQ(sizes.seen[0].first, ISize(400, 300));
  EXPECT_EQ(sizes.seen[0].second, ISize(400, 350));
  // Past the limit the handler puts the old size back: the next change
  // starts from it.
  sizes.limit = 360;
  frame.moveSizeTo(rect(0, 0, 400, 500));
  EXPECT_EQ(frame.size(), ISize(400, 350));
  sizes.limit = 0;
  frame.moveSizeTo(rect(0, 0, 300, 200));
  EXPECT_EQ(sizes.seen.back().first, ISize(400, 350));
  EXPECT_EQ(sizes.seen.back().second, ISize(300, 200));
  sizes.stopHandlingEventsFor(&frame);
}

} // namespace
