// The compile-options dialog, headless: its buttons and its close over a block.
#include "block_files.h"
#include "options_dialog.hpp"
#include "page_debug.hpp"
#include "page_execution.hpp"
#include "page_listing.hpp"
#include "page_output.hpp"
#include "page_processing.hpp"
#include "page_semantic.hpp"
#include "page_subsystem.hpp"
#include "page_syntax.hpp"
#include "page_system.hpp"
#include "ph_act_options_util.hpp"
#include "sql_options_window.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace orxvcopt;
using orxvopt::putText;

namespace {

// An open dialog together with the blocks it works on. The dialog gets the addresses of defaults
// and block, so it is declared last and goes first, while both still exist. The copy in before is
// the state to compare with after the buttons have changed block.
struct Dialog {
  COBOL_OPTIONS defaults{};
  COBOL_OPTIONS block{};
  COBOL_OPTIONS before{};
  std::unique_ptr<PhOptsOptionsDialog> dialog;
  Dialog() {
    EXPECT_TRUE(loadResourceLibrary());
    PhActOptionsUtil().SetDefaultOptions(&defaults, nullptr);
    // OPTIMIZE(2) tells the block from the defaults, and the geometry of 1 to 4 differs from the
    // window's, so a test can see whether either was written.
    block = pythonBlock({"szOptimize=OPTIMIZE(2)", "ulWidth=1", "ulHeight=2", "ulX=3", "ulY=4"});
    before = block;
    dialog = std::make_unique<PhOptsOptionsDialog>(&defaults, &block, "Compile", "p", nullptr);
    dialog->moveSizeTo(IRectangle(IPoint(50, 60), IPoint(650, 520)));
  }
  // A click posts its command: the frame gets it from the queue.
  void press(PhOptsOptionsDialog::Command command) {
    // The click alone does nothing visible to the block; the loop below delivers the command
    // before press returns, so a test can check the result at once.
    dialog->button(command).click();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&message);
  }
  // BLOCK as it was, with the geometry the dialog had.
  COBOL_OPTIONS withGeometry(COBOL_OPTIONS made) const {
    // The constructor's rectangle runs from (50,60) to (650,520), which makes a width of 650 - 50
    // = 600 and a height of 520 - 60 = 460.
    made.ulX = 50;
    made.ulY = 60;
    made.ulWidth = 600;
    made.ulHeight = 460;
    return made;
  }
  // Turns to the page at notebook position INDEX (0: Syntax).
  void turnTo(int index) {
    // The notebook knows its pages by id, so a position is reached by steps from the first page:
    // index 3 takes three steps.
    INotebook &book = dialog->notebook();
    unsigned long id = book.firstPage();
    for (int i = 0; i < index; ++i)
      id = book.nextPage(id);
    book.turnToPage(id);
  }
  // These accessors need their page to exist. Page 0 is there from the opening, but the others are
  // null until turnTo has shown them. The number is the notebook position, and a page of another
  // type at that position makes the cast throw.
  MCellPListing &listing() { return dynamic_cast<VPPListing &>(*dialog->page(1)).page(); }
  MCellPProcessing &processing() { return dynamic_cast<VPPProcessing &>(*dialog->page(2)).page(); }
  MCellSubsystem &subsystem() { return dynamic_cast<VPSubsystem &>(*dialog->page(8)).page(); }
  MCellPDebug &debug() { return dynamic_cast<VPPDebug &>(*dialog->page(3)).page(); }
  MCellPSemantic &semantic() { return dynamic_cast<VPPSemantic &>(*dialog->page(4)).page(); }
  MCellPExecution &execution() { return dynamic_cast<VPPExecution &>(*dialog->page(6)).page(); }
  MCellPOutput &output() { return dynamic_cast<VPPOutput &>(*dialog->page(7)).page(); }
  MCellPSystem &system() { return dynamic_cast<VPPSystem &>(*dialog->page(5)).page(); }
  MCellPSyntax &syntax() { return dynamic_cast<VPPSyntax &>(*dialog->page(0)).page(); }
};

// BLOCK after the Syntax page saved it unchanged.
COBOL_OPTIONS syntaxSaved(COBOL_OPTIONS block) {
  // Saving the Syntax page sets this mark even when no field changed, so an expected block needs
  // it after each save.
  block.bSyntaxSaved = 1;
  return block;
}

// Delivers the commands that keys and direct clicks have posted. Texts that follow such a command
// are still the old ones before this runs.
void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

// The fields the python reader sees differ in.
std::set<std::string> changedFields(const COBOL_OPTIONS &a, const COBOL_OPTIONS &b) {
  // Lines are compared in pairs, which holds because one reader lists the fields of both blocks in
  // the same order.
  std::istringstream before(pythonDump(&a, sizeof a)), after(pythonDump(&b, sizeof b));
  std::set<std::string> changed;
  std::string x, y;
  while (std::getline(before, x) && std::getline(after, y))
    if (x != y)
      changed.insert(x.substr(0, x.find('=')));
  return changed;
}

TEST(CompileDialog, NinePagesAndFiveButtons) {
  Dialog d;
  // Counts the notebook's tabs, not the made pages: at this point just the Syntax page exists.
  EXPECT_EQ(d.dialog->notebook().totalPages(), 9u);
  EXPECT_EQ(d.dialog->notebook().tabText(d.dialog->notebook().firstPage()), "Syntax");
  EXPECT_EQ(d.dialog->button(PhOptsOptionsDialog::cancel).text(), "Cancel");
}

TEST(CompileDialog, CancelChangesOnlyTheGeometry) {
  Dialog d;
  d.press(PhOptsOptionsDialog::cancel);
  // Cancel ends the dialog with 6, while OK and the close request end it with 3.
  EXPECT_EQ(d.dialog->dismissedWith(), 6);
  const COBOL_OPTIONS expected = d.withGeometry(d.before);
  // The comparison covers the whole block, so a stray write to a field no page shows would also be
  // found.
  EXPECT_EQ(std::memcmp(&d.block, &expected, sizeof expected), 0);
}

TEST(CompileDialog, DefaultThenOkCopiesTheDefaultBlock) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(d.dialog->dismissedWith(), 3);
  // The defaults replace OPTIMIZE(2) and everything else, but the geometry comes from the window
  // and not from the default block.
  const COBOL_OPTIONS expected = syntaxSaved(d.withGeometry(d.defaults));
  EXPECT_EQ(std::memcmp(&d.block, &expected, sizeof expected), 0);
  // The python reader sees the defaults.
  EXPECT_NE(pythonDump(&d.block, sizeof d.block).find("szOptimize=OPTIMIZE(0)\n"),
            std::string::npos);
}

TEST(CompileDialog, DefaultResetOkCopiesNothing) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  // Reset takes back the pending Default, so OK must leave OPTIMIZE(2) and the other fields as
  // they were.
  d.press(PhOptsOptionsDialog::reset);
  d.press(PhOptsOptionsDialog::ok);
  const COBOL_OPTIONS expected = syntaxSaved(d.withGeometry(d.before));
  EXPECT_EQ(std::memcmp(&d.block, &expected, sizeof expected), 0);
}

TEST(CompileDialog, TheCloseSavesWithoutGeometry) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  d.dialog->sendEvent(0x0010); // the close request of the system menu
  EXPECT_EQ(d.dialog->dismissedWith(), 3);
  // The whole default block is copied, its own geometry included; the window's place and size are
  // not written over it.
  const COBOL_OPTIONS defaults = syntaxSaved(d.defaults);
  EXPECT_EQ(std::memcmp(&d.block, &defaults, sizeof d.block), 0);
  // Without Default the close saves the block's own values, and the geometry keeps the 1 to 4 from
  // the constructor.
  Dialog e;
  e.dialog->sendEvent(0x0010);
  const COBOL_OPTIONS before = syntaxSaved(e.before);
  EXPECT_EQ(std::memcmp(&e.block, &before, sizeof e.block), 0);
}

TEST(CompileDialog, OkRightAfterOpeningWritesOnlyTheSyntaxFields) {
  Dialog d;
  // Not spin items: the items the opening refresh chose replace them.
  putText(d.block.szLanglvlext, "ext");
  putText(d.block.szLimitsname, "7");
  putText(d.block.szInclude, "  INCLUDE(EXT('X')) ");
  // Fields of pages never shown.
  putText(d.block.szGonumber, "junk");
  // Taken after the texts were planted, so the differences below are those that OK alone made.
  const COBOL_OPTIONS opened = d.block;
  // The page was filled when the dialog opened, before the texts were planted, so it has to read
  // the block again.
  d.dialog->RefreshOptions(&d.block);
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(changedFields(opened, d.block),
            (std::set<std::string>{"bSyntaxSaved", "szLanglvlext", "szLimitsname", "szInclude",
                                   "ulX", "ulY", "ulWidth", "ulHeight"}));
  // No item equals "ext" or "7", so saving stores the item the spin stands on, here the default.
  // The INCLUDE text comes from an entry field and just loses its outer blanks.
  EXPECT_STREQ(d.block.szLanglvlext, "NOEXT");
  EXPECT_STREQ(d.block.szLimitsname, "100");
  EXPECT_STREQ(d.block.szInclude, "INCLUDE(EXT('X'))");
  // The Debug page was never made, so nothing wrote its field and even an unknown text stays.
  EXPECT_STREQ(d.block.szGonumber, "junk");
}

TEST(SyntaxPage, OptionTextsFollowTheBlockTheSpinsAndTheKeys) {
  Dialog d;
  MCellPSyntax &page = d.syntax();
  // A refresh writes CURRENCY with a blank before the parenthesis; the text rebuilt after a key
  // has none. Both forms are checked, so they must not be unified without changing this test.
  EXPECT_EQ(page.field(1223).text(), "CURRENCY ('$')");
  EXPECT_EQ(page.field(1246).text(), "LANGLVL(KUB2,NOEXT)");
  EXPECT_EQ(page.field(1261).text(), "LIMITS(EXTNAME(100),FIXEDDEC(15),NAME(100),FIXEDBIN(31))");
  // A stored value no item equals shows as stored.
  putText(d.block.szLimitsfix, "31");
  putText(d.block.szLimitsbin, "9");
  page.RefreshOptions(&d.block);
  // The 9 is shown though the spin has no such item; the next spin replaces it with the item.
  EXPECT_EQ(page.field(1261).text(), "LIMITS(EXTNAME(100),FIXEDDEC(31),NAME(100),FIXEDBIN(9))");
  EXPECT_EQ(page.spin(1277).text(), "31");
  // Spinning rebuilds both texts from the items.
  page.spin(1272).sendEvent(WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(page.field(1246).text(), "LANGLVL(KUB2,ALL)");
  EXPECT_EQ(page.field(1261).text(), "LIMITS(EXTNAME(100),FIXEDDEC(31),NAME(100),FIXEDBIN(31))");
  // A key in the currency field: the text follows once the posted command arrives.
  page.field(1221).selectAll();
  page.field(1221).sendEvent(WM_CHAR, '#');
  EXPECT_EQ(page.field(1221).text(), "#");
  // The field has changed at once, but its option text waits for the posted command.
  pump();
  EXPECT_EQ(page.field(1223).text(), "CURRENCY('#')");
  // The option-text fields take no typing.
  page.field(1223).sendEvent(WM_CHAR, 'x');
  EXPECT_EQ(page.field(1223).text(), "CURRENCY('#')");
  // The page stores what its controls hold now, so szLimitsbin gets 31 and the 9 is gone.
  page.SaveOptions(&d.block);
  EXPECT_STREQ(d.block.szCurrency, "#");
  EXPECT_STREQ(d.block.szLanglvlext, "ALL");
  EXPECT_STREQ(d.block.szLimitsbin, "31");
  EXPECT_STREQ(d.block.szLimitsfix, "31");
  EXPECT_EQ(d.block.bSyntaxSaved, 1u);
}

TEST(CompileDialog, TabsFitTheTextsAndKeysHelpIsItsPanel) {
  Dialog d;
  const IFont font = d.dialog->notebook().font();
  const ISize tab = d.dialog->notebook().majorTabSize();
  // The tabs are as wide as all nine names together, each followed by a blank, plus 40. Renaming
  // or adding a page therefore changes the expected width.
  EXPECT_EQ(tab.width(),
            font.textWidth("Syntax Listing Processing Debug Semantic System Execution Output "
                           "Subsystem ") +
                40);
  EXPECT_EQ(tab.height(), font.charHeight() + 15);
  EXPECT_EQ(d.dialog->notebook().minorTabSize(), tab);
  // Keys help has a panel of its own, while the Help button asks for general help, which names no
  // panel.
  d.dialog->helpWindow().show(IHelpWindow::keys);
  EXPECT_EQ(d.dialog->helpWindow().shownPanel(), 20001u);
  d.press(PhOptsOptionsDialog::help);
  EXPECT_EQ(d.dialog->helpWindow().shownType(), IHelpWindow::general);
  EXPECT_EQ(d.dialog->helpWindow().shownPanel(), IHelpWindow::noPanel);
}

TEST(CompileDialog, APageIsMadeOnItsFirstSelectionOnly) {
  Dialog d;
  // Set before the page is made: the page reads the block when it is first turned to.
  putText(d.block.szGonumber, "GONUMBER");
  putText(d.block.szXref, "junk");
  for (int index = 1; index < PhOptsOptionsDialog::pageCount; ++index)
    EXPECT_EQ(d.dialog->page(index), nullptr) << index;
  d.turnTo(3);
  OptionsPage *debug = d.dialog->page(3);
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(d.dialog->notebook().window(d.dialog->notebook().topPage()), &debug->window());
  EXPECT_TRUE(d.debug().box(0).isSelected());
  // Again: the same page, with the user's edits.
  d.debug().box(0).sendEvent(WM_KEYDOWN, VK_SPACE);
  d.turnTo(0);
  d.turnTo(3);
  EXPECT_EQ(d.dialog->page(3), debug);
  EXPECT_FALSE(d.debug().box(0).isSelected());
  // Turning from page 0 to 3 must not make the pages between them. The Listing page stays unmade,
  // and so the junk in szXref outlives OK.
  EXPECT_EQ(d.dialog->page(1), nullptr);
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szGonumber, "NOGONUMBER");
  EXPECT_STREQ(d.block.szXref, "junk");
}

TEST(CompileDialog, APageMadeAfterDefaultShowsTheDefaults) {
  Dialog d;
  putText(d.block.szTest, "TEST");
  // Pressed while the Debug page doesn't exist yet. The dialog has to remember which block is in
  // force, since the page made later must show NOTEST and not the block's TEST.
  d.press(PhOptsOptionsDialog::defaults);
  d.turnTo(3);
  EXPECT_FALSE(d.debug().box(3).isSelected());
  EXPECT_EQ(d.debug().optionText(3).text(), "NOTEST");
  // Reset goes back to the user's block and refreshes the page that was made meanwhile.
  d.press(PhOptsOptionsDialog::reset);
  EXPECT_TRUE(d.debug().box(3).isSelected());
  EXPECT_EQ(d.debug().optionText(3).text(), "TEST");
}

// GONUMBER, PROFILE, SNAP, TEST: the stored words are the option texts.
TEST(DebugPage, BoxesAndTheTextsTheyStore) {
  Dialog d;
  d.turnTo(3);
  MCellPDebug &page = d.debug();
  // One stored word, the row it belongs to, and the state and text that row must show for it.
  struct Case {
    const char *stored;
    int row;
    bool selected;
    const char *shown;
  } cases[] = {{"GONUMBER", 0, true, "GONUMBER"}, {"gonumber", 0, false, "NOGONUMBER"},
               {"PROFILE", 1, true, "PROFILE"},   {"NOSNAP", 2, false, "NOSNAP"},
               {"TEST(ALL)", 3, false, "NOTEST"}, {"TEST", 3, true, "TEST"}};
  for (const Case &c : cases) {
    // Each case starts from the defaults again, so no earlier word is left in the block.
    COBOL_OPTIONS block = d.defaults;
    // The pointers follow the order of the page's rows and point into this round's block, so they
    // are set up anew in each round.
    char *fields[] = {block.szGonumber, block.szProfile, block.szSnap, block.szTest};
    std::strcpy(fields[c.row], c.stored);
    page.RefreshOptions(&block);
    // The match takes the whole word in its exact case: "gonumber" and "TEST(ALL)" both count as
    // cleared.
    EXPECT_EQ(page.box(c.row).isSelected(), c.selected) << c.stored;
    EXPECT_EQ(page.optionText(c.row).text(), c.shown) << c.stored;
    page.SaveOptions(&block);
    // Saving writes the shown word back, so an unknown text is replaced by the negative form:
    // "gonumber" becomes NOGONUMBER.
    EXPECT_STREQ(fields[c.row], c.shown);
  }
  // A click shows the other text at once (the last refresh cleared PROFILE).
  page.box(1).sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.optionText(1).text(), "PROFILE");
  page.box(1).sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.optionText(1).text(), "NOPROFILE");
}

TEST(ListingPage, DefaultsShowTheClearedTextsAndSaveThemBack) {
  Dialog d;
  d.turnTo(1);
  MCellPListing &page = d.listing();
  const char *cleared[] = {"NOAGGREGATE", "NOATTRIBUTES", "NOSOURCE", "NOINSOURCE",
                           "NOOPTIONS",   "NOXREF",       "NONEST"};
  for (int row = 0; row < MCellPListing::boxCount; ++row) {
    EXPECT_FALSE(page.box(row).isSelected()) << row;
    EXPECT_EQ(page.optionText(row).text(), cleared[row]);
  }
  EXPECT_EQ(page.flagText().text(), "FLAG (W,250)");
  EXPECT_EQ(page.linecountText().text(), "LINECOUNT(60)");
  EXPECT_EQ(page.marginiText().text(), "MARGINI (' ')");
  // A zeroed block, so each text found below was written by the page.
  COBOL_OPTIONS block{};
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szAggregate, "NOAGGREGATE");
  EXPECT_STREQ(block.szAttributes, "NOATTRIBUTES");
  EXPECT_STREQ(block.szSource, "NOSOURCE");
  EXPECT_STREQ(block.szInsource, "NOINSOURCE");
  EXPECT_STREQ(block.szOptions, "NOOPTIONS");
  EXPECT_STREQ(block.szXref, "NOXREF");
  EXPECT_STREQ(block.szNest, "NONEST");
  EXPECT_STREQ(block.szFlag, "WARNING");
  EXPECT_STREQ(block.szFlag2, "250");
  EXPECT_STREQ(block.szLinecount, "60");
  // The default margin is a blank. It is shown as ' ' but saved as an empty text.
  EXPECT_STREQ(block.szMargini, "");
}

// The seven boxes: only the exact word selects; the option text is what is stored.
TEST(ListingPage, BoxesAndTheTextsTheyStore) {
  Dialog d;
  d.turnTo(1);
  MCellPListing &page = d.listing();
  const char *words[] = {"AGGREGATE", "ATTRIBUTES", "SOURCE", "INSOURCE",
                         "OPTIONS",   "XREF",       "NEST"};
  for (int row = 0; row < MCellPListing::boxCount; ++row) {
    COBOL_OPTIONS block = d.defaults;
    // The pointers stand in the order of the page's rows and of the words above.
    char *fields[] = {block.szAggregate, block.szAttributes, block.szSource, block.szInsource,
                      block.szOptions,   block.szXref,       block.szNest};
    std::strcpy(fields[row], words[row]);
    page.RefreshOptions(&block);
    // Checks all the boxes, not just the one set, so a row wired to the wrong field shows up.
    for (int other = 0; other < MCellPListing::boxCount; ++other)
      EXPECT_EQ(page.box(other).isSelected(), other == row) << words[row] << " " << other;
    EXPECT_EQ(page.optionText(row).text(), words[row]);
    // A lower-case word reads as cleared and saves as the negative form.
    std::string lower(words[row]);
    // tolower is defined for unsigned char values and EOF, so a char that may be negative is cast
    // first.
    for (char &c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::strcpy(fields[row], lower.c_str());
    page.RefreshOptions(&block);
    EXPECT_FALSE(page.box(row).isSelected()) << lower;
    page.SaveOptions(&block);
    EXPECT_EQ(std::string(fields[row]), "NO" + std::string(words[row]));
  }
  // A click shows the other text at once.
  page.box(5).sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.optionText(5).text(), "XREF");
  page.box(5).sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.optionText(5).text(), "NOXREF");
  // The last round above left NEST cleared, so this selects it. XREF was switched twice and must
  // be saved as cleared.
  page.box(6).sendEvent(WM_KEYDOWN, VK_SPACE);
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szNest, "NEST");
  EXPECT_STREQ(d.block.szXref, "NOXREF");
}

TEST(ListingPage, FlagLinecountAndMarginiFollowTheKeysAndTheSpin) {
  Dialog d;
  d.turnTo(1);
  MCellPListing &page = d.listing();
  COBOL_OPTIONS block = d.defaults;
  // Not an item of the severity spin, which holds words such as ERROR and WARNING in capitals.
  std::strcpy(block.szFlag, "severe");
  std::strcpy(block.szMargini, "A");
  page.RefreshOptions(&block);
  // No item equals "severe": the text shows its letter, the spin stays.
  EXPECT_EQ(page.flagText().text(), "FLAG (S,250)");
  EXPECT_EQ(page.marginiText().text(), "MARGINI ('A')");
  // A key in any of the three fields rebuilds all three in their typing forms.
  page.linecount().setText("605");
  // The End key changes no text, but it is a key in the field and so posts the command that
  // rebuilds the texts. Setting the text alone is not relied on for that.
  page.linecount().sendEvent(WM_KEYDOWN, VK_END);
  pump();
  EXPECT_EQ(page.linecountText().text(), "LINECOUNT(605)");
  EXPECT_EQ(page.marginiText().text(), "MARGINI('A')");
  // The rebuilt text takes its letter from the spin, which still stands on WARNING, so the S of
  // the stored word gives way to W.
  EXPECT_EQ(page.flagText().text(), "FLAG(W,250)");
  // A margin typed and deleted again.
  page.margini().setText("");
  page.margini().sendEvent(WM_KEYDOWN, VK_DELETE);
  pump();
  EXPECT_EQ(page.marginiText().text(), "MARGINI(' ')");
  page.flag().setText("");
  page.flag().sendEvent(WM_KEYDOWN, VK_END);
  pump();
  EXPECT_EQ(page.flagText().text(), "FLAG(W,)");
  // A spin rebuilds the text at once, without a posted command, and keeps the empty number as it
  // is.
  page.severity().sendEvent(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(page.flagText().text(), "FLAG(E,)");
  page.SaveOptions(&block);
  // The whole word of the item is stored, though the option text shows just its first letter.
  EXPECT_STREQ(block.szFlag, "ERROR");
  EXPECT_STREQ(block.szFlag2, "");
  EXPECT_STREQ(block.szLinecount, "605");
  EXPECT_STREQ(block.szMargini, "");
}

// The index of the one selected button of GROUP, -1 for none.
int chosen(MCellPProcessing::SCPRadios &group) {
  // Walks through the whole group instead of stopping at the first hit, so that two selected
  // buttons are noticed.
  int index = -1, count = 0;
  for (size_t i = 0; i < group.buttons.size(); ++i)
    if (group.buttons[i]->isSelected()) {
      index = static_cast<int>(i);
      ++count;
    }
  EXPECT_LE(count, 1);
  return index;
}

TEST(ProcessingPage, DefaultsChooseTheirButtonsAndSaveBack) {
  Dialog d;
  d.turnTo(2);
  MCellPProcessing &page = d.processing();
  // The button each group shows for its default text. The first entry is not used, since the
  // dialog's block holds OPTIMIZE(2) and so chooses button 1 there.
  const int buttons[] = {0, 2, 2, 2, 3};
  const char *texts[] = {"OPTIMIZE(2)", "NOCOMPILE(S)", "NOPROCEED(S)", "NOSEMANTIC(S)", "SYNTAX"};
  // The dialog's block holds OPTIMIZE(2); the rest are the defaults.
  EXPECT_EQ(chosen(page.group(0)), 1);
  for (int i = 0; i < MCellPProcessing::groupCount; ++i) {
    if (i > 0) {
      EXPECT_EQ(chosen(page.group(i)), buttons[i]) << i;
    }
    EXPECT_EQ(page.groupText(i).text(), texts[i]) << i;
  }
  EXPECT_TRUE(page.addext().isSelected());
  EXPECT_EQ(page.addextText().text(), "ADDEXT");
  // A second refresh moves each group to its new button.
  COBOL_OPTIONS block = d.defaults;
  std::strcpy(block.szCompile, "NOCOMPILE");
  std::strcpy(block.szProceed, "PROCEED");
  std::strcpy(block.szSemantic, "NOSEMANTIC(W)");
  std::strcpy(block.szSyntax, "NOSYNTAX(E)");
  page.RefreshOptions(&block);
  // The helper also fails if the earlier button stayed on, so this shows that a refresh clears the
  // old choice before it sets the new one.
  EXPECT_EQ(chosen(page.group(0)), 0);
  EXPECT_EQ(chosen(page.group(1)), 4);
  EXPECT_EQ(chosen(page.group(2)), 3);
  EXPECT_EQ(chosen(page.group(3)), 0);
  EXPECT_EQ(chosen(page.group(4)), 1);
  // Zeroed and saved without the fields being copied first, so the texts come from the buttons
  // alone.
  COBOL_OPTIONS saved{};
  page.SaveOptions(&saved);
  EXPECT_STREQ(saved.szOptimize, "OPTIMIZE(0)");
  EXPECT_STREQ(saved.szCompile, "NOCOMPILE");
  EXPECT_STREQ(saved.szProceed, "PROCEED");
  EXPECT_STREQ(saved.szSemantic, "NOSEMANTIC(W)");
  EXPECT_STREQ(saved.szSyntax, "NOSYNTAX(E)");
  EXPECT_STREQ(saved.szAddext, "ADDEXT");
}

// A text no button stands for leaves its group empty: nothing chosen, an
// empty option text, and an empty text saved.
TEST(ProcessingPage, AnUnknownRadioTextLeavesItsGroupEmpty) {
  Dialog d;
  // Each text misses in its own way: a level without a button, lower case, a form no button stands
  // for, the word of another option, and a blank in front.
  putText(d.block.szOptimize, "OPTIMIZE(1)");
  putText(d.block.szCompile, "compile");
  putText(d.block.szProceed, "NOPROCEED");
  putText(d.block.szSemantic, "COMPILE(W)");
  putText(d.block.szSyntax, " SYNTAX");
  putText(d.block.szAddext, "addext");
  d.turnTo(2);
  MCellPProcessing &page = d.processing();
  for (int i = 0; i < MCellPProcessing::groupCount; ++i) {
    EXPECT_EQ(chosen(page.group(i)), -1) << i;
    EXPECT_EQ(page.groupText(i).text(), "") << i;
  }
  EXPECT_FALSE(page.addext().isSelected());
  // A check box has no empty state like a radio group's, so an unknown word reads as cleared.
  EXPECT_EQ(page.addextText().text(), "NOADDEXT");
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szOptimize, "");
  EXPECT_STREQ(d.block.szCompile, "");
  EXPECT_STREQ(d.block.szProceed, "");
  EXPECT_STREQ(d.block.szSemantic, "");
  EXPECT_STREQ(d.block.szSyntax, "");
  EXPECT_STREQ(d.block.szAddext, "NOADDEXT");
}

TEST(ProcessingPage, AChosenButtonShowsAndStoresItsText) {
  Dialog d;
  d.turnTo(2);
  MCellPProcessing &page = d.processing();
  // Button 1 of this group stands for the E level; the key selects it and the option text follows
  // without a pump.
  page.group(2).buttons[1]->sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.groupText(2).text(), "NOPROCEED(E)");
  EXPECT_EQ(chosen(page.group(2)), 1);
  page.group(0).buttons[0]->sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.groupText(0).text(), "OPTIMIZE(0)");
  page.addext().sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.addextText().text(), "NOADDEXT");
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szProceed, "NOPROCEED(E)");
  EXPECT_STREQ(d.block.szOptimize, "OPTIMIZE(0)");
  EXPECT_STREQ(d.block.szAddext, "NOADDEXT");
  // This group was not touched, and saving puts back the text of the button the refresh chose.
  EXPECT_STREQ(d.block.szCompile, "NOCOMPILE(S)");
}

TEST(SubsystemPage, DefaultsDisableAllButThePpBox) {
  Dialog d;
  d.turnTo(8);
  MCellSubsystem &page = d.subsystem();
  // The boxes under PP depend on it: as long as PP is cleared they can't be used, and their fields
  // take no typing.
  for (ICheckBox *box : {&page.pp(), &page.macro(), &page.sql(), &page.quil()})
    EXPECT_FALSE(box->isSelected());
  EXPECT_TRUE(page.pp().isEnabled());
  for (ICheckBox *box : {&page.macro(), &page.sql(), &page.quil()})
    EXPECT_FALSE(box->isEnabled());
  for (IEntryField *field : {&page.macroOptions(), &page.ppOptions(), &page.password(),
                             &page.sqlOptions(), &page.quilOptions()})
    EXPECT_TRUE(field->isReadOnly());
  // The password is drawn masked; the other fields show their text.
  EXPECT_TRUE(page.password().isUnreadable());
  EXPECT_FALSE(page.sqlOptions().isUnreadable());
  EXPECT_FALSE(page.sqlButton().isEnabled());
  EXPECT_EQ(page.quilOptions().text(), "DECK PRINT");
  // A copy, so that the page's save can be compared with the untouched block of the dialog.
  COBOL_OPTIONS block = d.block;
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szPp, "NOPP");
  EXPECT_STREQ(block.szMacro, "NOMACRO");
  EXPECT_STREQ(block.szSql, "NOSQL");
  EXPECT_STREQ(block.szQuil, "NOQUIL");
  // SQL and QUIL are each stored twice, as a number and as a word, and both must agree after a
  // save.
  EXPECT_EQ(block.bSql, 0u);
  EXPECT_EQ(block.bQuil, 0u);
  // With QUIL cleared, the save leaves the two SYSTEM fields alone; selecting QUIL changes them.
  EXPECT_STREQ(block.szSystem, d.block.szSystem);
  EXPECT_STREQ(block.szSystem2, d.block.szSystem2);
}

// SQL under NOPP: shown checked but disabled, and kept.
TEST(SubsystemPage, TheSqlBoxIsDisabledUnderNoppAndKept) {
  Dialog d;
  // The number decides whether the box is selected, so it is set here while szSql keeps its
  // default; the save then brings the word in line.
  d.block.bSql = 1;
  d.turnTo(8);
  MCellSubsystem &page = d.subsystem();
  EXPECT_TRUE(page.sql().isSelected());
  EXPECT_FALSE(page.sql().isEnabled());
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_EQ(d.block.bSql, 1u);
  EXPECT_STREQ(d.block.szSql, "SQL");
  // PP again enables the boxes.
  COBOL_OPTIONS block = d.block;
  std::strcpy(block.szPp, "PP");
  // The refresh sets the enabled state along with the values, so a block holding PP frees all
  // three boxes.
  page.RefreshOptions(&block);
  EXPECT_TRUE(page.sql().isEnabled());
  EXPECT_TRUE(page.quil().isEnabled());
  EXPECT_TRUE(page.macro().isEnabled());
}

TEST(SubsystemPage, QuilWritesQuilPentiumAndTheMacroRule) {
  Dialog d;
  putText(d.block.szPp, "PP");
  putText(d.block.szPpopts, "  word  ");
  putText(d.block.szSqlopts, " a\nb ");
  putText(d.block.szDbpwd, " pw ");
  d.turnTo(8);
  MCellSubsystem &page = d.subsystem();
  page.quil().sendEvent(WM_KEYDOWN, VK_SPACE);
  // Selecting QUIL trims the options and adds MACRO with a blank behind it; saving takes that last
  // blank off again.
  EXPECT_EQ(page.ppOptions().text(), "word MACRO ");
  EXPECT_FALSE(page.quilOptions().isReadOnly());
  COBOL_OPTIONS block = d.block;
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szQuil, "QUIL");
  EXPECT_EQ(block.bQuil, 1u);
  // Saving with QUIL on also writes the fields of the System page, SYSTEM as QUIL and its second
  // value as PENTIUM.
  EXPECT_STREQ(block.szSystem, "QUIL");
  EXPECT_STREQ(block.szSystem2, "PENTIUM");
  EXPECT_STREQ(block.szPpopts, "word MACRO");
  // The SQL options are stored as typed, blanks and line break included, while the password loses
  // its outer blanks.
  EXPECT_STREQ(block.szSqlopts, " a\nb ");
  EXPECT_STREQ(block.szDbpwd, "pw");
  // Cleared again: a single blank, saved empty; SYSTEM stays.
  page.quil().sendEvent(WM_KEYDOWN, VK_SPACE);
  // Clearing QUIL drops the user's own word along with MACRO; nothing brings it back.
  EXPECT_EQ(page.ppOptions().text(), " ");
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szQuil, "NOQUIL");
  EXPECT_STREQ(block.szPpopts, "");
  EXPECT_STREQ(block.szSystem, "QUIL");
  EXPECT_STREQ(block.szSystem2, "PENTIUM");
}

// Edits the option window's text and answers with COMMAND.
struct OptionsScript {
  unsigned long command;
  int loops = 0;
  std::string title;
  static int CALLBACK answer(const ORX_MODAL_INFO *info, void *context) {
    auto &script = *static_cast<OptionsScript *>(context);
    ++script.loops;
    script.title = info->caption;
    auto *window = dynamic_cast<FWindowSQLOptions *>(IWindow::windowWithHandle(info->window));
    // A modal window of another kind is not answered with the command.
    if (window == nullptr)
      return 0;
    window->editor().setText("edited\nline");
    // The command is posted and not sent, so the modal loop itself takes it from the queue after
    // the callback has returned PENDING.
    PostMessageA(info->window, WM_COMMAND, script.command, 0);
    return ORX_MODAL_PENDING;
  }
};

TEST(SubsystemPage, TheOptionWindowsTakeTheTextOnlyOnOk) {
  Dialog d;
  putText(d.block.szPp, "PP");
  d.block.bSql = 1;
  d.block.bQuil = 1;
  d.turnTo(8);
  MCellSubsystem &page = d.subsystem();
  // Goes into the page's field and not into the block, so it can tell a cancelled window from an
  // accepted one.
  page.sqlOptions().setText("old");
  OptionsScript cancel{FWindowSQLOptions::cancelId, 0, {}};
  OrxSetModalScript(&OptionsScript::answer, &cancel);
  page.sqlButton().click();
  pump();
  // One window calls the script once, so the count also shows that the button opened exactly one.
  EXPECT_EQ(cancel.loops, 1);
  EXPECT_EQ(page.sqlOptions().text(), "old");
  OptionsScript ok{FWindowSQLOptions::okId, 0, {}};
  OrxSetModalScript(&OptionsScript::answer, &ok);
  page.sqlButton().click();
  pump();
  page.quilButton().click();
  pump();
  // The script points to locals of this test, so it is taken out before they end.
  OrxSetModalScript(nullptr, nullptr);
  // The same script answered both windows, and its title is that of the later one.
  EXPECT_EQ(ok.loops, 2);
  EXPECT_EQ(ok.title, "QUIL Options");
  EXPECT_EQ(page.sqlOptions().text(), "edited\nline");
  EXPECT_EQ(page.quilOptions().text(), "edited\nline");
  // The block changes only at the dialog's OK.
  EXPECT_STREQ(d.block.szSqlopts, "");
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szSqlopts, "edited\nline");
}

TEST(SemanticPage, DefaultsRulesAndTheTypedForms) {
  Dialog d;
  d.press(PhOptsOptionsDialog::defaults);
  d.turnTo(4);
  MCellPSemantic &page = d.semantic();
  EXPECT_FALSE(page.graphic().isSelected());
  EXPECT_EQ(page.field(5513).text(), "NOGRAPHIC");
  EXPECT_EQ(page.field(5516).text(), "MARGINS(2,72)");
  EXPECT_EQ(page.field(5519).text(), "NAMES('#@$','#@$')");
  EXPECT_EQ(page.field(5521).text(), "NOT('^')");
  EXPECT_EQ(page.field(5523).text(), "OR('|')");
  // A refresh leaves a blank before the closing parenthesis, which the text built after a click
  // doesn't have.
  EXPECT_EQ(page.field(5530).text(),
            "RULES (ORX LAXDCL LAXIF LAXQUAL NOLAXCOMMENT LAXLINK NOLAXBIF "
            "GOTO BYNAME MULTICLOSE )");
  // LAXBIF is the sixth box; the select handler drops the last blank.
  page.rules().checks[5]->sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.field(5530).text(), "RULES (ORX LAXDCL LAXIF LAXQUAL NOLAXCOMMENT LAXLINK LAXBIF "
                                     "GOTO BYNAME MULTICLOSE)");
  // ANS and ORX exclude each other, so choosing one must clear the other.
  page.rules().ans.sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_FALSE(page.rules().orx.isSelected());
  EXPECT_EQ(page.field(5530).text().substr(0, 11), "RULES (ANS ");
  // A key in any entry field rebuilds all four texts once the commands arrive.
  page.field(5522).selectAll();
  page.field(5522).sendEvent(WM_CHAR, 'x');
  // Typing changes the quoting too: the untouched NOT sign turns from single to double quotes, and
  // the typed x stands without any.
  pump();
  EXPECT_EQ(page.field(5521).text(), "NOT(\"^\")");
  EXPECT_EQ(page.field(5523).text(), "OR(x)");
  page.graphic().sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.field(5513).text(), "GRAPHIC");
  COBOL_OPTIONS block = d.defaults;
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szGraphic, "GRAPHIC");
  // Each box is stored in its own field, so szRules holds just the chosen word and not the whole
  // RULES text.
  EXPECT_STREQ(block.szRules, "ANS");
  EXPECT_STREQ(block.szLaxbif, "LAXBIF");
  EXPECT_STREQ(block.szLaxcomment, "NOLAXCOMMENT");
  EXPECT_STREQ(block.szOr, "x");
  EXPECT_STREQ(block.szNot, "^");
  EXPECT_STREQ(block.szMargins2, "72");
}

TEST(SemanticPage, UnknownWordsReadAsTheNegativeState) {
  Dialog d;
  d.turnTo(4);
  MCellPSemantic &page = d.semantic();
  COBOL_OPTIONS block = d.defaults;
  // The words are compared in their exact case. "orx" is therefore not ORX, and the page falls to
  // ANS.
  std::strcpy(block.szRules, "orx");
  std::strcpy(block.szLaxdcl, "laxdcl");
  std::strcpy(block.szGraphic, "graphic");
  page.RefreshOptions(&block);
  EXPECT_TRUE(page.rules().ans.isSelected());
  EXPECT_FALSE(page.rules().checks[0]->isSelected());
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szRules, "ANS");
  EXPECT_STREQ(block.szLaxdcl, "NOLAXDCL");
  EXPECT_STREQ(block.szGraphic, "NOGRAPHIC");
  // A NOT value longer than its field is cut to it.
  page.field(5520).setText("12345678901234567");
  page.SaveOptions(&block);
  // Of the 17 characters the first 13 are kept, and the text still ends with its NUL.
  EXPECT_STREQ(block.szNot, "1234567890123");
}

TEST(ExecutionPage, WindowTrackAndExit) {
  Dialog d;
  // A field of blanks counts as not set, so the page shows 1950 instead.
  putText(d.block.szWindow, "  ");
  putText(d.block.szTrack, " 7 ");
  putText(d.block.szExit, "EXIT");
  putText(d.block.szExitopts, "INQPC");
  d.turnTo(6);
  using F = MCellPExecution;
  MCellPExecution &page = d.execution();
  EXPECT_EQ(page.optionText(F::window).text(), "WINDOW(1950)");
  EXPECT_EQ(page.entry(F::window).text(), "1950");
  EXPECT_EQ(page.optionText(F::track).text(), "TRACK(7)");
  // An empty RESPECT has no such replacement and is shown with empty parentheses.
  EXPECT_EQ(page.optionText(F::respect).text(), "RESPECT()");
  EXPECT_EQ(page.optionText(F::check).text(), "CHECK(NOSTORAGE)");
  EXPECT_EQ(page.optionText(F::exitOptions).text(), "EXIT(INQPC)");
  EXPECT_EQ(page.impreciseText().text(), "IMPRECISE");
  // Typing rebuilds the texts once the posted commands arrive.
  page.entry(F::window).selectAll();
  page.entry(F::window).sendEvent(WM_CHAR, '9');
  pump();
  EXPECT_EQ(page.optionText(F::window).text(), "WINDOW(9)");
  // EXIT cleared: the suboptions stay but take no typing and no longer show.
  page.exit().sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.optionText(F::exitOptions).text(), "NOEXIT");
  EXPECT_TRUE(page.entry(F::exitOptions).isReadOnly());
  EXPECT_FALSE(page.exitHeading().isEnabled());
  // The read-only entry drops the key; the pump then shows that no late command brings the
  // suboptions back into the text.
  page.entry(F::exitOptions).sendEvent(WM_CHAR, 'Z');
  pump();
  EXPECT_EQ(page.optionText(F::exitOptions).text(), "NOEXIT");
  page.imprecise().sendEvent(WM_KEYDOWN, VK_SPACE);
  // Three blanks save as NOSTORAGE, just as the blank window above became 1950.
  page.entry(F::check).setText("   ");
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szWindow, "9");
  EXPECT_STREQ(d.block.szTrack, "7");
  EXPECT_STREQ(d.block.szExit, "NOEXIT");
  // The suboptions are saved though EXIT is off, so they are there when it is selected again.
  EXPECT_STREQ(d.block.szExitopts, "INQPC");
  EXPECT_STREQ(d.block.szImprecise, "NOIMPRECISE");
  EXPECT_STREQ(d.block.szCheck, "NOSTORAGE");
}

TEST(OutputPage, LibsMsgAndXinfo) {
  Dialog d;
  putText(d.block.szLibs, "MULTI STATIC");
  putText(d.block.szMsg, "kzw");
  putText(d.block.szXinfo2, "SYN");
  // Lower case doesn't match here either, so the box stays cleared and NOOBJECT is saved.
  putText(d.block.szObject, "object");
  d.turnTo(7);
  MCellPOutput &page = d.output();
  EXPECT_EQ(page.libsText().text(), "LIBS(MULTI STATIC)");
  EXPECT_TRUE(page.libs().buttons[3]->isSelected());
  EXPECT_EQ(page.msgText().text(), "MSG(kzw)");
  // Another text with a blank before its closing parenthesis after a refresh; the click further
  // down rebuilds it without one.
  EXPECT_EQ(page.xinfoText().text(), "XINFO (NODEF SYN )");
  EXPECT_EQ(page.optionText(4).text(), "NOOBJECT");
  EXPECT_EQ(page.optionText(0).text(), "NOLIST");
  // Another LIBS button: exactly one of the five is on.
  page.libs().buttons[0]->sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.libsText().text(), "LIBS(SINGLE DYNAMIC)");
  // Counted by hand because a group may wrongly keep its old button on while the text already
  // shows the new one.
  int on = 0;
  for (auto &button : page.libs().buttons)
    on += button->isSelected() ? 1 : 0;
  EXPECT_EQ(on, 1);
  page.libs().buttons[4]->sendEvent(WM_KEYDOWN, VK_SPACE);
  // The last button is the negative form, which stands alone without LIBS and its parentheses.
  EXPECT_EQ(page.libsText().text(), "NOLIBS");
  page.xinfo().def.sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.xinfoText().text(), "XINFO (DEF SYN)");
  page.box(0).sendEvent(WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(page.optionText(0).text(), "LIST");
  d.press(PhOptsOptionsDialog::ok);
  EXPECT_STREQ(d.block.szLibs, "NOLIBS");
  EXPECT_STREQ(d.block.szMsg, "kzw");
  EXPECT_STREQ(d.block.szXinfo, "DEF");
  EXPECT_STREQ(d.block.szXinfo2, "SYN");
  EXPECT_STREQ(d.block.szList, "LIST");
  EXPECT_STREQ(d.block.szObject, "NOOBJECT");
  // The language was not touched, so its default must come back from the save.
  EXPECT_STREQ(d.block.szNatlang, "ENU");
}

TEST(SystemPage, SystemAndTheDefaultPreview) {
  Dialog d;
  d.turnTo(5);
  MCellPSystem &page = d.system();
  EXPECT_EQ(page.systemText().text(), "SYSTEM(WINDOWS,S486)");
  // Copied out of the block as the default list that the entry and the preview must show in full.
  const std::string defaults = d.block.szDefault;
  EXPECT_EQ(defaults.substr(0, 14), "ORX ASSIGNABLE");
  EXPECT_EQ(page.defaults().text(), defaults);
  // The preview ends with a blank after the parenthesis, which the comparison includes.
  EXPECT_EQ(page.defaultText().text(), "DEFAULT(" + defaults + ") ");
  // A stored value no item equals: the preview shows it, saving stores the item.
  COBOL_OPTIONS block = d.block;
  std::strcpy(block.szSystem, "windows");
  std::strcpy(block.szDefault, "");
  page.RefreshOptions(&block);
  EXPECT_EQ(page.systemText().text(), "SYSTEM(windows,S486)");
  EXPECT_EQ(page.defaultText().text(), "DEFAULT() ");
  // Moves the second spin from S486 to PENTIUM. The whole text is rebuilt from the items, so the
  // stored "windows" gives way to WINDOWS.
  page.system2().sendEvent(WM_KEYDOWN, VK_UP);
  EXPECT_EQ(page.systemText().text(), "SYSTEM(WINDOWS,PENTIUM)");
  page.defaults().sendEvent(WM_CHAR, ' ');
  pump();
  // A lone blank makes the preview vanish, whereas the refresh with an empty text above showed
  // "DEFAULT() ".
  EXPECT_EQ(page.defaultText().text(), "");
  page.defaults().sendEvent(WM_CHAR, 'a');
  pump();
  // The blank typed first is still in the field, but the preview and the saved text leave it out.
  EXPECT_EQ(page.defaultText().text(), "DEFAULT(a) ");
  page.SaveOptions(&block);
  EXPECT_STREQ(block.szSystem, "WINDOWS");
  EXPECT_STREQ(block.szSystem2, "PENTIUM");
  EXPECT_STREQ(block.szDefault, "a");
}

} // namespace
