// The list, field and page controls drawn by the style engine, read back
// from the frame's saved image: frames, the selection and the focus of a
// list, the drop-down and spin buttons (an arrow disabled at the end of the
// range), notebook tabs and page, column headings, disabled states (a grey
// selection, grey text), the drawing following the focus, and the same
// image each time, the last column's text drawn on to its pane's edge.
#include "icnrctl.hpp"
#include "icontrol.hpp"
#include "iframe.hpp"
#include "ilistctl.hpp"
#include "imle.hpp"
#include "inotebk.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

struct LookControls {
  LookControls() {
    for (const char *item : {"alpha", "beta", "gamma", "delta"})
      list.addAsLast(item);
    list.select(1);
    idle.addAsLast("idle");
    idle.select(0);
    idle.disable();
    edit.setText("one\r\ntwo");
    combo.setText("combo");
    combo.addAsLast("combo");
    words.setItems({"low", "high"});
    words.spinTo(0);
    number.setRange(0, 5);
    number.spinTo(5);
    book.addLastPage(INotebook::PageSettings("One"));
    book.addLastPage(INotebook::PageSettings("Two"));
    column.setHeadingText("Name").setDisplayWidth(100);
    container.addColumn(&column);
    for (const char *name : {"first", "second"}) {
      auto object = std::make_unique<IContainerObject>(name);
      object->setFieldText(0, name);
      rows[count++] = container.addObject(std::move(object));
    }
    container.setSelected(rows[1]);
    off.setText("off");
    off.disable();
    list.setFocus();
  }

  IFrameWindow frame{5150, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  IListBox list{1, &frame, &frame, rect(10, 10, 130, 90)};
  IListBox idle{2, &frame, &frame, rect(10, 95, 130, 115)};
  IMultiLineEdit edit{3, &frame, &frame, rect(140, 10, 260, 90)};
  IComboBox combo{4, &frame, &frame, rect(270, 10, 390, 32)};
  IEntryField off{9, &frame, &frame, rect(270, 100, 390, 122)};
  ITextSpinButton words{5, &frame, &frame, rect(270, 40, 390, 62)};
  INumericSpinButton number{6, &frame, &frame, rect(270, 70, 390, 92)};
  INotebook book{7, &frame, &frame, rect(10, 130, 200, 290)};
  IContainerControl container{8, &frame, &frame, rect(210, 130, 390, 290)};
  IContainerColumn column{0};
  IContainerObject *rows[2] = {};
  int count = 0;
};

// The controls' image saved as NAME.
std::string saved(const std::string &name) {
  LookControls controls;
  dispatch_all();
  const std::string png = temp_png(name);
  EXPECT_TRUE(saveWindowImage(controls.frame.handle(), png.c_str()));
  return png;
}

// The pixels darker than grey 120 in [x0, x1) x [y0, y1): arrows and marks.
std::string dark(long x0, long y0, long x1, long y1) {
  return "sum(1 for x in range(" + std::to_string(x0) + ", " + std::to_string(x1) +
         ") for y in range(" + std::to_string(y0) + ", " + std::to_string(y1) +
         ") if sum(im.getpixel((x, y))) < 360)";
}

TEST(ControlLooks, ListsFieldsSpinButtonsTabsAndHeadings) {
  const std::string png = saved("looks");
  const auto lines = pillow(
      png, {pixel(10, 50), pixel(140, 50), pixel(60, 33), pixel(11, 26), pixel(60, 104),
            dark(370, 12, 390, 30), dark(375, 41, 390, 51), dark(375, 51, 390, 61),
            dark(375, 71, 390, 81), dark(375, 81, 390, 91), pixel(50, 150), pixel(130, 150),
            pixel(100, 200), pixel(10, 200), pixel(300, 140), pixel(300, 160), pixel(210, 200),
            count_near(rgb_of(GetSysColor(COLOR_GRAYTEXT)), 272, 102, 388, 120, 20),
            count_near(rgb(0, 0, 0), 272, 102, 388, 120, 60)});
  ASSERT_EQ(lines.size(), 19u);
  const std::string frame = rgb(148, 148, 148);
  EXPECT_EQ(lines[0], frame);  // the list box's frame
  EXPECT_EQ(lines[1], frame);  // the multi-line entry's
  EXPECT_EQ(lines[16], frame); // the container's
  // The focused list's selection in the highlight colour, tinted by the focus
  // rectangle, whose edge is darker.
  EXPECT_EQ(lines[2], rgb(0, 0, 129));
  EXPECT_EQ(lines[3], rgb(0, 0, 115));
  EXPECT_EQ(lines[4], rgb_of(GetSysColor(COLOR_BTNSHADOW))); // a disabled list's selection
  EXPECT_GT(std::stoi(lines[5]), 8);                         // the drop-down arrow
  // The text spin field at its first item: the up arrow dark, the down one
  // disabled; the numeric one at the top of its range the other way round.
  EXPECT_GT(std::stoi(lines[6]), 8);
  EXPECT_EQ(lines[7], "0");
  EXPECT_EQ(lines[8], "0");
  EXPECT_GT(std::stoi(lines[9]), 8);
  // The top page's tab lighter than the other; the page framed.
  EXPECT_EQ(lines[10], rgb(193, 193, 193));
  EXPECT_EQ(lines[11], rgb(176, 176, 176));
  EXPECT_EQ(lines[12], rgb(202, 202, 202));
  EXPECT_EQ(lines[13], rgb(137, 137, 137));
  // The heading section shaded, the rows on the window colour.
  EXPECT_EQ(lines[14], rgb(194, 194, 194));
  EXPECT_EQ(lines[15], rgb(255, 255, 255));
  // A disabled field's text in the grey text colour.
  EXPECT_GT(std::stoi(lines[17]), 5);
  EXPECT_EQ(lines[18], "0");
}

TEST(ControlLooks, TheDrawingFollowsTheFocusAndTheDisabledState) {
  LookControls controls;
  dispatch_all();
  controls.book.setFocus();
  controls.list.disable();
  dispatch_all();
  const std::string png = temp_png("looks_moved");
  ASSERT_TRUE(saveWindowImage(controls.frame.handle(), png.c_str()));
  const auto lines = pillow(png, {pixel(60, 33), pixel(11, 26), pixel(50, 150)});
  ASSERT_EQ(lines.size(), 3u);
  // The list, disabled and without the focus, shows its selection in grey,
  // without the focus rectangle; the top tab shows the focus.
  EXPECT_EQ(lines[0], rgb_of(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(lines[1], rgb_of(GetSysColor(COLOR_BTNSHADOW)));
  EXPECT_EQ(lines[2], rgb(170, 170, 182));
}

TEST(ControlLooks, TheSameControlsMakeTheSameImage) {
  const std::string first = saved("looks_first");
  const std::string second = saved("looks_second");
  const std::string bytes = file_bytes(first);
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes, file_bytes(second));
}

// A cell's text too long for its column, in the dark pixels beyond the
// column (60 wide, the container 300): the last column of a pane with its
// texts on the left draws it on to the pane's edge, a column followed by
// another or one with its texts on the right stops at its own edge.
TEST(ControlLooks, TheLastColumnOfAPaneDrawsItsTextOnToTheEdge) {
  struct Case {
    const char *what;
    IContainerColumn::Alignment alignment;
    bool followed, split;
    bool beyond;
  } cases[] = {
      {"alone, on the left", IContainerColumn::alignLeft, false, false, true},
      {"followed by an empty column", IContainerColumn::alignLeft, true, false, false},
      {"alone, on the right", IContainerColumn::alignRight, false, false, false},
      {"the left pane's, up to the split bar", IContainerColumn::alignLeft, true, true, true},
  };
  for (const Case &c : cases) {
    IFrameWindow frame{5151, nullptr, nullptr, rect(0, 0, 320, 120),
                       IFrameWindow::noStyle | IFrameWindow::visible};
    IContainerControl container{8, &frame, &frame, rect(0, 0, 300, 100)};
    IContainerColumn name{0, IContainerColumn::alignLeft, c.alignment}, next{1};
    name.setDisplayWidth(60);
    next.setDisplayWidth(60);
    container.addColumn(&name);
    if (c.followed)
      container.addColumn(&next);
    if (c.split)
      container.setDetailsViewSplit(&name, 200);
    auto object = std::make_unique<IContainerObject>("long");
    object->setFieldText(0, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    IContainerObject *row = container.addObject(std::move(object));
    dispatch_all();
    const std::string png = temp_png("last_column");
    ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
    const IRectangle cell = container.cellRect(row, &name);
    const long top = cell.minPoint().y(), bottom = cell.maxPoint().y();
    const auto lines = pillow(png, {dark(4, top, 56, bottom), dark(64, top, 190, bottom)});
    ASSERT_EQ(lines.size(), 2u) << c.what;
    EXPECT_GT(std::stoi(lines[0]), 20) << c.what;
    EXPECT_EQ(std::stoi(lines[1]) > 20, c.beyond) << c.what << ": " << lines[1];
  }
}

// A left pane's column wider than the pane (260 against a split at 150):
// its long text stops at the split bar and leaves the right pane's cells,
// here empty, dark-free.
TEST(ControlLooks, ALeftPaneColumnWiderThanItsPaneStopsAtTheSplitBar) {
  for (IContainerColumn::Alignment alignment :
       {IContainerColumn::alignLeft, IContainerColumn::alignRight}) {
    IFrameWindow frame{5152, nullptr, nullptr, rect(0, 0, 320, 120),
                       IFrameWindow::noStyle | IFrameWindow::visible};
    IContainerControl container{8, &frame, &frame, rect(0, 0, 300, 100)};
    IContainerColumn name{0, IContainerColumn::alignLeft, alignment}, value{1};
    name.setDisplayWidth(260);
    value.setDisplayWidth(100);
    container.addColumn(&name);
    container.addColumn(&value);
    container.setDetailsViewSplit(&name, 150);
    auto object = std::make_unique<IContainerObject>("long");
    object->setFieldText(0, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    IContainerObject *row = container.addObject(std::move(object));
    dispatch_all();
    const std::string png = temp_png("split_column");
    ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
    const IRectangle cell = container.cellRect(row, &value);
    ASSERT_GT(cell.minPoint().x(), 150);
    const long top = cell.minPoint().y(), bottom = cell.maxPoint().y();
    const auto lines =
        pillow(png, {dark(10, top, 140, bottom), dark(cell.minPoint().x() + 2, top, 290, bottom)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(std::stoi(lines[0]), 20) << "the text in its pane";
    EXPECT_EQ(std::stoi(lines[1]), 0) << "the text in the right pane";
  }
}

TEST(ControlLooks, TheTextAreaLeavesOutTheFrameAndButtons) {
  const RECT box{10, 20, 130, 42};
  RECT inner{};
  // The combination box's and the spin field's text stop before their buttons.
  ASSERT_TRUE(OrxControlPartContent(&box, ORX_PART_COMBO_BOX, &inner));
  EXPECT_GT(inner.left, box.left);
  EXPECT_LT(inner.right, box.right - 12);
  EXPECT_GE(inner.top, box.top);
  EXPECT_LE(inner.bottom, box.bottom);
  ASSERT_TRUE(OrxControlPartContent(&box, ORX_PART_SPIN_BOX, &inner));
  EXPECT_LT(inner.right, box.right - 10);
  ASSERT_TRUE(OrxControlPartContent(&box, ORX_PART_PANEL, &inner));
  EXPECT_EQ(inner.left, box.left + 1);
  EXPECT_EQ(inner.right, box.right - 1);
  // A part without a text area, an empty rectangle.
  EXPECT_FALSE(OrxControlPartContent(&box, ORX_PART_TAB, &inner));
  const RECT empty{10, 20, 10, 42};
  EXPECT_FALSE(OrxControlPartContent(&empty, ORX_PART_COMBO_BOX, &inner));
}

} // namespace
