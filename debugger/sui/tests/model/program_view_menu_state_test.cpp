// The program view's menu bar fitted to the engine, the state of its
// submenus as they open, its step buttons and its tool bar, info area and
// fly-over help with the monitors it owns.
#include "model/program_view_fixture.hpp"
#include "monitors/view_monitors.hpp"
#include "reference_image.hpp"
#include "settings/general_settings.hpp"

#include <imenu.hpp>
#include <itoolbar.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Opens program views against scripted engine capabilities and checks what the menu bar, tool bar
// and monitors make of them. The engine features' snapshot must be taken before the view is built,
// since building removes items the engine lacks; afterwards menuShowing sets the state of the
// items that remain, for example from the pending request and the running program. Window options
// pass from the view to the monitors in its registry, where OptionMonitor logs them. The image
// tests at the end open real Windows menus and compare the saved picture with a reference.
constexpr uint32_t kAll = 0xFFFFFFFFu;
// Every capability but the status-information window (bit 20) and the
// general function that takes the profile items (bit 30).
const std::map<std::string, uint32_t> kFullEngine = {
    {"cms_fct_general_functions", kAll & ~(1u << 20) & ~(1u << 30)},
    {"cms_fct_file_options", kAll},
    {"cms_fct_breakpoint_options", kAll},
    {"cms_fct_windows_options", kAll},
    {"cms_fct_run_options", kAll},
    {"cms_fct_exception_options", kAll}};

// A monitor of the view that keeps the window options it was given.
class OptionMonitor : public OwnedMonitorWindow {
public:
  // Only a reference is kept, so no option may reach the monitor once the test's log has gone out
  // of scope.
  explicit OptionMonitor(std::vector<WindowOption> &log) : log_(log) {}
  // The value and the third argument are dropped: the tests compare only which options arrive and
  // in what order.
  void applyWindowOption(WindowOption option, unsigned long, int) override {
    log_.push_back(option);
  }
  void showWithView() override { shown = true; }
  void hideWithView() override { shown = false; }
  bool shown = true;
  void setWindowFont(const IFont &) override {}
  std::unique_ptr<ProfileRecord> profileRecord() const override { return nullptr; }

private:
  std::vector<WindowOption> &log_;
};

// Gives each test a stopped thread and a 20-line file without prefixes, but no view: a test calls
// open with the capabilities it wants, or stop when the snapshot already taken should stay in
// force.
class ViewMenus : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; ++i)
      lines.push_back("TOTAL = TOTAL + " + std::to_string(i) + ";");
    start(lines, 0, 40);
    // These answers add to those that start has loaded, so they have to come after it.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_why 0 0 0\n"
                                   "answer dbs_view_change_text_valid 0 1\n"));
  }
  void TearDown() override {
    // Reset here and not only in the tests, because a failed ASSERT leaves a test before its own
    // last lines run.
    fakes::settings().findDialog = nullptr;
    control_->requestPending = 0;
    control_->programRunning = 0;
    ProgramViewTest::TearDown();
  }
  // The engine answers CAPABILITIES, taken as the engine features' snapshot
  // too; a view over FILES source files is built.
  ProgramViewWindow *open(const std::map<std::string, uint32_t> &capabilities,
                          const std::string &files = "1") {
    // The order matters: the answers are loaded, the snapshot reads them, and the view is then
    // built from the snapshot. A view built earlier would be fitted to the capabilities of the
    // snapshot before.
    EXPECT_TRUE(tkfake::loadScript(capabilityWords(capabilities)));
    control_->engineFeatures_->takeCapabilitySnapshot();
    view_ = stop(1, files);
    return view_;
  }
  // Opens the pull-downs one after another as the user would, since an item's state is worked out
  // only when its menu is about to show.
  void showAll() {
    for (const unsigned long id : {2100ul, 2200ul, 2300ul, 2400ul, 2500ul, 2600ul})
      view_->menuShowing(id);
  }
  IMenuBar &bar() { return *view_->menuBar(); }
  GeneralSettings &general() { return control_->settingsManager->generalSettings(true); }
  // A missing button fails the test and reads as disabled, so the caller does not follow a null
  // pointer.
  bool buttonEnabled(unsigned long id) {
    IToolBarButton *button = view_->toolBar()->buttonWithId(id);
    EXPECT_NE(button, nullptr) << id;
    return button != nullptr && button->isEnabled();
  }
  std::vector<unsigned long> buttonCommands() {
    std::vector<unsigned long> ids;
    for (IToolBarButton *button : view_->toolBar()->buttons())
      ids.push_back(button->commandId());
    return ids;
  }
  ProgramViewWindow *view_ = nullptr;
};

TEST_F(ViewMenus, WhilePendingEveryTouchedItemIsDisabledButTheChecksStay) {
  // Two source files, because item 2204 is enabled only with more than one.
  ASSERT_NE(open(kFullEngine, "2"), nullptr);
  general().setOption04(true);
  general().setToolBarDefault(true);
  general().setFlyOverHelpDefault(true);
  general().setInfoAreaDefault(true);
  const std::vector<unsigned long> touched = {
      2101, 2109, 2103, 2106, 2107, 2201, 2202, 2204, 2205, 2906, 2907, 2908, 2301, 2302, 2303,
      2304, 2305, 2306, 2307, 2308, 2401, 2402, 2403, 2404, 2405, 2408, 2409, 2501, 2502, 2503,
      2504, 2505, 2507, 2508, 2509, 2510, 2511, 2512, 2610, 2620, 2625, 2631, 2632, 2633};
  control_->requestPending = 1;
  control_->programRunning = 1;
  showAll();
  for (const unsigned long id : touched) {
    // The item must exist, so that a false from the next check means disabled and not missing.
    EXPECT_TRUE(bar().hasItem(id)) << id;
    EXPECT_FALSE(bar().isItemEnabled(id)) << id;
  }
  EXPECT_TRUE(bar().isItemEnabled(2506)) << "Halt, while the program runs";
  // The four options set above show as check marks, which a pending request leaves alone.
  for (const unsigned long id : {2628ul, 2636ul, 2637ul, 2638ul})
    EXPECT_TRUE(bar().isItemChecked(id)) << id;
  // The request is still pending here, so it is the running flag alone that turns Halt off.
  control_->programRunning = 0;
  view_->menuShowing(2500);
  EXPECT_FALSE(bar().isItemEnabled(2506));

  // No request outstanding: the thread stopped in the view's part.
  control_->requestPending = 0;
  showAll();
  // Items 2202, 2308 and 2409 stay disabled even with no request pending; the rest of the list
  // must come back.
  for (const unsigned long id : touched)
    EXPECT_EQ(bar().isItemEnabled(id), id != 2202 && id != 2308 && id != 2409) << id;
  EXPECT_FALSE(bar().isItemEnabled(2506));
  general().setOption04(false);
  view_->menuShowing(2600);
  EXPECT_FALSE(bar().isItemChecked(2628));
}

TEST_F(ViewMenus, AnEngineWithoutCapabilitiesLosesItsItemsForGood) {
  // An empty map scripts no capability at all, so whatever depends on one is removed while the
  // view is built.
  ASSERT_NE(open({}), nullptr);
  for (const unsigned long id :
       {2106ul, 2107ul, 2203ul, 2204ul, 2301ul, 2302ul, 2303ul, 2304ul, 2305ul,
        2307ul, 2402ul, 2403ul, 2404ul, 2405ul, 2408ul, 2409ul, 2501ul, 2502ul,
        2503ul, 2504ul, 2506ul, 2507ul, 2508ul, 2509ul, 2511ul, 2512ul, 2611ul,
        2614ul, 2623ul, 2625ul, 2634ul, 2635ul, 2639ul, 2702ul, 2940ul})
    EXPECT_FALSE(bar().hasItem(id)) << id;
  // What every engine offers stays, the profile items among them.
  for (const unsigned long id : {2201ul, 2202ul, 2306ul, 2308ul, 2401ul, 2505ul, 2510ul, 2630ul,
                                 2631ul, 2906ul, 2907ul, 2908ul})
    EXPECT_TRUE(bar().hasItem(id)) << id;
  // The Breakpoints menu itself stays enabled, as this engine does not have the status window's
  // bit 20 either.
  EXPECT_TRUE(bar().isItemEnabled(2300));
  // Showing the menus sets states only; it must not insert the removed items again.
  showAll();
  EXPECT_FALSE(bar().hasItem(2203));
  EXPECT_FALSE(bar().hasItem(2301));
}

TEST_F(ViewMenus, WithoutLineBreakpointsOnlyTheirThreeItemsGoAndStayGone) {
  std::map<std::string, uint32_t> noLines = kFullEngine;
  // Clearing bit 31 leaves 0x7FFFFFFF: every other breakpoint function is still offered, so a
  // further missing item would be a wrong removal.
  noLines["cms_fct_breakpoint_options"] = kAll & ~(1u << 31);
  ASSERT_NE(open(noLines, "2"), nullptr);
  const auto lineItemsGone = [this] {
    for (const unsigned long id : {2203ul, 2301ul, 2307ul})
      EXPECT_FALSE(bar().hasItem(id)) << id;
  };
  lineItemsGone();
  for (const unsigned long id : {2302ul, 2303ul, 2304ul, 2305ul, 2306ul, 2308ul, 2201ul})
    EXPECT_TRUE(bar().hasItem(id)) << id;
  // Neither state brings them back.
  for (const int pending : {1, 0}) {
    control_->requestPending = pending;
    showAll();
    lineItemsGone();
    // Item 2302 is the counter-check: it follows the request, which proves that the state logic
    // ran while the three items stayed away.
    EXPECT_EQ(bar().isItemEnabled(2302), pending == 0) << pending;
  }
}

TEST_F(ViewMenus, WhileTheProgramRunsOnlyHaltIsEnabledInTheRunMenu) {
  ASSERT_NE(open(kFullEngine), nullptr);
  const std::vector<unsigned long> runMenu = {2501, 2502, 2503, 2504, 2505, 2507,
                                              2508, 2509, 2510, 2511, 2512};
  // The two flags do different work: the pending request disables the run items, and the running
  // program enables Halt.
  control_->requestPending = 1;
  control_->programRunning = 1;
  view_->menuShowing(2500);
  for (const unsigned long id : runMenu) {
    ASSERT_TRUE(bar().hasItem(id)) << id;
    EXPECT_FALSE(bar().isItemEnabled(id)) << id;
  }
  EXPECT_TRUE(bar().isItemEnabled(2506));
  // The program stopped: Halt goes off and the rest comes back.
  control_->requestPending = 0;
  control_->programRunning = 0;
  view_->menuShowing(2500);
  EXPECT_FALSE(bar().isItemEnabled(2506));
  for (const unsigned long id : runMenu)
    EXPECT_TRUE(bar().isItemEnabled(id)) << id;
}

TEST_F(ViewMenus, TheStatusWindowEngineDisablesTheBreakpointsMenuFromTheStart) {
  // The general word is 0x40100000: bit 20 disables the Breakpoints menu and bit 30 removes the
  // four profile items checked below.
  ASSERT_NE(open({{"cms_fct_general_functions", (1u << 20) | (1u << 30)},
                  {"cms_fct_breakpoint_options", kAll}}),
            nullptr);
  EXPECT_FALSE(bar().isItemEnabled(2300));
  for (const unsigned long id : {2630ul, 2631ul, 2632ul, 2633ul})
    EXPECT_FALSE(bar().hasItem(id)) << id;
  // The state logic still runs on its items.
  view_->menuShowing(2300);
  // The item's state is set although its menu is disabled, and setting it does not enable the
  // menu.
  EXPECT_TRUE(bar().isItemEnabled(2301));
  EXPECT_FALSE(bar().isItemEnabled(2300));
}

TEST_F(ViewMenus, TheSnapshotOfTheEngineFeaturesDecidesWhatIsPruned) {
  // The features were read before the engine offered stepping.
  control_->engineFeatures_->takeCapabilitySnapshot();
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_run_options", kAll}})));
  // stop is called and not open, because open would take a new snapshot and hide the difference.
  view_ = stop();
  ASSERT_NE(view_, nullptr);
  EXPECT_FALSE(bar().hasItem(2501));
  EXPECT_TRUE(bar().hasItem(2512)) << "freezing is asked live";
}

TEST_F(ViewMenus, AViewOfAnotherPartHasItsStepItemsAndButtonsDisabled) {
  ASSERT_NE(open(kFullEngine), nullptr);
  ASSERT_NE(view_->toolBar(), nullptr);
  for (const unsigned long id : {2501ul, 2502ul, 2503ul, 2504ul})
    EXPECT_TRUE(buttonEnabled(id)) << id;
  // The thread now stops in part 6 while the view still shows part 5. The change is seen only
  // after update has asked the toolkit again.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 6\n"));
  thread().update();
  // Buttons and menu items are switched by separate calls: the buttons here, the items when their
  // menu shows.
  view_->updateStepButtons();
  view_->menuShowing(2500);
  for (const unsigned long id : {2501ul, 2502ul, 2503ul, 2504ul}) {
    EXPECT_FALSE(buttonEnabled(id)) << id;
    EXPECT_FALSE(bar().isItemEnabled(id)) << id;
  }
  // Run does not depend on the part the view shows.
  EXPECT_TRUE(bar().isItemEnabled(2505));
}

TEST_F(ViewMenus, TheFileItemsNeedTwoFilesAndFindNextASearchText) {
  struct Case {
    const char *files;
    bool enabled;
  };
  for (const Case c : {Case{"1", false}, Case{"2", true}}) {
    ASSERT_NE(open(kFullEngine, c.files), nullptr);
    view_->menuShowing(2200);
    view_->menuShowing(2600);
    EXPECT_EQ(bar().isItemEnabled(2204), c.enabled) << c.files;
    EXPECT_EQ(bar().isItemEnabled(2614), c.enabled) << c.files;
    // On the second pass the dialog manager still holds TOTAL from the first, but the new view has
    // not searched itself, so the item is disabled again.
    EXPECT_FALSE(bar().isItemEnabled(ProgramViewWindow::findNextItem));
    // The user searches in the find dialog, and the text is found; the
    // dialog keeps the text in the manager.
    fakes::settings().findDialog = [this](DialogManager &manager, IWindow *) {
      long result = -1;
      view_->onFind("TOTAL", false, result);
      manager.viewDialogText = "TOTAL";
    };
    ASSERT_TRUE(tkfake::loadScript("once dba_view_search_hit 0 3 1\n"));
    view_->openFindDialog();
    fakes::settings().findDialog = nullptr;
    view_->menuShowing(2200);
    EXPECT_TRUE(bar().isItemEnabled(ProgramViewWindow::findNextItem));
    // The old view must go before the next open, because stop returns null unless the set holds
    // exactly one view.
    thread().dropViewSet(5);
  }
}

TEST_F(ViewMenus, TheProjectMenuComesOnlyWithTheIntegrationAndAViewKindThatOffersIt) {
  // Set before the view is opened, since the project menu is made while the view is built.
  fakes::parts().integrationEnabled = true;
  ASSERT_NE(open(kFullEngine), nullptr);
  EXPECT_FALSE(bar().hasItem(2940)) << "the source view kind has no project menu";
  EXPECT_FALSE(fakes::called("createMenus()"));
  thread().dropViewSet(5);
  // The capabilities and the snapshot from open still apply; only the kind of view changes, from 1
  // to 3.
  view_ = stop(3);
  ASSERT_NE(view_, nullptr);
  EXPECT_TRUE(bar().hasItem(2940));
  EXPECT_TRUE(bar().hasItem(2942)) << "language kind 2 has the browse menus";
  EXPECT_TRUE(fakes::called("createMenus()"));
  control_->requestPending = 1;
  view_->menuShowing(2940);
  EXPECT_FALSE(bar().isItemEnabled(2941));
  EXPECT_FALSE(bar().isItemEnabled(2942));
  control_->requestPending = 0;
  view_->menuShowing(2940);
  EXPECT_TRUE(bar().isItemEnabled(2941));
  EXPECT_FALSE(bar().isItemEnabled(2943)) << "nothing is selected";
  EXPECT_TRUE(bar().isItemEnabled(2945));
  // The view's menus go with it.
  const auto released = [] {
    return std::count(fakes::calls().begin(), fakes::calls().end(), "destroyMenus()");
  };
  // The first view may have left calls in the list too, so the count is compared with its value
  // just before the drop.
  const auto before = released();
  thread().dropViewSet(5);
  // Dropping the set destroyed the view, so the pointer must not be used again.
  view_ = nullptr;
  EXPECT_EQ(released(), before + 1);
  fakes::parts().integrationEnabled = false;
}

TEST_F(ViewMenus, TheToolBarHasItsButtonsInOrderAndShowingItTwiceAddsNone) {
  // The setting is read as the view is built, so it has to be in place before open.
  settings().toolBarShown = 1;
  ASSERT_NE(open(kFullEngine), nullptr);
  ASSERT_NE(view_->toolBar(), nullptr);
  const std::vector<unsigned long> expected = {2905, 2306, 2404, 2403, 2402, 2401, 2917,
                                               2506, 2505, 2504, 2503, 2502, 2501};
  EXPECT_EQ(buttonCommands(), expected);
  ASSERT_NE(view_->haltButton, nullptr) << "Run turns into Halt";
  EXPECT_EQ(view_->runButton->commandId(), 2505u);
  EXPECT_FALSE(view_->haltButton->isEnabled());
  std::vector<WindowOption> log;
  view_->popupMonitorRegistry().add(std::make_unique<OptionMonitor>(log));
  // The tool bar is already up, so no button is added, yet the monitors are still told to show
  // theirs.
  view_->showToolBar(0);
  EXPECT_EQ(buttonCommands(), expected);
  EXPECT_EQ(log, std::vector<WindowOption>{WindowOption::showToolBar});
  thread().dropViewSet(5);

  // Without halting Run stays Run.
  std::map<std::string, uint32_t> noHalt = kFullEngine;
  // Bit 24 of the run options offers halting. Without it the bar has 12 buttons instead of 13, and
  // haltButton stays null.
  noHalt["cms_fct_run_options"] = kAll & ~(1u << 24);
  ASSERT_NE(open(noHalt), nullptr);
  EXPECT_EQ(view_->haltButton, nullptr);
  EXPECT_EQ(buttonCommands().size(), expected.size() - 1);
}

TEST_F(ViewMenus, TheOptionCommandsFollowTheirCheckMarksIntoTheMonitorsAndSettings) {
  settings().toolBarShown = 1;
  settings().infoAreaShown = 1;
  settings().flyOverHelpShown = 1;
  ASSERT_NE(open(kFullEngine), nullptr);
  ASSERT_NE(view_->infoArea(), nullptr);
  std::vector<WindowOption> log;
  view_->popupMonitorRegistry().add(std::make_unique<OptionMonitor>(log));
  struct Case {
    unsigned long item;
    WindowOption off, on;
    // A pointer to the setting's member lets one loop check three different settings.
    int32_t ProgramViewSettings::*option;
  };
  for (const Case c : {Case{2617, WindowOption::hideInfoArea, WindowOption::showInfoArea,
                            &ProgramViewSettings::infoAreaShown},
                       Case{2616, WindowOption::disableFlyOverHelp, WindowOption::enableFlyOverHelp,
                            &ProgramViewSettings::flyOverHelpShown},
                       Case{2615, WindowOption::removeToolBar, WindowOption::showToolBar,
                            &ProgramViewSettings::toolBarShown}}) {
    // Each case starts with an empty log, so the comparison at its end sees just its own two
    // options.
    log.clear();
    ASSERT_TRUE(bar().isItemChecked(c.item)) << c.item;
    EXPECT_TRUE(view_->handleCommand(c.item));
    EXPECT_FALSE(bar().isItemChecked(c.item)) << c.item;
    // The dot in c.option binds tighter than the .* operator, so this reads the member of the
    // settings that the case points to.
    EXPECT_EQ(settings().*c.option, 0) << c.item;
    EXPECT_TRUE(view_->handleCommand(c.item));
    EXPECT_TRUE(bar().isItemChecked(c.item)) << c.item;
    EXPECT_EQ(settings().*c.option, 1) << c.item;
    EXPECT_EQ(log, (std::vector<WindowOption>{c.off, c.on})) << c.item;
  }
  // The loop left all three options on, so a single command now turns the info area off.
  view_->handleCommand(2617);
  EXPECT_EQ(view_->infoArea(), nullptr);
  EXPECT_EQ(view_->infoAreaFlag(), 0u);
  // A style change with the tool bar hidden reaches only the monitors.
  view_->handleCommand(2615);
  log.clear();
  view_->changeToolBarStyle(0);
  EXPECT_EQ(view_->toolBar(), nullptr);
  EXPECT_EQ(log, std::vector<WindowOption>{WindowOption::changeToolBarStyle});
}

TEST_F(ViewMenus, TheToolBarLayoutsReachTheMonitorsFirstThenSwitchTheViewsButtons) {
  settings().toolBarShown = 1;
  ASSERT_NE(open(kFullEngine), nullptr);
  std::vector<WindowOption> log;
  view_->popupMonitorRegistry().add(std::make_unique<OptionMonitor>(log));
  // Despite its name this disables the view's buttons; refreshToolBar below enables them again.
  view_->updateToolBar(1);
  EXPECT_EQ(log, std::vector<WindowOption>{WindowOption::updateToolBar});
  // The loop runs over the bar's own buttons, so one added to the bar later is covered without a
  // change here.
  for (const unsigned long id : buttonCommands())
    EXPECT_FALSE(buttonEnabled(id)) << id;
  view_->refreshToolBar(1);
  EXPECT_EQ(log,
            (std::vector<WindowOption>{WindowOption::updateToolBar, WindowOption::refreshToolBar}));
  for (const unsigned long id : buttonCommands())
    EXPECT_TRUE(buttonEnabled(id)) << id;
  // Without a tool bar only the monitors hear of it.
  view_->handleCommand(2615);
  log.clear();
  view_->refreshToolBar(1);
  view_->updateToolBar(1);
  EXPECT_EQ(view_->toolBar(), nullptr);
  EXPECT_EQ(log,
            (std::vector<WindowOption>{WindowOption::refreshToolBar, WindowOption::updateToolBar}));
}

TEST_F(ViewMenus, AMinimizedViewShownLeavesItsMonitorsAndARestoreBringsThemBack) {
  ASSERT_NE(open(kFullEngine), nullptr);
  std::vector<WindowOption> log;
  auto made = std::make_unique<OptionMonitor>(log);
  // The reference is taken before the move empties made. The monitor itself stays where it is and
  // now belongs to the registry, so the reference holds as long as the view does.
  OptionMonitor &monitor = *made;
  view_->popupMonitorRegistry().add(std::move(made));
  view_->hide();
  EXPECT_FALSE(monitor.shown);
  view_->minimize();
  // Showing a view that is still minimized must not bring up its monitors; only the restore does
  // that.
  view_->show();
  EXPECT_FALSE(monitor.shown);
  view_->restore();
  EXPECT_TRUE(monitor.shown);
  EXPECT_FALSE(view_->isMinimized());
}

TEST_F(ViewMenus, TheDefaultPlacementIsKeptOnlyWhenAskedTo) {
  // A copy, because placement returns the one shared record that the calls below overwrite. It is
  // written back at the end, so later views open where they would have.
  const CascadeRecord before = ProgramViewWindow::placement();
  const auto placed = [] {
    const CascadeRecord &now = ProgramViewWindow::placement();
    return IRectangle(IPoint(now.x1, now.y1), IPoint(now.x2, now.y2));
  };
  const IRectangle first(IPoint(10, 20), IPoint(300, 400)), second(IPoint(5, 5), IPoint(50, 50));
  ProgramViewWindow::setDefaultPlacement(first, false);
  EXPECT_EQ(placed(), first);
  // true keeps a placement that is already set, so the second rectangle is ignored; with false it
  // replaces the first.
  ProgramViewWindow::setDefaultPlacement(second, true);
  EXPECT_EQ(placed(), first);
  ProgramViewWindow::setDefaultPlacement(second, false);
  EXPECT_EQ(placed(), second);
  ProgramViewWindow::placement() = before;
}

TEST_F(ViewMenus, AStyleChangeBuildsTheShownToolBarAgainInTheNewStyle) {
  settings().toolBarShown = 1;
  ASSERT_NE(open(kFullEngine), nullptr);
  ASSERT_NE(view_->toolBar(), nullptr);
  const size_t buttons = buttonCommands().size();
  // The second style has no buttons of its own: the bar of the first goes.
  view_->changeToolBarStyle(GeneralSettings::toolBarStyleBit);
  EXPECT_EQ(view_->toolBar(), nullptr);
  // The flag still says shown although no bar exists, and that is what lets the change back to
  // style 0 build the bar again.
  EXPECT_EQ(view_->toolBarFlag(), 1u);
  EXPECT_TRUE(bar().isItemChecked(2615));
  view_->changeToolBarStyle(0);
  ASSERT_NE(view_->toolBar(), nullptr);
  EXPECT_EQ(buttonCommands().size(), buttons);
}

// The place of the bar item or menu item whose text is TEXT in MENU, or -1;
// ROWS gets the number of rows before it that Down stops at (all but the
// separators).
int itemPlace(HMENU menu, const std::string &text, int *rows = nullptr) {
  int stops = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Zeroed for each item, so one without text compares as an empty string and not as the text of
    // the item before.
    char shown[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), shown, sizeof shown, MF_BYPOSITION);
    if (text == shown) {
      if (rows != nullptr)
        *rows = stops;
      return i;
    }
    // For an item that opens a submenu GetMenuState puts the number of its entries in the high
    // byte. A cascade of 8 entries gives 8 * 256 = 0x800, the value of MF_SEPARATOR, so the next
    // line counts an item as a separator only if it has no submenu.
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    stops += (state & MF_SEPARATOR) && GetSubMenu(menu, i) == nullptr ? 0 : 1;
  }
  return -1;
}

// Adds a view of fixed size and the boxes of its glyphs, because the picture can match the
// reference only when the window's size and contents are the same on each run.
class ViewImages : public ViewMenus {
protected:
  // A view of the full engine, stopped in its part, 520 by 340 with its
  // tool bar; BOXES get its glyphs: the title, menu and tool bars, the
  // text and the info area.
  ProgramViewWindow &shown(std::vector<RECT> &boxes) {
    EXPECT_NE(open(kFullEngine), nullptr);
    view_->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(520, 340)));
    // The qualified name calls the base class's show directly and not the view's own show.
    view_->IWindow::show(true);
    // The posted messages are handled before measuring, so that the layout is final when the
    // rectangles are read.
    deliver();
    EXPECT_NE(view_->toolBar(), nullptr);
    RECT outer{}, client{};
    GetWindowRect(view_->handle(), &outer);
    GetWindowRect(view_->client()->handle(), &client);
    // GetWindowRect gives screen coordinates, while the boxes count from the window's top left
    // corner. With the window at 100 and its client area at 104, the box starts at 4.
    boxes.push_back(RECT{0, 0, outer.right - outer.left, client.top - outer.top});
    boxes.push_back(RECT{client.left - outer.left, client.top - outer.top,
                         client.right - outer.left, client.bottom - outer.top});
    return *view_;
  }
  std::string png(const std::string &name) const {
    // The process number keeps test programs that run at the same time from writing to the same
    // picture.
    return ::testing::TempDir() + "sui_" + name + "_" + std::to_string(GetCurrentProcessId()) +
           ".png";
  }
};

TEST_F(ViewImages, TheRunPullDownOpenOverTheViewWithItsToolBarMatchesItsImage) {
  std::vector<RECT> boxes;
  ProgramViewWindow &view = shown(boxes);
  const int run = itemPlace(GetMenu(view.handle()), "&Run");
  ASSERT_GE(run, 0);
  // Nothing runs: Halt is disabled on the bar and in the menu.
  EXPECT_FALSE(buttonEnabled(2506));
  std::vector<HWND> opened;
  const std::string file = png("run_menu");
  // The empty list names no row to go to, so only the pull-down itself opens, as the count of one
  // window confirms.
  EXPECT_EQ(saveOpenMenus(view, run, {}, file, boxes, opened), "");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(bar().isItemEnabled(2506));
  EXPECT_TRUE(bar().isItemEnabled(2505));
  EXPECT_EQ(compareWithReference(file, "program_view_run_open.png", boxes), "");
  // After a failure the picture stays in the temporary directory, where it can be compared with
  // the reference.
  if (!HasFailure())
    std::remove(file.c_str());
}

TEST_F(ViewImages, TheViewOptionsCascadeOpenFromOptionsMatchesItsImage) {
  std::vector<RECT> boxes;
  ProgramViewWindow &view = shown(boxes);
  HMENU menu = GetMenu(view.handle());
  const int options = itemPlace(menu, "&Options");
  ASSERT_GE(options, 0);
  int rows = 0;
  ASSERT_GE(itemPlace(GetSubMenu(menu, options), "&View options", &rows), 0);
  // The tool bar is shown: its item in the cascade is checked.
  EXPECT_TRUE(bar().isItemChecked(2615));
  std::vector<HWND> opened;
  const std::string file = png("view_options_cascade");
  // rows counts the stops before the item, so the item itself is one further: with 3 stops before
  // it, it is the fourth.
  EXPECT_EQ(saveOpenMenus(view, options, {rows + 1}, file, boxes, opened), "");
  EXPECT_EQ(opened.size(), 2u) << "Options and its View options cascade";
  EXPECT_EQ(compareWithReference(file, "program_view_options_cascade.png", boxes), "");
  if (!HasFailure())
    std::remove(file.c_str());
}

} // namespace
