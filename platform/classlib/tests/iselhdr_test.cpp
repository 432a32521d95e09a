// The select handler: one event per change of a list box's selection, by
// click, key or call, none for a call that changes nothing, and none after
// the handler is detached.
#include "iframe.hpp"
#include "iselhdr.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes each event as the list's id and one digit per item, so "4063:011" means that items 1 and
// 2 of list 4063 are selected. The digits are read during the event and show the state after the
// change.
struct SelectRecorder : ISelectHandler {
  bool selected(ISelectEvent &event) override {
    // Null when the event comes from a control that is not a list box, such as the check box and
    // radio button below; the text is then "?:" and the loop is skipped.
    IListBox *list = event.listBox();
    std::string seen = list ? std::to_string(list->id()) + ":" : "?:";
    for (unsigned long i = 0; list && i < list->count(); ++i)
      seen += list->isSelected(i) ? "1" : "0";
    events.push_back(seen);
    return true;
  }
  std::vector<std::string> events;
};

class SelectHandler : public ::testing::Test {
protected:
  IFrameWindow frame{16150, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  SelectRecorder recorder;
};

TEST_F(SelectHandler, MultipleSelectionChangesByClickAndCall) {
  IListBox list(4063, &frame, &frame, rect(10, 10, 200, 90),
                IControl::tabStop | IListBox::multipleSelect);
  for (const char *item : {"a.c", "b.c", "c.c"})
    list.addAsLast(item);
  recorder.handleEventsFor(&list);
  // The list starts at y 10, so one item height and 3 pixels further down falls into the second
  // row, item 1.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 20, 10 + IListBox::itemHeight + 3);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 20, 10 + IListBox::itemHeight + 3);
  list.selectItem(2);
  list.selectItem(2); // already selected: no change
  // False takes the selection away from item 1. That is a change too, and gives the third event,
  // with only item 2 left.
  list.selectItem(1, false);
  list.selectItem(7); // no such item
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"4063:010", "4063:011", "4063:001"}));
  recorder.stopHandlingEventsFor(&list);
  // This does change the selection, but the handler is detached, so the count stays at 3.
  list.selectItem(0);
  EXPECT_EQ(recorder.events.size(), 3u);
}

TEST_F(SelectHandler, SingleSelectionChangesByKeyAndCall) {
  IListBox list(4064, &frame, &frame, rect(10, 10, 200, 90));
  for (const char *item : {"Compile", "Link"})
    list.addAsLast(item);
  recorder.handleEventsFor(&list);
  list.select(0);
  list.select(0); // the same item: no change
  // The list needs the focus for the Down key to reach it. The key then moves the selection from
  // item 0 to item 1 in one event, not one for each item.
  list.setFocus();
  send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_DOWN);
  send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_DOWN);
  // Clearing the selection is a change as well and is logged as "4064:00".
  list.select(IListBox::noSelection);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"4064:10", "4064:01", "4064:00"}));
}

} // namespace

namespace {

// Gives each item as text=handle, with a star when it is selected, so one string shows whether the
// three stayed together when items moved.
std::string itemsOf(const IListBox &list) {
  std::string seen;
  for (unsigned long i = 0; i < list.count(); ++i)
    seen += list.itemText(i) + "=" + std::to_string(list.itemHandle(i)) +
            (list.isSelected(i) ? "*" : "") + " ";
  return seen;
}

TEST_F(SelectHandler, RemovingAnItemKeepsTheOthersHandlesAndSelections) {
  IListBox list(4063, &frame, &frame, rect(10, 10, 200, 90),
                IControl::tabStop | IListBox::multipleSelect);
  for (const char *item : {"a.c", "b.c", "c.c", "d.c"})
    list.addAsLast(item);
  for (unsigned long i = 0; i < list.count(); ++i)
    list.setItemHandle(i, 100 + i);
  // Done before the recorder is attached, so these two selections are not among the events.
  list.selectItem(1).selectItem(3);
  recorder.handleEventsFor(&list);
  list.remove(0); // not selected: no event
  EXPECT_EQ(itemsOf(list), "b.c=101* c.c=102 d.c=103* ");
  // Positions have moved up after the first removal, so 1 now means c.c, which is not selected and
  // gives no event.
  list.remove(1);
  list.remove(0); // selected: the selection changed
  list.remove(9);
  EXPECT_EQ(itemsOf(list), "d.c=103* ");
  // Taking out the selected b.c sends the one event. It comes after the removal: the text has a
  // single digit, for the remaining d.c.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"4063:1"});
  list.setItemHandle(5, 1); // no such item
  // Setting a handle past the end is ignored, and reading one there gives 0.
  EXPECT_EQ(list.itemHandle(5), 0u);
}

TEST_F(SelectHandler, TheTopItemIsDrawnFirstAndClicksCountFromIt) {
  IListBox list(4064, &frame, &frame, rect(10, 10, 200, 90));
  for (const char *item : {"a", "b", "c", "d"})
    list.addAsLast(item);
  list.setTop(2);
  EXPECT_EQ(list.top(), 2u);
  // The second visible row is item 2 + 1 = 3, because rows count from the top item.
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 20, 10 + IListBox::itemHeight + 3);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 20, 10 + IListBox::itemHeight + 3);
  EXPECT_EQ(list.selection(), 3);
  // A top past the end is cut to the last item, 3 of 0 to 3; emptying the list puts it back to 0.
  list.setTop(10);
  EXPECT_EQ(list.top(), 3u);
  list.removeAll();
  EXPECT_EQ(list.top(), 0u);
}

} // namespace

TEST_F(SelectHandler, AddingAnItemMovesTheLaterOnesWithTheirSelectionWithoutAnEvent) {
  IListBox list(4066, &frame, &frame, rect(10, 10, 200, 90),
                IControl::tabStop | IListBox::multipleSelect);
  for (const char *item : {"a", "b", "c"})
    list.addAsLast(item);
  list.selectItem(1);
  recorder.handleEventsFor(&list);
  // The x goes in before b, whose selection moves with it from position 1 to 2. Position 99 is
  // past the end, so z is appended.
  list.add(1, "x").add(99, "z");
  EXPECT_TRUE(recorder.events.empty());
  std::string items;
  for (unsigned long i = 0; i < list.count(); ++i)
    items += list.itemText(i) + (list.isSelected(i) ? "*" : "") + " ";
  EXPECT_EQ(items, "a x b* c z ");
}

// Enter in an entry field goes to its select handlers; when none takes it
// the default push button is pressed.
struct EnterTaker : ISelectHandler {
  bool selected(ISelectEvent &) override { return false; }
  // Logs the id of the field in which Enter was pressed. The return value decides whether the key
  // stops here or goes on to the default button.
  bool enter(IEvent &event) override {
    fields.push_back(event.parameter1());
    return take;
  }
  std::vector<unsigned long> fields;
  bool take = true;
};

struct SelectCommands : IHandler {
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() != WM_COMMAND)
      return false;
    // The low word of the first WM_COMMAND parameter is the control's id; the high word holds a
    // notification code and is masked off.
    ids.push_back(event.parameter1() & 0xFFFF);
    return true;
  }
  std::vector<unsigned long> ids;
};

TEST_F(SelectHandler, EnterInAnEntryFieldReachesTheHandlerBeforeTheDefaultButton) {
  IPushButton ok(4067, &frame, &frame, rect(10, 100, 80, 24),
                 IControl::tabStop | IPushButton::defaultButton);
  IComboBox box(4068, &frame, &frame, rect(10, 10, 200, 24));
  EnterTaker taker;
  taker.handleEventsFor(&box);
  SelectCommands commands;
  commands.handleEventsFor(&frame);
  box.setFocus();
  // Sends the key and then empties the message queue, so that a posted command is delivered before
  // the test looks at commands.ids.
  const auto enter = [&] {
    send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_RETURN);
    send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_RETURN);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  };
  enter();
  EXPECT_EQ(taker.fields, std::vector<unsigned long>{4068});
  EXPECT_TRUE(commands.ids.empty());
  taker.take = false;
  // The field's handler is asked first again and logs a second entry; only its false lets the
  // button send its command, 4067.
  enter();
  EXPECT_EQ(taker.fields, (std::vector<unsigned long>{4068, 4068}));
  EXPECT_EQ(commands.ids, std::vector<unsigned long>{4067});
  taker.stopHandlingEventsFor(&box);
  commands.stopHandlingEventsFor(&frame);
}

namespace {

TEST_F(SelectHandler, ACheckBoxClickIsASelection) {
  ICheckBox box(31, &frame, &frame, rect(0, 0, 80, 20));
  SelectRecorder clicks;
  clicks.handleEventsFor(&box);
  // The space bar works the check box like a click. Press and release together must give one
  // event, not two.
  box.sendEvent(WM_KEYDOWN, VK_SPACE);
  box.sendEvent(WM_KEYUP, VK_SPACE);
  box.select(false); // by call: no event
  EXPECT_EQ(clicks.events, std::vector<std::string>{"?:"});
  EXPECT_FALSE(box.isSelected());
  clicks.stopHandlingEventsFor(&box);
}

} // namespace

namespace {

TEST_F(SelectHandler, ARadioButtonClickIsASelection) {
  // The group style on the first button and its absence on the second put both in one group, so
  // selecting one clears the other.
  IRadioButton first(32, &frame, &frame, rect(0, 0, 80, 20), IControl::group);
  IRadioButton second(33, &frame, &frame, rect(0, 20, 80, 40), IControl::noStyle);
  SelectRecorder clicks;
  clicks.handleEventsFor(&second);
  // Selects the other button first, so the key press below has a selection to take away. The
  // recorder listens to the second button only.
  first.select();
  second.sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(clicks.events, std::vector<std::string>{"?:"});
  EXPECT_TRUE(second.isSelected());
  EXPECT_FALSE(first.isSelected());
  clicks.stopHandlingEventsFor(&second);
}

} // namespace
