// The storage window: made from the change list, its close request, menus,
// tool bar and window options, the display styles it sends and the view's
// changes.
#include "storage_window_fixture.hpp"

#include "menu_script.hpp"
#include "profile/window_profile_records.hpp"
#include "profile_test_support.hpp"
#include "settings/engine_option_settings.hpp"
#include "settings/profile_stream.hpp"
#include "sui_fixture.hpp"

#include <icolor.hpp>
#include <ifont.hpp>
#include <imenu.hpp>
#include <itoolbar.hpp>
#include <iwindow_dump.hpp>

#include <filesystem>
#include <vector>

namespace {

// Ids come in the order of the button list, then the run button, then the halt button, so
// comparing with an expected list checks order as well as content. Either single button may be
// null and then adds nothing.
std::vector<unsigned long> buttonIds(const StorageWindow &window) {
  std::vector<unsigned long> ids;
  for (IToolBarButton *button : window.toolBarButtons)
    ids.push_back(button->commandId());
  if (window.runButton != nullptr)
    ids.push_back(window.runButton->commandId());
  if (window.haltButton != nullptr)
    ids.push_back(window.haltButton->commandId());
  return ids;
}

// An x of the container inside column INDEX.
long xInColumn(const StorageContainer &cnr, size_t index) {
  // Walks the width pixel by pixel and gives the leftmost x that falls in the column, or -1 when
  // no x does, for instance when the column lies beyond the visible width. INDEX must be a valid
  // column index.
  for (long x = 0; x < cnr.size().width(); ++x)
    if (cnr.columnAt(x) == cnr.columns()[index])
      return x;
  return -1;
}

// Runs the thread's queue until it is empty, including messages posted by the handlers it
// dispatches. Tests call it when an effect arrives through a posted message rather than a direct
// call.
void dispatchWaiting() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
}

// The close events waiting for the control object.
std::vector<std::pair<WPARAM, LPARAM>> closeEvents(HWND control) {
  std::vector<std::pair<WPARAM, LPARAM>> list;
  MSG m;
  // The filter takes message 1072 alone and leaves other messages of the control object queued.
  // Reading removes the events, so a second call sees just those posted since the first.
  while (PeekMessageA(&m, control, 1072, 1072, PM_REMOVE))
    list.emplace_back(m.wParam, m.lParam);
  return list;
}

TEST_F(StorageWindowTest, ANewViewOfTheChangeListMakesAWindowWithItsTitle) {
  startEngine();
  // The script gives style 1 with 16 units per line and the lines -2 to 3, which is why six rows
  // are expected: 3 - (-2) + 1.
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  EXPECT_EQ(window.storageId(), 9u);
  EXPECT_EQ(window.container().rows().size(), 6u);
  EXPECT_EQ(window.container().columns().size(), 6u);
  EXPECT_FALSE(window.isConstructing());
  EXPECT_TRUE(window.isVisible());
  // The title follows the expression; the menu item 7701 is gone.
  EXPECT_NE(window.title().find("buffer"), std::string::npos) << window.title();
  EXPECT_NE(window.title().find("Hex and character"), std::string::npos) << window.title();
  ASSERT_NE(window.menuBar(), nullptr);
  EXPECT_FALSE(window.menuBar()->hasItem(7701));
  EXPECT_TRUE(window.menuBar()->hasItem(7205));
}

TEST_F(StorageWindowTest, CloseSendsTheViewsEventOrOnlyBeepsWhilePending) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  // The beep count runs on across calls, so tests take it first and compare the difference.
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  // The close request counts as handled even when it is turned down: it returns true and beeps,
  // and no event reaches the control object.
  EXPECT_TRUE(window.handleClose());
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(closeEvents(control_->handle()).empty());
  EXPECT_TRUE(window.handleClose());
  const auto sent = closeEvents(control_->handle());
  ASSERT_EQ(sent.size(), 1u);
  // The event carries the view's id in its first parameter and 0 in its second.
  EXPECT_EQ(sent[0].first, 9u);
  EXPECT_EQ(sent[0].second, 0);
  // The window goes only with the change list.
  EXPECT_TRUE(process_->storageManager()->hasWindow(9));
  // Change word 32768 on view 9 takes its window away, as 16384 makes one in openView. The entry
  // with id 0 comes last and leaves the manager nothing more to handle.
  ASSERT_TRUE(tkfake::loadScript("once dbs_storage_get_next_changed 0 9 32768\n"
                                 "once dbs_storage_get_next_changed 0 0 0\n"));
  process_->storageChanged();
  EXPECT_FALSE(process_->storageManager()->hasWindow(9));
  // Neither the close request nor the change list makes the window call the engine's close
  // function itself; the posted event is all it sends.
  EXPECT_EQ(callCount("dba_storage_close"), 0u);
}

TEST_F(StorageWindowTest, TheOptionsMenuIsDisabledWhilePendingAndCommandsOnlyBeep) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  IMenu &menu = *window.menuBar();
  control_->requestPending = 1;
  // The enabled state is set when the menu is shown, so the pending flag must be up at this call.
  // Showing menu 7200 disables 7201 to 7207, while showing 7100 leaves 7101 enabled.
  EXPECT_TRUE(window.handleMenuShow(menu, 7200));
  EXPECT_TRUE(window.handleMenuShow(menu, 7100));
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(window.handleCommand(7205));
  EXPECT_TRUE(window.handleCommand(7509));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  // The flag is already down here, yet the items are still disabled: they keep the state of the
  // last showing until the menu is shown again below.
  for (unsigned long id = 7201; id <= 7207; ++id)
    EXPECT_FALSE(menu.isItemEnabled(id)) << id;
  EXPECT_TRUE(menu.isItemEnabled(7101));
  // Command 7205 would have made a tool bar and 7509 is a style command; each gave one beep and
  // had no other effect.
  EXPECT_EQ(window.toolBar(), nullptr);
  EXPECT_EQ(callCount("dba_storage_set_style2"), 0u);
  EXPECT_TRUE(window.handleMenuShow(menu, 7200));
  for (unsigned long id = 7201; id <= 7207; ++id)
    EXPECT_TRUE(menu.isItemEnabled(id)) << id;
}

TEST_F(StorageWindowTest, ANewStyleIsSentAtTheTopRowWithItsDefaultUnitsPerLine) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  // The request names the address text of the top row, so the row is read before the command
  // changes anything.
  const StorageLineRecord *top = window.container().topRow();
  ASSERT_NE(top, nullptr);
  // The scripted reply has to be loaded before the command, which sends the request and takes its
  // outcome. In these tests done=0 is an accepted style and done=282 a refused one.
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_style2 done=0\n"));
  // 7508 is style 10, two units per line.
  EXPECT_TRUE(window.handleCommand(7508));
  // The prefix runs to the closing parenthesis and so fixes every argument: style2 is the new
  // display style, word its units per line, and text the top row's address.
  EXPECT_EQ(callCount("dba_storage_set_style2(handle=0, token=23, id=9, style1=1, style2=10, "
                      "word=2, text=\"" +
                      top->text(0) + "\", word2=0, word3=0)"),
            1u)
      << ::testing::PrintToString(tkfake::calls());
  EXPECT_EQ(stored().firstStyle(), 10u);
  EXPECT_EQ(stored().countValue(), 2);
}

TEST_F(StorageWindowTest, TheViewsOwnStyleChangesOnlyTheStoredStyle) {
  startEngine();
  // The view has style 6 with 4 units per line. The stored settings are then set to 1 and 16, so
  // that a change to either value shows.
  StorageWindow &window = openView(viewScript(6, 1, 4, -2, 3, 44));
  stored().setFirstStyle(1);
  stored().setCountValue(16);
  EXPECT_TRUE(window.handleCommand(7505));
  EXPECT_EQ(callCount("dba_storage_set_style2"), 0u);
  EXPECT_EQ(stored().firstStyle(), 6u);
  // The count stays at the stored 16 and does not take the view's 4: choosing the style the view
  // already has stores the style number alone and sends no request.
  EXPECT_EQ(stored().countValue(), 16);
}

TEST_F(StorageWindowTest, ARefusedStyleTakesTheOptionFlagBackAndAnAcceptedOneKeepsIt) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  stored().setOptionFlag(1);
  // A copy, so the edits below leave the stored settings alone until changeDisplayStyle works on
  // them. The stored flag is 1 and the chosen one 0, which tells the two outcomes apart.
  StorageWindowSettings chosen(stored());
  chosen.setFirstStyle(8);
  chosen.setCountValue(4);
  chosen.setOptionFlag(0);
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_style2 done=282\n"));
  // The result is true for a refused style and false for an accepted one. After the refusal the
  // stored flag is 1 again.
  EXPECT_TRUE(window.changeDisplayStyle(chosen));
  EXPECT_EQ(stored().optionFlag(), 1);
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_style2 done=0\n"));
  EXPECT_FALSE(window.changeDisplayStyle(chosen));
  EXPECT_EQ(stored().optionFlag(), 0);
  // The prefix stops after the units per line and matches both attempts, so the refused request
  // counts as sent too.
  EXPECT_EQ(callCount("dba_storage_set_style2(handle=0, token=23, id=9, style1=1, style2=8, "
                      "word=4,"),
            2u);
}

TEST_F(StorageWindowTest, TheToolBarOffersOnlyTheEnginesStyles) {
  struct Case {
    // The engine's storage capability word, which decides the style buttons. Bits 28, 19 and 20
    // together bring 7503, 7508 and 7507; everyStyle brings all six, and 0 leaves 7502 and 7500.
    uint32_t storage;
    // The engine's run capability word. Bit 24 adds button 7501 at the end, even when no style is
    // offered.
    uint32_t run;
    std::vector<unsigned long> ids;
  };
  const std::vector<Case> cases = {
      {0, 0, {7502, 7500}},
      {0, 1u << 24, {7502, 7500, 7501}},
      {(1u << 28) | (1u << 19) | (1u << 20), 0, {7503, 7508, 7507, 7502, 7500}},
      {everyStyle, 0, {7503, 7504, 7505, 7506, 7508, 7507, 7502, 7500}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.storage);
    startEngine(c.storage, {{"cms_fct_run_options", c.run}});
    StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
    EXPECT_EQ(window.toolBar(), nullptr);
    // The command is a toggle. The first one makes the bar, checks the item and sets the stored
    // bit; the second one undoes the bar and the bit, so each round also ends without a tool bar.
    EXPECT_TRUE(window.handleCommand(7205));
    ASSERT_NE(window.toolBar(), nullptr);
    EXPECT_EQ(buttonIds(window), c.ids);
    EXPECT_TRUE(window.menuBar()->isItemChecked(7205));
    EXPECT_NE(stored().frameFlags & StorageWindowSettings::toolBarBit, 0u);
    EXPECT_TRUE(window.handleCommand(7205));
    EXPECT_EQ(window.toolBar(), nullptr);
    EXPECT_EQ(stored().frameFlags & StorageWindowSettings::toolBarBit, 0u);
    // startEngine stores a new raw pointer without deleting the old one, so each round must free
    // its process. Setting the pointer to null keeps TearDown from deleting the last process a
    // second time.
    delete process_;
    process_ = nullptr;
  }
}

TEST_F(StorageWindowTest, TheStoredWindowOptionsAreTakenAndRestoreDefaultsEndsWithTheInfoArea) {
  startEngine();
  // The flags must be stored before openView, because the window takes them while it is made. The
  // info area bit is left out, so the defaults have something to bring back.
  stored().frameFlags = StorageWindowSettings::toolBarBit | StorageWindowSettings::flyOverHelpBit;
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  IMenu &menu = *window.menuBar();
  EXPECT_NE(window.toolBar(), nullptr);
  EXPECT_TRUE(menu.isItemChecked(7205));
  EXPECT_TRUE(menu.isItemChecked(7206));
  EXPECT_FALSE(menu.isItemChecked(7207));
  EXPECT_EQ(window.infoArea(), nullptr);
  // The view already has the default style: nothing is sent.
  EXPECT_TRUE(window.handleCommand(7204));
  EXPECT_EQ(window.toolBar(), nullptr);
  EXPECT_NE(window.infoArea(), nullptr);
  EXPECT_FALSE(menu.isItemChecked(7205));
  EXPECT_FALSE(menu.isItemChecked(7206));
  EXPECT_TRUE(menu.isItemChecked(7207));
  // The whole word is compared: restoring the defaults clears the tool bar and fly-over help bits
  // and sets the info area bit, with no other bit left.
  EXPECT_EQ(stored().frameFlags, StorageWindowSettings::infoAreaBit);
  EXPECT_EQ(callCount("dba_storage_set_style2"), 0u);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(StorageWindowTest, RestoreDefaultsSendsTheDefaultStyleWhenTheStoredOneDiffers) {
  startEngine();
  StorageWindow &window = openView(viewScript(6, 1, 4, -2, 3, 44));
  // The stored style matches the view's, 6 with 4 units, and both differ from the default of style
  // 1 with 16 units. That difference is what makes command 7204 send a request here.
  stored().setFirstStyle(6);
  stored().setCountValue(4);
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_style2 done=0\n"));
  EXPECT_TRUE(window.handleCommand(7204));
  EXPECT_EQ(callCount("dba_storage_set_style2(handle=0, token=23, id=9, style1=1, style2=1, "
                      "word=16,"),
            1u);
  EXPECT_EQ(stored().firstStyle(), 1u);
  EXPECT_EQ(stored().countValue(), 16);
}

TEST_F(StorageWindowTest, NewColumnsMakeANewContainerThatKeepsTheRangeAndTheCursoredAddress) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  StorageContainer &old = window.container();
  old.setCursor(old.rows()[4]);
  // Held by value, since the change replaces the container. The reference to the old one is not
  // used after applyChange.
  const StorageLineRange requested = old.requestedRange();
  ASSERT_TRUE(tkfake::loadScript(viewScript(8, 1, 4, -2, 3, 32)));
  window.applyChange(9, STGCHG_RECREATE);
  StorageContainer &made = window.container();
  EXPECT_EQ(made.displayStyle(), 8u);
  // Style 1 with 16 units had six columns and style 8 with 4 units has five, so the old column set
  // cannot serve the new layout.
  EXPECT_EQ(made.columns().size(), 5u);
  EXPECT_EQ(made.requestedRange().first, requested.first);
  EXPECT_EQ(made.requestedRange().last, requested.last);
  ASSERT_NE(made.cursoredObject(), nullptr);
  // The cursor is matched by address text and not by pointer, because the rows of the new
  // container are other objects.
  EXPECT_EQ(StorageLineRecord::ofRow(made.cursoredObject())->text(0), "A2");
}

TEST_F(StorageWindowTest, ContentsChangesReachTheContainerAndHighBitsAloneDoNothing) {
  startEngine();
  StorageWindow &window = openView(viewScript(8, 1, 4, -2, 2, 32));
  StorageContainer *before = &window.container();
  ASSERT_TRUE(tkfake::loadScript("stgline 9 1 \"A1\" \"\" \"NEWTEXT1NEWTEXT2\" \"\"\n"
                                 "answer dbs_storage_query_changed 0 1 1\n"));
  window.applyChange(9, STGCHG_CONTENTS);
  // A contents change fills the existing container, so its address stays the same; STGCHG_RECREATE
  // is the change that makes another.
  EXPECT_EQ(&window.container(), before);
  // Field 0 is the address. The line's text is cut into the unit columns after it, so field 1
  // takes the first eight characters of "NEWTEXT1NEWTEXT2".
  EXPECT_EQ(window.container().rows()[3]->fieldText(1), "NEWTEXT1");
  const size_t calls = tkfake::calls().size();
  // A change word without any bit must not even query the engine, so the length of the call log
  // stays the same.
  window.applyChange(9, 0);
  EXPECT_EQ(tkfake::calls().size(), calls);
}

TEST_F(StorageWindowTest, ThePopUpMenuOfAUnitColumnFollowsTheAddressThroughTheWindow) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  StorageContainer &cnr = window.container();
  MenuScript menus;
  // The script keeps a pointer to the local object, which therefore has to outlive every menu
  // shown in this test.
  OrxSetModalScript(MenuScript::answer, &menus);
  // The address column's menu edits only.
  EXPECT_TRUE(cnr.showPopupMenu(cnr.rows()[1], IPoint(xInColumn(cnr, 0), 5)));
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_set_range done=0\n"));
  menus.choose = 7612;
  const long x = xInColumn(cnr, 1);
  ASSERT_GE(x, 0);
  EXPECT_TRUE(cnr.showPopupMenu(cnr.rows()[2], IPoint(x, 5)));
  EXPECT_EQ(menus.shown, (std::vector<std::vector<unsigned long>>{{7601}, {7611, 7612}}));
  EXPECT_EQ(cnr.cursoredObject(), cnr.rows()[2]);
  // The chosen item acts through the message queue, so the range request is in the log only after
  // the waiting messages are dispatched.
  dispatchWaiting();
  // The expected text comes from the container's own conversion of the clicked row's first unit
  // field, so the test checks that the window passes it on unchanged.
  const std::string address = StorageContainer::followedAddress(1, "L0:01234");
  EXPECT_EQ(callCount("dba_storage_set_range(handle=0, token=21, id=9, "), 1u);
  size_t followed = 0;
  // callCount matches from the start of a call and the expression stands further in, hence the
  // search inside each logged call.
  for (const std::string &call : tkfake::calls())
    if (call.find("expression=\"" + address + "\"") != std::string::npos)
      ++followed;
  EXPECT_EQ(followed, 1u) << ::testing::PrintToString(tkfake::calls());
  // While a request is outstanding: a beep and no menu.
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  // Unlike handleClose and handleCommand, which return true while a request is pending, this
  // returns false, and the list of shown menus keeps its two entries.
  EXPECT_FALSE(cnr.showPopupMenu(cnr.rows()[2], IPoint(x, 5)));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(menus.shown.size(), 2u);
}

TEST_F(StorageWindowTest, AFixedAddressViewsTitleFollowsTheCursoredRow) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32, 1));
  window.container().setCursor(window.container().rows()[3]);
  EXPECT_NE(window.title().find("A1 - Hex and character"), std::string::npos) << window.title();
}

TEST_F(StorageWindowTest, ColoursSetOnTheContainerAreStoredAndAFontOnlyOnceOneWasChosen) {
  startEngine();
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  const IFont before = stored().font;
  window.container().setBackgroundColor(IColor(1, 2, 3));
  window.container().setForegroundColor(IColor(4, 5, 6));
  // In the stored settings colorB holds the background and colorA the foreground.
  EXPECT_EQ(stored().colorB.asRGBLong(), IColor(1, 2, 3).asRGBLong());
  EXPECT_EQ(stored().colorA.asRGBLong(), IColor(4, 5, 6).asRGBLong());
  const IFont dropped("DejaVu Sans Mono", 14);
  // A font set directly on the container leaves the stored font as it was. Going through
  // setWindowFont marks the font as chosen, and then it is stored.
  window.container().setFont(dropped);
  EXPECT_TRUE(stored().font == before);
  const IFont chosen("DejaVu Sans Mono", 11);
  window.setWindowFont(chosen);
  EXPECT_TRUE(window.fontChosen());
  EXPECT_TRUE(stored().font == chosen);
}

TEST_F(StorageWindowTest, WindowsOpenAtTheStoredRectangleAndCascadeByACaption) {
  startEngine();
  stored().frameFlags = StorageWindowSettings::infoAreaBit;
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32));
  const std::string tree = OrxDumpWindowTree(window.handle());
  EXPECT_NE(tree.find("StorageWindow id=7000 rect=(10,20)-(410,320) text=\"buffer Hex and "
                      "character\" visible=1"),
            std::string::npos)
      << tree;
  // The container fills the client above the info area.
  const size_t container = tree.find("  StorageContainer id=10240 ");
  const size_t info = tree.find("  IInfoArea id=17836 ");
  ASSERT_NE(container, std::string::npos) << tree;
  ASSERT_NE(info, std::string::npos) << tree;
  EXPECT_LT(container, info);
  const long caption = GetSystemMetrics(SM_CYCAPTION);
  // Made directly for the same view while the first window stands, so it has to cascade. With a
  // caption of 19, the stored (10,20)-(410,320) becomes (29,1)-(429,301): x grows and y shrinks by
  // one caption, and the size is kept.
  StorageWindow second(*process_, 9, nullptr);
  EXPECT_EQ(second.rect(),
            IRectangle(IPoint(10 + caption, 20 - caption), IPoint(410 + caption, 320 - caption)));
}

TEST_F(StorageWindowTest, TheFontCommandKeepsTheTopRowAndStoresTheChosenFont) {
  startEngine();
  // Lines -40 to 60 give 101 rows, enough to scroll, so a lost scroll position would show. Row 30
  // is line -10.
  StorageWindow &window = openView(viewScript(8, 1, 4, -40, 60, 32));
  StorageContainer &cnr = window.container();
  cnr.scrollToObject(cnr.rows()[30]);
  const StorageLineRecord *top = cnr.topRow();
  ASSERT_NE(top, nullptr);
  // The text is copied because the row pointer may not stay valid through the font change; the
  // rows are compared by address afterwards.
  const std::string topText = top->text(0);
  // Runs inside the font dialog's modal loop: it supplies the face name and point size as
  // tab-separated text and returns 1 to accept.
  modal::driver() = [](HWND) {
    OrxSetModalText("DejaVu Sans Mono\t16\t0\t0\t0\t0\t0");
    return 1;
  };
  EXPECT_TRUE(window.handleCommand(7201));
  EXPECT_EQ(modal::loops(), 1);
  EXPECT_TRUE(window.fontChosen());
  EXPECT_EQ(cnr.font().pointSize(), 16);
  EXPECT_EQ(stored().font.pointSize(), 16);
  ASSERT_NE(cnr.topRow(), nullptr);
  EXPECT_EQ(cnr.topRow()->text(0), topText);
}

TEST_F(StorageWindowTest, TheWindowsRecordIsReadBackAndOpensTheWindowAgain) {
  startEngine();
  keepProfileRecords(*control_, *process_, 0x004);
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32, 1));
  // Differs from the stored (10,20)-(410,320), so the record can hold this rectangle only by
  // taking it from the window itself.
  const IRectangle stood(IPoint(30, 40), IPoint(530, 340));
  window.moveSizeTo(stood);

  process_->saveToProfile();
  ASSERT_EQ(process_->records().count(PROFREC_STORAGE_WINDOW), 1u);
  const auto &made = dynamic_cast<const StorageProfileRecord &>(
      *process_->records().find(PROFREC_STORAGE_WINDOW)->second);
  // A view from a fixed address keeps the address it stands at.
  EXPECT_EQ(made.expressionText(), "A0");
  EXPECT_EQ(made.storageKind(), 1u);
  EXPECT_EQ(made.windowSettings().windowRect(), stood);
  EXPECT_EQ(made.windowSettings().firstStyle(), 1u);
  EXPECT_EQ(made.windowSettings().secondStyle(), 1u);
  EXPECT_EQ(made.windowSettings().countValue(), 16);
  const uint32_t frameFlags = made.windowSettings().frameFlags;

  // Filled from the written form of the first record and then used for the restore, so a field
  // lost in writing or reading shows up in the reopened window.
  StorageProfileRecord saved;
  readBackBody(made, saved);
  EXPECT_EQ(saved.expressionText(), "A0");
  EXPECT_EQ(saved.windowSettings().windowRect(), stood);
  EXPECT_EQ(saved.windowSettings().frameFlags, frameFlags);

  // The view goes; the record asks the engine for it again and the reply's
  // new view is built from the record.
  ASSERT_TRUE(tkfake::loadScript("once dbs_storage_get_next_changed 0 9 32768\n"
                                 "once dbs_storage_get_next_changed 0 0 0\n"));
  // This destroys the window, and the earlier reference to it must not be used from here on. The
  // later one is looked up again, although its id is 9 as before.
  process_->storageChanged();
  ASSERT_FALSE(process_->storageManager()->hasWindow(9));
  const size_t before = tkfake::calls().size();
  ASSERT_TRUE(tkfake::loadScript("call dba_storage_open2\n" + viewScript(1, 1, 16, -2, 3, 32, 1)));
  // The new view is reported while restore is waiting for its reply, so the manager can match the
  // view with the record. The hook is cleared afterwards, as it would otherwise run on later
  // replies.
  fakes::settings().onProcessReply = [&] {
    ASSERT_TRUE(tkfake::loadScript("once dbs_storage_get_next_changed 0 9 16384\n"
                                   "once dbs_storage_get_next_changed 0 0 0\n"));
    process_->storageChanged();
  };
  saved.restore(*process_);
  fakes::settings().onProcessReply = nullptr;
  size_t opens = 0;
  const std::vector<std::string> calls = tkfake::calls();
  for (size_t i = before; i < calls.size(); ++i)
    if (const std::string &call = calls[i]; call.rfind("dba_storage_open2(", 0) == 0) {
      ++opens;
      // Style, units and expression all come from the record.
      EXPECT_NE(call.find("style=1, units=16, enable1=0, enable2=1, expression=\"A0\""),
                std::string::npos)
          << call;
    }
  EXPECT_EQ(opens, 1u);
  auto *manager = dynamic_cast<StorageManager *>(process_->storageManager());
  ASSERT_NE(manager, nullptr);
  auto *again = dynamic_cast<StorageWindow *>(manager->findWindow(9));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->rect(), stood);
  EXPECT_EQ(again->container().typedExpression(), "A0");
  EXPECT_EQ(checkedProfile(*control_, again->profileRecord()), "");
}

TEST_F(StorageWindowTest, AViewFollowingAnExpressionKeepsWhereItIsEvaluated) {
  startEngine();
  keepProfileRecords(*control_, *process_, 0x004);
  StorageWindow &window = openView(viewScript(1, 1, 16, -2, 3, 32, 0));
  std::unique_ptr<StorageProfileRecord> made = window.profileRecord();
  EXPECT_EQ(made->storageKind(), 0u);
  // The engine's context: part 2, file 30, view 1, thread 12 (the fake
  // gives no line word).
  const ProgramLocation &where = made->location();
  EXPECT_EQ(where.contextWord, 12);
  EXPECT_EQ(where.partId, 2u);
  EXPECT_EQ(where.sourceFileIndex, 30u);
  EXPECT_EQ(where.viewNumber, 1u);
  EXPECT_EQ(where.lineNumber, 0);
  EXPECT_EQ(where.moduleName, "LIB.DLL");
  EXPECT_EQ(where.partName, "P");
  EXPECT_EQ(where.fileName, "a.c");
  EXPECT_EQ(checkedProfile(*control_, std::move(made)), "");
}

} // namespace
