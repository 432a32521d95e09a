// What a frame holds is drawn: border, title bar, menu bar with mnemonics
// and disabled items, tool bar buttons with their bitmaps (disabled ones
// drawn grey), the info area; a click on a menu bar item or Alt with its
// mnemonic opens its pull-down, F10 the first.
#include "idll.hpp"
#include "iinfoarea.hpp"
#include "imenu.hpp"
#include "imenu_handler.hpp"
#include "itoolbar.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string frame_fixture() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

// The menus opened, by the modal log's "menu" lines.
struct FrameOpenedMenus : IMenuHandler {
  bool menuShowing(IMenuEvent &, ISubmenu &submenu) override {
    ids.push_back(submenu.id());
    return false;
  }
  std::vector<unsigned long> ids;
};

int frame_answer_nothing(const ORX_MODAL_INFO *, void *) { return 0; }

class FramePaint : public ::testing::Test {
protected:
  void SetUp() override {
    OrxSetModalScript(frame_answer_nothing, nullptr);
    frame.setTitle("Tools");
    opened.handleEventsFor(&frame);
  }
  void TearDown() override { OrxSetModalScript(nullptr, nullptr); }

  long border() const { return GetSystemMetrics(SM_CYDLGFRAME); }
  long caption() const { return GetSystemMetrics(SM_CYCAPTION); }

  IDynamicLinkLibrary resources{frame_fixture().c_str()};
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(300, 200)),
                     IFrameWindow::defaultStyle | IFrameWindow::visible};
  FrameOpenedMenus opened;
};

TEST_F(FramePaint, TheFrameDrawsItsTitleMenuBarToolBarAndInfoArea) {
  const long noMenu = frame.clientRect().minPoint().y();
  EXPECT_EQ(noMenu, border() + caption());
  IMenuBar bar(1000, &frame, &resources);
  bar.disableItem(9000); // "Help" on the bar
  // The menu bar takes its strip below the title bar.
  const long menuTop = border() + caption();
  const long menuBottom = menuTop + GetSystemMetrics(SM_CYMENU);
  EXPECT_EQ(frame.clientRect().minPoint().y(), menuBottom);
  IToolBar tools(1850, &frame);
  auto *run = new IToolBarButton(301, &tools, 22201);
  auto *halt = new IToolBarButton(302, &tools, 22201);
  tools.addAsLast(run);
  tools.addAsLast(halt);
  ASSERT_TRUE(run->setBitmap(22201, resources));
  ASSERT_TRUE(halt->setBitmap(22201, resources));
  halt->disable();
  IInfoArea info(&frame, &resources, 1851);
  info.setInactiveText("Ready");
  dispatch_all();

  const std::string png = temp_png("frame_paint");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  // The buttons in the frame's coordinates.
  const IPoint strip = placed(tools).minPoint();
  const auto inFrame = [&strip](const IRectangle &r) {
    return IRectangle(IPoint(r.minPoint().x() + strip.x(), r.minPoint().y() + strip.y()),
                      IPoint(r.maxPoint().x() + strip.x(), r.maxPoint().y() + strip.y()));
  };
  const IRectangle runBox = inFrame(placed(*run)), haltBox = inFrame(placed(*halt));
  const auto redIn = [](const IRectangle &r) {
    return count_near(rgb(255, 0, 0), r.minPoint().x(), r.minPoint().y(), r.maxPoint().x(),
                      r.maxPoint().y(), 0);
  };
  const long bar0 = menuTop, bar1 = menuBottom;
  const std::vector<std::string> values = pillow(
      png,
      {pixel(150, border() + 2),     // the title bar
       pixel(290, bar1 - 5),         // the menu bar past its items
       pixel(0, 100), pixel(1, 100), // the outline and the sizing border
       // The title's text in the caption colour.
       count_near(rgb(255, 255, 255), 40, border(), 200, menuTop, 40),
       // The underline of "F": the row below the glyphs, exactly black.
       "max(sum(1 for x in range(4, 20) if im.getpixel((x, y)) == (0, 0, 0)) for y in "
       "range(" +
           std::to_string(bar0 + 12) + ", " + std::to_string(bar1) + "))",
       // "Help" (disabled) has grey text and no black.
       count_near(rgb(128, 128, 128), 100, bar0, 300, bar1, 24),
       count_near(rgb(0, 0, 0), 110, bar0, 300, bar1, 40), redIn(runBox), redIn(haltBox),
       // The info area's text.
       count_near(rgb(0, 0, 0), 3, 200 - border() - IInfoArea::height, 80, 200 - border(), 60)});
  ASSERT_EQ(values.size(), 11u);
  EXPECT_EQ(values[0], "(0, 0, 128)");
  EXPECT_EQ(values[1], "(192, 192, 192)");
  EXPECT_EQ(values[2], "(0, 0, 0)");
  EXPECT_EQ(values[3], "(192, 192, 192)");
  EXPECT_GT(std::stol(values[4]), 20) << "the title";
  EXPECT_GE(std::stol(values[5]), 4) << "the mnemonic's underline";
  EXPECT_GT(std::stol(values[6]), 5) << "the disabled item";
  EXPECT_GT(std::stol(values[7]), 0) << "the enabled items";
  EXPECT_EQ(std::stol(values[8]), 23) << "the bitmap's red half";
  EXPECT_GT(std::stol(values[9]), 0);
  EXPECT_LT(std::stol(values[9]), std::stol(values[8])) << "the disabled button drawn grey";
  EXPECT_GT(std::stol(values[10]), 5) << "Ready";
}

TEST_F(FramePaint, AClickOnABarItemAltWithItsMnemonicAndF10OpenItsPullDown) {
  IMenuBar bar(1000, &frame, &resources);
  bar.disableItem(9000);
  const long y = border() + caption() + GetSystemMetrics(SM_CYMENU) / 2;
  // "&File" from 3, "&Windows" after it, the disabled "&Help" last.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 10, y);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 10, y);
  dispatch_all();
  EXPECT_EQ(opened.ids, std::vector<unsigned long>{2100});
  SetFocus(frame.handle());
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_MENU);
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, 'W');
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, 'W');
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, 'H'); // disabled: nothing
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, 'H');
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_MENU);
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_F10);
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_F10);
  dispatch_all();
  EXPECT_EQ(opened.ids, (std::vector<unsigned long>{2100, 1600, 2100}));
  // Past the items: nothing opens.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 290, y);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 290, y);
  dispatch_all();
  EXPECT_EQ(opened.ids.size(), 3u);
}

} // namespace

namespace {

// The title bar shows whether the frame is active: another frame shown and
// active draws it in the inactive caption colour, activating it again in the
// active one.
TEST_F(FramePaint, TheTitleBarIsDrawnInactiveWhileAnotherWindowIsActive) {
  const auto title_colour = [this] {
    dispatch_all();
    const std::string png = temp_png("frame_activation");
    EXPECT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
    return pillow(png, {pixel(150, border() + 2)});
  };
  EXPECT_EQ(title_colour(), std::vector<std::string>{rgb_of(GetSysColor(COLOR_ACTIVECAPTION))});
  {
    IFrameWindow other{2, nullptr, nullptr, IRectangle(IPoint(400, 0), IPoint(500, 100)),
                       IFrameWindow::defaultStyle | IFrameWindow::visible};
    ASSERT_EQ(GetActiveWindow(), other.handle());
    EXPECT_EQ(title_colour(), std::vector<std::string>{rgb_of(GetSysColor(COLOR_INACTIVECAPTION))});
    SetActiveWindow(frame.handle());
    EXPECT_EQ(title_colour(), std::vector<std::string>{rgb_of(GetSysColor(COLOR_ACTIVECAPTION))});
  }
}

// While no window is active (the active one gone, no owner to take over) a
// title bar drawn then is inactive: it would look active beside the window
// activated next.
TEST_F(FramePaint, WithNoWindowActiveNoTitleBarIsDrawnActive) {
  const auto title_colour = [this] {
    InvalidateRect(frame.handle(), nullptr, TRUE);
    dispatch_all();
    const std::string png = temp_png("frame_none_active");
    EXPECT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
    return pillow(png, {pixel(150, border() + 2)});
  };
  {
    IFrameWindow other{2, nullptr, nullptr, IRectangle(IPoint(400, 0), IPoint(500, 100)),
                       IFrameWindow::defaultStyle | IFrameWindow::visible};
    ASSERT_EQ(GetActiveWindow(), other.handle());
  }
  ASSERT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(title_colour(), std::vector<std::string>{rgb_of(GetSysColor(COLOR_INACTIVECAPTION))});
  SetActiveWindow(frame.handle());
  EXPECT_EQ(title_colour(), std::vector<std::string>{rgb_of(GetSysColor(COLOR_ACTIVECAPTION))});
}

} // namespace
