// The results window over a writer's texts: only targets with a line are
// listed, choosing one shows its line, edits are kept only after Yes and are
// stored with line feeds, discarding asks unless confirmations are off.
#include "test_support.h"

#include <dezoviru_global.hpp>
#include <iph_output.hpp>
#include <iph_result_window.hpp>

#include <iphplat.hpp>

#include <idll.hpp>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives an IPHResultWindow over a small makefile and a chain of three targets: the window gets
// the text through dezoviruGlobal.output and the targets as a constructor argument. Keys go in
// through typeInto, a button click is followed by pump, and the answer to a message box is queued
// before the click that raises it. The outcome is read from the output's text, its changed mark
// and the recorded box texts. The fixture changes a process-wide record and puts it back
// afterwards.
std::string resultText(IPH_ULONG number) {
  return IDynamicLinkLibrary(resourceFileName()).loadString(number).str();
}

// PeekMessageA does not wait, so an empty queue ends the loop, where GetMessage would block the
// test.
void pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// KEY is a key code and not a character: with no Shift down, 'Y' arrives as a small y. Down and up
// are sent as a pair so that no key stays pressed for the next call.
void typeInto(HWND window, UINT key) {
  ORX_INPUT in{};
  in.window = window;
  in.key = key;
  in.type = ORX_INPUT_KEY_DOWN;
  OrxSendInput(1, &in);
  in.type = ORX_INPUT_KEY_UP;
  OrxSendInput(1, &in);
  pump();
}

// A writer with a makefile of three lines and three targets, one of them
// without a line, in the process's record.
struct Results : ::testing::Test {
  IPHOutput output;
  IFrameWindow owner{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(300, 200))};
  _IPHOUT_TARGETS_OFFSETS targets[3];
  _DEZOVIRU_GLOBAL saved;

  Results() {
    // The destructor copies these bytes back; otherwise dezoviruGlobal.output would still point at
    // this fixture's output after it is gone.
    std::memcpy(&saved, &dezoviruGlobal, sizeof saved);
    dezoviruGlobal.output = &output;
    dezoviruGlobal.preferences.noConfirm = 0;
    dezoviruSetName(dezoviruGlobal.makefileName, "p.mak");
    output.makefileText = "all: prog\nprog: a.o\n\tgcc -o prog a.o\na.o: a.c\n";
    // The first number is a line counted from 0, and 0 itself means no line: .\prog is at 1
    // ("prog: a.o"), a.o at 3 ("a.o: a.c"), and gone.o has none. The last member chains the
    // entries and ends with null.
    targets[0] = {".\\prog", 1, 0, &targets[1]};
    targets[1] = {"gone.o", 0, 0, &targets[2]};
    targets[2] = {"a.o", 3, 0, nullptr};
    OrxResetMessageBoxes();
  }
  ~Results() override { std::memcpy(&dezoviruGlobal, &saved, sizeof saved); }
};

TEST_F(Results, ListsTargetsWithALineAndShowsTheChosenLine) {
  IPHResultWindow window(4070, &owner, &dezoviruGlobal, "p.pxp", targets);
  ASSERT_EQ(window.targetList().count(), 2u);
  EXPECT_EQ(window.targetList().itemText(0), "./prog"); // as the file system names it
  EXPECT_EQ(window.targetList().itemText(1), "a.o");
  ASSERT_NE(window.makefilePage(), nullptr);
  EXPECT_EQ(window.dependencyPage(), nullptr); // the owner asks for no dependency file
  EXPECT_EQ(window.notebook().totalPages(), 1u);
  // Four line feeds make five lines, the last one empty.
  EXPECT_EQ(window.makefilePage()->numberOfLines(), 5u);
  EXPECT_EQ(window.makefilePage()->line(2), "\tgcc -o prog a.o");
  EXPECT_EQ(window.title(), resultText(4070) + " - p.pxp");
  window.targetList().select(1);
  EXPECT_EQ(window.makefilePage()->cursorLinePosition(), 3u);
  EXPECT_EQ(window.makefilePage()->top(), 3u);
  EXPECT_FALSE(window.button(IPHResultWindow::discardId).isEnabled());
  window.show();
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(messageBoxTexts().empty());
  EXPECT_EQ(output.changed, 0);
}

// The makefile's page is wide enough for a line of commands, inside the
// window, and the list and the page take the window's growth.
TEST_F(Results, TheMakefileIsShownWideInsideTheWindow) {
  IPHResultWindow window(4070, &owner, &dezoviruGlobal, "p.pxp", targets);
  window.show();
  pump();
  // Places in the client, whose size bounds them.
  const auto inside = [&] {
    const IRectangle book = window.notebook().rect(), list = window.targetList().rect();
    EXPECT_GE(book.minPoint().x(), list.maxPoint().x());
    EXPECT_LE(book.maxPoint().x(), window.client()->size().width());
    EXPECT_LE(book.size().height(), window.client()->size().height());
    return std::pair(book.size().width(), list.size().height());
  };
  const auto [width, height] = inside();
  EXPECT_GE(width, 64 * 4);
  EXPECT_GE(height, 8 * IListBox::itemHeight);
  const IRectangle was = window.rect();
  window.moveSizeTo(IRectangle(was.minPoint(), IPoint(was.maxPoint().x() + 200,
                                                      was.maxPoint().y() + 100)));
  pump();
  const auto [wider, taller] = inside();
  // Of the 200 by 100 added to the window, the page must take at least 90 in width and the list at
  // least 90 in height.
  EXPECT_GE(wider, width + 90);
  EXPECT_GE(taller, height + 90);
  EXPECT_TRUE(window.close());
}

TEST_F(Results, AnEditIsKeptWithLineFeedsOnlyAfterYes) {
  const IString before = output.makefileText;
  {
    IPHResultWindow window(4070, &owner, &dezoviruGlobal, "", targets);
    window.makefilePage()->setFocus();
    typeInto(window.makefilePage()->handle(), 'X');
    EXPECT_TRUE(window.button(IPHResultWindow::discardId).isEnabled());
    OrxScriptMessageBoxAnswer(IDNO);
    window.button(IPHResultWindow::keepId).click();
    pump();
    EXPECT_EQ(output.makefileText, before);
    // After No the edit is still pending: the text is untouched but the mark stays set.
    EXPECT_EQ(output.changed, 1);
  }
  {
    IPHResultWindow window(4070, &owner, &dezoviruGlobal, "", targets);
    window.makefilePage()->setFocus();
    typeInto(window.makefilePage()->handle(), 'Y');
    OrxScriptMessageBoxAnswer(IDYES);
    window.button(IPHResultWindow::keepId).click();
    pump();
  }
  // The text holds the second window's y but not the first one's x, which went away with its
  // window. The line ends are plain line feeds.
  EXPECT_EQ(output.makefileText.str(), "yall: prog\nprog: a.o\n\tgcc -o prog a.o\na.o: a.c\n");
  EXPECT_EQ(messageBoxTexts(), (std::vector<std::string>{resultText(11035), resultText(11035)}));
}

TEST_F(Results, DiscardAsksUnlessConfirmationsAreOff) {
  {
    IPHResultWindow window(4070, &owner, &dezoviruGlobal, "", targets);
    typeInto(window.makefilePage()->handle(), 'X');
    OrxScriptMessageBoxAnswer(IDYES);
    window.button(IPHResultWindow::discardId).click();
    pump();
    EXPECT_EQ(output.changed, 0);
  }
  dezoviruGlobal.preferences.noConfirm = 1;
  {
    IPHResultWindow window(4070, &owner, &dezoviruGlobal, "", targets);
    typeInto(window.makefilePage()->handle(), 'X');
    window.button(IPHResultWindow::discardId).click();
    pump();
  }
  // One box for two discards: the second window, with noConfirm set, raised none.
  EXPECT_EQ(messageBoxTexts(), std::vector<std::string>{resultText(11036)});
  EXPECT_EQ(output.makefileText.str().rfind("all: ", 0), 0u);
}

// The product is cut, not rounded: 7 * 6 * 1.3 = 54.6 gives 54, and 3 * 5 * 1.3 = 19.5 gives 19.
TEST(ResultWindowTabs, TheTabWidthIsCharactersTimesAverageWidthTimesOnePointThree) {
  struct Row {
    unsigned long length;
    long average;
    long width;
  };
  for (const Row &row : {Row{10, 7, 91}, Row{7, 6, 54}, Row{0, 9, 0}, Row{3, 5, 19}})
    EXPECT_EQ(IPHResultWindow::tabWidth(row.length, row.average), row.width) << row.length;
}

} // namespace
