// The container's icon, name and text views (flowed or not), the tree icon
// view, and the icons they draw; the icon control with a system icon.
#include "icnrctl.hpp"
#include "icontrol.hpp"
#include "idll.hpp"
#include "iframe.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string iconLibrary() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

class ContainerViews : public ::testing::Test {
protected:
  // COUNT top-level objects "o0".."oN" with the fixture's icon; the first
  // has a child.
  void fill(int count) {
    for (int i = 0; i < count; ++i)
      container.addObject(
          std::make_unique<IContainerObject>(("o" + std::to_string(i)).c_str(), icon));
    container.addObject(std::make_unique<IContainerObject>("child", icon),
                        container.childObjects()[0]);
  }
  IRectangle cell(int index) { return container.objectRect(container.rows()[index]); }

  IDynamicLinkLibrary resources{iconLibrary().c_str()};
  IPointerHandle icon = resources.loadIcon(4050);
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  IContainerControl container{10240, &frame, &frame, rect(0, 0, 400, 300)};
};

TEST_F(ContainerViews, EachViewFillsRowsOrColumns) {
  ASSERT_NE(icon, IPointerHandle());
  fill(40);
  struct Case {
    void (*show)(IContainerControl &);
    bool flowed;
    long iconSize;
    bool secondBeside; // the second cell right of the first, not below it
  } cases[] = {
      {[](IContainerControl &c) { c.showIconView(); }, false, 32, true},
      {[](IContainerControl &c) { c.showIconView(); }, true, 32, false},
      {[](IContainerControl &c) { c.showNameView(); }, false, 32, false},
      {[](IContainerControl &c) { c.showNameView(); }, true, 32, false},
      {[](IContainerControl &c) { c.showTextView(); }, false, 0, false},
      {[](IContainerControl &c) { c.showTextView(); }, true, 0, false},
  };
  for (const Case &c : cases) {
    c.show(container);
    container.setFlowed(c.flowed);
    SCOPED_TRACE(std::to_string(container.view()) + (c.flowed ? " flowed" : ""));
    // Only the top-level objects, in order.
    ASSERT_EQ(container.rows().size(), 40u);
    EXPECT_EQ(container.rows()[1]->iconText(), "o1");
    EXPECT_EQ(container.iconSize(), c.iconSize);
    const IRectangle first = cell(0), second = cell(1);
    EXPECT_EQ(first.minPoint(), IPoint(0, 0));
    const IPoint beside(first.size().width(), 0), below(0, first.size().height());
    EXPECT_EQ(second.minPoint(), c.secondBeside ? beside : below);
    // The last cell: in a later column when the view flows, below the
    // view in one column.
    const IRectangle last = cell(39);
    if (c.flowed) {
      EXPECT_GT(last.minPoint().x(), 0);
    } else if (!c.secondBeside) {
      EXPECT_EQ(last.minPoint(), IPoint(0, 39 * first.size().height()));
    }
    // A point in a cell finds its object; beside the one column, none.
    const IPoint inSecond(second.minPoint().x() + 2, second.minPoint().y() + 2);
    EXPECT_EQ(container.objectAt(inSecond), container.rows()[1]);
    if (!c.flowed && !c.secondBeside) {
      EXPECT_EQ(container.objectAt(IPoint(first.size().width() + 5, 2)), nullptr);
    }
  }
}

TEST_F(ContainerViews, IconViewScrollsByCellsAndDumpsItsPlaces) {
  fill(200);
  container.showIconView();
  const ISize size = cell(0).size();
  // The cells' lines do not fit: the bar takes its strip from them.
  ASSERT_TRUE(container.isScrollable());
  const long perRow = (400 - GetSystemMetrics(SM_CXVSCROLL)) / size.width();
  EXPECT_EQ(container.scrollAreas().up.maxPoint().x(), 399);
  EXPECT_EQ(cell(static_cast<int>(perRow)).minPoint(), IPoint(0, size.height()));
  // Scrolled to the last object, its row is at the top of the view.
  container.scrollToObject(container.rows()[199]);
  EXPECT_GT(container.scrollOffset(), 0);
  EXPECT_LE(container.scrollOffset(), cell(199).minPoint().y());
  const IRectangle shown = container.cellRect(container.rows()[199], nullptr);
  EXPECT_EQ(container.objectAt(IPoint(shown.minPoint().x() + 1, shown.minPoint().y() + 1)),
            container.rows()[199]);
  const std::vector<std::string> items = container.dumpItems();
  ASSERT_EQ(items.size(), 200u);
  EXPECT_EQ(items[1], "o1 at (" + std::to_string(size.width()) + ",0)");
  // Back to the tree, the child shows again once expanded.
  container.showTreeView();
  container.expand(container.rows()[0]);
  EXPECT_EQ(container.rows()[1]->iconText(), "child");
  EXPECT_EQ(container.scrollOffset(), 0);
}

void press_key(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

IPoint middle_of(const IRectangle &r) {
  return IPoint((r.minPoint().x() + r.maxPoint().x()) / 2,
                (r.minPoint().y() + r.maxPoint().y()) / 2);
}

// Page Down and Page Up move the view by the lines of cells it shows whole,
// and the cursor by as many lines; the wheel and the bar move lines.
TEST_F(ContainerViews, TheIconViewsPageByExactlyTheLinesTheyShow) {
  fill(200);
  struct Case {
    void (*show)(IContainerControl &);
  } cases[] = {{[](IContainerControl &c) { c.showIconView(); }},
               {[](IContainerControl &c) { c.showNameView(); }},
               {[](IContainerControl &c) { c.showTextView(); }}};
  for (const Case &c : cases) {
    c.show(container);
    SCOPED_TRACE(container.view());
    container.setFocus();
    dispatch_all();
    ASSERT_TRUE(container.isScrollable());
    const long line = cell(0).size().height();
    const long page = container.visibleRows();
    EXPECT_EQ(page, 300 / line);
    // One cell a line in the name and text views; the icon view's lines
    // are as wide as the room beside the bar.
    const long perLine = cell(1).minPoint().y() == 0 ? (400 - 16) / cell(0).size().width() : 1;
    press_key(frame.handle(), VK_HOME);
    EXPECT_EQ(container.scrollOffset(), 0);
    for (long presses = 1; presses <= 2; ++presses) {
      press_key(frame.handle(), VK_NEXT);
      EXPECT_EQ(container.scrollOffset(), presses * page * line);
      EXPECT_EQ(container.cursoredObject(), container.rows()[size_t(presses * page * perLine)]);
    }
    press_key(frame.handle(), VK_PRIOR);
    EXPECT_EQ(container.scrollOffset(), page * line);
    EXPECT_EQ(container.cursoredObject(), container.rows()[size_t(page * perLine)]);
    // The wheel: three lines a notch; the bar's down arrow one.
    send_input(ORX_INPUT_WHEEL, frame.handle(), 20, 20, static_cast<UINT>(-WHEEL_DELTA));
    EXPECT_EQ(container.scrollOffset(), (page + IContainerControl::wheelRows) * line);
    const IListScrollBar::Areas bar = container.scrollAreas();
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), middle_of(bar.down).x(),
               middle_of(bar.down).y());
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), middle_of(bar.down).x(),
               middle_of(bar.down).y());
    EXPECT_EQ(container.scrollOffset(), (page + IContainerControl::wheelRows + 1) * line);
    // To the end: the last cell is shown whole, the box at its track's end.
    press_key(frame.handle(), VK_END);
    const IRectangle last = container.cellRect(container.rows()[199], nullptr);
    EXPECT_LE(last.maxPoint().y(), 300);
    EXPECT_EQ(container.scrollAreas().box.maxPoint().y(),
              container.scrollAreas().down.minPoint().y());
  }
  // Few cells: no bar.
  container.deleteAllObjects();
  fill(3);
  container.showIconView();
  EXPECT_FALSE(container.isScrollable());
  EXPECT_EQ(container.scrollAreas().track, IRectangle());
}

TEST_F(ContainerViews, IconsAreDrawnAtTheirSizeInTheCells) {
  fill(3);
  const std::string png = temp_png("container_icons");
  struct Case {
    bool mini;
    long edge;
  } cases[] = {{false, 32}, {true, 16}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.edge);
    container.showIconView().showMiniIcons(c.mini);
    EXPECT_EQ(container.iconSize(), c.edge);
    dispatch_all();
    ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
    // The icon sits centred at the top of its cell: its top-left pixel
    // and its centre are the fixture icon's (dark blue, near white).
    const IRectangle first = cell(0);
    const long left = (first.size().width() - c.edge) / 2;
    const auto seen =
        pillow(png, {pixel(left, 2), pixel(left + c.edge / 2, 2 + c.edge / 2), pixel(left - 1, 2)});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "(30, 60, 120)");
    EXPECT_EQ(seen[1], "(250, 250, 250)");
    EXPECT_EQ(seen[2], "(255, 255, 255)") << "the background beside it";
  }
  // The tree icon view: rows as high as their icons, the icon after the
  // indent.
  container.showTreeIconView().showMiniIcons(false);
  EXPECT_EQ(container.rowHeight(), 34);
  container.showTreeView();
  EXPECT_EQ(container.iconSize(), 0);
  EXPECT_LT(container.rowHeight(), 34);
}

TEST(IconControls, ShowTheQuestionIconOfTheSystem) {
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 100, 100),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  IIconControl icon(7, &frame, &frame, ISystemPointerHandle(ISystemPointerHandle::questionIcon),
                    rect(10, 10, 42, 42));
  EXPECT_EQ(icon.minimumSize(), ISize(32, 32));
  EXPECT_EQ(icon.dumpItems(), (std::vector<std::string>{"system icon 10"}));
  dispatch_all();
  const std::string png = temp_png("question_icon");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  // The blue disc left of the mark, the white mark's dot, the corner left
  // as the background.
  const auto seen = pillow(png, {pixel(10 + 6, 10 + 16), pixel(10 + 16, 10 + 24), pixel(10, 10)});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "(40, 100, 200)");
  EXPECT_EQ(seen[1], "(255, 255, 255)");
  EXPECT_NE(seen[2], "(40, 100, 200)");
  icon.setIcon(IPointerHandle());
  EXPECT_TRUE(icon.dumpItems().empty());
}

} // namespace
