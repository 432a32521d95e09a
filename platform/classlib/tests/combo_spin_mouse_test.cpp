// Spin fields and combination boxes by mouse and keys: a press on a spin
// button steps the value and holds the button drawn down until released;
// the combination box's list opens below the field (from its drop-down
// button, anywhere on a read-only box, Alt+Down or F4), its highlight
// moves with the arrows, Enter or a click chooses, Escape or a press
// outside closes it unchanged.
#include "icontrol.hpp"
#include "iframe.hpp"
#include "ilistctl.hpp"
#include "ispinhdr.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Named: the unity build puts the test files together.
namespace combo_spin_test {

void key(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

// A press and release at X, Y of the frame's client.
void click(HWND frame, long x, long y) {
  send_input(ORX_INPUT_BUTTON_DOWN, frame, x, y);
  send_input(ORX_INPUT_BUTTON_UP, frame, x, y);
}

// AREA of PART over the control at R (frame coordinates), as the style lays
// it out.
IRectangle area_of(const IRectangle &r, UINT part, UINT area) {
  const RECT whole{0, 0, static_cast<LONG>(r.size().width()), static_cast<LONG>(r.size().height())};
  RECT found{};
  EXPECT_TRUE(OrxControlPartArea(&whole, part, area, &found));
  return rect(r.minPoint().x() + found.left, r.minPoint().y() + found.top,
              r.minPoint().x() + found.right, r.minPoint().y() + found.bottom);
}

IPoint middle(const IRectangle &r) {
  return IPoint((r.minPoint().x() + r.maxPoint().x()) / 2,
                (r.minPoint().y() + r.maxPoint().y()) / 2);
}

// The mean brightness of R in the image at PNG, as Pillow reads it.
std::string mean_of(const IRectangle &r) {
  return "sum(sum(im.getpixel((x, y))) for x in range(" + std::to_string(r.minPoint().x()) + ", " +
         std::to_string(r.maxPoint().x()) + ") for y in range(" + std::to_string(r.minPoint().y()) +
         ", " + std::to_string(r.maxPoint().y()) + ")) // " +
         std::to_string(r.size().width() * r.size().height());
}

struct Events : IHandler {
  bool dispatchHandlerEvent(IEvent &event) override {
    const unsigned long id = event.eventId();
    if (id == IListBox::selectionChangedEvent)
      seen.push_back("selection");
    else if (id == IComboBox::listShownEvent)
      seen.push_back("shown");
    else if (id == INumericSpinButton::changedEvent || id == IEntryField::changedEvent)
      seen.push_back("spun");
    else if (id == WM_COMMAND)
      seen.push_back("command " + std::to_string(event.parameter1() & 0xFFFF));
    return false;
  }
  std::vector<std::string> seen;
};

class ComboSpin : public ::testing::Test {
protected:
  IFrameWindow frame{16160, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  Events events;
};

TEST_F(ComboSpin, APressOnASpinButtonStepsTheValue) {
  const IRectangle numberAt = rect(10, 10, 110, 32), wordsAt = rect(10, 50, 110, 72);
  INumericSpinButton number(1, &frame, &frame, numberAt);
  number.setRange(1, 5).spinTo(3);
  ITextSpinButton words(2, &frame, &frame, wordsAt);
  words.setItems({"low", "mid", "high"});
  words.spinTo(1);
  events.handleEventsFor(&number);
  events.handleEventsFor(&words);
  struct Case {
    UINT area;
    long number; // after the click
    std::string word;
  };
  const Case cases[] = {{ORX_AREA_UP, 4, "high"},
                        {ORX_AREA_UP, 5, "high"}, // at the top: no step
                        {ORX_AREA_DOWN, 4, "mid"},
                        {ORX_AREA_DOWN, 3, "low"}};
  for (const Case &c : cases) {
    const IPoint n = middle(area_of(numberAt, ORX_PART_SPIN_BOX, c.area));
    const IPoint w = middle(area_of(wordsAt, ORX_PART_SPIN_BOX, c.area));
    click(frame.handle(), n.x(), n.y());
    click(frame.handle(), w.x(), w.y());
    EXPECT_EQ(number.value(), c.number);
    EXPECT_EQ(words.text(), c.word);
  }
  EXPECT_TRUE(number.hasFocus() || words.hasFocus());
  // One event for each move the clicks made (none at the ends).
  EXPECT_EQ(std::count(events.seen.begin(), events.seen.end(), "spun"), 7);
  // A click on the text leaves the value.
  click(frame.handle(), 20, 21);
  EXPECT_EQ(number.value(), 3);
  events.stopHandlingEventsFor(&number);
  events.stopHandlingEventsFor(&words);
}

TEST_F(ComboSpin, ASpinButtonIsDrawnDownWhileItIsPressed) {
  const IRectangle at = rect(10, 10, 110, 32);
  INumericSpinButton number(1, &frame, &frame, at);
  number.setRange(0, 9).spinTo(5);
  const IRectangle up = area_of(at, ORX_PART_SPIN_BOX, ORX_AREA_UP);
  const IRectangle down = area_of(at, ORX_PART_SPIN_BOX, ORX_AREA_DOWN);
  EXPECT_LE(up.maxPoint().y(), down.minPoint().y() + 1); // up above down
  number.setFocus();                                     // as the press leaves it
  dispatch_all();
  const std::string released = temp_png("spin_released"), pressed = temp_png("spin_pressed");
  ASSERT_TRUE(saveWindowImage(frame.handle(), released.c_str()));
  const IPoint p = middle(up);
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), p.x(), p.y());
  dispatch_all();
  ASSERT_TRUE(saveWindowImage(frame.handle(), pressed.c_str()));
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), p.x(), p.y());
  EXPECT_EQ(number.value(), 6); // stepped once, on the press
  // The down button below the line between the two, which the pressed up
  // button's edge takes.
  const IRectangle below(IPoint(down.minPoint().x(), up.maxPoint().y() + 1), down.maxPoint());
  const auto before = pillow(released, {mean_of(up), mean_of(below)});
  const auto held = pillow(pressed, {mean_of(up), mean_of(below)});
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_LT(std::stoi(held[0]), std::stoi(before[0]) - 10); // the up button darker
  EXPECT_EQ(held[1], before[1]);                            // the down button as it was
}

// A held spin button steps again after the delay and then at the repeat
// rate, with the mouse captured; letting go stops it.
TEST_F(ComboSpin, AHeldSpinButtonRepeatsUntilReleased) {
  struct DrivenClock {
    DrivenClock() { OrxClockDrive(TRUE); }
    ~DrivenClock() { OrxClockDrive(FALSE); }
  } clock;
  const IRectangle at = rect(10, 10, 110, 32), textAt = rect(10, 50, 110, 72);
  INumericSpinButton number(1, &frame, &frame, at);
  number.setRange(0, 99).spinTo(50);
  ITextSpinButton words(2, &frame, &frame, textAt);
  words.setItems(std::vector<std::string>(20, "item"));
  words.spinTo(10);
  const auto numberValue = [&] { return number.value(); };
  const auto wordsValue = [&] { return static_cast<long>(words.index()); };
  struct Case {
    IRectangle at;
    UINT area;
    HWND control;
    std::function<long()> value;
    long sign;
  };
  const Case cases[] = {{at, ORX_AREA_UP, number.handle(), numberValue, 1},
                        {at, ORX_AREA_DOWN, number.handle(), numberValue, -1},
                        {textAt, ORX_AREA_DOWN, words.handle(), wordsValue, -1}};
  for (const Case &c : cases) {
    const long start = c.value();
    const IPoint p = middle(area_of(c.at, ORX_PART_SPIN_BOX, c.area));
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), p.x(), p.y());
    EXPECT_EQ(c.value(), start + c.sign); // the press steps once
    EXPECT_EQ(GetCapture(), c.control);
    OrxClockAdvance(399);
    dispatch_all();
    EXPECT_EQ(c.value(), start + c.sign); // not yet repeating
    OrxClockAdvance(1);
    dispatch_all();
    EXPECT_EQ(c.value(), start + 2 * c.sign); // the delay is over
    for (int i = 0; i < 4; ++i) {
      OrxClockAdvance(50);
      dispatch_all();
    }
    EXPECT_EQ(c.value(), start + 6 * c.sign); // one step each repeat
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), p.x(), p.y());
    EXPECT_EQ(GetCapture(), nullptr);
    for (int i = 0; i < 20; ++i) {
      OrxClockAdvance(50);
      dispatch_all();
    }
    EXPECT_EQ(c.value(), start + 6 * c.sign); // released: no more steps
  }
}

class Combo : public ComboSpin {
protected:
  void SetUp() override {
    box.addAsLast("one").addAsLast("two").addAsLast("three");
    events.handleEventsFor(&box);
  }
  void TearDown() override { events.stopHandlingEventsFor(&box); }
  void clickButton() {
    const IPoint p = middle(area_of(boxAt, ORX_PART_COMBO_BOX, ORX_AREA_DROP_DOWN));
    click(frame.handle(), p.x(), p.y());
  }
  // The frame coordinates of the middle of row ROW of the open list.
  IPoint row(long index) const {
    return IPoint(boxAt.minPoint().x() + 20,
                  boxAt.maxPoint().y() + index * IListBox::itemHeight + IListBox::itemHeight / 2);
  }
  const IRectangle boxAt = rect(10, 10, 200, 34);
  IComboBox box{2, &frame, &frame, boxAt};
};

TEST_F(Combo, TheDropDownButtonOpensTheListBelowTheField) {
  EXPECT_FALSE(box.isListShown());
  click(frame.handle(), 20, 20); // on the text of a box that can be typed into
  EXPECT_FALSE(box.isListShown());
  clickButton();
  ASSERT_TRUE(box.isListShown());
  HWND list = box.listWindow();
  EXPECT_TRUE(IsWindowVisible(list));
  // Headless: a child of the top-level window, under the field, as wide.
  EXPECT_EQ(GetParent(list), frame.handle());
  char name[32] = {};
  GetClassNameA(list, name, sizeof name);
  EXPECT_STREQ(name, "OrxComboList");
  EXPECT_EQ(placed(list), rect(10, 34, 200, 34 + 3 * IListBox::itemHeight + 2));
  EXPECT_TRUE(box.hasFocus());
  EXPECT_EQ(events.seen, std::vector<std::string>{"shown"});
}

TEST_F(Combo, ArrowsMoveTheHighlightAndEnterChooses) {
  box.setFocus();
  key(frame.handle(), VK_F4);
  ASSERT_TRUE(box.isListShown());
  EXPECT_EQ(box.listHighlight(), IListBox::noSelection);
  key(frame.handle(), VK_DOWN);
  key(frame.handle(), VK_DOWN);
  key(frame.handle(), VK_DOWN);
  key(frame.handle(), VK_DOWN); // stays on the last
  key(frame.handle(), VK_UP);
  EXPECT_EQ(box.listHighlight(), 1);
  EXPECT_EQ(box.selection(), IListBox::noSelection); // nothing chosen yet
  EXPECT_EQ(box.text(), "");
  // The highlighted row in the highlight colour, in the frame's image.
  dispatch_all();
  const std::string png = temp_png("combo_open");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const auto lines = pillow(png, {count_near(rgb_of(GetSysColor(COLOR_HIGHLIGHT)), 12,
                                             row(1).y() - 6, 198, row(1).y() + 6, 4),
                                  count_near(rgb_of(GetSysColor(COLOR_HIGHLIGHT)), 12,
                                             row(0).y() - 6, 198, row(0).y() + 6, 4)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GT(std::stoi(lines[0]), 1000);
  EXPECT_EQ(lines[1], "0");
  key(frame.handle(), VK_RETURN);
  EXPECT_FALSE(box.isListShown());
  EXPECT_EQ(box.selection(), 1);
  EXPECT_EQ(box.text(), "two");
  EXPECT_EQ(events.seen, (std::vector<std::string>{"shown", "selection"}));
  // F4 again closes it with the highlighted item chosen.
  key(frame.handle(), VK_F4);
  ASSERT_TRUE(box.isListShown());
  EXPECT_EQ(box.listHighlight(), 1);
  key(frame.handle(), VK_UP);
  key(frame.handle(), VK_F4);
  EXPECT_FALSE(box.isListShown());
  EXPECT_EQ(box.text(), "one");
}

// A box that cannot be typed into chooses by its items' first letters: a
// letter moves to the next item it begins, letters typed within a second
// of each other to the first item they begin; in the open list they move
// the highlight. A box that can be typed into takes the letters as text.
TEST_F(Combo, TypedLettersChooseTheItemTheyBegin) {
  box.addAsLast("Tango").addAsLast("twelve");
  box.setReadOnly();
  box.setFocus();
  const auto type = [&](const char *letters) {
    for (const char *c = letters; *c; ++c)
      PostMessageA(box.handle(), WM_CHAR, static_cast<unsigned char>(*c), 0);
    dispatch_all();
  };
  const std::string none;
  struct Case {
    const char *letters;
    std::string shown; // the text after them
  };
  OrxClockDrive(TRUE);
  const Case cases[] = {
      {"t", "two"}, {"t", "three"}, {"t", "Tango"},    {"t", "twelve"}, {"t", "two"},
      {"o", "one"}, {"tw", "two"},  {"twe", "twelve"}, {"x", "twelve"}, // no item: unchanged
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.letters);
    OrxClockAdvance(2000); // each case starts afresh
    type(c.letters);
    EXPECT_EQ(box.text(), c.shown);
  }
  // Letters a second apart start again: "t" then "h" is not "th".
  OrxClockAdvance(2000);
  box.select(0);
  type("t");
  OrxClockAdvance(1500);
  type("h");
  EXPECT_EQ(box.text(), "two");
  // In the open list the letters move the highlight; Enter chooses.
  box.select(0);
  key(frame.handle(), VK_F4);
  ASSERT_TRUE(box.isListShown());
  OrxClockAdvance(2000);
  type("ta");
  EXPECT_EQ(box.listHighlight(), 3);
  EXPECT_EQ(box.text(), "one");
  key(frame.handle(), VK_RETURN);
  EXPECT_EQ(box.text(), "Tango");
  OrxClockDrive(FALSE);
  // Typed into, the letters are the box's text.
  box.setReadOnly(false);
  box.setText("");
  type("tw");
  EXPECT_EQ(box.text(), "tw");
}

// Closed, a box that cannot be typed into steps through its items by Up and
// Down and goes to its ends by Home and End; a box that can be typed into
// leaves those keys to its text.
TEST_F(Combo, UpDownHomeAndEndInAClosedPickOnlyBoxChooseTheNextItem) {
  box.setReadOnly();
  box.setFocus();
  box.select(0);
  dispatch_all();
  events.seen.clear();
  struct Case {
    UINT key;
    const char *shown;
  };
  const Case cases[] = {{VK_DOWN, "two"},  {VK_DOWN, "three"}, {VK_DOWN, "three"},
                        {VK_UP, "two"},    {VK_HOME, "one"},   {VK_UP, "one"},
                        {VK_END, "three"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    key(frame.handle(), c.key);
    EXPECT_FALSE(box.isListShown());
    EXPECT_EQ(box.text(), c.shown);
  }
  EXPECT_EQ(std::count(events.seen.begin(), events.seen.end(), "selection"), 5)
      << "each move to another item";
  box.setReadOnly(false);
  box.select(0);
  key(frame.handle(), VK_DOWN);
  EXPECT_EQ(box.text(), "one");
}

TEST_F(Combo, AltDownOpensAndEscapeClosesUnchanged) {
  box.select(2);
  box.setFocus();
  events.seen.clear();
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_MENU);
  key(frame.handle(), VK_DOWN);
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_MENU);
  ASSERT_TRUE(box.isListShown());
  HWND list = box.listWindow();
  EXPECT_EQ(box.listHighlight(), 2); // the selection
  key(frame.handle(), VK_UP);
  key(frame.handle(), VK_ESCAPE);
  EXPECT_FALSE(box.isListShown());
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(box.selection(), 2);
  EXPECT_EQ(box.text(), "three");
  EXPECT_EQ(events.seen, std::vector<std::string>{"shown"});
}

// A list refilled as it opens (its selection gone) highlights the item the
// field shows.
TEST_F(Combo, AListRefilledAsItOpensHighlightsTheShownItem) {
  struct Refill : IHandler {
    bool dispatchHandlerEvent(IEvent &event) override {
      if (event.eventId() == IComboBox::listShownEvent)
        box->removeAll().addAsLast("one").addAsLast("two").addAsLast("three");
      return false;
    }
    IComboBox *box = nullptr;
  } refill;
  refill.box = &box;
  refill.handleEventsFor(&box);
  box.select(1);
  box.showList();
  EXPECT_EQ(box.selection(), IListBox::noSelection);
  EXPECT_EQ(box.listHighlight(), 1);
  box.hideList();
  box.setText("nothing listed");
  box.showList();
  EXPECT_EQ(box.listHighlight(), IListBox::noSelection);
  refill.stopHandlingEventsFor(&box);
}

TEST_F(Combo, AClickOnAnItemChoosesItAndAPressOutsideCloses) {
  clickButton();
  ASSERT_TRUE(box.isListShown());
  const IPoint third = row(2);
  send_input(ORX_INPUT_MOUSE_MOVE, frame.handle(), third.x(), third.y());
  EXPECT_EQ(box.listHighlight(), 2);
  click(frame.handle(), third.x(), third.y());
  EXPECT_FALSE(box.isListShown());
  EXPECT_EQ(box.text(), "three");
  EXPECT_EQ(box.selection(), 2);

  // A press outside, on a button: closed, nothing chosen, and the press
  // goes no further.
  IPushButton other(3, &frame, &frame, rect(250, 200, 330, 224));
  Events commands;
  commands.handleEventsFor(&frame);
  clickButton();
  ASSERT_TRUE(box.isListShown());
  key(frame.handle(), VK_UP);
  click(frame.handle(), 290, 212);
  EXPECT_FALSE(box.isListShown());
  EXPECT_EQ(box.selection(), 2);
  EXPECT_EQ(box.text(), "three");
  EXPECT_EQ(commands.seen, std::vector<std::string>{});
  click(frame.handle(), 290, 212); // with the list closed the button takes it
  EXPECT_EQ(commands.seen, std::vector<std::string>{"command 3"});
  commands.stopHandlingEventsFor(&frame);
  // The capture went with the list: the next click reaches its window.
  clickButton();
  ASSERT_TRUE(box.isListShown());
  click(frame.handle(), row(0).x(), row(0).y());
  EXPECT_EQ(box.text(), "one");
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Combo, AReadOnlyBoxOpensFromAnywhereOnIt) {
  box.setReadOnly();
  click(frame.handle(), 20, 20);
  ASSERT_TRUE(box.isListShown());
  // A second press on the field is outside the list: it closes.
  click(frame.handle(), 20, 20);
  EXPECT_FALSE(box.isListShown());
  EXPECT_EQ(box.selection(), IListBox::noSelection);
}

TEST_F(Combo, TheListGoesWithTheBox) {
  HWND list;
  {
    IComboBox other(5, &frame, &frame, rect(10, 100, 200, 124));
    other.addAsLast("a");
    other.showList();
    list = other.listWindow();
    ASSERT_TRUE(IsWindow(list));
    other.disable();
    EXPECT_FALSE(other.isListShown());
    EXPECT_FALSE(IsWindow(list));
    other.enable();
    other.showList();
    list = other.listWindow();
  }
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(GetCapture(), nullptr);
}

// The window is the field, one row high, whatever height the box is given;
// the open list shows listRows rows of ten items however low the height
// given for it (a desktop's drop-down list is never two rows high).
TEST_F(Combo, TheFieldIsOneRowAndTheListShowsItsRows) {
  struct Case {
    long given; // the height given to the box
    long rows;  // the rows its open list shows (of ten items)
  };
  const long field = box.fieldHeight();
  const Case cases[] = {
      {field, 8},                                // no list height
      {field - 4, 8},                            // a lower field stays as given
      {field + 2 * IListBox::itemHeight + 2, 8}, // room for two rows given
      {field + 2 * IListBox::itemHeight + 9, 8}, // and a part row
      {field + 5, 8},                            // less than one row
      {400, 8},                                  // at most listRows
  };
  for (const Case &c : cases) {
    for (const bool byMove : {false, true}) {
      SCOPED_TRACE("given " + std::to_string(c.given) + (byMove ? " by moveSizeTo" : ""));
      IComboBox other(5, &frame, &frame,
                      byMove ? rect(0, 0, 50, 10) : rect(10, 100, 200, 100 + c.given));
      if (byMove)
        other.moveSizeTo(rect(10, 100, 200, 100 + c.given));
      for (int i = 0; i < 10; ++i)
        other.addAsLast(("item " + std::to_string(i)).c_str());
      const long height = std::min(c.given, field);
      EXPECT_EQ(placed(other), rect(10, 100, 200, 100 + height));
      EXPECT_EQ(other.size(), ISize(190, height));
      other.showList();
      ASSERT_TRUE(other.isListShown());
      EXPECT_EQ(placed(other.listWindow()),
                rect(10, 100 + height, 200, 100 + height + c.rows * IListBox::itemHeight + 2));
      other.hideList();
    }
  }
  // One line of text in its frame.
  EXPECT_GT(field, 0);
  EXPECT_LT(field, 2 * IListBox::itemHeight);
}

// The open list of twenty items shows eight rows and a scroll bar; the
// bar's arrows, track and box and the wheel scroll it and leave it open
// with nothing chosen.
TEST_F(Combo, TheOpenListScrollsByItsBarAndTheWheel) {
  box.removeAll();
  for (int i = 0; i < 20; ++i)
    box.addAsLast(("item " + std::to_string(i)).c_str());
  clickButton();
  ASSERT_TRUE(box.isListShown());
  const IRectangle list = placed(box.listWindow());
  EXPECT_EQ(list.size().height(), 8 * IListBox::itemHeight + 2);
  ASSERT_GT(box.listScrollAreas().box.size().height(), 0);
  const auto middleOf = [&](IRectangle IListScrollBar::Areas::*area) {
    const IRectangle r = box.listScrollAreas().*area;
    return IPoint(list.minPoint().x() + (r.minPoint().x() + r.maxPoint().x()) / 2,
                  list.minPoint().y() + (r.minPoint().y() + r.maxPoint().y()) / 2);
  };
  const auto press = [&](IRectangle IListScrollBar::Areas::*area) {
    const IPoint p = middleOf(area);
    click(frame.handle(), p.x(), p.y());
  };
  const auto wheel = [&](int notches) {
    send_input(ORX_INPUT_WHEEL, frame.handle(), list.minPoint().x() + 20, list.minPoint().y() + 20,
               static_cast<UINT>(notches * WHEEL_DELTA));
  };
  const auto drag = [&](long by) {
    const IPoint p = middleOf(&IListScrollBar::Areas::box);
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), p.x(), p.y());
    send_input(ORX_INPUT_MOUSE_MOVE, frame.handle(), p.x(), p.y() + by);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), p.x(), p.y() + by);
  };
  const auto track = [&](bool below) {
    const IRectangle t = box.listScrollAreas().track;
    click(frame.handle(), list.minPoint().x() + (t.minPoint().x() + t.maxPoint().x()) / 2,
          list.minPoint().y() + (below ? t.maxPoint().y() - 1 : t.minPoint().y() + 1));
  };
  struct Step {
    const char *what;
    std::function<void()> act;
    long top; // the first row shown after it
  };
  const Step steps[] = {
      {"wheel towards the user", [&] { wheel(-1); }, 3},
      {"two notches more", [&] { wheel(-2); }, 9},
      {"wheel past the end", [&] { wheel(-1); }, 12},
      {"down arrow at the end", [&] { press(&IListScrollBar::Areas::down); }, 12},
      {"up arrow", [&] { press(&IListScrollBar::Areas::up); }, 11},
      {"wheel away", [&] { wheel(1); }, 8},
      {"track above the box: a page up", [&] { track(false); }, 0},
      {"track below the box: a page down", [&] { track(true); }, 8},
      {"drag the box to the top", [&] { drag(-500); }, 0},
      {"down arrow", [&] { press(&IListScrollBar::Areas::down); }, 1},
      {"drag the box to the end", [&] { drag(500); }, 12},
      {"wheel past the start", [&] { wheel(10); }, 0},
  };
  for (const Step &step : steps) {
    step.act();
    EXPECT_TRUE(box.isListShown()) << step.what;
    EXPECT_EQ(static_cast<long>(box.listTop()), step.top) << step.what;
  }
  EXPECT_EQ(box.selection(), IListBox::noSelection);
  EXPECT_EQ(box.text(), "");
  // The list still holds the mouse: a click on a row chooses the item shown
  // there, a press outside would close it.
  EXPECT_EQ(GetCapture(), box.listWindow());
  wheel(-4);
  click(frame.handle(), row(2).x(), row(2).y());
  EXPECT_FALSE(box.isListShown());
  EXPECT_EQ(box.text(), "item 14");
}

// A list whose items do not fit shows a scroll bar: its arrows scroll a
// row, its track a page, its box follows a drag, and the wheel scrolls
// three rows a notch; the class library's list and the system's alike.
TEST_F(ComboSpin, AListScrollsByItsBarAndTheWheel) {
  const IRectangle at = rect(10, 10, 210, 12 + 5 * IListBox::itemHeight);
  IListBox own(3, &frame, &frame, at);
  HWND system =
      CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 220, 10, 200,
                      2 + 5 * IListBox::itemHeight, frame.handle(), nullptr, nullptr, nullptr);
  ASSERT_NE(system, nullptr);
  for (int i = 0; i < 20; ++i) {
    const std::string text = "item " + std::to_string(i);
    own.addAsLast(text.c_str());
    SendMessageA(system, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  EXPECT_EQ(own.visibleRows(), 5);
  ASSERT_TRUE(own.isScrollable());
  for (HWND list : {own.handle(), system}) {
    IListBox *box = dynamic_cast<IListBox *>(IWindow::windowWithHandle(list));
    ASSERT_NE(box, nullptr);
    SCOPED_TRACE(list == system ? "LISTBOX" : "IListBox");
    const long left = list == system ? 220 : 10, top = 10;
    // A point of an area of the bar, in the frame's client.
    const auto middleOf = [&](IRectangle IListBox::ScrollAreas::*area) {
      const IRectangle r = box->scrollAreas().*area;
      return IPoint(left + (r.minPoint().x() + r.maxPoint().x()) / 2,
                    top + (r.minPoint().y() + r.maxPoint().y()) / 2);
    };
    const auto press = [&](IRectangle IListBox::ScrollAreas::*area) {
      const IPoint p = middleOf(area);
      click(frame.handle(), p.x(), p.y());
    };
    // Over the rows, as the display reports it.
    const auto wheel = [&](int notches) {
      send_input(ORX_INPUT_WHEEL, frame.handle(), left + 20, top + 20,
                 static_cast<UINT>(notches * WHEEL_DELTA));
    };
    const auto drag = [&](long by) {
      const IPoint p = middleOf(&IListBox::ScrollAreas::box);
      send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), p.x(), p.y());
      send_input(ORX_INPUT_MOUSE_MOVE, frame.handle(), p.x(), p.y() + by);
      send_input(ORX_INPUT_BUTTON_UP, frame.handle(), p.x(), p.y() + by);
    };
    struct Step {
      const char *what;
      std::function<void()> act;
      long top; // the first row shown after it
    };
    const Step steps[] = {
        {"wheel towards the user", [&] { wheel(-1); }, 3},
        {"two notches more", [&] { wheel(-2); }, 9},
        {"wheel away", [&] { wheel(1); }, 6},
        {"down arrow", [&] { press(&IListBox::ScrollAreas::down); }, 7},
        {"up arrow", [&] { press(&IListBox::ScrollAreas::up); }, 6},
        {"up arrow twice",
         [&] {
           press(&IListBox::ScrollAreas::up);
           press(&IListBox::ScrollAreas::up);
         },
         4},
        {"wheel past the end", [&] { wheel(-10); }, 15},
        {"down arrow at the end", [&] { press(&IListBox::ScrollAreas::down); }, 15},
        {"drag the box to the top", [&] { drag(-500); }, 0},
        {"drag the box to the end", [&] { drag(500); }, 15},
        {"wheel past the start", [&] { wheel(10); }, 0},
    };
    for (const Step &step : steps) {
      step.act();
      EXPECT_EQ(static_cast<long>(box->top()), step.top) << step.what;
      if (list == system)
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), step.top) << step.what;
    }
    // The track beside the box scrolls a page.
    const IRectangle track = box->scrollAreas().track;
    const long x = left + (track.minPoint().x() + track.maxPoint().x()) / 2;
    click(frame.handle(), x, top + track.maxPoint().y() - 1);
    EXPECT_EQ(box->top(), 5u) << "the track below the box: a page down";
    click(frame.handle(), x, top + track.minPoint().y() + 1);
    EXPECT_EQ(box->top(), 0u) << "the track above the box: a page up";
    // No selection came of it.
    EXPECT_EQ(box->selection(), IListBox::noSelection);
    EXPECT_EQ(GetCapture(), nullptr);
  }
  DestroyWindow(system);
}

} // namespace combo_spin_test
