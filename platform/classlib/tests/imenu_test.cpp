// Menus: a menu bar and pop-up menus loaded by resource id, items changed by
// id, a submenu replaced by another resource, the generated window items,
// the pop-up shown only while it has items, the scripted choice arriving as
// a command at the owner, and the menu events in order.
#include "idll.hpp"
#include "iexcept.hpp"
#include "iframe.hpp"
#include "imenu.hpp"
#include "imenu_handler.hpp"
#include "window_test_support.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Precondition: ORX_BIN_DIR is set in the environment before the tests run, because the resource
// path is built from its value.
std::string menuFixture() { return std::string(std::getenv("ORX_BIN_DIR")) + "/ClassLibRes"; }

using Ids = std::vector<unsigned long>;

TEST(Menus, BarLoadedByIdAndChangedById) {
  IDynamicLinkLibrary resources(menuFixture().c_str());
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(200, 100)));
  {
    // The bar lives in an inner block so that it is destroyed while the frame still exists, which
    // the last check of the test relies on.
    IMenuBar bar(1000, &frame, &resources);
    EXPECT_EQ(GetMenu(frame.handle()), bar.handle());
    // itemIds() gives only the top level, in menu order, while itemText() and the other calls by
    // id also reach items inside submenus, such as 2101 under 2100.
    EXPECT_EQ(bar.itemIds(), (Ids{2100, 1600, 9000}));
    EXPECT_EQ(bar.itemText(2100), "&File");
    EXPECT_EQ(bar.itemText(2101), "&Open...");
    EXPECT_TRUE(bar.isItemEnabled(2101));
    EXPECT_FALSE(bar.isItemEnabled(2102));
    EXPECT_FALSE(bar.hasItem(5));
    bar.enableItem(2102).disableItem(2103).checkItem(2101);
    EXPECT_TRUE(bar.isItemEnabled(2102));
    EXPECT_FALSE(bar.isItemEnabled(2103));
    EXPECT_TRUE(bar.isItemChecked(2101));
    bar.uncheckItem(2101);
    EXPECT_FALSE(bar.isItemChecked(2101));
    bar.disableItem(5); // no such item: nothing
    EXPECT_FALSE(bar.hasItem(5));

    // The generated window items 926 to 945: at most 20.
    ISubmenu windows(GetSubMenu(bar.handle(), 1));
    // The wrapper is built from the bare handle at position 1, yet it reports the id that the bar
    // lists there.
    EXPECT_EQ(windows.id(), 1600u);
    for (unsigned long i = 0; i < 20; ++i)
      windows.addText(926 + i, ("Window " + std::to_string(i)).c_str());
    // 1601 is already in the submenu, so the added items follow it: 1601, 926, ..., 945.
    Ids expected{1601};
    for (unsigned long id = 926; id <= 945; ++id)
      expected.push_back(id);
    EXPECT_EQ(windows.itemIds(), expected);
    // Asking the bar for an item added through the wrapper shows that both work on the same menu.
    EXPECT_EQ(bar.itemText(945), "Window 19");
    for (unsigned long i = 0; i < 20; ++i)
      windows.deleteItem(926 + i);
    EXPECT_EQ(windows.itemIds(), Ids{1601});

    // The help submenu replaced by resource 9500 keeps its place, text and id.
    bar.replaceSubmenu(9000, 9500);
    EXPECT_EQ(bar.itemIds(), (Ids{2100, 1600, 9000}));
    EXPECT_EQ(bar.itemText(9000), "&Help");
    EXPECT_FALSE(bar.hasItem(9001));
    EXPECT_TRUE(bar.hasItem(9501));
    EXPECT_TRUE(bar.isItemChecked(9510));
    // The handle is fetched again by position, as the replacement has put other contents at
    // position 2.
    EXPECT_EQ(ISubmenu(GetSubMenu(bar.handle(), 2)).itemIds(), (Ids{9501, 9502, 9510}));
    // Both ids must fit: 2101 is an item and not a submenu, and 4242 is refused as the replacement
    // resource.
    EXPECT_THROW(bar.replaceSubmenu(2101, 9500), IInvalidRequest);
    EXPECT_THROW(bar.replaceSubmenu(9000, 4242), IInvalidRequest);
  }
  // Destroying the bar also takes the menu off the frame.
  EXPECT_EQ(GetMenu(frame.handle()), nullptr);
}

// Records the menu and command events of a window in order.
struct MenuRecorder : IMenuHandler {
  bool menuShowing(IMenuEvent &event, ISubmenu &submenu) override {
    seen.push_back("showing " + std::to_string(event.menuItemId()));
    // Zero means that nothing is disabled. Otherwise the item is changed while the submenu is
    // about to show, before a choice is taken.
    if (disableOnShow)
      submenu.disableItem(disableOnShow);
    return false;
  }
  bool menuEnded(IMenuEvent &event) override {
    seen.push_back("ended " + std::to_string(event.menuItemId()));
    return false;
  }
  std::vector<std::string> seen;
  unsigned long disableOnShow = 0;
};

struct MenuCommands : ICommandHandler {
  explicit MenuCommands(std::vector<std::string> &seen) : seen(seen) {}
  bool command(ICommandEvent &event) override {
    seen.push_back("command " + std::to_string(event.commandId()));
    return true;
  }
  // A reference to the recorder's own list, so that commands and menu events land in one sequence
  // and their relative order can be checked.
  std::vector<std::string> &seen;
};

// Answers each menu loop with the next choice and keeps its item lines.
struct Chooser {
  std::vector<int> choices;
  std::vector<std::string> shown;
  // Static because it is passed as a plain callback; the context pointer brings back the Chooser
  // given at registration.
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<Chooser *>(context);
    EXPECT_EQ(info->kind, static_cast<DWORD>(ORX_MODAL_MENU));
    self->shown.push_back(info->text);
    // An exhausted list answers 0, which leaves the menu without a choice. With {5702, 5703, 0}
    // three menus get one answer each, and a fourth would get 0 again.
    const int choice = self->choices.empty() ? 0 : self->choices.front();
    if (!self->choices.empty())
      self->choices.erase(self->choices.begin());
    return choice;
  }
};

class MenuRun : public ::testing::Test {
protected:
  void SetUp() override {
    OrxSetModalScript(Chooser::run, &chooser);
    menus.handleEventsFor(&frame);
    commands.handleEventsFor(&frame);
  }
  // The script holds a pointer to this fixture's chooser, so it must be removed before the fixture
  // is destroyed.
  void TearDown() override { OrxSetModalScript(nullptr, nullptr); }

  IDynamicLinkLibrary resources{menuFixture().c_str()};
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(200, 100))};
  Chooser chooser;
  MenuRecorder menus;
  // Declared after menus because it binds to menus.seen; members are initialised in declaration
  // order.
  MenuCommands commands{menus.seen};
};

TEST(Menus, SubmenusAreFoundByIdAtAnyLevel) {
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(200, 100)));
  IPopUpMenu menu(&frame);
  // addSubmenu returns the outer menu and not the new submenu, so "Top" lands on the top level
  // beside "Project".
  menu.addSubmenu(20001, "Project").addText(5, "Top").addSubmenu(20020, "Options");
  // The optional last argument names the submenu to add to. "Inner" has none and therefore goes to
  // the top level.
  menu.addSeparator(20001).addText(20400, "Build", 20001).addSubmenu(30000, "Inner");
  ISubmenu(GetSubMenu(menu.handle(), 0)).addSubmenu(30001, "Deep");
  menu.addText(30002, "Deep item", 30001).addText(20300, "Compile", 20020);
  EXPECT_EQ(menu.itemIds(), (std::vector<unsigned long>{20001, 5, 20020, 30000}));
  // A separator counts as an entry with id 0, so separator, "Build" and "Deep" read as {0, 20400,
  // 30001}.
  EXPECT_EQ(menu.itemIds(20001), (std::vector<unsigned long>{0, 20400, 30001}));
  EXPECT_EQ(menu.itemIds(30001), (std::vector<unsigned long>{30002}));
  EXPECT_EQ(menu.itemIds(20020), (std::vector<unsigned long>{20300}));
  // An empty submenu gives an empty list; only an id that is no submenu throws.
  EXPECT_TRUE(menu.itemIds(30000).empty());
  EXPECT_EQ(menu.itemText(20400), "Build");
  EXPECT_EQ(menu.itemText(30002), "Deep item");
  // An item is no submenu.
  EXPECT_THROW(menu.addText(1, "x", 5), IInvalidRequest);
  EXPECT_THROW(menu.addSeparator(4711), IInvalidRequest);
  EXPECT_THROW(menu.itemIds(20400), IInvalidRequest);
}

TEST_F(MenuRun, PopUpShownOnlyWithItemsChoiceArrivesAsCommand) {
  IPopUpMenu popup(5700, &frame, &resources);
  popup.deleteItem(5701);
  // The log count is taken as a baseline, so the checks do not depend on menus run by earlier
  // tests.
  const DWORD logged = OrxModalLogCount();
  EXPECT_FALSE(popup.show(IPoint(5, 5)));
  EXPECT_EQ(OrxModalLogCount(), logged);
  EXPECT_TRUE(chooser.shown.empty());

  popup.addText(5702, "Delete").addText(5703, "Enable").disableItem(5703);
  chooser.choices = {5702, 5703, 0};
  // The result says that the menu was shown, not that something was chosen: it is also true for
  // the disabled item and for choice 0.
  EXPECT_TRUE(popup.show(IPoint(5, 5)));
  dispatch_all();
  EXPECT_TRUE(popup.show(IPoint(5, 5))); // a disabled item gives no command
  dispatch_all();
  EXPECT_TRUE(popup.show(IPoint(5, 5))); // left without a choice
  dispatch_all();
  ASSERT_EQ(chooser.shown.size(), 3u);
  // The disabled item is still listed; being disabled only keeps its command from being sent.
  EXPECT_EQ(chooser.shown[0], "5702\tDelete\n5703\tEnable\n");
  // A pop-up shown by itself reports id 0 in its events, whereas a submenu of the bar reports its
  // own id. The command comes after "ended".
  EXPECT_EQ(menus.seen, (std::vector<std::string>{"showing 0", "ended 0", "command 5702",
                                                  "showing 0", "ended 0", "showing 0", "ended 0"}));
  EXPECT_EQ(OrxModalLogCount(), logged + 3);
}

TEST_F(MenuRun, BarSubmenuOpensAndClosesInOrder) {
  IMenuBar bar(1000, &frame, &resources);
  // One answer for each opening: 2101 is accepted, then refused because it was disabled on
  // showing, and 1601 comes from the second submenu.
  chooser.choices = {2101, 2101, 1601};
  ASSERT_TRUE(OrxOpenMenuBarItem(frame.handle(), 0));
  dispatch_all();
  // The showing event comes before the choice: what it disables is refused.
  menus.disableOnShow = 2101;
  OrxOpenMenuBarItem(frame.handle(), 0);
  dispatch_all();
  menus.disableOnShow = 0;
  ASSERT_TRUE(OrxOpenMenuBarItem(frame.handle(), 1));
  dispatch_all();
  EXPECT_EQ(menus.seen,
            (std::vector<std::string>{"showing 2100", "ended 2100", "command 2101", "showing 2100",
                                      "ended 2100", "showing 1600", "ended 1600", "command 1601"}));
  // Resetting disableOnShow only stops further disabling; the item itself stays disabled.
  EXPECT_FALSE(bar.isItemEnabled(2101));
  // Position 7 lies past the three entries of the bar, so nothing opens.
  EXPECT_FALSE(OrxOpenMenuBarItem(frame.handle(), 7));
}

TEST_F(MenuRun, ACascadeChosenItselfRunsItsDefaultItem) {
  IPopUpMenu popup(&frame);
  popup.addSubmenu(20006, "Settings").addText(20007, "Target", 20006).addText(20008, "Dirs", 20006);
  popup.addSubmenu(20020, "Options").addText(20300, "Compile", 20020);
  // Zero stands for a cascade without a default item.
  EXPECT_EQ(popup.conditionalCascadeDefault(20006), 0u);
  popup.setConditionalCascade(20006, 20007);
  EXPECT_EQ(popup.conditionalCascadeDefault(20006), 20007u);
  // The default must lie inside the cascade itself: 20300 exists, but under 20020.
  EXPECT_THROW(popup.setConditionalCascade(20006, 20300), IInvalidRequest);
  EXPECT_THROW(popup.setConditionalCascade(4711, 20007), IInvalidRequest);
  // The cascade chosen itself: its default; another cascade: nothing.
  chooser.choices = {20006, 20020};
  EXPECT_TRUE(popup.show(IPoint(5, 5)));
  dispatch_all();
  popup.show(IPoint(5, 5));
  dispatch_all();
  // A disabled default gives no command.
  popup.disableItem(20007);
  chooser.choices = {20006};
  popup.show(IPoint(5, 5));
  dispatch_all();
  std::vector<std::string> commandsSeen;
  // Only lines starting with "command" are kept, since the showing and ended events do not matter
  // here. Three rounds must leave exactly one line.
  for (const std::string &line : menus.seen)
    if (line.rfind("command", 0) == 0)
      commandsSeen.push_back(line);
  EXPECT_EQ(commandsSeen, std::vector<std::string>{"command 20007"});
}

} // namespace
