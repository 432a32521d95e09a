// Container control: details view with columns and a split bar, tree view,
// inserting, removing and deleting objects, sorting (also with comparators
// that contradict themselves), cursor, selection and emphasis events,
// refresh off and on, in-place editing, keys, enter, clicks, pop-up and help
// requests.
#include "icnrctl.hpp"
#include "icnrhdr.hpp"
#include "iframe.hpp"
#include "ikeyboard.hpp"
#include "pixel_support.hpp"
#include "window_test_support.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Puts `first` in twice, as the icon text and as field 0, so the same object serves tests that
// list rows with names(), which reads icon texts, and tests that show a column of field 0. Field 1
// takes `second`, which the comparators below sort by. The caller owns the result until addObject
// or addObjectAfter takes it over and answers with a plain pointer, which the tests keep to name
// the row.
std::unique_ptr<IContainerObject> row(const std::string &first, const std::string &second = "") {
  auto object = std::make_unique<IContainerObject>(first.c_str());
  object->setFieldText(0, first).setFieldText(1, second);
  return object;
}

// Built from rows(), so it gives the rows as they are listed at the moment: a parent comes
// directly before its children, and what lies below a collapsed object is left out. Comparing this
// list therefore checks order, nesting and collapsing at once. It does not tell how many objects
// the container holds; objectCount() does that.
std::vector<std::string> names(const IContainerControl &container) {
  std::vector<std::string> list;
  for (IContainerObject *object : container.rows())
    list.push_back(object->iconText());
  return list;
}

// A null object becomes "none", because clicks, enters and pop-up requests over the empty part of
// the container carry no object and must still leave a line in the recorded events.
std::string describe(IContainerObject *object) { return object ? object->iconText() : "none"; }

// Records each notification as a line of text, so that a test can compare a whole sequence in
// order. The answers matter as well: most methods return true for handled, emphasisChanged returns
// false, and endEdit depends on keepText.
struct Events : ICnrHandler {
  std::vector<std::string> seen;
  bool keepText = false;
  bool enter(ICnrEvent &e) override {
    seen.push_back("enter " + describe(e.object()));
    return true;
  }
  bool clicked(ICnrEvent &e) override {
    seen.push_back("click " + describe(e.object()));
    return true;
  }
  // Any emphasis other than the cursor is written as "selected", and the line does not say whether
  // the row gained or lost it. Moving a single selection from a to b therefore gives "selected a"
  // for the loss and then "selected b" for the gain.
  bool emphasisChanged(ICnrEmphasisEvent &e) override {
    seen.push_back((e.emphasis() == ICnrEmphasisEvent::cursored ? "cursor " : "selected ") +
                   describe(e.object()));
    return false;
  }
  // With keepText set, the handler answers true with result 0, and the container leaves the
  // field's text as it was. Otherwise it returns false and the typed text goes into the object.
  // The typed text is recorded in both cases, so the recorded line alone does not show whether it
  // was stored.
  bool endEdit(ICnrEndEditEvent &e) override {
    seen.push_back("end " + describe(e.object()) + " " + e.newText());
    if (!keepText)
      return false;
    e.setResult(0);
    return true;
  }
  // Notes whether the event's control window is the container's own window, so a test sees which
  // window the request names besides its id.
  bool help(ICnrEvent &e) override {
    seen.push_back("help " + std::to_string(e.controlId()) +
                   (e.controlWindow() == e.container()->handle() ? " own" : " other"));
    return true;
  }
  // The recorded y counts from the bottom of the container, not from the top as the sent input
  // does. A right click at 250 in the container 300 high is recorded as 300 - 1 - 250 = 49.
  bool popupMenuRequest(ICnrMenuEvent &e) override {
    seen.push_back("popup " + std::to_string(e.controlId()) + " " + describe(e.object()) + " " +
                   std::to_string(e.mousePosition().y()));
    return true;
  }
  bool deltaReached(ICnrDeltaEvent &e) override {
    seen.push_back(std::string(e.isAtTop() ? "delta top " : "delta bottom ") +
                   describe(e.object()));
    return true;
  }
};

class Containers : public ::testing::Test {
protected:
  // Attached here and not in a constructor, when both members exist. Containers that a test makes
  // for itself are not covered, so their events do not turn up in `events`.
  void SetUp() override { events.handleEventsFor(&container); }
  // Declared ahead of the container, whose initializer takes the frame's address as parent and
  // owner; members are built in the order of their declaration. The frame is visible from the
  // start, so dispatching messages really paints.
  IFrameWindow frame{1, nullptr, nullptr, rect(0, 0, 400, 300),
                     IFrameWindow::noStyle | IFrameWindow::visible};
  // Starts at the frame's corner and has its size, so a point sent to the frame's handle is the
  // same point in the container. Many tests below rely on that when they send clicks to the frame
  // while computing positions from the container.
  IContainerControl container{10240, &frame, &frame, rect(0, 0, 400, 300)};
  Events events;
};

// Three columns are added in the order address (80), hidden (50), contents (120), and cells are
// followed through changes of layout. Hidden columns take no width, so contents runs from 80 to
// 200 at first.
TEST_F(Containers, DetailsColumnsSplitBarAndHiddenColumns) {
  IContainerColumn address(0, IContainerColumn::alignLeft, IContainerColumn::alignRight);
  IContainerColumn hidden(2);
  IContainerColumn contents(1, IContainerColumn::alignCentered, IContainerColumn::alignCentered);
  address.setHeadingText("Address").setDisplayWidth(80).showVerticalSeparator();
  hidden.setDisplayWidth(50).hide();
  contents.setHeadingText("Contents").setDisplayWidth(120).enableDataUpdate();
  container.addColumn(&address).addColumn(&hidden).addColumn(&contents);
  IContainerObject *a = container.addObject(row("0040", "AB CD"));
  EXPECT_EQ(address.dataAlignment(), IContainerColumn::alignRight);
  EXPECT_EQ(contents.headingAlignment(), IContainerColumn::alignCentered);
  EXPECT_TRUE(address.hasVerticalSeparator());
  EXPECT_FALSE(address.isEditable());
  EXPECT_TRUE(contents.isEditable());
  const long top = container.headingHeight();
  const long rh = container.rowHeight();
  EXPECT_EQ(container.cellRect(a, &address), rect(0, top, 80, top + rh));
  EXPECT_EQ(container.cellRect(a, &hidden), IRectangle()); // takes no room
  EXPECT_EQ(container.cellRect(a, &contents), rect(80, top, 200, top + rh));
  // The left pane now ends at 150 and the split bar takes 4 pixels, so the columns after address
  // start at 154 and contents ends at 154 + 120 = 274. Address keeps its 80 pixels, which leaves
  // 80 to 150 without a column; that is why columnAt(100) answers null below.
  container.setDetailsViewSplit(&address, 150);
  EXPECT_EQ(container.cellRect(a, &contents), rect(154, top, 274, top + rh));
  EXPECT_EQ(container.columnAt(10), &address);
  EXPECT_EQ(container.columnAt(100), nullptr); // the empty part of the left pane
  EXPECT_EQ(container.columnAt(160), &contents);
  hidden.show(); // after the split bar, in front of the contents
  EXPECT_EQ(container.cellRect(a, &hidden), rect(154, top, 204, top + rh));
  EXPECT_EQ(container.cellRect(a, &contents), rect(204, top, 324, top + rh));
}

// Checks the three ways to place an object: at the end of a parent's children, directly after a
// sibling, and, with a null sibling and a named parent, in front of the first child. When only a
// sibling is given, the new object takes that sibling's parent, as "thread 2" gets "process".
TEST_F(Containers, TreeChildrenExpandCollapseInsertRemove) {
  container.showTreeView();
  EXPECT_EQ(container.headingHeight(), 0);
  IContainerObject *process = container.addObject(row("process"));
  IContainerObject *thread = container.addObject(row("thread 1"), process);
  container.addObject(row("state"), thread);
  container.addObject(row("number"), thread);
  IContainerObject *second = container.addObjectAfter(row("thread 2"), thread);
  container.addObjectAfter(row("enablement"), container.childObjects(thread)[0]);
  container.addObjectAfter(row("first"), nullptr, process);
  EXPECT_EQ(container.parentObject(second), process);
  EXPECT_EQ(names(container), (std::vector<std::string>{"process", "first", "thread 1", "state",
                                                        "enablement", "number", "thread 2"}));
  container.collapse(thread);
  EXPECT_TRUE(container.isCollapsed(thread));
  EXPECT_EQ(names(container),
            (std::vector<std::string>{"process", "first", "thread 1", "thread 2"}));
  container.expand(thread);
  // The objects below a removed one leave the container with it. Seven objects were in; "thread 1"
  // goes with "state", "enablement" and "number", so three are left. Ownership of the removed
  // object passes back to the caller.
  std::unique_ptr<IContainerObject> removed = container.removeObject(thread);
  ASSERT_EQ(removed.get(), thread);
  EXPECT_EQ(names(container), (std::vector<std::string>{"process", "first", "thread 2"}));
  EXPECT_EQ(container.objectCount(), 3u);
  container.deleteAllObjects();
  EXPECT_EQ(container.objectCount(), 0u);
  EXPECT_TRUE(container.rows().empty());
}

TEST_F(Containers, ObjectsStayFoundThroughManyRemovalsAndReuse) {
  // Removals in a shuffled order move other entries in the object table;
  // every object left must still be found with its parent, and none gone.
  container.showTreeView();
  std::vector<IContainerObject *> parents, kept;
  // Holds the removed objects alive until the end of the test. If they were freed at once, a later
  // row could be created at the same address, and containsObject would rightly find it, so the
  // check that removed objects are gone would mean nothing.
  std::vector<std::unique_ptr<IContainerObject>> gone;
  for (int i = 0; i < 40; ++i)
    parents.push_back(container.addObject(row("p" + std::to_string(i))));
  std::vector<IContainerObject *> children;
  for (int i = 0; i < 2000; ++i)
    children.push_back(container.addObject(row("c" + std::to_string(i)), parents[i % 40]));
  std::vector<size_t> order(children.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // The generator has a fixed seed, so a failure can be repeated with the same order of removals.
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  for (size_t n = 0; n < order.size(); ++n)
    if (n % 3 == 0)
      gone.push_back(container.removeObject(children[order[n]]));
    else
      kept.push_back(children[order[n]]);
  // Freed nodes serve new objects.
  for (int i = 0; i < 300; ++i)
    kept.push_back(container.addObject(row("n" + std::to_string(i)), parents[i % 40]));
  // Of the 2000 children, the positions 0, 3, 6 up to 1998 are removed, which is 667. That leaves
  // 1333, and with 300 new ones and 40 parents the count must be 1673.
  EXPECT_EQ(container.objectCount(), parents.size() + kept.size());
  for (const auto &object : gone)
    EXPECT_FALSE(container.containsObject(object.get()));
  for (IContainerObject *object : kept) {
    ASSERT_TRUE(container.containsObject(object));
    IContainerObject *parent = container.parentObject(object);
    ASSERT_NE(parent, nullptr);
    const std::vector<IContainerObject *> siblings = container.childObjects(parent);
    EXPECT_NE(std::find(siblings.begin(), siblings.end(), object), siblings.end());
  }
  EXPECT_EQ(container.rows().size(), container.objectCount());
}

// Fills a row's children on its first expansion, or refuses it.
struct LazyChildren : ICnrHandler {
  // Switches the handler between its two answers to an expansion: false fills in a child, true
  // closes the object again.
  bool refuse = false;
  std::vector<std::string> seen;
  // Records the object's state as the handler finds it: " collapsed" is added if the object still
  // counts as collapsed at that moment. Both branches change the container from inside the
  // notification, which is what the test is after. The child is added just when there is none yet,
  // so another expansion does not add a second.
  bool treeExpanded(IContainerObject *object, IContainerControl *container) override {
    seen.push_back(object->iconText() + (container->isCollapsed(object) ? " collapsed" : ""));
    if (refuse)
      container->collapse(object);
    else if (container->childObjects(object).empty())
      container->addObject(row("child"), object);
    return true;
  }
};

TEST_F(Containers, AnExpansionHandlerFillsChildrenOrRefusesByCollapsing) {
  LazyChildren lazy;
  lazy.handleEventsFor(&container);
  container.showTreeView();
  IContainerObject *module = container.addObject(row("module"));
  // The object has no children at this point and still keeps the collapsed state. Without this
  // step expand() would find the object expanded already and send no notification.
  container.collapse(module);
  lazy.refuse = true;
  container.expand(module);
  EXPECT_TRUE(container.isCollapsed(module)) << "the handler's collapse stands";
  EXPECT_EQ(names(container), (std::vector<std::string>{"module"}));
  lazy.refuse = false;
  container.expand(module);
  EXPECT_FALSE(container.isCollapsed(module));
  EXPECT_EQ(names(container), (std::vector<std::string>{"module", "child"}));
  container.expand(module); // already expanded: no notification
  EXPECT_EQ(lazy.seen, (std::vector<std::string>{"module", "module"}))
      << "the object is marked expanded when the handler hears of it";
  // The handler is local to this test and ends before the fixture's container does, so it is
  // detached first.
  lazy.stopHandlingEventsFor(&container);
}

// Orders by the text of field 1. With `on` false it answers -1 whichever way round two rows are
// given, so it claims a < b and b < a together.
struct ByField : IContainerControl::CompareFn {
  bool on = true;
  // Despite the name this is a three-way comparison: negative puts a first, zero means a tie,
  // positive puts b first. A tie must leave the two rows in the order they had.
  int isEqual(IContainerObject *a, IContainerObject *b, IContainerControl *) const override {
    if (!on)
      return -1; // the threads container's order with its flag off
    return a->fieldText(1).compare(b->fieldText(1)) < 0 ? -1
           : a->fieldText(1) == b->fieldText(1)         ? 0
                                                        : 1;
  }
};

// Answers at random, so two calls for the same pair may disagree and no consistent order exists.
// The generator is mutable because isEqual is const, and it starts from a fixed seed, so a failure
// can be repeated.
struct Contradicting : IContainerControl::CompareFn {
  mutable std::mt19937 random{40};
  int isEqual(IContainerObject *, IContainerObject *, IContainerControl *) const override {
    // The remainder is 0, 1 or 2. It is turned into an int before 1 is taken away, because in the
    // generator's unsigned type 0 - 1 would wrap to a large number instead of giving -1.
    return static_cast<int>(random() % 3) - 1;
  }
};

// The keys b, a, c, a, b belong to r0 to r4. The comparator that is switched off must leave the
// rows as they were; switched on, it gives r1 and r3 for a, r0 and r4 for b, then r2 for c, with
// equal keys in their earlier order.
TEST_F(Containers, SortIsStableAndSurvivesAnyComparator) {
  const char *keys[] = {"b", "a", "c", "a", "b"};
  for (int i = 0; i < 5; ++i)
    container.addObject(row("r" + std::to_string(i), keys[i]));
  ByField order;
  order.on = false;
  container.sort(order);
  EXPECT_EQ(names(container), (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
  order.on = true;
  container.sort(order);
  EXPECT_EQ(names(container), (std::vector<std::string>{"r1", "r3", "r0", "r4", "r2"}));
  // Random answers: the sort ends with every row still there once.
  for (int i = 5; i < 300; ++i)
    container.addObject(row("r" + std::to_string(i), "x"));
  container.sort(Contradicting());
  // No particular order can be expected after random answers, so both lists of names are sorted as
  // text and compared as sets. A row lost or doubled by the sort would show up here.
  std::vector<std::string> after = names(container);
  std::sort(after.begin(), after.end());
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i)
    expected.push_back("r" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

// Orders by the number in field 1; objects whose field 1 is "-" have no key.
struct ByNumber : IContainerControl::CompareFn {
  // Count the keys handed out and the comparisons made, which tells the test by which of the two
  // ways a list was sorted. They are mutable because the counting methods are const.
  mutable int keyed = 0, compared = 0;
  // An object marked "-" counts as 50 for the comparator. That gives r6 a definite place in the
  // test below, between r7 with 40 and r3 with 100, although it has no key.
  static long number(const IContainerObject *object) {
    return std::stol(object->fieldText(1) == "-" ? "50" : object->fieldText(1));
  }
  int isEqual(IContainerObject *a, IContainerObject *b, IContainerControl *) const override {
    ++compared;
    return number(a) < number(b) ? -1 : number(a) == number(b) ? 0 : 1;
  }
  // Returning false says that this object has no key, and the list it stands in is then sorted
  // with isEqual. The counter goes up just for keys really given.
  bool sortKey(const IContainerObject *object, SortKey &key) const override {
    if (object->fieldText(1) == "-")
      return false;
    ++keyed;
    key.number = static_cast<uint64_t>(number(object));
    return true;
  }
};

// The fourth row, r3, becomes a parent, and its children take the keys backwards: c0 to c3 get
// 100, 30, 7 and 30. One sort has to order both lists, so ten objects are asked for a key once
// each, and the children stay directly below r3 wherever it ends up.
TEST_F(Containers, ASortByKeysGivesTheComparatorsStableOrderInEveryList) {
  const char *keys[] = {"30", "7", "30", "100", "7", "0"};
  IContainerObject *parent = nullptr;
  for (int i = 0; i < 6; ++i) {
    IContainerObject *added = container.addObject(row("r" + std::to_string(i), keys[i]));
    if (i == 3)
      parent = added;
  }
  for (int i = 0; i < 4; ++i)
    container.addObject(row("c" + std::to_string(i), keys[3 - i]), parent);
  ByNumber order;
  container.sort(order);
  EXPECT_EQ(order.compared, 0) << "every object had a key";
  EXPECT_EQ(order.keyed, 10);
  // Equal keys keep their order: r1 before r4, r0 before r2.
  EXPECT_EQ(names(container),
            (std::vector<std::string>{"r5", "r1", "r4", "r0", "r2", "r3", "c2", "c1", "c3", "c0"}));
  // A list with an object without a key is sorted by the comparator.
  container.addObject(row("r6", "-"));
  container.addObject(row("r7", "40"));
  order.compared = 0;
  container.sort(order);
  EXPECT_GT(order.compared, 0);
  EXPECT_EQ(names(container), (std::vector<std::string>{"r5", "r1", "r4", "r0", "r2", "r7", "r6",
                                                        "r3", "c2", "c1", "c3", "c0"}));
}

// Keys with a number, a text and a tie, held by the objects themselves.
struct KeyedRow : IContainerObject {
  // In the initializer the inner `key` is the parameter, which hides the member of the same name,
  // so the parameter is moved into the member. The id becomes the icon text, and names() therefore
  // lists the ids in row order.
  KeyedRow(int id, IContainerControl::CompareFn::SortKey key)
      : IContainerObject(std::to_string(id).c_str()), key(std::move(key)) {}
  IContainerControl::CompareFn::SortKey key;
};

// Sorts by the keys stored in the rows. The comparator fails the test when called, which proves
// that the sort got by with the keys alone; its 0 is there because a value must be returned.
struct ByStoredKey : IContainerControl::CompareFn {
  int isEqual(IContainerObject *, IContainerObject *, IContainerControl *) const override {
    ADD_FAILURE() << "every object has a key";
    return 0;
  }
  bool sortKey(const IContainerObject *object, SortKey &key) const override {
    // The cast is not checked at run time. This comparator may be used just on a container filled
    // with KeyedRow objects, as the two tests that use it do.
    key = static_cast<const KeyedRow *>(object)->key;
    return true;
  }
};

// Three numbers, 14 texts and four ties make 168 different keys for 400 rows, so some rows must
// share a whole key. Their order then shows whether the sort is stable. The two texts with a NUL
// are built with an explicit length, because a plain literal would end at the NUL.
TEST_F(Containers, TextKeysSortAsTheKeysOrderByteByByte) {
  // Texts that share long beginnings, differ only in length, hold NUL and
  // bytes above 0x7F, so every step of the key order is needed.
  const std::string texts[] = {
      "",          std::string("\0", 1), std::string("ab\0", 3), "ab",       "abcdefgh",
      "abcdefghi", "abcdefgh\x01",       "abcdefgh\xff",         "abcdefgi", "\xff",
      "\x7f",      "mod100.dll",         "mod1000.dll",          "mod10.dll"};
  std::mt19937 random(11);
  std::vector<std::pair<IContainerControl::CompareFn::SortKey, std::string>> expected;
  for (int i = 0; i < 400; ++i) {
    IContainerControl::CompareFn::SortKey key;
    key.number = random() % 3;
    key.text = texts[random() % std::size(texts)];
    key.tie = random() % 4;
    expected.emplace_back(key, std::to_string(i));
    container.addObject(std::make_unique<KeyedRow>(i, key));
  }
  container.sort(ByStoredKey());
  // The expected order comes from a stable sort that compares just the keys, with their own <
  // operator. Comparing whole pairs would use the id text to settle equal keys and so hide whether
  // rows keep the order in which they were added.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> order;
  for (const auto &each : expected)
    order.push_back(each.second);
  EXPECT_EQ(names(container), order);
  // Sorted already: sorting again keeps every row where it is.
  container.sort(ByStoredKey());
  EXPECT_EQ(names(container), order);
}

// The values lie on both sides of byte limits, such as 255 and 256 or 0xFFFFFFFF and 0x100000000,
// so a mix-up between bytes changes the order. The last two have the top bit set and would come
// before 0 if they were read as signed numbers.
TEST_F(Containers, LongListsOfNumberKeysSortStablyByNumberThenTie) {
  // Numbers and ties that differ in low, middle and high bytes, many equal.
  std::mt19937_64 random(5);
  const uint64_t numbers[] = {
      0, 1, 255, 256, 0x10000, 0xFFFFFFFFull, 0x100000000ull, 0x8000000000000000ull, ~0ull};
  std::vector<std::pair<IContainerControl::CompareFn::SortKey, std::string>> expected;
  for (int i = 0; i < 3000; ++i) {
    IContainerControl::CompareFn::SortKey key;
    key.number = numbers[random() % std::size(numbers)];
    // About a third of the ties use the whole 64 bits, and the others are 0 to 3. The small ones
    // make many rows equal in number and tie, which tests stability; the large ones make the high
    // bytes of the tie count too.
    key.tie = random() % 3 == 0 ? random() : random() % 4;
    expected.emplace_back(key, std::to_string(i));
    container.addObject(std::make_unique<KeyedRow>(i, key));
  }
  container.sort(ByStoredKey());
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<std::string> order;
  for (const auto &each : expected)
    order.push_back(each.second);
  EXPECT_EQ(names(container), order);
}

// Sorting below b puts b1, b2, b3 in order, yet b2's own children stay y before x, and the top
// level stays b before a. The second call, without a parent, swaps a and b and again leaves
// everything below them alone.
TEST_F(Containers, SortChildrenSortsOnlyTheListItNames) {
  container.showTreeView();
  IContainerObject *b = container.addObject(row("b", "2"));
  container.addObject(row("a", "1"));
  container.addObject(row("b3", "3"), b);
  container.addObject(row("b1", "1"), b);
  IContainerObject *b2 = container.addObject(row("b2", "2"), b);
  container.addObject(row("b2y", "y"), b2);
  container.addObject(row("b2x", "x"), b2);
  ByField order;
  container.sortChildren(order, b);
  EXPECT_EQ(names(container), (std::vector<std::string>{"b", "b1", "b2", "b2y", "b2x", "b3", "a"}));
  container.sortChildren(order); // the top level
  EXPECT_EQ(names(container), (std::vector<std::string>{"a", "b", "b1", "b2", "b2y", "b2x", "b3"}));
  // The pointer in `gone` keeps the removed object alive, so the next call gets a valid object
  // that is merely not in the container. The call must then change nothing.
  std::unique_ptr<IContainerObject> gone = container.removeObject(b2);
  container.sortChildren(order, gone.get()); // no longer in the container: nothing
  EXPECT_EQ(names(container), (std::vector<std::string>{"a", "b", "b1", "b3"}));
}

// Every change is made to the container and to a plain vector, and the two are compared at the
// end. Of 3000 children 1500 go, 500 come in between, one is put in front and the last is taken
// away, so 2000 are left, and 2001 rows with the parent.
TEST_F(Containers, ThousandsOfRowsGoInAndOutAnywhereInOrder) {
  // A model of the list beside the container: inserts after any row, at
  // the front, removals from the middle and both ends.
  container.showTreeView();
  IContainerObject *parent = container.addObject(row("parent"));
  std::vector<IContainerObject *> model;
  for (int i = 0; i < 3000; ++i)
    model.push_back(container.addObject(row("c" + std::to_string(i)), parent));
  std::mt19937 random(3);
  std::vector<std::unique_ptr<IContainerObject>> gone;
  for (int i = 0; i < 1500; ++i) {
    const size_t at = random() % model.size();
    gone.push_back(container.removeObject(model[at]));
    model.erase(model.begin() + static_cast<long>(at));
  }
  for (int i = 0; i < 500; ++i) {
    const size_t at = random() % model.size();
    // The new object goes after the one at position `at`, which is position at + 1 in the model.
    // Both arguments are worked out before the vector changes, so model[at] is still the sibling
    // that was chosen.
    model.insert(model.begin() + static_cast<long>(at) + 1,
                 container.addObjectAfter(row("n" + std::to_string(i)), model[at]));
  }
  model.insert(model.begin(), container.addObjectAfter(row("front"), nullptr, parent));
  gone.push_back(container.removeObject(model.back()));
  model.pop_back();
  EXPECT_EQ(container.childObjects(parent), model);
  std::vector<IContainerObject *> rows{parent};
  rows.insert(rows.end(), model.begin(), model.end());
  EXPECT_EQ(container.rows(), rows);
  EXPECT_EQ(container.objectCount(), rows.size());
  container.collapse(parent);
  EXPECT_EQ(container.rows(), std::vector<IContainerObject *>{parent});
}

// The edited row is not the one being removed but its child, which leaves the container along with
// it. The edit has to end as well, or the entry field would stay open for an object that is no
// longer there.
TEST_F(Containers, RemovingARowEndsTheEditOfARowBelowIt) {
  container.showTreeView();
  IContainerObject *parent = container.addObject(row("parent"));
  IContainerObject *child = container.addObject(row("child"), parent);
  ASSERT_NE(container.openEditWindow(child, nullptr), nullptr);
  std::unique_ptr<IContainerObject> removed = container.removeObject(parent);
  EXPECT_EQ(container.editWindow(), nullptr);
  EXPECT_EQ(container.editObject(), nullptr);
  EXPECT_EQ(container.objectCount(), 0u);
}

TEST(ContainerObjects, AnIconTextIsTakenOverOrCopied) {
  IContainerObject object;
  const std::string kept = "Thread number 1234567"; // beyond the short-text room
  object.setIconText(kept);
  EXPECT_EQ(object.iconText(), kept);
  std::string moved = "Thread number 7654321";
  // The moved string is not read again, since the standard leaves its content unspecified after a
  // move. The check on `kept` shows the other overload's side: a constant string is copied and
  // stays as it was.
  object.setIconText(std::move(moved));
  EXPECT_EQ(object.iconText(), "Thread number 7654321");
  EXPECT_EQ(kept, "Thread number 1234567");
}

// Rows of a few sizes and alignments, filled with a pattern of their own.
template <size_t Bytes, size_t Align = alignof(std::max_align_t)>
struct alignas(Align) PatternRow : IContainerObject {
  // Fills the payload with a run that starts at the seed and wraps after 255: seed 250 gives 250
  // to 255, then 0, 1 and so on. Neighbours with other seeds hold other bytes, so intact() notices
  // when one row has been written over by another.
  explicit PatternRow(unsigned char seed) {
    for (size_t i = 0; i < Bytes; ++i)
      payload[i] = static_cast<unsigned char>(seed + i);
  }
  bool intact(unsigned char seed) const {
    for (size_t i = 0; i < Bytes; ++i)
      if (payload[i] != static_cast<unsigned char>(seed + i))
        return false;
    return true;
  }
  unsigned char payload[Bytes];
};

TEST(ContainerObjects, StorageKeepsEveryRowApartAcrossSizesAndThreads) {
  std::vector<std::unique_ptr<IContainerObject>> rows;
  std::vector<std::function<bool()>> checks;
  // Takes the row by its concrete type, because intact() belongs to PatternRow and cannot be
  // called through the base pointer that `rows` stores. The check keeps a plain pointer, so it may
  // run just while its row lives, and it must stand at the same index in `checks` as the row does
  // in `rows`.
  const auto add = [&](auto made, unsigned char seed) {
    auto *raw = made.get();
    checks.push_back([raw, seed] { return raw->intact(seed); });
    rows.push_back(std::move(made));
  };
  // Rows from earlier rounds stay among the new ones. Round one ends with 1500 of 3000 rows, round
  // two with 2250 of 4500 and round three with 2625 of 5250, so new rows are made beside surviving
  // ones and in room that was freed before.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const auto seed = static_cast<unsigned char>(i);
      switch (i % 5) {
      case 0:
        add(std::make_unique<PatternRow<1>>(seed), seed);
        break;
      case 1:
        add(std::make_unique<PatternRow<40>>(seed), seed);
        break;
      case 2:
        add(std::make_unique<PatternRow<500>>(seed), seed);
        break;
      case 3:
        add(std::make_unique<PatternRow<2000>>(seed), seed);
        break;
      default: {
        // This size asks for 64-byte alignment, more than the default of the template, so the
        // address itself is checked as well as the content.
        auto aligned = std::make_unique<PatternRow<24, 64>>(seed);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.get()) % 64, 0u);
        add(std::move(aligned), seed);
      }
      }
    }
    for (size_t i = 0; i < checks.size(); ++i)
      ASSERT_TRUE(checks[i]()) << "row " << i << " of round " << round;
    // Half the rows freed on another thread, then reused here and there.
    std::vector<std::unique_ptr<IContainerObject>> leaving;
    std::vector<std::unique_ptr<IContainerObject>> staying;
    std::vector<std::function<bool()>> kept;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i % 2 == 0) {
        leaving.push_back(std::move(rows[i]));
      } else {
        staying.push_back(std::move(rows[i]));
        kept.push_back(checks[i]);
      }
    }
    // The rows are created on this thread and destroyed on the new one, which then makes and frees
    // 100 rows itself. The lambda holds `leaving` by reference; that is allowed because the join
    // waits for the thread before the vector goes out of scope.
    std::thread([&leaving] {
      leaving.clear();
      for (int i = 0; i < 100; ++i)
        auto made = std::make_unique<PatternRow<40>>(1);
    }).join();
    rows = std::move(staying);
    checks = std::move(kept);
  }
  for (size_t i = 0; i < checks.size(); ++i)
    EXPECT_TRUE(checks[i]()) << "row " << i;
}

// In a container with a single selection the cursor takes the selection with it. With
// multipleSelection the two are separate: setSelected adds rows, and moving the cursor changes no
// selection. dumpSelection gives the selected rows by index, so x and y read "0,1".
TEST_F(Containers, CursorSelectionAndEmphasisEvents) {
  IContainerObject *a = container.addObject(row("a"));
  IContainerObject *b = container.addObject(row("b"));
  container.setCursor(a);
  container.setCursor(b);
  EXPECT_EQ(container.cursoredObject(), b);
  EXPECT_EQ(container.selectedObjects(), (std::vector<IContainerObject *>{b}));
  EXPECT_EQ(events.seen, (std::vector<std::string>{"cursor a", "selected a", "cursor b",
                                                   "selected a", "selected b"}));
  IContainerControl multiple(2, &frame, &frame, rect(0, 0, 100, 100),
                             IControl::tabStop | IContainerControl::multipleSelection);
  IContainerObject *x = multiple.addObject(row("x"));
  IContainerObject *y = multiple.addObject(row("y"));
  multiple.setSelected(x).setSelected(y);
  EXPECT_EQ(multiple.selectedObjects(), (std::vector<IContainerObject *>{x, y}));
  multiple.setCursor(y);
  EXPECT_EQ(multiple.selectedObjects().size(), 2u); // the cursor selects nothing here
  EXPECT_EQ(multiple.dumpSelection(), "0,1");
}

// Counts paint messages by adding a comparison's result, 1 for WM_PAINT and 0 for others. It
// returns false, so the container still handles the message and paints.
struct Paints : IHandler {
  int count = 0;
  bool dispatchHandlerEvent(IEvent &event) override {
    count += event.eventId() == WM_PAINT;
    return false;
  }
};

TEST_F(Containers, ABulkChangeUnderRefreshOffPaintsOnce) {
  Paints paints;
  paints.handleEventsFor(&container);
  // Handles what is still waiting from the creation of the windows, and the counter is set back
  // after that. Without this step the first paint would be counted among those of the bulk change.
  dispatch_all();
  paints.count = 0;
  container.setRefreshOff();
  EXPECT_TRUE(container.isRefreshOff());
  for (int i = 0; i < 1000; ++i) {
    container.addObject(row("r" + std::to_string(i)));
    if (i % 100 == 0)
      dispatch_all();
  }
  EXPECT_EQ(paints.count, 0);
  container.setRefreshOff(false);
  EXPECT_FALSE(container.isRefreshOff());
  dispatch_all();
  EXPECT_EQ(paints.count, 1);
  // The division rounds up, so a row cut off at the bottom counts as painted. Of the 1000 rows
  // added, just those that fit in the viewport may be drawn in the one paint.
  EXPECT_EQ(container.rowsPainted(),
            static_cast<unsigned long>((container.viewportHeight() + container.rowHeight() - 1) /
                                       container.rowHeight()));
  // The same with refresh on paints at every pass.
  for (int i = 0; i < 1000; ++i) {
    container.addObject(row("s" + std::to_string(i)));
    if (i % 100 == 0)
      dispatch_all();
  }
  dispatch_all();
  // One paint is left over from the first half. The loop dispatches at i = 0, 100 up to 900, which
  // gives 10, and the dispatch after the loop paints once more for the rows added since 900. Rows
  // appended far below the viewport cause a paint too.
  EXPECT_EQ(paints.count, 1 + 10 + 1);
}

// Records focus changes and the Up and Down keys of an entry field. Focus messages are noted in
// the dispatch itself, and the event is then passed on to the base class; without that step
// virtualKeyPress would not be reached. Both methods leave the field's own handling in place.
struct Focus : IKeyboardHandler {
  std::vector<std::string> seen;
  bool dispatchHandlerEvent(IEvent &event) override {
    if (event.eventId() == WM_SETFOCUS || event.eventId() == WM_KILLFOCUS)
      seen.push_back(event.eventId() == WM_SETFOCUS ? "set" : "kill");
    return IKeyboardHandler::dispatchHandlerEvent(event);
  }
  bool virtualKeyPress(IKeyboardEvent &event) override {
    if (event.virtualKey() == IVirtualKeys::up || event.virtualKey() == IVirtualKeys::down)
      seen.push_back(std::string(event.virtualKey() == IVirtualKeys::up ? "up" : "down") +
                     (event.isUpTransition() ? " released" : " pressed"));
    return false;
  }
};

void key(HWND window, UINT code) {
  send_input(ORX_INPUT_KEY_DOWN, window, 0, 0, code);
  send_input(ORX_INPUT_KEY_UP, window, 0, 0, code);
}

// Sends virtual-key codes, not characters. The code of a letter is its capital in ASCII, so 'n' is
// sent as 'N', and digits are their own codes. With no Shift held the field still receives small
// letters. Other characters are passed on unchanged, so texts should keep to small letters and
// digits.
void type(HWND window, const std::string &text) {
  for (char c : text)
    key(window, static_cast<UINT>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
}

TEST_F(Containers, AClickOrTheSpaceBarSelectsOrDeselectsARowOfAMultipleSelectionOne) {
  IContainerControl multiple(2, &frame, &frame, rect(0, 0, 100, 100),
                             IControl::tabStop | IContainerControl::multipleSelection);
  IContainerObject *x = multiple.addObject(row("x"));
  multiple.addObject(row("y"));
  dispatch_all();
  // Despite its name this is a distance from the top, to the middle of the first row, and click()
  // passes it as y. The input names this container's own window, because the fixture's container
  // also starts at the frame's corner.
  const long rowX = multiple.headingHeight() + multiple.rowHeight() / 2;
  const auto click = [&] {
    send_input(ORX_INPUT_BUTTON_DOWN, multiple.handle(), 10, rowX);
    send_input(ORX_INPUT_BUTTON_UP, multiple.handle(), 10, rowX);
    dispatch_all();
  };
  click();
  EXPECT_EQ(multiple.cursoredObject(), x);
  EXPECT_EQ(multiple.dumpSelection(), "0");
  // Down moves the cursor to y without selecting it, and Space then adds y, which gives "0,1". Up
  // and Space go back to x and take it out again, so "1" remains.
  key(multiple.handle(), VK_DOWN);
  key(multiple.handle(), VK_SPACE);
  dispatch_all();
  EXPECT_EQ(multiple.dumpSelection(), "0,1") << "the other rows keep theirs";
  key(multiple.handle(), VK_UP);
  key(multiple.handle(), VK_SPACE);
  dispatch_all();
  EXPECT_EQ(multiple.dumpSelection(), "1");
}

// As on a desktop: a click or a double click selects its row alone, Ctrl with
// a click adds the row or takes it out.
TEST_F(Containers, AClickSelectsItsRowAloneInAnExtendedSelectionOne) {
  IContainerControl extended(2, &frame, &frame, rect(0, 0, 100, 100),
                             IControl::tabStop | IContainerControl::extendedSelection);
  for (const char *name : {"x", "y", "z"})
    extended.addObject(row(name));
  dispatch_all();
  // Clicks the middle of the row with the given index. Ctrl is pressed before and released after
  // the clicks, so it does not carry over into the next call; `twice` sends two quick clicks on
  // one point, which count as a double click.
  const auto click = [&](int index, bool control, bool twice) {
    const long y =
        extended.headingHeight() + extended.rowHeight() * index + extended.rowHeight() / 2;
    if (control)
      send_input(ORX_INPUT_KEY_DOWN, extended.handle(), 0, 0, VK_CONTROL);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
      send_input(ORX_INPUT_BUTTON_DOWN, extended.handle(), 10, y);
      send_input(ORX_INPUT_BUTTON_UP, extended.handle(), 10, y);
    }
    if (control)
      send_input(ORX_INPUT_KEY_UP, extended.handle(), 0, 0, VK_CONTROL);
    dispatch_all();
  };
  click(0, false, true);
  EXPECT_EQ(extended.dumpSelection(), "0");
  click(1, false, true);
  EXPECT_EQ(extended.dumpSelection(), "1") << "a double click on another row selects it alone";
  click(2, true, false);
  EXPECT_EQ(extended.dumpSelection(), "1,2");
  click(1, true, false);
  EXPECT_EQ(extended.dumpSelection(), "2");
  click(0, false, false);
  EXPECT_EQ(extended.dumpSelection(), "0");
}

// Follows an edit from opening to Enter, once with the handler keeping the old text and once
// without. Opening is refused with null for the column that is not enabled for data update.
TEST_F(Containers, InPlaceEditIsARealEntryField) {
  IContainerColumn value(1);
  value.enableDataUpdate().setDisplayWidth(200);
  IContainerColumn fixed(0);
  container.addColumn(&fixed).addColumn(&value);
  IContainerObject *a = container.addObject(row("a", "old"));
  EXPECT_EQ(container.openEditWindow(a, &fixed), nullptr); // not editable
  IEntryField *field = container.openEditWindow(a, &value);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(placed(*field), container.cellRect(a, &value));
  EXPECT_EQ(field->text(), "old");
  Focus focus;
  focus.handleEventsFor(field);
  // The keys are sent to the frame but arrive at the entry field, which has the focus. Up and Down
  // must leave the edit open. The typed "new" replaces "old" and is not added to it, as the
  // recorded "end a new" shows.
  key(frame.handle(), VK_UP);
  key(frame.handle(), VK_DOWN);
  type(frame.handle(), "new");
  events.keepText = true;
  key(frame.handle(), VK_RETURN);
  EXPECT_EQ(container.editWindow(), nullptr);
  EXPECT_EQ(a->fieldText(1), "old"); // handled with result 0
  EXPECT_TRUE(container.hasFocus());
  // The field already had the focus when the handler was attached, so no "set" is recorded. "kill"
  // comes at the end, when Enter closes the field and the focus goes back to the container.
  EXPECT_EQ(focus.seen, (std::vector<std::string>{"up pressed", "up released", "down pressed",
                                                  "down released", "kill"}));
  events.keepText = false;
  container.openEditWindow(a, &value);
  type(frame.handle(), "x1");
  key(frame.handle(), VK_RETURN);
  EXPECT_EQ(a->fieldText(1), "x1");
  EXPECT_EQ(events.seen, (std::vector<std::string>{"end a new", "end a x1"}));
}

// Walks through keyboard and mouse in one sequence. The first Down puts the cursor on a and the
// second on b, so Enter reports b. The second of two quick clicks on a arrives as "enter a", not
// as another "click a".
TEST_F(Containers, KeysEnterClicksPopUpAndHelp) {
  IContainerColumn name(0);
  container.addColumn(&name);
  IContainerObject *a = container.addObject(row("a"));
  container.addObject(row("b"));
  container.setFocus();
  key(frame.handle(), VK_DOWN); // no cursor yet: the first row
  key(frame.handle(), VK_DOWN);
  key(frame.handle(), VK_RETURN);
  key(frame.handle(), VK_F1);
  const long y = container.headingHeight() + container.rowHeight() / 2; // row a
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 10, y);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 10, y);
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 10, y);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 10, y);
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 10, 250); // no row here
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 10, 250);
  // The input record is filled in by hand so that it can name the right button. The same record,
  // with its type changed, then serves as the release.
  ORX_INPUT right{};
  right.window = frame.handle();
  right.x = 10;
  right.y = 250;
  right.button = ORX_BUTTON_RIGHT;
  right.type = ORX_INPUT_BUTTON_DOWN;
  OrxSendInput(1, &right);
  right.type = ORX_INPUT_BUTTON_UP;
  OrxSendInput(1, &right);
  dispatch_all();
  // Cursor and selection lines come in between and are the subject of another test, so they are
  // dropped. rfind with position 0 can match just at the start of the line, which makes it a test
  // for a prefix.
  std::vector<std::string> without_emphasis;
  for (const std::string &line : events.seen)
    if (line.rfind("cursor", 0) != 0 && line.rfind("selected", 0) != 0)
      without_emphasis.push_back(line);
  EXPECT_EQ(without_emphasis,
            (std::vector<std::string>{"enter b", "help 10240 own", "click a", "enter a",
                                      "click none", "popup 10240 none 49"}));
  EXPECT_EQ(container.cursoredObject(), a);
}

// A press on a column's border in the heading and a drag size the column,
// to no less than the least width; the columns after it move along, and a
// press beside a border (or below the heading) sizes nothing.
TEST_F(Containers, ADragOfAHeadingBorderSizesTheColumn) {
  IContainerColumn name(0), other(1);
  name.setHeadingText("Message");
  other.setHeadingText("Value");
  container.addColumn(&name).addColumn(&other);
  container.addObject(row("WM_LBUTTONDOWN"));
  container.refresh();
  dispatch_all();
  const long heading = container.headingHeight() / 2;
  // Presses, moves in two steps and releases at the same height. The move to the midpoint makes it
  // a drag with a width in between, so the result must come from the last position.
  const auto drag = [&](long from, long y, long to) {
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), from, y);
    send_input(ORX_INPUT_MOUSE_MOVE, frame.handle(), (from + to) / 2, y);
    send_input(ORX_INPUT_MOUSE_MOVE, frame.handle(), to, y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), to, y);
    dispatch_all();
  };
  struct Case {
    long from, y, to; // the drag in the frame
    long name, other; // the widths after it
  };
  const long w = IContainerColumn::defaultWidth, y = heading;
  const long below = container.headingHeight() + container.rowHeight() / 2;
  // The cases build on each other, as the widths stay from one to the next. A drag changes the
  // width by the distance moved, not to the pointer's position: with the border at w + 60, a press
  // at w + 62 moved to w + 90 adds 28 and gives w + 88. The last case would leave a width of 2 and
  // stops at the minimum.
  const Case cases[] = {
      {w, y, w + 60, w + 60, w},                // the border itself
      {w + 60 + 2, y, w + 90, w + 88, w},       // within the grip
      {w + 88 + 20, y, w + 150, w + 88, w},     // beside it: nothing
      {w + 88, below, w + 150, w + 88, w},      // below the heading: nothing
      {w + 88 + w, y, w + 88 + 40, w + 88, 40}, // the second column's border
      {w + 88, y, 2, IContainerControl::minimumColumnWidth, 40},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    drag(c.from, c.y, c.to);
    EXPECT_EQ(name.displayWidth(), c.name);
    EXPECT_EQ(other.displayWidth(), c.other);
    EXPECT_EQ(container.columnAt(name.displayWidth() + 1), &other);
  }
  // The mouse capture taken for a drag must be given back at the release; otherwise later input
  // would still go to the window holding it.
  EXPECT_EQ(GetCapture(), nullptr);
  // A fitted column dragged keeps the width it is given.
  other.setFitToContents();
  container.refresh();
  dispatch_all();
  const long fitted = other.displayWidth();
  const long border = name.displayWidth() + fitted;
  drag(border, y, border + 30);
  container.refresh();
  dispatch_all();
  EXPECT_FALSE(other.fitsToContents());
  EXPECT_EQ(other.displayWidth(), fitted + 30);
}

TEST_F(Containers, GeometryFollowsTheFontAndTheScrollOffset) {
  // Row height: the font's character height and a pixel above and below.
  HDC dc = GetDC(container.handle());
  HFONT font = CreateFontA(static_cast<int>(container.font().pixelHeight()), 0, 0, 0, FW_NORMAL, 0,
                           0, 0, 0, 0, 0, 0, 0, container.font().name().c_str());
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The old font goes back into the device context before the new one is deleted, because a GDI
  // object must not be deleted while it is selected.
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(container.handle(), dc);
  const long rh = metrics.tmHeight + 2, c = metrics.tmHeight;
  ASSERT_EQ(container.rowHeight(), rh);
  EXPECT_EQ(container.headingHeight(), rh + 2);
  EXPECT_EQ(container.viewportHeight(), 300 - (rh + 2));
  std::vector<IContainerObject *> all;
  for (int i = 0; i < 100; ++i)
    all.push_back(container.addObject(row("r" + std::to_string(i))));
  // objectRect counts from the top of the list, without headings and scroll offset, so row 3
  // starts at 3 * rh wherever the view stands. visibleRect uses the same coordinates, which lets
  // the two be compared directly.
  EXPECT_EQ(container.objectRect(all[3]), rect(0, 3 * rh, 400, 4 * rh));
  container.scrollVertically(10 * rh + 3);
  EXPECT_EQ(container.scrollOffset(), 10 * rh + 3);
  EXPECT_EQ(container.visibleRect(), rect(0, 10 * rh + 3, 400, 10 * rh + 3 + 300 - (rh + 2)));
  // The storage container's top row: 2 pixels in, (c / 4) * 3 below the
  // headings.
  const IPoint topPoint(2, container.headingHeight() + (c / 4) * 3);
  // Undoes the scroll offset: the point lies (c / 4) * 3 + 3 pixels below the top of row 10. With
  // a character height of 16, rh is 18 and the distance 15, so 15 / 18 = 0 and the answer is row
  // 10. Larger fonts follow the same formula.
  EXPECT_EQ(container.objectAt(topPoint), all[10 + ((c / 4) * 3 + 3) / rh]);
  container.scrollToObject(all[20]);
  EXPECT_EQ(container.objectAt(topPoint), all[20]);
  EXPECT_EQ(container.objectAt(IPoint(2, 1)), nullptr); // the heading area
  container.scrollToObject(all[99]);                    // as far as the rows allow
  EXPECT_EQ(container.scrollOffset(), 100 * rh - container.viewportHeight());
  container.deleteAllObjects();
  container.addObject(row("only"));
  EXPECT_EQ(container.objectAt(IPoint(2, container.headingHeight() + rh + 1)), nullptr);
}

// Scrolling to the middle reports nothing, and neither does going from the end back to row 40. A
// line appears when the view comes within deltaRows of the last or the first row. It names the row
// at that edge of the view, not the end of the list: scrolling to row 3 gives "delta top r3".
TEST_F(Containers, DeltaNotificationsNearTheHeldEnds) {
  std::vector<IContainerObject *> all;
  for (int i = 0; i < 100; ++i)
    all.push_back(container.addObject(row("r" + std::to_string(i))));
  const long rh = container.rowHeight();
  const long shown = container.viewportHeight() / rh;
  container.scrollToObject(all[50]); // far from both ends: nothing
  EXPECT_TRUE(events.seen.empty());
  container.scrollToObject(all[100 - shown - 2]); // the last row comes within reach
  // The row that holds the viewport's lowest pixel, which may be a row cut off at the bottom. The
  // offset plus the height would be one pixel past the view, hence the - 1.
  const long last = (container.scrollOffset() + container.viewportHeight() - 1) / rh;
  ASSERT_GE(last, 99 - IContainerControl::deltaRows);
  container.scrollToObject(all[40]);
  container.scrollToObject(all[3]); // moved to near the first row
  EXPECT_EQ(events.seen,
            (std::vector<std::string>{"delta bottom r" + std::to_string(last), "delta top r3"}));
}

// Two rows with ordinary texts are painted in the same column, one of them marked as showing no
// value, and their pixels are counted in a saved image of the window. The unmarked row is the
// control: it proves that black text is found when it is there.
TEST_F(Containers, RowsShowingNoValueArePaintedGrey) {
  IContainerColumn name(0);
  name.setDisplayWidth(200);
  container.addColumn(&name);
  IContainerObject *state = container.addObject(row("state"));
  IContainerObject *number = container.addObject(row("number"));
  number->setShowsNoValue();
  container.refresh();
  EXPECT_TRUE(number->showsNoValue());
  EXPECT_FALSE(state->showsNoValue());
  dispatch_all();
  const std::string png = temp_png("novalue");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const IRectangle a = container.cellRect(state, &name), b = container.cellRect(number, &name);
  // Glyphs blend their colour with the background: black text has pixels
  // near black, grey text none.
  const auto lines =
      pillow(png, {count_near(rgb(0, 0, 0), a.minPoint().x(), a.minPoint().y(), a.maxPoint().x(),
                              a.maxPoint().y(), 60),
                   count_near(rgb(0, 0, 0), b.minPoint().x(), b.minPoint().y(), b.maxPoint().x(),
                              b.maxPoint().y(), 60),
                   count_near(rgb_of(GetSysColor(COLOR_GRAYTEXT)), b.minPoint().x(),
                              b.minPoint().y(), b.maxPoint().x(), b.maxPoint().y())});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_GT(std::stoi(lines[0]), 5);
  EXPECT_EQ(lines[1], "0");
  EXPECT_GT(std::stoi(lines[2]), 0);
}

TEST_F(Containers, ADoubleClickOverNoRowEntersNone) {
  container.addObject(row("a"));
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 10, 250);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 10, 250);
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), 10, 250);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), 10, 250);
  EXPECT_EQ(events.seen, (std::vector<std::string>{"click none", "enter none"}));
}

// Gives a point to click in the middle of an arrow or a track; the division rounds towards the
// upper left, which stays inside any rectangle at least a pixel wide and high.
IPoint centre_of(const IRectangle &r) {
  return IPoint((r.minPoint().x() + r.maxPoint().x()) / 2,
                (r.minPoint().y() + r.maxPoint().y()) / 2);
}

// Whether OBJECT's row is in the viewport whole.
bool shownWhole(const IContainerControl &container, IContainerObject *object) {
  // Both rectangles count from the top of the list, so no heading or offset has to be added. Their
  // lower edges lie just past the last pixel, so equal edges still mean that the row is wholly
  // visible.
  const IRectangle row = container.objectRect(object), seen = container.visibleRect();
  return row.minPoint().y() >= seen.minPoint().y() && row.maxPoint().y() <= seen.maxPoint().y();
}

TEST_F(Containers, ALongListIsReachedWithItsBarTheWheelAndThePageKeys) {
  IContainerColumn name(0);
  container.addColumn(&name);
  std::vector<IContainerObject *> all;
  for (int i = 0; i < 401; ++i)
    all.push_back(container.addObject(row("r" + std::to_string(i))));
  container.setFocus();
  dispatch_all();
  ASSERT_TRUE(container.isScrollable());
  const IListScrollBar::Areas bar = container.scrollAreas();
  ASSERT_NE(bar.track, IRectangle());
  EXPECT_EQ(bar.up.minPoint().y(), container.headingHeight() + 1) << "below the headings";
  EXPECT_EQ(bar.down.maxPoint().x(), 399);
  const long rh = container.rowHeight();
  // The wheel: three rows a notch, down to the last row and no further.
  const long x = 20, y = container.headingHeight() + 5;
  send_input(ORX_INPUT_WHEEL, frame.handle(), x, y, static_cast<UINT>(-WHEEL_DELTA));
  EXPECT_EQ(container.scrollOffset(), IContainerControl::wheelRows * rh);
  // The limit of 200 notches is more than the 401 rows need at three rows each. It ends the loop
  // if the wheel does nothing, so the test fails at the next check instead of running on.
  for (int notch = 0; notch < 200 && !shownWhole(container, all[400]); ++notch)
    send_input(ORX_INPUT_WHEEL, frame.handle(), x, y, static_cast<UINT>(-WHEEL_DELTA));
  EXPECT_TRUE(shownWhole(container, all[400]));
  const long end = container.scrollOffset();
  send_input(ORX_INPUT_WHEEL, frame.handle(), x, y, static_cast<UINT>(-WHEEL_DELTA));
  EXPECT_EQ(container.scrollOffset(), end);
  EXPECT_EQ(container.scrollAreas().box.maxPoint().y(), bar.down.minPoint().y())
      << "the box at the end of its track";
  // Back up from the first row shown whole.
  send_input(ORX_INPUT_WHEEL, frame.handle(), x, y, WHEEL_DELTA);
  // At the end of the list the top row is usually cut off, so the offset is rounded up to the
  // first whole row before three rows are taken away. With rows 18 high and an end of 1000, 1017 /
  // 18 = 56, less 3 is 53, so the new offset is 954.
  EXPECT_EQ(container.scrollOffset(), ((end + rh - 1) / rh - IContainerControl::wheelRows) * rh);
  // Home, then Page Down: the cursor goes to the last row shown, then a
  // page on each press, the view following.
  key(frame.handle(), VK_HOME);
  EXPECT_EQ(container.cursoredObject(), all[0]);
  EXPECT_EQ(container.scrollOffset(), 0);
  const long page = container.visibleRows();
  key(frame.handle(), VK_NEXT);
  EXPECT_EQ(container.cursoredObject(), all[static_cast<size_t>(page - 1)]);
  EXPECT_EQ(container.scrollOffset(), 0);
  key(frame.handle(), VK_NEXT);
  // A page moves the cursor by one row less than the view holds, so one row stays in sight from
  // page to page. With 15 visible rows the cursor goes to row 14 and then to row 28.
  EXPECT_EQ(container.cursoredObject(), all[static_cast<size_t>(2 * page - 2)]);
  EXPECT_TRUE(shownWhole(container, all[static_cast<size_t>(2 * page - 2)]));
  EXPECT_FALSE(shownWhole(container, all[static_cast<size_t>(2 * page - 1)]));
  int presses = 2;
  // The limit on presses keeps a cursor that is stuck from looping for ever. The later check on
  // the count shows that the steps were whole pages: with 15 visible rows, 400 / 14 + 2 allows 30
  // presses, and 29 are enough.
  while (container.cursoredObject() != all[400] && presses < 400) {
    key(frame.handle(), VK_NEXT);
    ++presses;
  }
  EXPECT_EQ(container.cursoredObject(), all[400]);
  EXPECT_TRUE(shownWhole(container, all[400]));
  EXPECT_LE(presses, 400 / (page - 1) + 2);
  // Page Up: to the first row shown whole.
  const size_t firstWhole = static_cast<size_t>((container.scrollOffset() + rh - 1) / rh);
  key(frame.handle(), VK_PRIOR);
  EXPECT_EQ(container.cursoredObject(), all[firstWhole]);
  key(frame.handle(), VK_END);
  EXPECT_EQ(container.cursoredObject(), all[400]);
  // The bar's arrows scroll a row, its track a page.
  key(frame.handle(), VK_HOME);
  const IListScrollBar::Areas atTop = container.scrollAreas();
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), centre_of(atTop.down).x(),
             centre_of(atTop.down).y());
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), centre_of(atTop.down).x(),
             centre_of(atTop.down).y());
  EXPECT_EQ(container.scrollOffset(), rh);
  // The areas are read again because the box moved with the last click. The press goes 4 pixels
  // below the box, into the free part of the track, and scrolls by a page from the one row already
  // scrolled.
  const IListScrollBar::Areas down = container.scrollAreas();
  send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), centre_of(down.track).x(),
             down.box.maxPoint().y() + 4);
  send_input(ORX_INPUT_BUTTON_UP, frame.handle(), centre_of(down.track).x(),
             down.box.maxPoint().y() + 4);
  EXPECT_EQ(container.scrollOffset(), (1 + page) * rh);
  EXPECT_EQ(container.cursoredObject(), all[0]) << "the bar leaves the cursor";
  // The bar is drawn: its arrows' face over the rows' white.
  dispatch_all();
  const std::string png = temp_png("scrollbar");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const IRectangle arrow = container.scrollAreas().up;
  const auto lines =
      pillow(png, {count_near(rgb(255, 255, 255), arrow.minPoint().x(), arrow.minPoint().y(),
                              arrow.maxPoint().x(), arrow.maxPoint().y(), 8)});
  ASSERT_EQ(lines.size(), 1u);
  // The arrow's area would be almost all white if just the rows were painted there. Asking for
  // less than half white keeps the test independent of the exact colours of the bar.
  EXPECT_LT(std::stol(lines[0]), arrow.size().width() * arrow.size().height() / 2);
}

// Columns wider than the window: a bar along the bottom, under the rows and
// left of the vertical bar, moves them, as do the sideways wheel, the wheel
// with Shift, Left and Right; the last column is reached whole.
TEST_F(Containers, WideColumnsScrollSidewaysWithTheirBarTheWheelAndTheKeys) {
  // The three columns are 200 + 150 + 170 = 520 wide in a container of 400, and 100 rows make the
  // vertical bar appear as well. Both bars take room from the view, and each has to leave the
  // corner to the other.
  IContainerColumn first(0), second(1), third(2);
  first.setHeadingText("First").setDisplayWidth(200);
  second.setHeadingText("Second").setDisplayWidth(150);
  third.setHeadingText("Created at").setDisplayWidth(170);
  container.addColumn(&first).addColumn(&second).addColumn(&third);
  IContainerObject *top = nullptr;
  for (int i = 0; i < 100; ++i) {
    IContainerObject *added = container.addObject(row("r" + std::to_string(i), "s"));
    top = top ? top : added;
  }
  container.setFocus();
  dispatch_all();
  EXPECT_EQ(container.columnsWidth(), 520);
  ASSERT_TRUE(container.isHorizontallyScrollable());
  ASSERT_TRUE(container.isScrollable());
  const long bar = GetSystemMetrics(SM_CXVSCROLL), high = GetSystemMetrics(SM_CYHSCROLL);
  // `view` is the width left beside the vertical bar, and `most` the farthest the columns can
  // move. If the bar were 16 wide, the view would be 384 and the farthest offset 136.
  const long view = 400 - bar, most = 520 - view;
  const IListScrollBar::Areas along = container.horizontalScrollAreas();
  EXPECT_EQ(along.down.maxPoint().x(), view - 1) << "left of the vertical bar";
  EXPECT_EQ(along.up.maxPoint().y(), 299);
  EXPECT_EQ(container.scrollAreas().down.maxPoint().y(), 299 - high) << "above the bottom bar";
  EXPECT_EQ(container.viewportHeight(), 300 - container.headingHeight() - high);
  const long rowY = container.headingHeight() + 5;
  // The steps run in order, and each offset is the position after all steps so far, so they cannot
  // be reordered or left out singly. The lambdas ask for the bar's areas when they run, since the
  // box has moved by then.
  struct Step {
    const char *what;
    std::function<void()> act;
    long offset;
  } steps[] = {
      {"Right", [&] { key(frame.handle(), VK_RIGHT); }, IContainerControl::horizontalStep},
      {"Left", [&] { key(frame.handle(), VK_LEFT); }, 0},
      {"Left at the start", [&] { key(frame.handle(), VK_LEFT); }, 0},
      {"the sideways wheel",
       [&] { send_input(ORX_INPUT_HWHEEL, frame.handle(), 20, rowY, WHEEL_DELTA); },
       IContainerControl::wheelRows * IContainerControl::horizontalStep},
      {"the wheel with Shift",
       [&] {
         send_input(ORX_INPUT_KEY_DOWN, frame.handle(), 0, 0, VK_SHIFT);
         send_input(ORX_INPUT_WHEEL, frame.handle(), 20, rowY, WHEEL_DELTA);
         send_input(ORX_INPUT_KEY_UP, frame.handle(), 0, 0, VK_SHIFT);
       },
       0},
      {"the right arrow",
       [&] {
         const IPoint at = centre_of(container.horizontalScrollAreas().down);
         send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), at.x(), at.y());
         send_input(ORX_INPUT_BUTTON_UP, frame.handle(), at.x(), at.y());
       },
       IContainerControl::horizontalStep},
      {"the track past the box",
       [&] {
         // Presses just to the right of the box. A page from here would go past the end, so the
         // offset stops at `most`; the next step shows that the wheel cannot move it further
         // either.
         const IListScrollBar::Areas a = container.horizontalScrollAreas();
         const IPoint at(a.box.maxPoint().x() + 4, centre_of(a.track).y());
         send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), at.x(), at.y());
         send_input(ORX_INPUT_BUTTON_UP, frame.handle(), at.x(), at.y());
       },
       most},
      {"the sideways wheel at the end",
       [&] { send_input(ORX_INPUT_HWHEEL, frame.handle(), 20, rowY, WHEEL_DELTA); }, most},
  };
  for (const Step &step : steps) {
    step.act();
    EXPECT_EQ(container.horizontalOffset(), step.offset) << step.what;
  }
  // The plain wheel still moves the rows, the cursor stays.
  EXPECT_EQ(container.scrollOffset(), 0);
  send_input(ORX_INPUT_WHEEL, frame.handle(), 20, rowY, static_cast<UINT>(-WHEEL_DELTA));
  EXPECT_EQ(container.scrollOffset(), IContainerControl::wheelRows * container.rowHeight());
  EXPECT_EQ(container.horizontalOffset(), most);
  // Scrolled to its end, the last column ends at the viewport's edge, and
  // the cells and the points of the window follow.
  EXPECT_EQ(container.cellRect(top, &third).maxPoint().x(), view);
  EXPECT_EQ(container.cellRect(top, &first).minPoint().x(), -most);
  EXPECT_EQ(container.columnAt(view - 5), &third);
  EXPECT_EQ(container.columnAt(5), &first);
  EXPECT_EQ(container.columnAt(200 - most + 5), &second);
  // Below the rows, the bar: no row there.
  EXPECT_EQ(container.objectAt(IPoint(20, 299 - high / 2)), nullptr);
  // The last column's heading is drawn in the view: its text's ink.
  dispatch_all();
  const std::string png = temp_png("columns_scrolled");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const long textLeft = container.cellRect(top, &third).minPoint().x();
  const auto ink = pillow(png, {count_near(rgb(0, 0, 0), textLeft, 2, textLeft + 60,
                                           container.headingHeight() - 2, 60)});
  ASSERT_EQ(ink.size(), 1u);
  EXPECT_GT(std::stol(ink[0]), 10);
  // Narrow columns need no bar and are not scrolled.
  third.setDisplayWidth(10);
  second.setDisplayWidth(10);
  container.refresh();
  dispatch_all();
  EXPECT_FALSE(container.isHorizontallyScrollable());
  EXPECT_EQ(container.horizontalOffset(), 0);
  EXPECT_EQ(container.cellRect(top, &first).minPoint().x(), 0);
}

// With no vertical bar beside them, columns scrolled to their end stop
// short of the panel's frame at the right edge: the last column's border
// shows, drawn as the other columns' borders are.
TEST_F(Containers, TheLastColumnsBorderShowsWhenScrolledToTheEnd) {
  IContainerColumn first(0), second(1), third(2);
  first.setHeadingText("First").setDisplayWidth(200);
  second.setHeadingText("Second").setDisplayWidth(150);
  third.setHeadingText("Created at").setDisplayWidth(170);
  container.addColumn(&first).addColumn(&second).addColumn(&third);
  IContainerObject *top = container.addObject(row("r", "s"));
  dispatch_all();
  ASSERT_TRUE(container.isHorizontallyScrollable());
  ASSERT_FALSE(container.isScrollable());
  const RECT box{0, 0, 400, 300};
  RECT inner{};
  // Asks for the area inside a panel's frame, and the difference on the right is the frame's
  // thickness. Taking it from the system keeps the numbers below right for a frame of another
  // width.
  ASSERT_TRUE(OrxControlPartContent(&box, ORX_PART_PANEL, &inner));
  const long edge = box.right - inner.right;
  ASSERT_GT(edge, 0);
  // Asks for much more than there is, so the container stops at its limit. With a frame 1 pixel
  // thick that is 520 + 1 - 400 = 121, and the last column ends at 399, just inside the frame.
  container.scrollHorizontally(1000);
  EXPECT_EQ(container.horizontalOffset(), 520 + edge - 400);
  EXPECT_EQ(container.cellRect(top, &third).maxPoint().x(), 400 - edge);
  dispatch_all();
  const std::string png = temp_png("last_border");
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  const long y = container.headingHeight() / 2;
  // Reads the last pixel of the second and of the third column, which must be the same border
  // colour, and a point 4 pixels further in, which must differ. Comparing pixels with each other
  // avoids naming a colour.
  const auto borders = pillow(png, {pixel(container.cellRect(top, &second).maxPoint().x() - 1, y),
                                    pixel(container.cellRect(top, &third).maxPoint().x() - 1, y),
                                    pixel(container.cellRect(top, &third).maxPoint().x() - 5, y)});
  ASSERT_EQ(borders.size(), 3u);
  EXPECT_EQ(borders[1], borders[0]) << "the last column's border is drawn";
  EXPECT_NE(borders[1], borders[2]) << "a border, not the heading's face";
}

// With one row there is nothing to scroll: the bar has an empty track, and the wheel must not move
// the list past its end.
TEST_F(Containers, AShortListHasNoBar) {
  container.addObject(row("a"));
  EXPECT_FALSE(container.isScrollable());
  EXPECT_EQ(container.scrollAreas().track, IRectangle());
  send_input(ORX_INPUT_WHEEL, frame.handle(), 20, 40, static_cast<UINT>(-WHEEL_DELTA));
  EXPECT_EQ(container.scrollOffset(), 0);
}

// Records opening and closing of branches apart from the fixture's Events, so that cursor and
// click lines do not mix with them.
struct Branches : ICnrHandler {
  std::vector<std::string> seen;
  bool treeExpanded(IContainerObject *object, IContainerControl *) override {
    seen.push_back("expanded " + describe(object));
    return true;
  }
  bool treeCollapsed(IContainerObject *object, IContainerControl *) override {
    seen.push_back("collapsed " + describe(object));
    return true;
  }
};

TEST_F(Containers, ATreeBranchOpensAndClosesWithItsButtonAndTheKeys) {
  Branches branches;
  branches.handleEventsFor(&container);
  container.showTreeView();
  IContainerObject *src = container.addObject(row("src"));
  IContainerObject *a = container.addObject(row("a.c"), src);
  container.addObject(row("b.c"), src);
  IContainerObject *doc = container.addObject(row("doc"));
  container.collapse(src);
  // Drops whatever the collapse above has recorded, so that the list starts with the clicks.
  branches.seen.clear();
  dispatch_all();
  const long rh = container.rowHeight();
  // The button sits in the indent before the row's text.
  const auto click = [&](long x, long y) {
    send_input(ORX_INPUT_BUTTON_DOWN, frame.handle(), x, y);
    send_input(ORX_INPUT_BUTTON_UP, frame.handle(), x, y);
  };
  // The tree has no headings, so rh / 2 is the middle of the first row. Two quick clicks on the
  // button are two separate switches, open and closed, and not a double click.
  click(8, rh / 2);
  EXPECT_EQ(names(container), (std::vector<std::string>{"src", "a.c", "b.c", "doc"}));
  click(8, rh / 2);
  EXPECT_EQ(names(container), (std::vector<std::string>{"src", "doc"}));
  // A click on the text only cursors; a double click opens the branch.
  click(40, rh / 2);
  EXPECT_TRUE(container.isCollapsed(src));
  // The second click at the same point makes a double click. It reports "enter src" and also opens
  // the branch, even though the fixture's handler answers true to the enter.
  click(40, rh / 2);
  EXPECT_FALSE(container.isCollapsed(src));
  EXPECT_EQ(branches.seen,
            (std::vector<std::string>{"expanded src", "collapsed src", "expanded src"}));
  EXPECT_TRUE(std::find(events.seen.begin(), events.seen.end(), "enter src") != events.seen.end());
  // Keys: Left closes, Right opens, Right again goes to the first child,
  // Left from there to the parent; - and + close and open.
  branches.seen.clear();
  container.setCursor(src);
  // Each key is listed with the rows expected after it, and `cursors` holds the cursor expected at
  // the same index, so both lists must stay the same length. The second Right and the Left after
  // it change just the cursor, which is why seven keys give four notifications.
  const std::vector<std::pair<UINT, std::string>> steps = {
      {VK_LEFT, "src doc"},         {VK_RIGHT, "src a.c b.c doc"}, {VK_RIGHT, "src a.c b.c doc"},
      {VK_LEFT, "src a.c b.c doc"}, {VK_SUBTRACT, "src doc"},      {VK_OEM_PLUS, "src a.c b.c doc"},
      {VK_DOWN, "src a.c b.c doc"}};
  const std::vector<IContainerObject *> cursors = {src, src, a, src, src, src, a};
  for (size_t i = 0; i < steps.size(); ++i) {
    key(frame.handle(), steps[i].first);
    std::string shown;
    for (const std::string &each : names(container))
      shown += (shown.empty() ? "" : " ") + each;
    EXPECT_EQ(shown, steps[i].second) << "step " << i;
    EXPECT_EQ(container.cursoredObject(), cursors[i]) << "step " << i;
  }
  EXPECT_EQ(branches.seen, (std::vector<std::string>{"collapsed src", "expanded src",
                                                     "collapsed src", "expanded src"}));
  // A row without children has no button and takes no key.
  container.setCursor(doc);
  key(frame.handle(), VK_RIGHT);
  EXPECT_EQ(container.cursoredObject(), doc);
  // By now src is open, so doc is the fourth row and its middle lies at 3 * rh + rh / 2. A click
  // where a button would be changes nothing for a row without children.
  click(8, 3 * rh + rh / 2);
  EXPECT_EQ(names(container).size(), 4u);
}

} // namespace
