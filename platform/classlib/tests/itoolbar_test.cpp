// Tool bar, info area and fly-over help: clicks on enabled buttons are
// commands at the frame; the info area shows string N + 45000 for the menu
// item or control N pointed at and its inactive text otherwise; the fly text
// of button N is string N + 30000 after the initial delay on the drivable
// clock, gone on leaving; a rebuilt tool bar keeps no stale button.
#include "idll.hpp"
#include "iflyover.hpp"
#include "iinfoarea.hpp"
#include "imenu_handler.hpp"
#include "itoolbar.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// ORX_BIN_DIR must be set in the environment, naming the directory that holds the resource
// library.
std::string toolBarFixture() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

// Keeps the ids in order of arrival, so comparing the whole vector also shows that no extra
// command came in.
struct ToolBarCommands : ICommandHandler {
  bool command(ICommandEvent &event) override {
    ids.push_back(event.commandId());
    return true;
  }
  std::vector<unsigned long> ids;
};

// The top of a default frame's client area.
long top() { return GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION); }

// The centre of WINDOW in FRAME's client coordinates.
POINT centre_in(HWND frame, HWND window) {
  // GetWindowRect answers in screen coordinates, so the midpoint is rebased on the frame's client
  // area before it is used as an input position. Edges at 10 and 36 give 23.
  RECT r{};
  GetWindowRect(window, &r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(frame, &p);
  return p;
}

void send(DWORD type, HWND frame, POINT at) { send_input(type, frame, at.x, at.y); }

void click(HWND frame, POINT at) {
  send(ORX_INPUT_BUTTON_DOWN, frame, at);
  send(ORX_INPUT_BUTTON_UP, frame, at);
}

// Member order matters: the frame comes before the fly text that takes its address, and the
// reference follows the object it names. Bars, info areas and handlers are locals of the tests, so
// they are gone before the frame is destroyed.
class ToolBars : public ::testing::Test {
protected:
  void SetUp() override {
    commands.handleEventsFor(&frame);
    frame.setClient(&client);
  }
  // Gives the clock back even when a failed ASSERT leaves a test early, so driven time does not
  // leak into the next one.
  void TearDown() override { OrxClockDrive(FALSE); }

  IDynamicLinkLibrary resources{toolBarFixture().c_str()};
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(300, 200)),
                     IFrameWindow::defaultStyle | IFrameWindow::visible};
  IFlyText clientText{99, &frame}; // any child serves as the client
  IWindow &client = clientText;
  ToolBarCommands commands;

  // Button N gets bitmap id 26000 + N, so 301 carries 26301. The tests never delete the buttons:
  // they are handed to the bar, and their windows go when it does.
  std::unique_ptr<IToolBar> build(const std::vector<unsigned long> &ids) {
    auto bar = std::make_unique<IToolBar>(1850, &frame);
    for (unsigned long id : ids)
      bar->addAsLast(new IToolBarButton(id, bar.get(), 26000 + id));
    return bar;
  }
};

TEST_F(ToolBars, ClicksOnEnabledButtonsAreCommands) {
  auto bar = build({301, 302});
  ASSERT_EQ(bar->buttons().size(), 2u);
  EXPECT_EQ(bar->buttonWithId(302)->bitmapId(), 26302u);
  EXPECT_EQ(bar->buttonWithId(303), nullptr);
  EXPECT_EQ(GetParent(bar->handle()), frame.handle());
  // The tool bar takes its strip from the top of the client area.
  EXPECT_EQ(frame.clientRect().minPoint().y(), top() + IToolBar::height);
  // The click on 302 is sent but must leave no id behind; the same click after enable() shows that
  // the position was right.
  bar->buttonWithId(302)->disable();
  click(frame.handle(), centre_in(frame.handle(), bar->buttonWithId(301)->handle()));
  click(frame.handle(), centre_in(frame.handle(), bar->buttonWithId(302)->handle()));
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{301});
  bar->buttonWithId(302)->enable();
  click(frame.handle(), centre_in(frame.handle(), bar->buttonWithId(302)->handle()));
  EXPECT_EQ(commands.ids, (std::vector<unsigned long>{301, 302}));
}

TEST_F(ToolBars, InfoAreaShowsTheTextOfWhatIsPointedAt) {
  auto bar = build({301, 302});
  IInfoArea info(&frame, &resources, 1851);
  info.setStringTableOffset(45000).setInactiveText("Ready");
  EXPECT_EQ(info.text(), "Ready");
  // The info area takes its strip from the bottom: the frame's height of 200, less the border and
  // the area's own height, is where the client now ends.
  EXPECT_EQ(frame.clientRect().maxPoint().y(),
            200 - GetSystemMetrics(SM_CYDLGFRAME) - IInfoArea::height);
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(),
       centre_in(frame.handle(), bar->buttonWithId(301)->handle()));
  // 301 + 45000 makes string 45301.
  EXPECT_EQ(info.text(), "Runs the program");
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(), centre_in(frame.handle(), client.handle()));
  EXPECT_EQ(info.text(), "Ready");
  // A menu item pointed at, then the menu left.
  SendMessageA(frame.handle(), WM_MENUSELECT, MAKEWPARAM(2101, 0), 0);
  EXPECT_EQ(info.text(), "Opens a program");
  SendMessageA(frame.handle(), WM_MENUSELECT, MAKEWPARAM(2999, 0), 0); // no text
  EXPECT_EQ(info.text(), "Ready");
  // The item is pointed at again so that leaving the menu has a text to clear; "Ready" is already
  // showing at this point.
  SendMessageA(frame.handle(), WM_MENUSELECT, MAKEWPARAM(2101, 0), 0);
  SendMessageA(frame.handle(), WM_EXITMENULOOP, 0, 0);
  EXPECT_EQ(info.text(), "Ready");
}

TEST_F(ToolBars, FlyTextAfterTheDelayGoneOnLeaving) {
  // Taken over before any delay can start, so that time moves by OrxClockAdvance alone and the
  // limits can be tested to the unit.
  OrxClockDrive(TRUE);
  auto bar = build({301, 302});
  IInfoArea info(&frame, &resources);
  info.setStringTableOffset(45000);
  IFlyText fly(1852, &frame);
  // Declared after the fly text and the info area whose addresses it takes, so it is destroyed
  // before them.
  IFlyOverHelpHandler flyOver(&fly, &info);
  flyOver.setInitialDelayTime(100)
      .setDelayTime(100)
      .setFlyTextStringTableOffset(30000)
      .setLongStringTableOffset(45000)
      .setResourceLibrary(&resources)
      .handleEventsFor(&frame);
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(),
       centre_in(frame.handle(), bar->buttonWithId(302)->handle()));
  // The info area follows the pointer at once; the delay holds back the fly text alone.
  EXPECT_EQ(info.text(), "Steps one line");
  // 99 and then 1 bracket the delay of 100: nothing may show one unit early. dispatch_all lets the
  // messages that fell due be handled.
  OrxClockAdvance(99);
  dispatch_all();
  EXPECT_FALSE(fly.isVisible());
  OrxClockAdvance(1);
  dispatch_all();
  EXPECT_TRUE(fly.isVisible());
  EXPECT_EQ(fly.text(), "Step");
  // Leaving hides it; a move to another button starts the delay again.
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(), centre_in(frame.handle(), client.handle()));
  EXPECT_FALSE(fly.isVisible());
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(),
       centre_in(frame.handle(), bar->buttonWithId(301)->handle()));
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(), centre_in(frame.handle(), client.handle()));
  // Button 301 was left before any time passed. Advancing by twice the delay shows that its
  // pending fly text was cancelled, not merely late.
  OrxClockAdvance(200);
  dispatch_all();
  EXPECT_FALSE(fly.isVisible());
  // The frame belongs to the fixture and outlives this handler, so the handler is detached before
  // it goes out of scope.
  flyOver.stopHandlingEventsFor(&frame);
}

TEST_F(ToolBars, FromAShownFlyTextToTheNextButtonTakesTheDelayTime) {
  OrxClockDrive(TRUE);
  auto bar = build({301, 302});
  IFlyText fly(1852, &frame);
  IFlyOverHelpHandler flyOver(&fly);
  // The two delays differ widely so the test can tell which one ran: the first text needs 300, the
  // one after a shown text just 50.
  flyOver.setInitialDelayTime(300)
      .setDelayTime(50)
      .setFlyTextStringTableOffset(30000)
      .setResourceLibrary(&resources)
      .handleEventsFor(&frame);
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(),
       centre_in(frame.handle(), bar->buttonWithId(302)->handle()));
  OrxClockAdvance(300);
  dispatch_all();
  ASSERT_TRUE(fly.isVisible());
  // Shown below its button.
  EXPECT_GE(placed(fly).minPoint().y(), placed(*bar).minPoint().y() + IToolBar::buttonSize);
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(),
       centre_in(frame.handle(), bar->buttonWithId(301)->handle()));
  // The old text goes at the move itself, before the new delay has run.
  EXPECT_FALSE(fly.isVisible());
  OrxClockAdvance(49);
  dispatch_all();
  EXPECT_FALSE(fly.isVisible());
  OrxClockAdvance(1);
  dispatch_all();
  EXPECT_TRUE(fly.isVisible());
  EXPECT_EQ(fly.text(), "Run");
  flyOver.stopHandlingEventsFor(&frame);
}

TEST_F(ToolBars, ButtonsOwnTextsFontsAndBitmapsTakeTheirOwnHelpTexts) {
  OrxClockDrive(TRUE);
  auto bar = build({301, 302});
  IToolBarButton *button = bar->buttonWithId(301);
  button->setText("Build").setFont(IFont("MINCHO", 8));
  EXPECT_EQ(button->text(), "Build");
  EXPECT_EQ(button->font(), IFont("MINCHO", 8));
  // A failed load changes nothing: there is still no bitmap, and the id stays 26301 from build()
  // instead of becoming 4242.
  EXPECT_FALSE(button->setBitmap(4242, resources)); // none of that id
  EXPECT_EQ(button->bitmap(), nullptr);
  EXPECT_EQ(button->bitmapId(), 26301u);
  EXPECT_TRUE(button->setBitmap(22201, resources));
  EXPECT_NE(button->bitmap(), nullptr);
  EXPECT_EQ(button->bitmapId(), 22201u);

  IInfoArea info(&frame, &resources);
  info.setStringTableOffset(45000);
  IFlyText fly(1852, &frame);
  IFlyOverHelpHandler flyOver(&fly, &info);
  flyOver.setInitialDelayTime(100)
      .setFlyTextStringTableOffset(30000)
      .setLongStringTableOffset(45000)
      .setResourceLibrary(&resources)
      .setHelpText(301, "Builds", "Builds the project")
      .handleEventsFor(&frame);
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(), centre_in(frame.handle(), button->handle()));
  // Texts given for the button itself win over the resource string, which for 301 would be "Runs
  // the program".
  EXPECT_EQ(info.text(), "Builds the project");
  OrxClockAdvance(100);
  dispatch_all();
  EXPECT_TRUE(fly.isVisible());
  EXPECT_EQ(fly.text(), "Builds");
  // A button without texts of its own takes the resource strings.
  send(ORX_INPUT_MOUSE_MOVE, frame.handle(),
       centre_in(frame.handle(), bar->buttonWithId(302)->handle()));
  EXPECT_EQ(info.text(), "Steps one line");
  flyOver.stopHandlingEventsFor(&frame);
}

TEST_F(ToolBars, RebuiltToolBarKeepsNoStaleButton) {
  auto bar = build({301, 302});
  HWND old = bar->buttonWithId(301)->handle();
  // The place is worked out while the button's window still exists; after the reset there is no
  // rectangle to ask for.
  const POINT where = centre_in(frame.handle(), old);
  bar.reset();
  EXPECT_FALSE(IsWindow(old));
  // With the bar gone its strip returns to the client area, which starts right under the caption
  // again.
  EXPECT_EQ(frame.clientRect().minPoint().y(), top());
  bar = build({302});
  ASSERT_EQ(bar->buttons().size(), 1u);
  EXPECT_EQ(bar->buttons()[0]->commandId(), 302u);
  click(frame.handle(), where); // the first place now holds 302
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{302});
}

} // namespace

namespace {

TEST_F(ToolBars, ButtonViewsSizeTheButtonsAndTheBar) {
  auto bar = build({301, 302});
  IToolBarButton *button = bar->buttonWithId(301);
  ASSERT_TRUE(button->setBitmap(22201, resources)); // 8 by 6
  button->setText("Build");
  bar->buttonWithId(302)->setText("Go");
  // Texts and a bitmap were set after the buttons joined the bar, so the layout is asked for here;
  // the calls to setButtonView below need no such step.
  bar->layOutButtons();
  EXPECT_EQ(button->view(), IToolBarButton::bitmapView);
  // In the bitmap view the text takes no room, so the button keeps its basic square.
  EXPECT_EQ(button->size(), ISize(IToolBar::buttonSize, IToolBar::buttonSize));
  EXPECT_EQ(button->dumpItems(), (std::vector<std::string>{"bitmap 22201"}));
  EXPECT_EQ(frame.clientRect().minPoint().y(), top() + IToolBar::height);

  const long textWidth = IFont().textWidth("Build");
  bar->setButtonView(IToolBarButton::textView);
  EXPECT_EQ(button->dumpItems(), (std::vector<std::string>{"text"}));
  // The text gets 8 extra units of width, but the button never becomes narrower than buttonSize.
  EXPECT_EQ(button->size().width(), std::max(IToolBar::buttonSize, textWidth + 8));
  // The second button follows the first, whatever its width.
  RECT first{}, second{};
  GetWindowRect(button->handle(), &first);
  GetWindowRect(bar->buttonWithId(302)->handle(), &second);
  // Compared with the first button's right edge, plus a gap of 2, so a widened button must push
  // its neighbour along.
  EXPECT_EQ(second.left, first.right + 2);

  bar->setButtonView(IToolBarButton::bitmapAndTextView);
  EXPECT_EQ(button->dumpItems(), (std::vector<std::string>{"bitmap 22201 above text"}));
  // The bar's strip is this height plus 4, which replaces the fixed IToolBar::height once a button
  // outgrows it.
  const long high = button->size().height();
  EXPECT_GT(high, IToolBar::buttonSize);
  // The bar grows with its highest button and the client shrinks.
  EXPECT_EQ(frame.clientRect().minPoint().y(), top() + high + 4);

  // The bitmap is drawn centred at the top, on the button's face.
  dispatch_all();
  const std::string png = temp_png("button_views");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  RECT frameRect{};
  GetWindowRect(frame.handle(), &frameRect);
  GetWindowRect(button->handle(), &first);
  // Subtracting the frame's origin turns screen positions into image positions. The bitmap is 8
  // wide, so in a button 48 wide it would start (48 - 8) / 2 = 20 from the left edge.
  const long x = first.left - frameRect.left + (button->size().width() - 8) / 2;
  const long y = first.top - frameRect.top + 4;
  // The first pixel is the bitmap's top left corner; the second, two to its left, must still show
  // the button's face. Together they fix the horizontal place.
  EXPECT_EQ(pillow(png, {pixel(x, y), pixel(x - 2, y)}),
            (std::vector<std::string>{"(0, 255, 0)", rgb_of(GetSysColor(COLOR_BTNFACE))}));
}

} // namespace
