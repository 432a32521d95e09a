// Controls: push buttons (click and Enter give commands, the help button a
// help request), check boxes and radio groups, static texts, entry fields
// typed into up to their limit, Tab through the enabled tab stops with the
// focus messages, and the presentation-change event of colours and fonts.
#include "icanvas.hpp"
#include "icontrol.hpp"
#include "iframe.hpp"
#include "ilistctl.hpp"
#include "imenu_handler.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seen : IHandler {
  bool dispatchHandlerEvent(IEvent &event) override {
    const unsigned long id = event.eventId();
    if (id == WM_COMMAND)
      events.push_back("command " + std::to_string(event.parameter1() & 0xFFFF));
    else if (id == WM_HELP)
      events.push_back("help");
    else if (id == IControl::presentationChangedEvent)
      events.push_back("changed " + std::to_string(event.parameter1()));
    else if (id == WM_SETFOCUS || id == WM_KILLFOCUS)
      events.push_back(std::string(id == WM_SETFOCUS ? "set " : "kill ") +
                       std::to_string(event.window()->id()));
    return false;
  }
  std::vector<std::string> events;
};

void controlKey(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

void click(IFrameWindow &frame, const IWindow &control) {
  const IRectangle r = placed(control);
  POINT p{static_cast<LONG>((r.minPoint().x() + r.maxPoint().x()) / 2),
          static_cast<LONG>((r.minPoint().y() + r.maxPoint().y()) / 2)};
  ClientToScreen(GetParent(control.handle()), &p);
  ScreenToClient(frame.handle(), &p);
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), p.x, p.y);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), p.x, p.y);
}

class Controls : public ::testing::Test {
protected:
  void SetUp() override { seen.handleEventsFor(&frame); }
  IFrameWindow frame{16150, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  Seen seen;
};

TEST_F(Controls, PushButtonsClickEnterAndHelp) {
  IPushButton ok(16010, &frame, &frame, rect(10, 10, 90, 34),
                 IControl::tabStop | IPushButton::defaultButton);
  IPushButton cancel(2, &frame, &frame, rect(100, 10, 180, 34));
  IPushButton help(16007, &frame, &frame, rect(190, 10, 270, 34),
                   IControl::tabStop | IPushButton::helpButton);
  IEntryField field(16152, &frame, &frame, rect(10, 50, 200, 70));
  click(frame, cancel);
  click(frame, help);
  field.setFocus();
  controlKey(frame.handle(), VK_RETURN); // at the focus: presses the default button
  cancel.disable();
  click(frame, cancel); // a disabled button gives nothing
  // The frame, made active as it showed, had the keys until the field took them.
  EXPECT_EQ(seen.events,
            (std::vector<std::string>{"command 2", "help", "kill 16150", "command 16010"}));
}

// A dialog made as the child of another frame: its buttons, under a canvas,
// give their commands to the dialog, and Enter presses its default button.
// Esc in a control of a frame that is not modal goes on to the frame's
// handlers (a window's Esc cancels from whatever control has the focus);
// other keys stay the control's.
TEST_F(Controls, EscInAControlReachesTheHandlersOfItsFrame) {
  struct Keys : IHandler {
    bool dispatchHandlerEvent(IEvent &event) override {
      if (event.eventId() == WM_KEYDOWN)
        keys.push_back(event.parameter1());
      return false;
    }
    std::vector<unsigned long> keys;
  } keys;
  keys.handleEventsFor(&frame);
  IListBox list(3, &frame, &frame, rect(10, 10, 110, 80));
  list.addAsLast("one");
  list.setFocus();
  controlKey(frame.handle(), VK_DOWN);
  controlKey(frame.handle(), VK_ESCAPE);
  dispatch_all();
  EXPECT_EQ(keys.keys, std::vector<unsigned long>{VK_ESCAPE});
  EXPECT_TRUE(IsWindow(frame.handle()));
  keys.stopHandlingEventsFor(&frame);
}

TEST_F(Controls, ADialogInsideAFrameTakesTheCommandsOfItsButtons) {
  IPushButton outerOk(16010, &frame, &frame, rect(300, 250, 380, 274),
                      IControl::tabStop | IPushButton::defaultButton);
  IFrameWindow dialog(16155, &frame, &frame, rect(20, 20, 260, 200),
                      IFrameWindow::noStyle | IFrameWindow::visible);
  Seen inDialog;
  inDialog.handleEventsFor(&dialog);
  ISetCanvas buttons(16156, &dialog, &dialog, rect(0, 100, 240, 160));
  IPushButton ok(16010, &buttons, &buttons, rect(10, 10, 90, 34),
                 IControl::tabStop | IPushButton::defaultButton);
  IPushButton cancel(2, &buttons, &buttons, rect(100, 10, 180, 34), IControl::tabStop);
  IEntryField field(16157, &dialog, &dialog, rect(10, 10, 200, 30));
  click(dialog, ok);
  click(dialog, cancel);
  field.setFocus();
  controlKey(dialog.handle(), VK_RETURN);
  EXPECT_EQ(inDialog.events,
            (std::vector<std::string>{"command 16010", "command 2", "command 16010"}));
  for (const std::string &event : seen.events)
    EXPECT_EQ(event.rfind("command", 0), std::string::npos) << event;
  inDialog.stopHandlingEventsFor(&dialog);
}

TEST_F(Controls, AControlAnswersTheOwnerItWasMadeWith) {
  IFrameWindow other(16151, nullptr, nullptr, rect(0, 0, 100, 100), IFrameWindow::noStyle);
  IEntryField owned(16152, &frame, &other, rect(10, 50, 200, 70));
  IEntryField unowned(16153, &frame, nullptr, rect(10, 80, 200, 100));
  EXPECT_EQ(owned.owner(), &other);
  EXPECT_EQ(owned.parent(), &frame);
  EXPECT_EQ(unowned.owner(), nullptr);
}

TEST_F(Controls, APushButtonIsAtLeastAsLargeAsItsTextInItsFont) {
  ISetCanvas row(5137, &frame, &frame, rect(0, 0, 400, 60));
  IPushButton plain(1, &row, &row), wide(2, &row, &row), sized(3, &row, &row);
  EXPECT_EQ(plain.minimumSize(), ISize()); // no text yet
  plain.setText("OK");
  wide.setText("Cancel the whole run");
  sized.setText("OK");
  sized.setMinimumSize(ISize(80, 24)); // one set keeps its place
  const IFont font = plain.font();
  const ISize ok = plain.minimumSize();
  EXPECT_EQ(ok, ISize(font.textWidth("OK") + 2 * IPushButton::textMarginX,
                      font.charHeight() + 2 * IPushButton::textMarginY));
  EXPECT_GT(wide.minimumSize().width(), ok.width());
  EXPECT_EQ(sized.minimumSize(), ISize(80, 24));
  IFont large = font;
  large.setPointSize(font.pointSize() * 2);
  plain.setFont(large);
  EXPECT_GT(plain.minimumSize().height(), ok.height());
  // The row lays them out at those sizes, side by side.
  row.layout();
  EXPECT_EQ(placed(wide).size(), wide.minimumSize());
  EXPECT_GT(placed(wide).minPoint().x(), placed(plain).maxPoint().x() - 1);
}

TEST_F(Controls, CheckBoxesAndRadioGroups) {
  ICheckBox check(17853, &frame, &frame, rect(10, 10, 100, 30));
  IRadioButton a(1, &frame, &frame, rect(10, 40, 100, 60), IControl::tabStop | IControl::group);
  IRadioButton b(2, &frame, &frame, rect(10, 70, 100, 90));
  IRadioButton c(3, &frame, &frame, rect(10, 100, 100, 120), IControl::tabStop | IControl::group);
  IRadioButton d(4, &frame, &frame, rect(10, 130, 100, 150));
  click(frame, check);
  EXPECT_TRUE(check.isSelected());
  click(frame, check);
  EXPECT_FALSE(check.isSelected());
  a.select();
  c.select();
  click(frame, b);
  EXPECT_FALSE(a.isSelected());
  EXPECT_TRUE(b.isSelected());
  EXPECT_TRUE(c.isSelected()); // another group
  d.select();
  EXPECT_FALSE(c.isSelected());
  EXPECT_TRUE(b.isSelected());
  // Deselecting leaves the group with none, and the other group as it was.
  b.deselect();
  EXPECT_FALSE(a.isSelected());
  EXPECT_FALSE(b.isSelected());
  EXPECT_TRUE(d.isSelected());
  EXPECT_TRUE(seen.events.empty()); // no commands
}

TEST_F(Controls, EntryFieldTypingStopsAtTheLimit) {
  IEntryField field(16152, &frame, &frame, rect(10, 10, 200, 30));
  EXPECT_EQ(field.limit(), IEntryField::defaultLimit);
  field.setLimit(5);
  field.setFocus();
  for (UINT k : {'A', 'B', 'C', 'D', 'E', 'F', 'G'})
    controlKey(frame.handle(), k);
  EXPECT_EQ(field.text(), "abcde");
  controlKey(frame.handle(), VK_BACK);
  EXPECT_EQ(field.text(), "abcd");
  field.selectAll();
  EXPECT_EQ(field.selectedText(), "abcd");
  controlKey(frame.handle(), 'X'); // replaces the selection
  EXPECT_EQ(field.text(), "x");
  field.setLimit(1024);
  field.setText(std::string(1023, 'y').c_str());
  field.selectRange(1023, 1023);
  controlKey(frame.handle(), 'Z');
  controlKey(frame.handle(), 'Z');
  EXPECT_EQ(field.text().size(), 1024u);
}

TEST_F(Controls, AClickInAnEntryFieldGivesTheFocusAndPutsTheCaret) {
  IEntryField other(16153, &frame, &frame, rect(10, 40, 200, 60));
  IEntryField field(16152, &frame, &frame, rect(10, 10, 200, 30));
  field.setText("MAIN");
  other.setFocus();
  const auto clickAt = [&](long x) {
    POINT p{static_cast<LONG>(10 + x), 20};
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), p.x, p.y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), p.x, p.y);
  };
  clickAt(180); // beyond the text: the caret at its end
  EXPECT_TRUE(field.hasFocus());
  controlKey(frame.handle(), 'S');
  EXPECT_EQ(field.text(), "MAINs");
  clickAt(0); // before the first character
  controlKey(frame.handle(), 'X');
  EXPECT_EQ(field.text(), "xMAINs");
}

TEST_F(Controls, TabMovesThroughEnabledTabStopsInOrder) {
  IStaticText label(16151, &frame, &frame, rect(10, 10, 100, 30));
  IEntryField first(1, &frame, &frame, rect(10, 40, 100, 60));
  IPushButton disabled(2, &frame, &frame, rect(10, 70, 100, 90));
  ICheckBox third(3, &frame, &frame, rect(10, 100, 100, 120));
  IPushButton fourth(4, &frame, &frame, rect(10, 130, 100, 150));
  disabled.disable();
  Seen focus;
  for (IWindow *control : std::vector<IWindow *>{&label, &first, &disabled, &third, &fourth})
    focus.handleEventsFor(control);
  label.setText("Label");
  EXPECT_FALSE(label.isTabStop());
  first.setFocus();
  controlKey(frame.handle(), VK_TAB);
  controlKey(frame.handle(), VK_TAB);
  controlKey(frame.handle(), VK_TAB); // wraps to the first
  EXPECT_TRUE(first.hasFocus());
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_SHIFT);
  controlKey(frame.handle(), VK_TAB);
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_SHIFT);
  EXPECT_TRUE(fourth.hasFocus());
  EXPECT_EQ(focus.events, (std::vector<std::string>{"set 1", "kill 1", "set 3", "kill 3", "set 4",
                                                    "kill 4", "set 1", "kill 1", "set 4"}));
}

TEST_F(Controls, ColoursAndFontsReachTheHandlers) {
  IStaticText status(1002, &frame, &frame, rect(0, 0, 100, 20));
  Seen own;
  own.handleEventsFor(&status);
  status.setFont(IFont("Courier", 12).setBold());
  status.setForegroundColor(IColor(IColor::darkBlue));
  status.setBackgroundColor(IColor(1, 2, 3));
  EXPECT_EQ(own.events, (std::vector<std::string>{"changed 32", "changed 1", "changed 2"}));
  EXPECT_TRUE(status.font().isBold());
  EXPECT_EQ(status.font().pointSize(), 12);
  EXPECT_EQ(status.foregroundColor().asRGBLong(), 0x800000u);
  EXPECT_EQ(status.backgroundColor(), IColor::fromRGBLong(0x030201));
  EXPECT_EQ(IColor(IColor::paleGray).asRGBLong(), 0xCCCCCCu);
  EXPECT_EQ(IColor(static_cast<IColor::Color>(99)), IColor(0, 0, 0));
}

} // namespace

namespace {

TEST_F(Controls, ListComboAndSpinField) {
  IListBox list(17831, &frame, &frame, rect(10, 10, 200, 90));
  list.addAsLast("one").addAsLast("two").addAsLast("three");
  EXPECT_EQ(list.selection(), IListBox::noSelection);
  // A click on the second row, then Down past the end and Up.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 20, 10 + IListBox::itemHeight + 3);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 20, 10 + IListBox::itemHeight + 3);
  EXPECT_EQ(list.selection(), 1);
  list.setFocus();
  controlKey(frame.handle(), VK_DOWN);
  controlKey(frame.handle(), VK_DOWN);
  EXPECT_EQ(list.selection(), 2);
  controlKey(frame.handle(), VK_UP);
  EXPECT_EQ(list.itemText(static_cast<unsigned long>(list.selection())), "two");
  list.select(7);
  EXPECT_EQ(list.selection(), IListBox::noSelection);

  // Single selection: one item at most.
  list.selectItem(0).selectItem(2);
  EXPECT_EQ(list.numberOfSelections(), 1u);
  EXPECT_FALSE(list.isSelected(0));
  EXPECT_TRUE(list.isSelected(2));
  list.selectItem(2, false);
  EXPECT_EQ(list.numberOfSelections(), 0u);

  IComboBox combo(17832, &frame, &frame, rect(10, 100, 200, 120));
  combo.addAsLast("*.DLL").addAsLast("*.EXE").select(1);
  EXPECT_EQ(combo.text(), "*.EXE");
  combo.select(5);
  EXPECT_EQ(combo.text(), "*.EXE");

  INumericSpinButton spin(17833, &frame, &frame, rect(10, 130, 100, 150));
  spin.setRange(1, 3).spinTo(2);
  spin.setFocus();
  controlKey(frame.handle(), VK_UP);
  controlKey(frame.handle(), VK_UP);
  EXPECT_EQ(spin.value(), 3);
  EXPECT_EQ(spin.text(), "3");
  spin.spinTo(-5);
  EXPECT_EQ(spin.value(), 1);
  spin.setRange(10, 5);
  EXPECT_EQ(spin.value(), 5);
}

// A numeric spin field placed by its minimum size shows the widest value of
// its range whole beside its buttons: the units per line of the storage
// settings, 1 to 16, are not cut to their first digit.
TEST_F(Controls, ANumericSpinFieldIsWideEnoughForItsWidestValue) {
  INumericSpinButton spin(17833, &frame, &frame);
  spin.setRange(1, 16).spinTo(16);
  const ISize least = spin.minimumSize();
  const IFont font = spin.font();
  EXPECT_GE(least.height(), font.charHeight());
  // The buttons take room of their own beside the two digits.
  EXPECT_GT(least.width(), font.textWidth("16") + IEntryField::textIndent + 8);
  spin.setRange(1, 1000);
  EXPECT_GT(spin.minimumSize().width(), least.width());
}

TEST_F(Controls, ListWithMultipleSelection) {
  IListBox list(17834, &frame, &frame, rect(10, 10, 200, 90),
                IControl::tabStop | IListBox::multipleSelect);
  list.addAsLast("one").addAsLast("two").addAsLast("three");
  EXPECT_EQ(list.numberOfSelections(), 0u);
  // Clicks on the first and third rows select both; a second click on the first deselects it.
  const auto click = [&](long row) {
    const long y = 10 + row * IListBox::itemHeight + 3;
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 20, y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 20, y);
  };
  click(0);
  click(2);
  EXPECT_EQ(list.numberOfSelections(), 2u);
  EXPECT_TRUE(list.isSelected(0));
  EXPECT_FALSE(list.isSelected(1));
  EXPECT_TRUE(list.isSelected(2));
  click(0);
  EXPECT_FALSE(list.isSelected(0));
  EXPECT_EQ(list.numberOfSelections(), 1u);
  list.selectItem(1).selectItem(9);
  EXPECT_EQ(list.numberOfSelections(), 2u);
  EXPECT_FALSE(list.isSelected(9));
  list.removeAll();
  EXPECT_EQ(list.numberOfSelections(), 0u);
  list.addAsLast("again");
  EXPECT_FALSE(list.isSelected(0));
}

// Alt with a mnemonic: a label's gives the focus to the next tab stop
// after it (past a disabled one), a group box's likewise, a check box's
// turns it over and a button's presses it; a letter no control has does
// nothing.
TEST_F(Controls, AltWithAMnemonicMovesTheFocusOrPresses) {
  IStaticText label(1, &frame, &frame, rect(10, 10, 80, 30));
  label.setText("&Name:");
  IEntryField off(2, &frame, &frame, rect(90, 10, 200, 30));
  off.disable();
  IEntryField name(3, &frame, &frame, rect(90, 40, 200, 60));
  IGroupBox group(4, &frame, &frame, rect(10, 70, 200, 150));
  group.setText("&Options");
  ICheckBox wrap(5, &frame, &frame, rect(20, 90, 150, 110));
  wrap.setText("&Wrap && fold");
  IPushButton go(16011, &frame, &frame, rect(10, 160, 90, 184));
  go.setText("&Go");
  const auto alt = [&](UINT letter) {
    send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_MENU);
    controlKey(frame.handle(), letter);
    send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_MENU);
  };
  go.setFocus();
  alt('N');
  EXPECT_TRUE(name.hasFocus());
  alt('O');
  EXPECT_TRUE(wrap.hasFocus());
  EXPECT_FALSE(wrap.isSelected());
  name.setFocus();
  alt('W');
  EXPECT_TRUE(wrap.hasFocus());
  EXPECT_TRUE(wrap.isSelected());
  seen.events.clear();
  alt('Q');
  EXPECT_TRUE(wrap.hasFocus());
  alt('G');
  EXPECT_TRUE(go.hasFocus());
  const std::vector<std::string> commands(1, "command 16011");
  std::vector<std::string> given;
  for (const std::string &event : seen.events)
    if (event.rfind("command", 0) == 0)
      given.push_back(event);
  EXPECT_EQ(given, commands);
}

TEST_F(Controls, ListWithExtendedSelection) {
  IListBox list(17835, &frame, &frame, rect(10, 10, 200, 90),
                IControl::tabStop | IListBox::multipleSelect);
  list.addAsLast("one").addAsLast("two").addAsLast("three");
  EXPECT_FALSE(list.isExtendedSelection());
  const auto click = [&](long row) {
    const long y = 10 + row * IListBox::itemHeight + 3;
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 20, y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 20, y);
  };
  const auto selected = [&] {
    std::string rows;
    for (unsigned long i = 0; i < list.count(); ++i)
      rows += list.isSelected(i) ? '1' : '0';
    return rows;
  };
  list.setExtendedSelection(true);
  EXPECT_TRUE(list.isExtendedSelection());
  // A plain click keeps only its item, also when it was selected already.
  click(0);
  click(2);
  EXPECT_EQ(selected(), "001");
  EXPECT_EQ(list.selection(), 2);
  click(2);
  EXPECT_EQ(selected(), "001");
  // With Ctrl held a click turns its item over and keeps the others.
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_CONTROL);
  click(0);
  EXPECT_EQ(selected(), "101");
  click(2);
  EXPECT_EQ(selected(), "100");
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_CONTROL);
  click(1);
  EXPECT_EQ(selected(), "010");
  // Off again: every click turns its item over.
  list.setExtendedSelection(false);
  click(2);
  EXPECT_EQ(selected(), "011");
  click(1);
  EXPECT_EQ(selected(), "001");
}

// The keys of a list: in one of multiple selection Up, Down, Home and End
// move the cursor and Space turns its item over; with extended selection
// a move selects its item alone, with Ctrl held it moves the cursor. The
// cursored item is scrolled into the list.
TEST_F(Controls, ListItemsAreChosenByKeys) {
  IListBox list(17836, &frame, &frame, rect(10, 10, 200, 10 + 5 * IListBox::itemHeight + 2),
                IControl::tabStop | IListBox::multipleSelect);
  for (int i = 0; i < 20; ++i)
    list.addAsLast(("item " + std::to_string(i)).c_str());
  const auto selected = [&] {
    std::string rows;
    for (unsigned long i = 0; i < list.count(); ++i)
      if (list.isSelected(i))
        rows += std::to_string(i) + " ";
    return rows;
  };
  list.setFocus();
  seen.events.clear();
  const struct {
    std::vector<UINT> keys;
    bool control, extended;
    long cursor;
    const char *chosen;
    unsigned long top;
  } rows[] = {
      {{VK_DOWN}, false, false, 0, "", 0},
      {{VK_SPACE}, false, false, 0, "0 ", 0},
      {{VK_DOWN, VK_DOWN, VK_SPACE}, false, false, 2, "0 2 ", 0},
      {{VK_END}, false, false, 19, "0 2 ", 15},
      {{VK_SPACE, VK_UP}, false, false, 18, "0 2 19 ", 15},
      {{VK_HOME, VK_SPACE}, false, false, 0, "2 19 ", 0},
      {{VK_DOWN}, false, true, 1, "1 ", 0},
      {{VK_DOWN, VK_DOWN}, true, true, 3, "1 ", 0},
      {{VK_SPACE}, true, true, 3, "1 3 ", 0},
      {{VK_END}, false, true, 19, "19 ", 15},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.chosen);
    list.setExtendedSelection(row.extended);
    if (row.control)
      send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_CONTROL);
    for (const UINT key : row.keys)
      controlKey(frame.handle(), key);
    if (row.control)
      send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_CONTROL);
    EXPECT_EQ(list.selection(), row.cursor);
    EXPECT_EQ(selected(), row.chosen);
    EXPECT_EQ(list.top(), row.top);
  }
}

} // namespace

// A group box lies beneath the controls it frames, even one made after them:
// the frame's image shows the button inside it, and a click there presses
// the button.
TEST_F(Controls, GroupBoxMadeLastLiesBeneathWhatItFrames) {
  IPushButton go(16011, &frame, &frame, rect(40, 60, 140, 90));
  go.setText("&Go");
  IGroupBox group(4, &frame, &frame, rect(10, 20, 300, 200));
  group.setText("Options");
  dispatch_all();
  const std::string png = temp_png("group_box_beneath");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const IRectangle inBox = placed(group), button = placed(go);
  const auto lines = pillow(png, {pixel(inBox.minPoint().x() + 10, inBox.maxPoint().y() - 10),
                                  pixel(button.minPoint().x() + 6, button.minPoint().y() + 6)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1], lines[0]) << "the group box hides the button (see " << png << ")";
  seen.events.clear();
  click(frame, go);
  std::vector<std::string> given;
  for (const std::string &event : seen.events)
    if (event.rfind("command", 0) == 0)
      given.push_back(event);
  EXPECT_EQ(given, std::vector<std::string>(1, "command 16011"));
}

// A group whose tab stop is disabled is entered at its first usable button:
// with Add (the group's tab stop) off, Tab from the field reaches Cancel and
// Shift+Tab goes back; a group of labels alone is never entered.
TEST_F(Controls, TabEntersAGroupWhoseTabStopIsOffAtItsFirstUsableButton) {
  const unsigned long groupTab = IControl::group | IControl::tabStop;
  IEntryField field(1, &frame, &frame, rect(10, 40, 100, 60), groupTab);
  IStaticText label(2, &frame, &frame, rect(10, 70, 100, 90), IControl::group);
  IPushButton add(3, &frame, &frame, rect(10, 100, 80, 124), groupTab);
  IPushButton change(4, &frame, &frame, rect(90, 100, 160, 124), IControl::noStyle);
  IPushButton cancel(5, &frame, &frame, rect(170, 100, 240, 124), IControl::noStyle);
  add.disable();
  change.disable();
  field.setFocus();
  controlKey(frame.handle(), VK_TAB);
  EXPECT_TRUE(cancel.hasFocus());
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_SHIFT);
  controlKey(frame.handle(), VK_TAB);
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_SHIFT);
  EXPECT_TRUE(field.hasFocus());
  // With Add on again it is the group's stop.
  add.enable();
  controlKey(frame.handle(), VK_TAB);
  EXPECT_TRUE(add.hasFocus());
}
