// The list arithmetic: rows, visible rows, scroll range and places.
#include "image_layout.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests a 400-pixel-wide client holding `count` equal square images; what a test doesn't
// pass is fixed here, so expected values below rest on these constants. The right edge of 52 in
// `saveToRect`, for instance, lies 5 left of the x of 57 expected for the Save to field.
LayoutInput input(int count, int size, int clientHeight, bool group, int textHeight = 16) {
  LayoutInput in;
  in.clientWidth = 400;
  in.clientHeight = clientHeight;
  in.textHeight = textHeight;
  in.editHeight = 24;
  in.group = group;
  in.saveToRect = {5, 1000, 52, 0};
  in.images.assign(static_cast<size_t>(count), ImageSize{size, size});
  return in;
}

TEST(LayoutTest, SmallIconsGetRowsOfTwoTextLines) {
  const LayoutResult out = computeLayout(input(2, 16, 300, false));
  // Two text lines of 16 plus 10 make 42, more than the 16-pixel image needs.
  EXPECT_EQ(out.rowHeight, 42);
  // A 16-pixel image is centred in the 32-pixel row area.
  EXPECT_EQ(out.rows[0].imageRect.top, 32 + 8);
}

TEST(LayoutTest, ItemsLayoutScrolledToTheEndEndsTenPixelsAboveTheBottom) {
  LayoutInput in = input(32, 64, 300, false);
  LayoutResult out = computeLayout(in);
  // Here the image decides the height: 64 + 10 = 74. Four such rows take 296 of the 300 pixels,
  // and 32 rows less 4 visible leave 28 as the last scroll position.
  EXPECT_EQ(out.rowHeight, 74);
  EXPECT_EQ(out.visibleRows, 4);
  EXPECT_TRUE(out.scrollBarShown);
  EXPECT_EQ(out.scrollRangeMax, 28);
  EXPECT_EQ(out.rows[0].imageRect.top, 32); // below the headings
  const auto end = scrollTarget(7, 0, 0, out.visibleRows, out.totalRows);
  ASSERT_EQ(end, 28);
  // The places follow `scrollPos`, so the layout has to be computed again after the position
  // changes.
  in.scrollPos = *end;
  out = computeLayout(in);
  EXPECT_EQ(out.rows.back().imageRect.bottom + 10 + 10, 300);
  EXPECT_EQ(out.rows.back().imageRect.left, 120);
  EXPECT_EQ(out.rows.back().sizeTextRect, (LayoutRect{64 + 130, out.rows.back().imageRect.top, 400,
                                                      out.rows.back().imageRect.bottom}));
}

TEST(LayoutTest, GroupLayoutThatFillsTheAreaEndsAtTheBottomAndOneThatFitsStartsAtTheTop) {
  // Three images and room for exactly four rows (three plus Save to).
  LayoutResult out = computeLayout(input(3, 32, 4 * 42, true));
  EXPECT_EQ(out.totalRows, 4);
  EXPECT_FALSE(out.scrollBarShown);
  // The centring term is 0 for a 32-pixel image, so the last image starts at 116 and its row ends
  // at 158, ten above the client's 168.
  EXPECT_EQ(out.rows.back().imageRect.top - (32 - 32) / 2 + 42, 4 * 42 - 10);
  out = computeLayout(input(3, 32, 10 * 42, true));
  EXPECT_EQ(out.saveToEdit, (LayoutPoint{57, 12}));
  EXPECT_EQ(out.rows[0].imageRect.top, 42);
  EXPECT_EQ(out.rows[0].control, (LayoutPoint{32 + 20, 42 + 6}));
}

TEST(LayoutTest, FramesSurroundTheImage) {
  const LayoutResult out = computeLayout(input(1, 32, 400, true));
  const LayoutRect r = out.rows[0].imageRect;
  // Outer points lie 2 pixels out and inner ones 1. Index 0 is bottom left, 1 bottom right, 2 top
  // right and 3 top left.
  EXPECT_EQ(out.rows[0].outerFrame[0], (LayoutPoint{r.left - 2, r.bottom + 2}));
  EXPECT_EQ(out.rows[0].outerFrame[2], (LayoutPoint{r.right + 2, r.top - 2}));
  EXPECT_EQ(out.rows[0].innerFrame[1], (LayoutPoint{r.right + 1, r.bottom + 1}));
  EXPECT_EQ(out.rows[0].innerFrame[3], (LayoutPoint{r.left - 1, r.top - 1}));
}

TEST(LayoutTest, ItemsThenGroupPutsSaveToAtOneHundredTwentyFive) {
  const LayoutResult items = computeLayout(input(2, 32, 400, false));
  LayoutInput in = input(2, 32, 400, true);
  // The group layout takes the field's x from the rectangle handed in, so the one left by the
  // Items layout gives 125 instead of 57.
  in.saveToRect = items.saveToRect;
  EXPECT_EQ(computeLayout(in).saveToEdit.x, 125);
}

TEST(LayoutTest, ScrollRequests) {
  struct Case {
    int request, thumb, pos, visible, total;
    std::optional<int32_t> target;
  };
  // With 4 of 10 rows visible the last position is 6: a page down from 3 would reach 7 and is held
  // at 6, as is a thumb at 99. An empty target means no move, as when all 3 rows fit or the list
  // is already at the top.
  const Case cases[] = {
      {0, 0, 3, 4, 10, 2},  {1, 0, 3, 4, 10, 4}, {2, 0, 3, 4, 10, 0},  {3, 0, 3, 4, 10, 6},
      {4, 5, 3, 4, 10, 5},  {6, 0, 3, 4, 10, 0}, {7, 0, 3, 4, 10, 6},  {5, 5, 3, 4, 10, {}},
      {8, 0, 3, 4, 10, {}}, {1, 0, 0, 4, 3, {}}, {0, 0, 0, 4, 10, {}}, {4, 99, 0, 4, 10, 6},
  };
  for (const Case &c : cases)
    EXPECT_EQ(scrollTarget(c.request, c.thumb, c.pos, c.visible, c.total), c.target)
        << "request " << c.request << " at " << c.pos;
}

} // namespace
