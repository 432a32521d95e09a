// The commands, submenus and Delete key of the monitor windows, seen in
// the view's own monitor and in a pop-up.
#include "dialogs/dialog_manager.hpp"
#include "menu_script.hpp"
#include "monitor/monitor_test_support.hpp"
#include "monitor/view_monitor_fixture.hpp"
#include "monitors/locals_monitor_window.hpp"
#include "services/help_support.hpp"
#include "settings/monitor_settings.hpp"

#include <helpmgr.hpp>
#include <imenu.hpp>
#include <itoolbar.hpp>

#include <string>
#include <vector>

namespace {

class MonitorCommands : public ViewOwnedMonitors {
protected:
  void SetUp() override {
    ViewOwnedMonitors::SetUp();
    // A failed ASSERT in the base set-up only leaves that function. This check stops here as well,
    // before a half-built fixture is used.
    ASSERT_FALSE(HasFailure());
    // Every representation gets the same name, so the tests tell the menu items apart by id and
    // not by text.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_mon_get_rep_name 0 \"Hex\"\n"));
  }
  // Monitor 5, "a": representations 1, 2 and 3, the second current;
  // monitor 6, "b": representations 2, 3 and 4.
  ViewMonitorWindow *twoScalars() {
    // The second monitor has to land in the same window as the first. If it does not, or the first
    // fails to open, the result is null and the caller's ASSERT reports it.
    ViewMonitorWindow *own = viewMonitor(5, "a", "monnode 5 5 0 3 \"a\" \"1\" 2 0 1 2 3\n");
    if (own == nullptr || viewMonitor(6, "b", "monnode 6 6 0 3 \"b\" \"2\" 1 0 2 3 4\n") != own)
      return nullptr;
    return own;
  }
  // Replaces the selection instead of adding to it: afterwards exactly ITEMS are selected, and an
  // empty list leaves nothing selected.
  static void select(MonitorWindowBase &own, const std::vector<MonitorItem *> &items) {
    MonitorContainer &container = own.container();
    container.deselectAll();
    for (MonitorItem *item : items)
      container.setSelected(item->row(), true);
  }
  // INDEX counts from zero in the container's order. The walk does not check for the end, so INDEX
  // must be below the number of open monitors.
  static MonitorItem &rootOf(ViewMonitorWindow &own, size_t index) {
    MonitorContainerEntry *entry = own.container().firstMonitor();
    for (size_t i = 0; i < index; ++i)
      entry = own.container().nextMonitor(entry);
    return entry->root();
  }
  // The Monitors submenu opens, then the Representation submenu.
  static std::vector<unsigned long> representationItems(ViewMonitorWindow &own) {
    // The handlers are called directly with the submenu ids. The ids are read last because the
    // Representation submenu is filled when it opens, so reading earlier would give the items of
    // the previous selection.
    IMenu &menu = *own.menuBar();
    own.handleMenuShow(menu, viewMonitorIds.monitorsMenuId);
    own.handleMenuShow(menu, viewMonitorIds.representationMenuId);
    return menu.itemIds(viewMonitorIds.representationMenuId);
  }
  // Counts all beeps logged so far. Tests that care about a single action take the count before it
  // and compare the difference.
  size_t beeps() const {
    size_t n = 0;
    for (const std::string &line : modalLog())
      if (line.rfind("beep", 0) == 0)
        ++n;
    return n;
  }
};

TEST_F(MonitorCommands, TheRepresentationMenuOffersWhatEverySelectedItemOffers) {
  ViewMonitorWindow *own = twoScalars();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->menuBar(), nullptr);
  IMenu &menu = *own->menuBar();
  select(*own, {&rootOf(*own, 0)});
  // Item ids run on from 5029 in the order of the offered representations: 5029 stands for 1, 5030
  // for 2 and 5031 for 3.
  EXPECT_EQ(representationItems(*own), (std::vector<unsigned long>{5029, 5030, 5031}));
  EXPECT_EQ(own->commonRepresentations(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_FALSE(menu.isItemChecked(5029));
  EXPECT_TRUE(menu.isItemChecked(5030)) << "the current one";
  EXPECT_TRUE(menu.isItemEnabled(viewMonitorIds.representationMenuId));
  // The checked one sends nothing; another one is asked for.
  EXPECT_TRUE(own->handleCommand(5030));
  // The command still returned true: it belongs to this window even when there is nothing to
  // change.
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type("), 0u);
  EXPECT_TRUE(own->handleCommand(5031));
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type("), 1u);
  // Of two items only the common ones, none checked.
  select(*own, {&rootOf(*own, 0), &rootOf(*own, 1)});
  // The lists {1, 2, 3} and {2, 3, 4} share 2 and 3. The ids start at 5029 again, so 5029 now
  // means 2 where it meant 1 before. An id has a meaning only together with the current selection.
  EXPECT_EQ(representationItems(*own), (std::vector<unsigned long>{5029, 5030}));
  EXPECT_EQ(own->commonRepresentations(), (std::vector<uint32_t>{2, 3}));
  EXPECT_FALSE(menu.isItemChecked(5029));
  EXPECT_FALSE(menu.isItemChecked(5030));
  // An item beyond the common list is ignored.
  EXPECT_TRUE(own->handleCommand(viewMonitorIds.representationMenuId + 10));
  // The command is again taken as handled, but the count stays at the single request sent for
  // 5031.
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type("), 1u);
}

TEST_F(MonitorCommands, TheMonitorsItemsFollowTheSelectionAndThePendingRequest) {
  ViewMonitorWindow *own = twoScalars();
  ASSERT_NE(own, nullptr);
  IMenu &menu = *own->menuBar();
  struct Case {
    std::vector<size_t> selected;
    bool pending;
    bool selectAll, deselectAll, remove, removeAll;
  };
  // With one of two monitors selected, both select all and deselect all make sense. With both
  // selected there is nothing left to select. Remove all does not look at the selection, and a
  // pending request switches everything off, whatever is selected.
  const Case cases[] = {{{}, false, true, false, false, true},
                        {{0}, false, true, true, true, true},
                        {{0, 1}, false, false, true, true, true},
                        {{0, 1}, true, false, false, false, false}};
  for (const Case &c : cases) {
    std::vector<MonitorItem *> items;
    for (size_t index : c.selected)
      items.push_back(&rootOf(*own, index));
    select(*own, items);
    // Set before the menu is shown, because the items' states are worked out at that moment and
    // not when the request state changes.
    control_->requestPending = c.pending ? 1 : 0;
    own->handleMenuShow(menu, viewMonitorIds.monitorsMenuId);
    const std::string at = std::to_string(c.selected.size()) + (c.pending ? " pending" : "");
    EXPECT_EQ(menu.isItemEnabled(viewMonitorIds.selectAllId), c.selectAll) << at;
    EXPECT_EQ(menu.isItemEnabled(viewMonitorIds.deselectAllId), c.deselectAll) << at;
    EXPECT_EQ(menu.isItemEnabled(viewMonitorIds.deleteId), c.remove) << at;
    EXPECT_EQ(menu.isItemEnabled(viewMonitorIds.deleteAllId), c.removeAll) << at;
    // Enable follows the same rule as delete: something is selected and no request is pending.
    EXPECT_EQ(menu.isItemEnabled(viewMonitorIds.enableId), c.remove) << at;
  }
  // The loop uses only EXPECT, so this reset is reached even after a failed case and the teardown
  // does not meet a pending request.
  control_->requestPending = 0;
}

TEST_F(MonitorCommands, DeleteClosesSelectedMonitorsAndBeepsWhenOnlyChildRowsAreSelected) {
  // Node 1 is the monitor's top row and node 2, whose parent is 1, its only child.
  ViewMonitorWindow *own = viewMonitor(
      5, "rec", "monnode 1 5 0 4 \"rec\" \"\" 0 1\nmonnode 2 5 1 3 \"inner\" \"7\" 1 0\n");
  ASSERT_NE(own, nullptr);
  MonitorItem &root = rootOf(*own, 0);
  ASSERT_EQ(root.children().size(), 1u);
  select(*own, {root.children()[0].get()});
  const size_t before = beeps();
  // The key goes to the container, where the rows are. The press also delivers what it posted, so
  // the command has run by the time the beeps are counted.
  monitortest::press(own->container().handle(), VK_DELETE);
  EXPECT_EQ(beeps(), before + 1);
  EXPECT_EQ(callCount("dba_mon_close("), 0u);
  // With the top row selected the Delete key closes the monitor.
  select(*own, {&root});
  monitortest::press(own->container().handle(), VK_DELETE);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=5)"), 1u);
  // While a request is pending the command only beeps.
  control_->requestPending = 1;
  EXPECT_TRUE(own->handleCommand(viewMonitorIds.deleteAllId));
  control_->requestPending = 0;
  // Two beeps in all: one for the child row and one for the pending request. The successful close
  // in between added none.
  EXPECT_EQ(beeps(), before + 2);
  EXPECT_EQ(callCount("dba_mon_close("), 1u);
}

TEST_F(MonitorCommands, APopupOffersOnlyItsOptionsAndHelpAndIgnoresDelete) {
  PopupMonitorWindow *shown = popup(5, "total");
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->menuBar(), nullptr);
  // Asked without a submenu id, the menu gives its top level. There is no Monitors menu among the
  // three entries, so a pop-up has no delete command for the key to reach.
  const std::vector<unsigned long> top = shown->menuBar()->itemIds();
  EXPECT_EQ(top, (std::vector<unsigned long>{popupMonitorIds.exitId, popupMonitorIds.optionsMenuId,
                                             popupMonitorIds.helpMenuId}));
  MonitorContainer &container = shown->container();
  // The row is selected first, so that the ignored Delete cannot be put down to an empty
  // selection.
  container.setSelected(container.firstMonitor()->root().row(), true);
  monitortest::press(container.handle(), VK_DELETE);
  EXPECT_EQ(callCount("dba_mon_close("), 0u);
  EXPECT_TRUE(IsWindow(shown->handle()));
  // Its Options submenu follows the request state.
  IMenu &menu = *shown->menuBar();
  control_->requestPending = 1;
  // The submenu is shown again after each change of the request state, since its items are brought
  // up to date only then.
  shown->handleMenuShow(menu, popupMonitorIds.optionsMenuId);
  EXPECT_FALSE(menu.isItemEnabled(popupMonitorIds.fontId));
  control_->requestPending = 0;
  shown->handleMenuShow(menu, popupMonitorIds.optionsMenuId);
  EXPECT_TRUE(menu.isItemEnabled(popupMonitorIds.restoreDefaultsId));
}

TEST_F(MonitorCommands, TheColumnCommandsTurnTheirColumnItemAndSettingTogether) {
  ViewMonitorWindow *own = viewMonitor(5, "a", node(5, "a", "1"));
  ASSERT_NE(own, nullptr);
  // A reference to the live settings, so the values read below are those the commands have just
  // written.
  ViewMonitorSettings &settings = control_->settingsManager->viewMonitorSettings(true);
  // The starting state is read, not assumed, and the command must give its opposite. If the column
  // was shown, it goes away, its item loses the check and firstPaneVisible becomes 0.
  const bool shown = own->container().isStatusColumnShown();
  EXPECT_TRUE(own->handleCommand(viewMonitorIds.statusColumnId));
  EXPECT_EQ(own->container().isStatusColumnShown(), !shown);
  EXPECT_EQ(own->menuBar()->isItemChecked(viewMonitorIds.statusColumnId), !shown);
  EXPECT_EQ(settings.firstPaneVisible, shown ? 0 : 1);
  // The location column is turned in the same way, but is kept in secondPaneVisible.
  const bool located = own->container().isLocationColumnShown();
  EXPECT_TRUE(own->handleCommand(viewMonitorIds.locationColumnId));
  EXPECT_EQ(own->container().isLocationColumnShown(), !located);
  EXPECT_EQ(settings.secondPaneVisible, located ? 0 : 1);
}

TEST_F(MonitorCommands, TheViewsToolBarChangesReachItsMonitorsToolBar) {
  // Set before the monitor is opened, so that the window comes up with its tool bar.
  control_->settingsManager->viewMonitorSettings(true).toolBar = 1;
  ViewMonitorWindow *own = viewMonitor(5, "a", node(5, "a", "1"));
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own->toolBar(), nullptr);
  std::vector<unsigned long> commands;
  for (IToolBarButton *button : own->toolBar()->buttons())
    commands.push_back(button->commandId());
  EXPECT_EQ(commands, (std::vector<unsigned long>{5022, 5021, 5603, 5600}));
  // Taken away in every window and shown again: the bar comes back.
  view_->hideToolBar(0, 0);
  // The bar itself is gone while isToolBarShown still says true. That is the window's own wish,
  // which hiding from the view leaves alone and which brings the bar back below.
  EXPECT_EQ(own->toolBar(), nullptr);
  EXPECT_TRUE(own->isToolBarShown());
  view_->showToolBar(0);
  EXPECT_NE(own->toolBar(), nullptr);
  // The window's own command turns it off for good.
  EXPECT_TRUE(own->handleCommand(viewMonitorIds.toolBarId));
  // The window's own command changes the bar, the wish and the stored setting together, in
  // contrast to the view's hiding above.
  EXPECT_EQ(own->toolBar(), nullptr);
  EXPECT_FALSE(own->isToolBarShown());
  EXPECT_EQ(control_->settingsManager->viewMonitorSettings(true).toolBar, 0);
}

TEST_F(MonitorCommands, AKindWithoutAnItemNeverTakesItsCommand) {
  // Built directly, without the view, since only its handling of command ids matters here.
  LocalsMonitorWindow locals(thread(), *model_, false);
  // The locals window has no delete-all, enable, disable or status column;
  // the ids the other kinds give them are not its commands.
  for (unsigned long id :
       {programMonitorIds.deleteAllId, programMonitorIds.enableId, programMonitorIds.disableId,
        programMonitorIds.statusColumnId, viewMonitorIds.deleteId})
    EXPECT_FALSE(locals.handleCommand(id)) << id;
  // The false results alone would not show that nothing was done, so the log is checked for closes
  // as well.
  EXPECT_EQ(callCount("dba_mon_close("), 0u);
  // Its own select all is.
  EXPECT_TRUE(locals.handleCommand(localsMonitorIds.selectAllId));
}

TEST_F(MonitorCommands, TheViewMonitorsHelpCommandsShowTheirHelp) {
  // The tests' recording manager; an engine that names an HTML help file.
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  // Help state kept from an earlier test is dropped, so that the file name scripted below is the
  // one used. It is dropped again at the end for the tests that follow.
  forgetHelpSupport();
  HelpManager::setHtmlHelp(true);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_help_filename 0 \"dbg.chm\"\n"));
  ViewMonitorWindow *own = viewMonitor(5, "a", node(5, "a", "1"));
  ASSERT_NE(own, nullptr);
  // Exactly one of help and dialog is set in each case and names the call expected. The null one
  // marks the route that must not be taken.
  struct Case {
    unsigned long id;
    const char *help, *dialog;
  };
  for (const Case c :
       {Case{5082, "showGeneralHelp", nullptr}, Case{5083, "showUsingHelp", nullptr},
        Case{5081, "showHelpIndex", nullptr}, Case{5084, nullptr, "openProductInformation(1)"}}) {
    // Both logs are emptied for each command, so that the counts below belong to it alone.
    HelpManager::callLog().clear();
    fakes::calls().clear();
    EXPECT_TRUE(own->handleCommand(c.id)) << c.id;
    const std::vector<std::string> &log = HelpManager::callLog();
    // std::count needs a text to look for, so a case without a help call searches for "-" and
    // expects to find none.
    EXPECT_EQ(std::count(log.begin(), log.end(), c.help != nullptr ? c.help : "-"),
              c.help != nullptr ? 1 : 0)
        << c.id;
    if (c.dialog != nullptr)
      EXPECT_TRUE(fakes::called(c.dialog)) << c.id;
    else
      EXPECT_TRUE(fakes::calls().empty()) << c.id;
  }
  // The help manager's answers are static and outlast the fixture, so they are put back by hand.
  HelpManager::resetAnswers();
  forgetHelpSupport();
}

TEST_F(MonitorCommands, EveryKindsTutorialItemStartsTheHelpViewer) {
  // The tests' recording manager and launcher.
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  ViewMonitorWindow *own = viewMonitor(5, "a", node(5, "a", "1"));
  ASSERT_NE(own, nullptr);
  PopupMonitorWindow *shown = popup(6, "total");
  ASSERT_NE(shown, nullptr);
  LocalsMonitorWindow locals(thread(), *model_, false);
  ASSERT_NE(shown->menuBar(), nullptr);
  EXPECT_TRUE(shown->menuBar()->hasItem(popupMonitorIds.helpViewerId));
  struct Case {
    // The base type lets one loop drive all three kinds. The pointers do not own the windows.
    MonitorWindowBase *window;
    unsigned long id;
  };
  for (const Case c :
       {Case{own, viewMonitorIds.helpViewerId}, Case{shown, popupMonitorIds.helpViewerId},
        Case{&locals, localsMonitorIds.helpViewerId}}) {
    // Emptied for each window, so that the comparison below also rules out a second launch.
    fakes::calls().clear();
    EXPECT_TRUE(c.window->handleCommand(c.id)) << c.id;
    EXPECT_EQ(fakes::calls(), std::vector<std::string>{"launchHelpViewer()"}) << c.id;
  }
  // Another kind's tutorial id is not the command.
  fakes::calls().clear();
  EXPECT_FALSE(locals.handleCommand(popupMonitorIds.helpViewerId));
  EXPECT_TRUE(fakes::calls().empty());
}

} // namespace

namespace {

// The pop-up menu over ROW, answered with CHOICE; the chosen command
// reaches the window.
void choosePopupItem(MonitorContainer &container, IContainerObject *row, int choice) {
  // This object is local, so it is taken out of the modal script before returning. The pump comes
  // before that, since the chosen command is delivered as a message after the menu has closed.
  MenuScript menus;
  menus.choose = choice;
  OrxSetModalScript(MenuScript::answer, &menus);
  container.showPopupMenu(row, IPoint(5, 5));
  monitortest::pump();
  OrxSetModalScript(nullptr, nullptr);
}

TEST_F(MonitorCommands, ThePopupMenuChoicesActOnTheRowItWasShownFor) {
  ViewMonitorWindow *own = twoScalars();
  ASSERT_NE(own, nullptr);
  MonitorContainer &container = own->container();
  // Monitor 6's row alone, though monitor 5 is selected.
  select(*own, {&rootOf(*own, 0)});
  IContainerObject *second = rootOf(*own, 1).row();
  choosePopupItem(container, second, MonitorCommonIds::popupDisable);
  // All enable requests are collected, whichever monitor they name. One sent for the selected
  // monitor 5 would make the count two.
  std::vector<std::string> enables;
  for (const std::string &line : tkfake::calls())
    if (line.rfind("dba_mon_set_enable(", 0) == 0)
      enables.push_back(line);
  ASSERT_EQ(enables.size(), 1u);
  EXPECT_NE(enables[0].find("monitor=6"), std::string::npos) << enables[0];
  choosePopupItem(container, second, MonitorCommonIds::popupNextRepresentation);
  EXPECT_EQ(callCount("dba_mon_set_node_rep_type("), 1u);
  // Delete comes last, as it asks for the closing of the monitor that the other choices act on.
  choosePopupItem(container, second, MonitorCommonIds::popupDelete);
  EXPECT_EQ(callCount("dba_mon_close(handle=0, token=11, monitor=6)"), 1u);
  // The total is also one, so the selected monitor 5 was left open.
  EXPECT_EQ(callCount("dba_mon_close("), 1u);
  // While a request is pending a choice only beeps.
  const size_t before = beeps();
  control_->requestPending = 1;
  // The command is given directly, without a menu. It counts as handled, but ends in a beep.
  EXPECT_TRUE(own->handleCommand(MonitorCommonIds::popupDelete));
  control_->requestPending = 0;
  EXPECT_EQ(beeps(), before + 1);
  EXPECT_EQ(callCount("dba_mon_close("), 1u);
}

// The submenu ID of MENU at any level, or null.
HMENU submenuOf(HMENU menu, unsigned long id) {
  // Searches depth first, testing a submenu before its own submenus. GetMenuItemCount gives -1 for
  // a bad handle, in which case the loop does not run and the result is null.
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    HMENU sub = GetSubMenu(menu, i);
    // A plain item or separator has no submenu to look into.
    if (sub == nullptr)
      continue;
    if (OrxGetMenuId(sub) == id)
      return sub;
    if (HMENU inner = submenuOf(sub, id))
      return inner;
  }
  return nullptr;
}

// Every pull-down of every kind opens as a click opens it (the locals
// monitor's Windows menu lists the registered windows), and the view
// monitor's Representation cascade is filled as it opens.
TEST_F(MonitorCommands, EveryPullDownOfEveryKindOpensAndTheCascadeIsFilled) {
  ViewMonitorWindow *own = twoScalars();
  ASSERT_NE(own, nullptr);
  PopupMonitorWindow *shown = popup(7, "total");
  ASSERT_NE(shown, nullptr);
  LocalsMonitorWindow locals(thread(), *model_, false);
  MenuScript menus;
  OrxSetModalScript(&MenuScript::answer, &menus);
  bool listedWindows = false;
  // The casts give the list a single element type, without which it could not be deduced from
  // three different window classes.
  for (MonitorWindowBase *window :
       {static_cast<MonitorWindowBase *>(own), static_cast<MonitorWindowBase *>(shown),
        static_cast<MonitorWindowBase *>(&locals)}) {
    HMENU bar = GetMenu(window->handle());
    ASSERT_NE(bar, nullptr);
    for (int position = 0; position < GetMenuItemCount(bar); ++position) {
      SCOPED_TRACE(window->title() + " " + std::to_string(position));
      // A command of the bar itself, or one disabled, opens nothing.
      if (GetSubMenu(bar, position) == nullptr ||
          (GetMenuState(bar, static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED) != 0)
        continue;
      // Cleared for each pull-down, so that exactly one recorded menu means this one opened.
      menus.shown.clear();
      EXPECT_NO_THROW(window->openMenuBarItem(position));
      ASSERT_EQ(menus.shown.size(), 1u) << "no pull-down opened";
      // The result gathers over all windows and pull-downs: it is enough that one of them lists a
      // window, with an id from 926 to 945.
      for (unsigned long id : menus.shown.front())
        listedWindows = listedWindows || (id >= 926 && id <= 945);
    }
  }
  EXPECT_TRUE(listedWindows) << "no Windows menu listed a window";
  OrxSetModalScript(nullptr, nullptr);
  // The cascade as the menu opens it: WM_INITMENUPOPUP with its own handle.
  select(*own, {&rootOf(*own, 0)});
  // The Representation submenu lies inside another one, so GetSubMenu on the bar does not reach it
  // and the search has to go down.
  HMENU cascade = submenuOf(GetMenu(own->handle()), viewMonitorIds.representationMenuId);
  ASSERT_NE(cascade, nullptr);
  // The message carries just a menu handle, so the window has to find out itself which submenu it
  // belongs to. The other tests skip that step by passing the id to handleMenuShow.
  EXPECT_NO_THROW(
      SendMessageA(own->handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(cascade), 0));
  EXPECT_EQ(own->menuBar()->itemIds(viewMonitorIds.representationMenuId),
            (std::vector<unsigned long>{5029, 5030, 5031}));
}

TEST_F(MonitorCommands, RestoreDefaultsTakesTheToolBarAwayAgain) {
  ViewMonitorWindow *own = twoScalars();
  ASSERT_NE(own, nullptr);
  // The bar is first turned on and checked with ASSERT. If it were off already, restoring the
  // defaults would prove nothing.
  ASSERT_TRUE(own->handleCommand(viewMonitorIds.toolBarId));
  ASSERT_TRUE(own->isToolBarShown());
  EXPECT_TRUE(own->handleCommand(viewMonitorIds.restoreDefaultsId));
  EXPECT_FALSE(own->isToolBarShown());
  // The stored setting has to follow too, not just the window's state.
  EXPECT_EQ(own->monitorSettings().toolBar, 0u);
}

} // namespace
