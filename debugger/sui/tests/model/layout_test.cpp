// The layout arithmetic of the source text control against the values an
// independent script works out from the same rules.
#include "views/source_text_layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the rules script as a child process, reads one case of whole numbers per output line, and
// replays each case through the layout and its scroll bar arithmetic. The other tests check fixed
// numbers for scaled scroll bars, cursor and column moves, and points in the view. The case list
// comes back empty when the pipe cannot be opened, so its size has to be checked before the loop.
// ORX_SOURCE_DIR must be set in the environment, because the script's path starts with it.
std::vector<std::vector<long>> expectedCases() {
  const std::string script =
      std::string(std::getenv("ORX_SOURCE_DIR")) + "/debugger/sui/tests/model/layout_expected.py";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(("/usr/bin/python3 " + script).c_str(), "r"),
                                              pclose);
  std::vector<std::vector<long>> cases;
  if (!pipe)
    return cases;
  char line[512];
  // A case has to fit in 511 characters, because fgets would deliver a longer line in pieces and
  // each piece would be stored as a case of its own.
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::istringstream in(line);
    std::vector<long> values;
    for (long v = 0; in >> v;)
      values.push_back(v);
    cases.push_back(values);
  }
  return cases;
}

TEST(Layout, AgreesWithTheScriptedRules) {
  const auto cases = expectedCases();
  // Without this bound a script that did not run would give no cases, and the loop would pass
  // without checking anything.
  ASSERT_GT(cases.size(), 400u);
  for (const auto &c : cases) {
    // Columns 0 to 10 are the inputs, 11 to 24 the 14 expected results in the order in which got
    // lists them.
    ASSERT_EQ(c.size(), 25u);
    const long h = c[0], w = c[1];
    const bool prop = c[2] != 0;
    SourceTextMetrics metrics;
    metrics.charHeight = h;
    metrics.averageWidth = w;
    // Proportional type reaches the layout only through this function: with w = 8, ten zeros
    // measure 83 instead of 80.
    metrics.zerosWidth = [w, prop](long n) { return n * w + (prop ? n / 3 : 0); };
    SourceTextLayout layout;
    layout.setRanges(int32_t(c[3]), int32_t(c[4]), int32_t(c[5]));
    layout.firstLine = int32_t(c[8]);
    layout.firstColumn = int32_t(c[9]);
    layout.cursorLine = int32_t(c[10]);
    layout.layout(int32_t(c[6]), int32_t(c[7]), metrics);
    const int32_t scale = SourceTextLayout::scrollScale(layout.minLine, layout.maxLine);
    const SourceTextLayout::Bar bar = SourceTextLayout::scrollBar(
        layout.minLine, layout.maxLine, layout.firstLine, layout.lastLine, scale);
    const std::vector<long> got = {layout.firstLine,
                                   layout.lastLine,
                                   layout.partialRow,
                                   layout.firstColumn,
                                   layout.lastColumn,
                                   layout.prefixRight,
                                   layout.textLeft,
                                   layout.textWidth,
                                   layout.linePitch,
                                   layout.proportional ? 1 : 0,
                                   scale,
                                   bar.high,
                                   bar.visible,
                                   bar.thumb};
    EXPECT_EQ(got, std::vector<long>(c.begin() + 11, c.end()))
        << "H=" << h << " W=" << w << " prop=" << prop << " lines=" << c[3] << " record=" << c[4]
        << " prefix=" << c[5] << " size=" << c[6] << "x" << c[7] << " first=" << c[8]
        << " column=" << c[9] << " cursor=" << c[10];
  }
}

TEST(Layout, SeventyThousandLinesScaleByThree) {
  EXPECT_EQ(SourceTextLayout::scrollScale(1, 70000), 3);
  const SourceTextLayout::Bar bar = SourceTextLayout::scrollBar(1, 70000, 30001, 30024, 3);
  EXPECT_EQ(bar.high, 23334);
  EXPECT_EQ(bar.thumb, 10000);
  EXPECT_EQ(bar.visible, 8);
}

TEST(Layout, CursorAndColumnMoves) {
  SourceTextLayout layout;
  layout.setRanges(100, 90, 10);
  layout.firstLine = 1;
  layout.lastLine = 20;
  layout.cursorLine = 50;
  layout.scrollToCursor(true);
  EXPECT_EQ(layout.firstLine, 47);
  EXPECT_EQ(layout.lastLine, 66);
  layout.cursorLine = 99;
  layout.scrollToCursor(false);
  EXPECT_EQ(layout.firstLine, 81);
  EXPECT_EQ(layout.lastLine, 100);

  layout.firstColumn = 0;
  layout.lastColumn = 29;
  // A record of 90 less the prefix of 10 leaves columns 0 to 79, so the 30 columns wanted from 70
  // on are cut to ten.
  layout.setFirstColumn(70);
  EXPECT_EQ(layout.firstColumn, 70);
  EXPECT_EQ(layout.lastColumn, 79);
  EXPECT_FALSE(layout.showColumns(72, 75));
  EXPECT_FALSE(layout.showColumns(10, 95)); // past the last column
  layout.setFirstColumn(0);
  // Widens the view to 30 columns again by hand, since the move to column 70 had left only ten.
  layout.lastColumn = 29;
  // The view moves just far enough to end at column 45: 45 - 30 + 1 = 16.
  EXPECT_TRUE(layout.showColumns(40, 45));
  EXPECT_EQ(layout.firstColumn, 16);
  EXPECT_EQ(layout.lastColumn, 45);
  EXPECT_TRUE(layout.showColumns(2, 70)); // wider than the view: cut
  EXPECT_EQ(layout.firstColumn, 2);
  EXPECT_EQ(layout.lastColumn, 31);
}

TEST(Layout, PointsRowsAndAreas) {
  SourceTextLayout layout;
  layout.setRanges(40, 80, 6);
  SourceTextMetrics metrics{16, 8, [](long n) { return n * 8; }};
  layout.firstLine = 10;
  layout.layout(600, 300, metrics);
  EXPECT_EQ(layout.rowAt(0), 1);
  EXPECT_EQ(layout.rowAt(31), 2);
  EXPECT_EQ(layout.lineAt(40), 12);
  // The pixel at textLeft itself still belongs to the prefix.
  EXPECT_EQ(layout.hitTest(layout.textLeft, 5), SourceTextLayout::prefixArea);
  EXPECT_EQ(layout.hitTest(layout.textLeft + 1, 5), SourceTextLayout::textArea);
  EXPECT_EQ(layout.hitTest(100, 16 * 35), SourceTextLayout::outside);
  const SourceTextLayout::Span row = layout.rowOf(12);
  EXPECT_EQ(row.top, 32);
  EXPECT_EQ(row.bottom, 48);
}

} // namespace
