// The registers window's commands, submenus, pop-up menu, reset and image.
#include "registers_fixture.hpp"

#include "menu_script.hpp"
#include "reference_image.hpp"

#include <imenu.hpp>
#include <itoolbar.hpp>
#include <win32/gdi.h>

#include <cstdio>

namespace {

using RegisterCommands = RegistersTest;

// Packs a client position into the LPARAM of a mouse message. MAKELPARAM keeps 16 bits of each
// coordinate, which is ample for the small positions used here.
LPARAM at(long x, long y) { return MAKELPARAM(x, y); }

TEST_F(RegisterCommands, TheOptionItemsAreDisabledWhileARequestIsPending) {
  RegistersWindow *window = reply({{1, 11, added}});
  ASSERT_NE(window, nullptr);
  IMenuBar &bar = *window->menuBar();
  // Items 6201 to 6206 are checked for each of the three submenus, so the enabled state has to be
  // worked out again whenever one of them is shown.
  for (const unsigned long submenu : {6100ul, 6200ul, 6400ul}) {
    control_->requestPending = 1;
    EXPECT_TRUE(window->handleMenuShow(bar, submenu));
    for (unsigned long item = 6201; item <= 6206; ++item)
      EXPECT_FALSE(bar.isItemEnabled(item)) << submenu << " " << item;
    // Clearing the flag before the second show also leaves the items enabled for the next submenu,
    // so its disabled check can't pass on what the last round left behind.
    control_->requestPending = 0;
    EXPECT_TRUE(window->handleMenuShow(bar, submenu));
    for (unsigned long item = 6201; item <= 6206; ++item)
      EXPECT_TRUE(bar.isItemEnabled(item)) << submenu << " " << item;
  }
  // The menu item the window takes away when it is built.
  EXPECT_FALSE(bar.hasItem(6701));
}

TEST_F(RegisterCommands, TheToolBarFollowsItsCheckMarkAndTheSettings) {
  // The setting has to stand before reply, because reply builds the window, and the window decides
  // then whether it makes a tool bar.
  settings().setToolBar(false);
  RegistersWindow *window = reply({{1, 11, added}});
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->toolBar(), nullptr);
  // Command 6204 is a toggle. The tool bar object, the check mark and the bit in the settings have
  // to change together, in both directions.
  window->handleCommand(6204);
  ASSERT_NE(window->toolBar(), nullptr);
  EXPECT_TRUE(window->menuBar()->isItemChecked(6204));
  EXPECT_NE(settings().frameFlags & RegistersWindowSettings::toolBarBit, 0u);
  window->handleCommand(6204);
  EXPECT_EQ(window->toolBar(), nullptr);
  EXPECT_FALSE(window->menuBar()->isItemChecked(6204));
  EXPECT_EQ(settings().frameFlags & RegistersWindowSettings::toolBarBit, 0u);
  // A new tool-bar style builds only a tool bar that is shown.
  window->changeToolBarStyle(0);
  EXPECT_EQ(window->toolBar(), nullptr);
  window->handleCommand(6204);
  // With the bar shown, the same call has to leave a tool bar in place and its item still checked.
  window->changeToolBarStyle(0);
  ASSERT_NE(window->toolBar(), nullptr);
  EXPECT_TRUE(window->menuBar()->isItemChecked(6204));
}

TEST_F(RegisterCommands, APopupOverEmptySpaceShowsNothingButPicksTheContainer) {
  RegistersWindow *window = reply({{1, 11, added}, {2, 12, added}});
  ASSERT_NE(window, nullptr);
  // The containers need real extents before mouse positions are worked out from them, hence the
  // explicit size and the layout.
  window->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(300, 400)));
  window->clientWindow().layout();
  MenuScript script;
  // MenuScript answers in place of a user, so the right clicks below return without waiting, and
  // it records the items of each menu shown.
  OrxSetModalScript(MenuScript::answer, &script);
  RegCnr &second = *containerOf(*window, 12);
  // Three pixels above the bottom edge is well below the container's single row, so the click hits
  // no object.
  SendMessageA(second.handle(), WM_RBUTTONUP, 0, at(10, second.size().height() - 3));
  EXPECT_TRUE(script.shown.empty());
  EXPECT_EQ(window->popupContainer(), &second);
  // Over a row: the menu with 6601, which edits that row's value.
  RegCnr &first = *containerOf(*window, 11);
  // objectRect measures from below the headings while the mouse message counts from the
  // container's top, so the heading height is added. The extra 2 moves the point inside the row.
  const IRectangle row = first.objectRect(first.rows()[0]);
  script.choose = 6601;
  SendMessageA(first.handle(), WM_RBUTTONUP, 0,
               at(10, row.minPoint().y() + first.headingHeight() + 2));
  // What the chosen command posted has to be dispatched before the edit can be seen.
  pump();
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0], (std::vector<unsigned long>{6601}));
  EXPECT_EQ(window->popupContainer(), &first);
  EXPECT_EQ(first.editObject(), first.rows()[0]);
  EXPECT_EQ(first.editColumn(), &first.valueColumn());
  // While a request is pending only a beep.
  control_->requestPending = 1;
  // The count only grows, so it is compared with its value just before the click. The popup
  // container staying at the first one shows that a refused click does not even pick a container.
  const DWORD beeps = OrxMessageBeepCount();
  SendMessageA(second.handle(), WM_RBUTTONUP, 0, at(10, 30));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(window->popupContainer(), &first);
  // The hook holds the address of the local script, so it is taken out before the script goes out
  // of scope.
  OrxSetModalScript(nullptr, nullptr);
}

TEST_F(RegisterCommands, AResetStoresTheDefaultsOptionsWordAndReopensTheDefaultGroups) {
  // These settings differ from the defaults on purpose: a tool bar, no info area, fly-over help,
  // and group 13 alone instead of the engine's default groups 11 and 12. Each check after the
  // reset therefore sees a change.
  settings().setToolBar(true);
  settings().setInfoArea(false);
  settings().setFlyOverHelp(true);
  settings().groupCount = 1;
  settings().groupId[0] = 13;
  settings().groupShare[0] = 100;
  RegistersWindow *window = reply({{1, 13, added}});
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->toolBar(), nullptr);
  // One close is for group 13 and the two opens are for groups 11 and 12.
  ASSERT_TRUE(tkfake::loadScript("call dba_registers_close2\ncall dba_registers_open2\n"
                                 "call dba_registers_open2\n"));
  // Plays the engine's side. Each processed reply is followed by a walk without changes, so the
  // reset can run through its requests without new containers being made.
  fakes::settings().onProcessReply = [&] {
    EXPECT_TRUE(tkfake::loadScript(walk({})));
    process_->registersChanged();
  };
  // Comparing with a freshly made settings object keeps the test free of the default bits
  // themselves.
  const RegistersWindowSettings defaults(true);
  window->handleCommand(6203);
  EXPECT_EQ(settings().frameFlags, defaults.frameFlags);
  EXPECT_EQ(window->toolBar(), nullptr);
  EXPECT_NE(window->infoArea(), nullptr);
  EXPECT_FALSE(window->menuBar()->isItemChecked(6205));
  EXPECT_EQ(callCount("dba_registers_close2(handle=0, token=79, thread=1, group=13)"), 1u);
  // The text stops after the group, so the arguments that follow it are left open.
  EXPECT_EQ(callCount("dba_registers_open2(handle=0, token=78, thread=1, group=11"), 1u);
  EXPECT_EQ(callCount("dba_registers_open2(handle=0, token=78, thread=1, group=12"), 1u);
  EXPECT_EQ(settings().groupCount, 2u);
  // Two default groups share the window equally: 100 / 2 = 50 each, in place of the 100 group 13
  // had.
  EXPECT_EQ(settings().groupShare[0], 50u);
}

TEST_F(RegisterCommands, TheFontCommandOnlyBeepsWhilePendingAndAFontChangeIsStored) {
  RegistersWindow *window = reply({{1, 11, added}});
  ASSERT_NE(window, nullptr);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  // The command counts as handled even though it is refused, so the answer is true and only the
  // beep tells the difference.
  EXPECT_TRUE(window->handleCommand(6201));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  const IFont chosen("Courier", 14);
  // Sets the font directly, without the font dialog. The container and the settings are then
  // checked separately, since one could change without the other.
  window->setWindowFont(chosen);
  EXPECT_EQ(containerOf(*window, 11)->font().name(), "Courier");
  IFont stored;
  settings().copyFont(stored);
  EXPECT_EQ(stored.name(), "Courier");
  EXPECT_EQ(stored.pointSize(), 14);
}

TEST_F(RegisterCommands, TwoGroupsSideBySideMatchTheImage) {
  // Everything that would alter the picture is fixed first. Container flag 0 puts the groups side
  // by side, where flag 1 stacks them.
  settings().setToolBar(false);
  settings().setInfoArea(false);
  settings().setFlyOverHelp(false);
  settings().setContainerFlag(0);
  settings().groupCount = 2;
  settings().groupId = {11, 12};
  settings().groupShare = {60, 40};
  // The answers are used up in walk order: EAX and EBX go to registers 1 and 2 of group 11, EFLAGS
  // to register 3 of group 12. Any later query gets the fixture's standing answer.
  ASSERT_TRUE(tkfake::loadScript("once dbs_registers_query_data 0 \"EAX\" 0 \"00000001\"\n"
                                 "once dbs_registers_query_data 0 \"EBX\" 0 \"0000FFFF\"\n"
                                 "once dbs_registers_query_data 0 \"EFLAGS\" 0 \"00000246\"\n"));
  RegistersWindow *window = reply({{1, 11, added}, {2, 11, added}, {3, 12, added}});
  ASSERT_NE(window, nullptr);
  // Takes the 60 and 40 from the settings into the split; the layout after the resize then turns
  // them into widths.
  window->setDisplayPercentage();
  window->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(360, 200)));
  window->clientWindow().layout();
  pumpMessages();
  // The process id keeps test runs going on at the same time from writing the same file.
  const std::string png = ::testing::TempDir() + "sui_registers_" +
                          std::to_string(GetCurrentProcessId()) + ".png";
  ASSERT_TRUE(saveWindowImage(window->handle(), png.c_str()));
  // Glyphs: the title and menu bar, the headings and every row.
  std::vector<RECT> boxes;
  RECT outer{};
  GetWindowRect(window->handle(), &outer);
  RECT client{};
  GetWindowRect(window->clientWindow().handle(), &client);
  // GetWindowRect answers screen positions, while the boxes count from the window's own corner, so
  // the outer origin is subtracted.
  boxes.push_back(RECT{0, 0, outer.right - outer.left, client.top - outer.top});
  for (const uint32_t group : {11u, 12u}) {
    RegCnr &c = *containerOf(*window, group);
    boxes.push_back(boxIn(*window, c, IRectangle(IPoint(0, 0), IPoint(c.size().width(),
                                                                     c.headingHeight()))));
    for (IContainerObject *row : c.rows()) {
      // As with the mouse position of a row, the heading height is added because the row's
      // rectangle starts below the headings.
      const IRectangle r = c.objectRect(row);
      boxes.push_back(boxIn(*window, c,
                            IRectangle(IPoint(r.minPoint().x(), r.minPoint().y() + c.headingHeight()),
                                       IPoint(r.maxPoint().x(), r.maxPoint().y() + c.headingHeight()))));
    }
  }
  // An empty answer means the pictures match. As this is an EXPECT, a mismatch still reaches the
  // removal of the file below.
  EXPECT_EQ(compareWithReference(png, "registers_window.png", boxes), "");
  std::remove(png.c_str());
}

} // namespace
