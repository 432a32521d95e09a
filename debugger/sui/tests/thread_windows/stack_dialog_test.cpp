// The stack window's options dialog run modally from a stack window: what it
// shows of the window's display word, what OK hands back, and its opener.
#include "stack_fixture.hpp"

#include "modal_driver.hpp"
#include "services/error_reporting.hpp"
#include "stack/stack_dialog.hpp"

#include <icnrcol.hpp>
#include <icnrobj.hpp>
#include <icontrol.hpp>
#include <iwindow_dump.hpp>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

// Runs the dialog without a user. windowWith makes the stack window, open drives the dialog and
// leaves it on the dialog manager's stack, and the test pops it after reading the result.
class StackOptions : public Stacks {
protected:
  void SetUp() override {
    Stacks::SetUp();
    modal::start();
  }
  // A window of three entries whose display word is WORD.
  StackWindow &windowWith(uint32_t word) {
    // The word has to be in the settings before the stack change, since that is what makes the
    // window.
    control_->settingsManager->stackSettings(true).setVisibleColumns(word);
    stackChange(3, 1, 2);
    EXPECT_NE(window(), nullptr);
    return *window();
  }
  // Opens the dialog over SHOWN, runs DRIVE inside it and leaves the dialog
  // on top; answers it.
  StackDialog &open(StackWindow &shown, std::function<void(StackDialog &, HWND)> drive) {
    // drive is captured by value because the driver is kept beyond this call. Its 2 ends the
    // dialog as a cancel; a command already sent by drive, such as 16010, keeps its own result.
    modal::driver() = [drive](HWND w) {
      drive(modal::dialogOf<StackDialog>(w), w);
      return 2;
    };
    // An answer of 1 means that the dialog was run. A refused one answers 0.
    EXPECT_EQ(control_->dialogManager()->openStackDialog(IWindow::desktopWindow(), shown), 1);
    // The dialog stays on top of the stack after it has ended, which is why its result and word
    // can still be read. The reference is good until popDialog.
    auto *dialog = dynamic_cast<StackDialog *>(control_->dialogManager()->topDialog());
    EXPECT_NE(dialog, nullptr);
    return *dialog;
  }
  // A copy of what the dialog shows, taken while it is up. titles and selected run in parallel,
  // one entry for each listed row.
  struct Shown {
    std::vector<std::string> titles;
    std::vector<bool> selected;
    bool reversed = false;
  };
  static Shown shownIn(StackDialog &dialog) {
    Shown shown;
    for (IContainerObject *row : dialog.columnList().rows()) {
      shown.titles.push_back(row->iconText());
      shown.selected.push_back(dialog.columnList().isSelected(row));
    }
    shown.reversed = dialog.reverseBox().isSelected();
    return shown;
  }
};

// These bits lie far above the column bits: the frame bits are 25 to 27, and reversed order is the
// top bit, 31.
constexpr uint32_t kFrameBits = 0x0E000000u, kReversed = 0x80000000u;

TEST_F(StackOptions, TheDialogShowsTheEnginesColumnsAndTheWindowsWord) {
  struct Case {
    uint32_t word;
    std::vector<bool> selected;
    bool reversed;
  };
  // Column n has bit n - 1, and the engine describes columns 1 and 3. So 0x5 selects both, 0x1
  // only the first and 0x4 only the second row; the frame bits must not change the selection.
  const Case cases[] = {
      {0x5u, {true, true}, false},
      {0x1u | kReversed, {true, false}, true},
      {0x4u | kFrameBits, {false, true}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    StackWindow &shown = windowWith(c.word);
    Shown seen;
    StackDialog &dialog = open(shown, [&](StackDialog &d, HWND) { seen = shownIn(d); });
    EXPECT_EQ(seen.titles, (std::vector<std::string>{"Entry", "Line"}));
    EXPECT_EQ(seen.selected, c.selected);
    EXPECT_EQ(seen.reversed, c.reversed);
    EXPECT_EQ(dialog.listedColumns(), (std::vector<uint32_t>{1, 3}));
    // Nothing was pressed, so the result is the driver's own 2.
    EXPECT_EQ(dialog.result(), 2u);
    control_->dialogManager()->popDialog();
    // Ends the stack, so that the next case gets a new window made with its own word.
    stackChange(0, 0, StackManager::stackGone);
  }
}

TEST_F(StackOptions, TheDumpShowsTheListTheBoxAndTheButtons) {
  StackWindow &shown = windowWith(0x1u | kReversed);
  std::string dump;
  open(shown, [&](StackDialog &, HWND w) { dump = OrxDumpWindowTree(w, true); });
  control_->dialogManager()->popDialog();
  std::vector<std::string> items;
  std::vector<unsigned long> buttons;
  std::string frameLine, labelLine, listLine, boxLine;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) {
    // The first line of the dump is the dialog's own frame.
    if (frameLine.empty())
      frameLine = line;
    // The text runs from behind the 6 characters of the opening mark to the last quote on the
    // line, so a quote inside the text would not cut it short.
    if (const size_t item = line.find("item \""); item != std::string::npos)
      items.push_back(line.substr(item + 6, line.rfind('"') - item - 6));
    // stoul stops at the first character that is no digit, so the rest of the line does not
    // matter.
    if (line.find("PushButton id=") != std::string::npos)
      buttons.push_back(std::stoul(line.substr(line.find("id=") + 3)));
    // The blank after the id keeps a longer number that begins with the same digits from matching.
    if (line.find("id=16481 ") != std::string::npos)
      labelLine = line;
    if (line.find("id=16482 ") != std::string::npos)
      listLine = line;
    if (line.find("id=16483 ") != std::string::npos)
      boxLine = line;
  }
  EXPECT_NE(frameLine.find(resourceText(16480)), std::string::npos) << dump;
  EXPECT_NE(labelLine.find(resourceText(16481)), std::string::npos) << dump;
  // Only column 1 is shown.
  EXPECT_TRUE(listLine.ends_with(" selection=0")) << dump;
  EXPECT_NE(boxLine.find(resourceText(16483)), std::string::npos) << dump;
  EXPECT_NE(boxLine.find("checked=1"), std::string::npos) << dump;
  EXPECT_EQ(items, (std::vector<std::string>{"Entry", "Line"})) << dump;
  // The order counts too: 16010 is OK, 2 is Cancel and 16007 is Help.
  EXPECT_EQ(buttons, (std::vector<unsigned long>{16010, 2, 16007})) << dump;
}

TEST_F(StackOptions, OkHandsBackTheChoiceAndKeepsTheOtherBits) {
  // Bit 1 (a column the engine does not describe) and the frame bits stay.
  StackWindow &shown = windowWith(0x7u | kFrameBits);
  StackDialog &dialog = open(shown, [](StackDialog &d, HWND w) {
    // Taking away the first row clears bit 0, so 0x7 becomes 0x6. Bit 1 has no row in the list and
    // must pass through unchanged, as must the frame bits; the box adds bit 31.
    d.columnList().setSelected(d.columnList().rows()[0], false);
    d.reverseBox().select(true);
    modal::command(w, 16010);
  });
  EXPECT_EQ(dialog.result(), 16010u);
  EXPECT_EQ(dialog.displayWord(), 0x6u | kFrameBits | kReversed);
  control_->dialogManager()->popDialog();
  // The window is not touched by the dialog itself.
  EXPECT_EQ(shown.displayWord(), 0x7u | kFrameBits);
}

TEST_F(StackOptions, CancelAndHelpHandBackNothing) {
  StackWindow &shown = windowWith(0x5u);
  bool openAfterHelp = false;
  StackDialog &dialog = open(shown, [&](StackDialog &d, HWND w) {
    // Both controls are changed first, so an unchanged word shows that Cancel dropped the changes.
    d.reverseBox().select(true);
    d.columnList().setSelected(d.columnList().rows()[1], false);
    modal::command(w, 16007);
    // Help must not end the dialog, so its visibility is noted between the two commands.
    openAfterHelp = IsWindowVisible(w) != 0;
    modal::command(w, 2);
  });
  EXPECT_TRUE(openAfterHelp);
  EXPECT_EQ(dialog.result(), 2u);
  EXPECT_EQ(dialog.displayWord(), 0x5u);
  control_->dialogManager()->popDialog();
  EXPECT_EQ(shown.displayWord(), 0x5u);
}

// The headings of the columns SHOWN's container draws, left to right; the
// window tree's dump of the container's first row has one text each.
std::vector<std::string> drawnColumns(StackWindow &shown) {
  // Collects the headings of the visible columns and checks their number against what the
  // container really draws.
  std::vector<std::string> headings;
  for (IContainerColumn *column : shown.container().columns())
    if (column->isVisible())
      headings.push_back(column->headingText());
  const std::string dump = OrxDumpWindowTree(shown.container().handle(), true);
  const size_t item = dump.find("item \"");
  EXPECT_NE(item, std::string::npos) << dump;
  // The EXPECT above does not stop the function, and substr would throw on a position that was not
  // found.
  if (item != std::string::npos) {
    const std::string row = dump.substr(item, dump.find('\n', item) - item);
    // The texts of a row are separated by tabs, so there is one more text than tabs. With no
    // visible column the row still counts as one empty text, hence the lower limit of 1.
    EXPECT_EQ(static_cast<size_t>(std::count(row.begin(), row.end(), '\t')) + 1,
              std::max<size_t>(headings.size(), 1))
        << row;
  }
  return headings;
}

// The window's options command, with DRIVE inside its dialog.
void choose(StackWindow &shown, std::function<void(StackDialog &, HWND)> drive) {
  // Like open, but through the window's own command, so the choice is applied to the window. The
  // tests look at the container afterwards, not at the dialog.
  modal::driver() = [drive](HWND w) {
    drive(modal::dialogOf<StackDialog>(w), w);
    return 2;
  };
  shown.openOptionsDialog();
}

TEST_F(StackOptions, TheContainerShowsExactlyTheColumnsChosen) {
  StackWindow &shown = windowWith(0x5u);
  EXPECT_EQ(drawnColumns(shown), (std::vector<std::string>{"Entry", "Line"}));
  // Each row's field of a column is the engine's text of that column.
  ASSERT_FALSE(shown.container().rows().empty());
  for (IContainerColumn *column : shown.container().columns())
    EXPECT_LT(column->field(), 10u);
  // Starting with both columns, the first choice leaves only the second one.
  choose(shown, [](StackDialog &d, HWND w) {
    d.columnList().setSelected(d.columnList().rows()[0], false);
    modal::command(w, 16010);
  });
  EXPECT_EQ(drawnColumns(shown), (std::vector<std::string>{"Line"}));
  // The dialog now starts from the choice just made, with only the second row selected, so both
  // rows have to be switched to get the first column alone.
  choose(shown, [](StackDialog &d, HWND w) {
    d.columnList().setSelected(d.columnList().rows()[0], true);
    d.columnList().setSelected(d.columnList().rows()[1], false);
    modal::command(w, 16010);
  });
  EXPECT_EQ(drawnColumns(shown), (std::vector<std::string>{"Entry"}));
  // Cancel leaves them.
  choose(shown, [](StackDialog &d, HWND w) {
    d.columnList().setSelected(d.columnList().rows()[1], true);
    modal::command(w, 2);
  });
  EXPECT_EQ(drawnColumns(shown), (std::vector<std::string>{"Entry"}));
}

TEST_F(StackOptions, ColumnsTheWordHasNoBitForAreNotListed) {
  // Four columns numbered 1, 11, 0 and 10. Only 1 to 10 have a bit in the word, so 11 and 0 must
  // be left out.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_stack_details_sync 0 4 1 \"Entry\" 0 0 "
                                 "11 \"Far\" 0 0 0 \"None\" 0 0 10 \"Tenth\" 0 0 0\n"));
  // Column 10 has bit 9, which is 0x200. Together with column 1 the word is 0x201.
  StackWindow &shown = windowWith(0x200u | 0x1u);
  Shown seen;
  StackDialog &dialog = open(shown, [&](StackDialog &d, HWND w) {
    seen = shownIn(d);
    // OK without any change has to give back the same word, which shows that both rows map to
    // their own bits although the skipped columns stand between them.
    modal::command(w, 16010);
  });
  EXPECT_EQ(seen.titles, (std::vector<std::string>{"Entry", "Tenth"}));
  EXPECT_EQ(seen.selected, (std::vector<bool>{true, true}));
  EXPECT_EQ(dialog.displayWord(), 0x201u);
  control_->dialogManager()->popDialog();
}

TEST_F(StackOptions, WhileAnotherDialogIsUpTheCommandBeepsAndOpensNothing) {
  StackWindow &shown = windowWith(0x5u);
  // Starts at a value the opener does not answer here, so a driver that did not run can't pass for
  // a refusal.
  int inside = -1;
  DWORD beeps = 0;
  // Runs inside the first dialog and tries to open a second one. The beeps are measured around
  // that call alone.
  modal::driver() = [&](HWND) {
    const DWORD before = OrxMessageBeepCount();
    inside = control_->dialogManager()->openStackDialog(IWindow::desktopWindow(), shown);
    beeps = OrxMessageBeepCount() - before;
    return 2;
  };
  ASSERT_EQ(control_->dialogManager()->openStackDialog(IWindow::desktopWindow(), shown), 1);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(beeps, 1u);
  // The refused dialog was not put on the stack. The first one is still there, as it is popped
  // only by the test.
  EXPECT_EQ(control_->dialogManager()->stackDepth(), 1u);
  EXPECT_EQ(control_->dialogManager()->topDialog()->id(), StackDialog::dialogId);
  control_->dialogManager()->popDialog();
  EXPECT_EQ(control_->dialogManager()->stackDepth(), 0u);
}

} // namespace
