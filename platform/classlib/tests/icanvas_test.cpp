// Canvases against hand-computed layouts: the multi-cell grid with spans,
// expandable and fixed lines and its minimum size (and an overridden
// minimum-size calculation), the set canvas's row with margin and pad, and
// the split canvas's panes by percentage after a resize and a drag.
#include "icanvas.hpp"
#include "icontrol.hpp"
#include "iframe.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include <memory>
#include <vector>

namespace {

// The dialog client of the debugger's dialogs: its minimum size may be
// zeroed.
class DialogClient : public IMultiCellCanvas {
public:
  using IMultiCellCanvas::IMultiCellCanvas;
  int zeroMinimumSize = 0;

protected:
  ISize calcMinimumSize() const override {
    return zeroMinimumSize ? ISize(0, 0) : IMultiCellCanvas::calcMinimumSize();
  }
};

class Canvases : public ::testing::Test {
protected:
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 600, 400), IFrameWindow::noStyle};
};

// Each kind of canvas paints its background colour, the system's window
// colour until one is set; a label of the same colour on it does not show
// as a box, nor does a group box, which takes the canvas's colour.
TEST_F(Canvases, ACanvasPaintsItsBackgroundColour) {
  const auto shade = [](const IColor &c) { return rgb(c.redMix(), c.greenMix(), c.blueMix()); };
  IMultiCellCanvas grid(10, &frame, &frame, rect(0, 0, 200, 100));
  ISetCanvas set(11, &frame, &frame, rect(200, 0, 400, 100));
  ISplitCanvas split(12, &frame, &frame, ISplitCanvas::horizontalSplit, rect(400, 0, 600, 100));
  IMultiCellCanvas plain(13, &frame, &frame, rect(0, 100, 200, 200));
  ISetCanvas titled(14, &frame, &frame, rect(200, 100, 400, 200));
  titled.setText("Set");
  EXPECT_EQ(plain.backgroundColor(), IColor::fromRGBLong(GetSysColor(COLOR_WINDOW)));
  grid.setBackgroundColor(IColor::paleGray);
  set.setBackgroundColor(IColor::darkGray);
  split.setBackgroundColor(IColor::cyan);
  titled.setBackgroundColor(IColor::yellow);
  EXPECT_EQ(grid.backgroundColor(), IColor(IColor::paleGray));
  IStaticText label(20, &grid, &grid);
  label.setText("Name");
  label.setBackgroundColor(IColor::paleGray);
  grid.addToCell(&label, 2, 2);
  // A canvas inside a canvas shows its colour until given its own.
  IMultiCellCanvas inner(21, &grid, &grid, rect(150, 60, 190, 90));
  EXPECT_EQ(inner.backgroundColor(), IColor(IColor::paleGray));
  IGroupBox group(22, &grid, &grid);
  group.setText("Group");
  grid.layout();
  inner.moveSizeTo(rect(150, 60, 190, 90));
  group.moveSizeTo(rect(10, 50, 140, 98));
  for (IWindow *w :
       std::initializer_list<IWindow *>{&grid, &set, &split, &plain, &titled, &inner, &group})
    w->show();
  label.show();
  frame.show();
  dispatch_all();
  const IRectangle at = placed(label);
  ASSERT_GT(at.size().width(), 0);
  const std::string png = temp_png("canvas_backgrounds");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const std::vector<std::string> seen = pillow(
      png, {pixel(5, 5), pixel(at.minPoint().x() + 1, at.minPoint().y() + 1), pixel(250, 50),
            pixel(450, 50), pixel(100, 150), pixel(250, 190), pixel(170, 75), pixel(75, 80)});
  const std::vector<std::string> expected{shade(IColor::paleGray),        shade(IColor::paleGray),
                                          shade(IColor::darkGray),        shade(IColor::cyan),
                                          shade(plain.backgroundColor()), shade(IColor::yellow),
                                          shade(IColor::paleGray),        shade(IColor::paleGray)};
  EXPECT_EQ(seen, expected);
}

TEST_F(Canvases, DialogGridWithButtonRow) {
  IMultiCellCanvas clientCanvas(16030, &frame, &frame);
  DialogClient client(16031, &clientCanvas, &clientCanvas);
  ISetCanvas buttons(16032, &clientCanvas, &clientCanvas);
  frame.setClient(&clientCanvas);
  clientCanvas.addToCell(&client, 1, 1).addToCell(&buttons, 1, 3);
  clientCanvas.setColumnWidth(1, 0, true).setRowHeight(1, 0, true);
  buttons.setMargin(ISize(20, 10)).setPad(ISize(10, 10));
  EXPECT_EQ(buttons.minimumSize(), ISize(40, 20));
  clientCanvas.setRowHeight(3, buttons.minimumSize().height());
  // Columns: 40 (the button row's margins); rows: 0, the default 10, 20.
  EXPECT_EQ(clientCanvas.minimumSize(), ISize(40, 30));
  EXPECT_EQ(placed(clientCanvas), rect(0, 0, 600, 400));
  EXPECT_EQ(clientCanvas.columnWidths(), std::vector<long>{600});
  EXPECT_EQ(clientCanvas.rowHeights(), (std::vector<long>{370, 10, 20}));
  EXPECT_EQ(placed(client), rect(0, 0, 600, 370));
  EXPECT_EQ(placed(buttons), rect(0, 380, 600, 400));

  // Two buttons in the row, at their minimum sizes.
  IMultiCellCanvas ok(16010, &buttons, &buttons), cancel(2, &buttons, &buttons);
  ok.setMinimumSize(ISize(80, 24));
  cancel.setMinimumSize(ISize(70, 24));
  buttons.layout();
  EXPECT_EQ(buttons.minimumSize(), ISize(20 + 80 + 10 + 70 + 20, 10 + 24 + 10));
  EXPECT_EQ(placed(ok), rect(20, 10, 100, 34));
  EXPECT_EQ(placed(cancel), rect(110, 10, 180, 34));

  // A control's own minimum size widens its cell (136 by 53 at 2, 2); the
  // dialog client can answer 0 by 0 instead.
  IMultiCellCanvas explanation(17841, &client, &client);
  explanation.setMinimumSize(ISize(136, 53));
  client.addToCell(&explanation, 2, 2, 3, 1);
  EXPECT_EQ(client.minimumSize(), ISize(10 + 136, 10 + 53));
  client.zeroMinimumSize = 1;
  EXPECT_EQ(client.minimumSize(), ISize(0, 0));
}

TEST_F(Canvases, ASetCanvasWithATextKeepsItsRowBelowTheText) {
  ISetCanvas group(16033, &frame, &frame, rect(0, 0, 300, 100));
  IMultiCellCanvas first(1, &group, &group), second(2, &group, &group);
  first.setMinimumSize(ISize(80, 20));
  second.setMinimumSize(ISize(60, 24));
  group.setMargin(ISize(5, 4)).setPad(ISize(10, 0));
  const ISize plain = group.minimumSize();
  EXPECT_EQ(plain, ISize(5 + 80 + 10 + 60 + 5, 4 + 24 + 4));
  group.setFont(IFont("DejaVu Sans", 10)).setText("Start with");
  EXPECT_EQ(group.text(), "Start with");
  const long title = group.minimumSize().height() - plain.height();
  EXPECT_GT(title, 8) << "a line of text";
  EXPECT_EQ(group.minimumSize().width(), plain.width());
  EXPECT_EQ(placed(first), rect(5, 4 + title, 85, 24 + title));
  EXPECT_EQ(placed(second), rect(95, 4 + title, 155, 28 + title));
  group.setText("");
  EXPECT_EQ(group.minimumSize(), plain);
  EXPECT_EQ(placed(first), rect(5, 4, 85, 24));
}

// A label takes its text's width and a line's height; an entry field its
// text and a line with the indent round them; their cells widen to fit.
TEST_F(Canvases, LabelsAndEntryFieldsWidenTheirCells) {
  IMultiCellCanvas client(16040, &frame, &frame);
  frame.setClient(&client);
  IStaticText label(16041, &client, &client), empty(16042, &client, &client);
  IEntryField field(16043, &client, &client);
  label.setText("Run options:");
  field.setText("pay.exe");
  const IFont font = label.font();
  const long line = font.charHeight();
  ASSERT_GT(line, 10);
  EXPECT_EQ(label.minimumSize(), ISize(font.textWidth("Run options:"), line));
  EXPECT_EQ(empty.minimumSize(), ISize());
  const long indent = IEntryField::textIndent;
  EXPECT_EQ(field.minimumSize(), ISize(field.font().textWidth("pay.exe") + 2 * indent,
                                       field.font().charHeight() + 2 * indent));
  client.addToCell(&label, 2, 2).addToCell(&field, 4, 2).addToCell(&empty, 2, 4);
  client.layout();
  const long labelWidth = font.textWidth("Run options:");
  EXPECT_EQ(placed(label), rect(10, 10, 10 + labelWidth, 10 + field.minimumSize().height()));
  EXPECT_EQ(placed(field).minPoint().x(), 10 + labelWidth + 10);
  EXPECT_EQ(placed(field).size(), field.minimumSize());
  // The empty label keeps the default cell.
  EXPECT_EQ(placed(empty).size(), ISize(labelWidth, 10));
}

// Check boxes and radio buttons take their box, the gap and their text
// ("&" marks not counted) across and a line of their font (the box at
// least) down: their rows in a grid or a set are as high as the text.
TEST_F(Canvases, ChoicesGetRowsAsHighAsTheirText) {
  IMultiCellCanvas client(16044, &frame, &frame);
  frame.setClient(&client);
  ICheckBox check(16045, &client, &client), bare(16048, &client, &client);
  IRadioButton radio(16046, &client, &client);
  check.setText("&Keep the log");
  radio.setText("Step over");
  const IFont font = check.font();
  const long line = std::max(ICheckBox::boxSize, font.charHeight());
  ASSERT_GT(line, 10);
  const long gap = 5;
  EXPECT_EQ(check.minimumSize(),
            ISize(ICheckBox::boxSize + gap + font.textWidth("Keep the log"), line));
  EXPECT_EQ(radio.minimumSize(),
            ISize(ICheckBox::boxSize + gap + font.textWidth("Step over"), line));
  EXPECT_EQ(bare.minimumSize(), ISize(ICheckBox::boxSize, line));
  client.addToCell(&check, 2, 2).addToCell(&radio, 2, 3).addToCell(&bare, 2, 4);
  client.layout();
  const std::vector<long> rows = client.rowHeights();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], line);
  EXPECT_EQ(rows[2], line);
  EXPECT_EQ(placed(check).size().height(), line);
  EXPECT_GE(placed(radio).size().width(), radio.minimumSize().width());

  ISetCanvas set(16047, &frame, &frame, rect(0, 200, 600, 260));
  ICheckBox inSet(1, &set, &set);
  inSet.setText("Wrap");
  set.layout();
  EXPECT_EQ(placed(inSet).size(), inSet.minimumSize());
  EXPECT_GE(placed(inSet).size().height(), font.charHeight());
}

TEST_F(Canvases, SpansExpandableAndFixedLines) {
  struct Case {
    long width;                // of the canvas
    bool secondExpands;        // column 2
    std::vector<long> columns; // laid out
    long minimumWidth;
  };
  // Column 1 is 10 wide and fixed, column 2 at least 10; a child spanning
  // both needs 50, column 3 is the default 10 and expands.
  const Case cases[] = {
      {100, true, {10, 60, 30}, 60},
      {100, false, {10, 40, 50}, 60},
      {50, true, {10, 40, 10}, 60}, // narrower than the minimum: nothing shared
  };
  for (const Case &c : cases) {
    IMultiCellCanvas grid(5, &frame, &frame, rect(0, 0, c.width, 30));
    IMultiCellCanvas wide(6, &grid, &grid), last(7, &grid, &grid);
    wide.setMinimumSize(ISize(50, 5));
    grid.addToCell(&wide, 1, 1, 2, 1).addToCell(&last, 3, 2);
    grid.setColumnWidth(1, 10).setColumnWidth(2, 10, c.secondExpands).setColumnWidth(3, 10, true);
    EXPECT_EQ(grid.minimumSize().width(), c.minimumWidth);
    EXPECT_EQ(grid.columnWidths(), c.columns) << c.width << c.secondExpands;
    EXPECT_EQ(placed(wide).size().width(), c.columns[0] + c.columns[1]);
    EXPECT_EQ(placed(last).minPoint().x(), c.columns[0] + c.columns[1]);
  }
}

// A child spanning columns 1 to 3 (100 wide) round one spanning 1 and 2
// (80): the narrower widens column 2, the wider then lacks only 10, so the
// grid is as wide as the widest child, whichever was added first.
TEST_F(Canvases, ASpanRoundANarrowerSpanWidensTheGridOnce) {
  for (bool widerFirst : {true, false}) {
    IMultiCellCanvas grid(5, &frame, &frame, rect(0, 0, 300, 30));
    IMultiCellCanvas one(6, &grid, &grid), two(7, &grid, &grid);
    IMultiCellCanvas &wider = widerFirst ? one : two, &narrower = widerFirst ? two : one;
    wider.setMinimumSize(ISize(100, 5));
    narrower.setMinimumSize(ISize(80, 5));
    grid.addToCell(&one, 1, widerFirst ? 1 : 2, widerFirst ? 3 : 2, 1);
    grid.addToCell(&two, 1, widerFirst ? 2 : 1, widerFirst ? 2 : 3, 1);
    EXPECT_EQ(grid.columnWidths(), (std::vector<long>{10, 70, 20})) << widerFirst;
    EXPECT_EQ(grid.minimumSize().width(), 100) << widerFirst;
    EXPECT_EQ(placed(wider).size().width(), 100) << widerFirst;
    EXPECT_EQ(placed(narrower).size().width(), 80) << widerFirst;
  }
}

TEST_F(Canvases, SplitPanesByPercentageResizeAndDrag) {
  ISplitCanvas split(1001, &frame, &frame, ISplitCanvas::horizontalSplit);
  frame.setClient(&split);
  frame.moveSizeTo(rect(0, 0, 204, 100));
  IMultiCellCanvas threads(1, &split, &split), components(2, &split, &split);
  split.setSplitWindowPercentage(&threads, 40).setSplitWindowPercentage(&components, 60);
  EXPECT_EQ(placed(threads), rect(0, 0, 80, 100));
  EXPECT_EQ(placed(components), rect(84, 0, 204, 100));
  frame.moveSizeTo(rect(0, 0, 404, 100));
  EXPECT_EQ(placed(threads), rect(0, 0, 160, 100));
  EXPECT_EQ(split.splitWindowPercentage(&threads), 40u);

  // The user drags the bar 40 pixels to the right.
  auto input = [&](DWORD type, long x) { send_input(type, frame.handle(), x, 50); };
  input(ORX_INPUT_BUTTON_DOWN, 161);
  input(ORX_INPUT_MOUSE_MOVE, 181);
  input(ORX_INPUT_MOUSE_MOVE, 201);
  input(ORX_INPUT_BUTTON_UP, 201);
  EXPECT_EQ(split.splitWindowPercentage(&threads), 50u);
  EXPECT_EQ(split.splitWindowPercentage(&components), 50u);
  EXPECT_EQ(placed(threads), rect(0, 0, 200, 100));
  EXPECT_EQ(placed(components), rect(204, 0, 404, 100));
  // A drag past the end stops at it.
  split.moveSplitBar(0, 1000);
  EXPECT_EQ(split.splitWindowPercentage(&threads), 100u);
  EXPECT_EQ(split.splitWindowPercentage(&components), 0u);
}

// A pane destroyed and a new one made at its address (as the allocator
// often gives it back): the new pane does not take the old one's share.
TEST_F(Canvases, ANewPaneAtADestroyedPanesAddressHasNoShare) {
  ISplitCanvas split(6001, &frame, &frame, ISplitCanvas::verticalSplit, rect(0, 0, 50, 204));
  alignas(IMultiCellCanvas) unsigned char place[sizeof(IMultiCellCanvas)];
  auto *old = new (place) IMultiCellCanvas(1, &split, &split);
  split.setSplitWindowPercentage(old, 100);
  old->~IMultiCellCanvas();
  auto *first = new (place) IMultiCellCanvas(2, &split, &split);
  IMultiCellCanvas second(3, &split, &split);
  split.layout();
  EXPECT_EQ(split.splitWindowPercentage(first), 0u);
  EXPECT_EQ(placed(*first), rect(0, 0, 50, 100)); // equal shares
  EXPECT_EQ(placed(second), rect(0, 104, 50, 204));
  first->~IMultiCellCanvas();
}

TEST_F(Canvases, SplitWindowOfUpToTenPanes) {
  ISplitCanvas split(6001, &frame, &frame, ISplitCanvas::verticalSplit, rect(0, 0, 50, 308));
  std::vector<std::unique_ptr<IMultiCellCanvas>> panes;
  for (int i = 0; i < 3; ++i)
    panes.push_back(std::make_unique<IMultiCellCanvas>(i + 1, &split, &split));
  split.layout(); // equal shares while no percentage is set
  EXPECT_EQ(placed(*panes[1]), rect(0, 104, 50, 204));
  for (auto &pane : panes)
    split.setSplitWindowPercentage(pane.get(), 33);
  EXPECT_EQ(placed(*panes[0]), rect(0, 0, 50, 100));
  EXPECT_EQ(placed(*panes[2]), rect(0, 208, 50, 308));
  split.setOrientation(ISplitCanvas::horizontalSplit);
  EXPECT_EQ(placed(*panes[0]), rect(0, 0, 14, 308)); // (50 - 8) / 3
  // Panes past the tenth are not laid out.
  split.setOrientation(ISplitCanvas::verticalSplit);
  for (int i = 3; i < 11; ++i)
    panes.push_back(std::make_unique<IMultiCellCanvas>(i + 1, &split, &split));
  split.layout();
  EXPECT_EQ(placed(*panes[10]), rect(0, 0, 0, 0));
  EXPECT_EQ(placed(*panes[9]).maxPoint().y(), 308);
}

} // namespace
