// A program view's find: the text its dialog starts with, the search the
// toolkit is asked for, and how a hit is selected and brought into view.
#include "capability_script.hpp"
#include "dialogs/dialog_manager.hpp"
#include "modal_driver.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "program_view_support.hpp"
#include "reference_image.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "view_process_setup.hpp"
#include "views/find_text_dialog.hpp"
#include "views/go_to_line_dialog.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Drives a real ProgramViewWindow over a 20-line file while scripted answers play the toolkit.
// SetUp stops thread 1, takes the one view built for part 5 and shrinks it so that some lines and
// columns lie outside it. A test then scripts a hit, searches through the view or the faked find
// dialog, and compares the recorded toolkit calls with the control's selection, cursor and scroll
// position. The go-to-line tests run the real dialog in a scripted modal loop.
class OneFileView : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    source_ = testPath("lines").string();
    writeSourceLines(source_, "LINE", " = A & B;");
    process_ = startViewProcess(*application_, *control_);
    // A failed check inside startViewProcess does not end SetUp by itself, so it is tested for
    // here, before process_ is used.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(
        tkfake::loadScript(onePartScript(source_, 2) + "answer dbs_view_is_verified 0 1\n"));
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    useProgramViewWindows();
    DebuggeeThread &thread = *process_->findThread(1);
    thread.update();
    thread.showStopLocation();
    PartViewSet *set = thread.viewSet(5);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->views().size(), 1u);
    view_ = dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
    ASSERT_NE(view_, nullptr);
    // Rows for lines 1 to about 8, and 30 columns of the 54 after the prefix.
    view_->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(420, 200)));
    pumpMessages();
    ASSERT_LT(text().layout().lastLine, 15);
    ASSERT_LT(text().layout().lastColumn, 45);
  }
  void TearDown() override {
    // The handler set by userSearches captures this, so it must not outlive the fixture.
    fakes::settings().findDialog = nullptr;
    forgetProgramViewWindows();
    // The process goes first, while the settings manager and the source file still exist.
    delete process_;
    control_->settingsManager.reset();
    std::filesystem::remove(source_);
    ModelTest::TearDown();
  }
  SourceTextControl &text() { return view_->page(0)->control(); }
  DialogManager &dialogs() { return *control_->dialogManager(); }
  // The toolkit finds the text at LINE, COLUMN (from 1 after the prefix).
  static void hitAt(int line, int column) {
    ASSERT_TRUE(tkfake::loadScript("once dba_view_search_hit 0 " + std::to_string(line) + " " +
                                   std::to_string(column) + "\n"));
  }
  // The user confirms TEXT in the find dialog; the view answers as it finds.
  void userSearches(const std::string &typed) {
    // The text is captured by value because the handler runs later, when openFindDialog is called,
    // and again at each further opening.
    fakes::settings().findDialog = [this, typed](DialogManager &manager, IWindow *owner) {
      manager.viewDialogText = typed;
      // release gives the string away with the event, so nothing here deletes it. The view's
      // result is in answer before the handler returns: 0 for a hit.
      answer = owner->sendEvent(
          FindTextDialog::findEvent,
          reinterpret_cast<unsigned long>(std::make_unique<std::string>(typed).release()), 0);
    };
  }
  static size_t searchesFrom(int line, int column, const std::string &pattern) {
    // The closing quote after the pattern keeps a longer pattern with the same beginning from
    // matching. The last line is fixed at 20, the length of the file.
    const std::string wanted = "record={start_line=" + std::to_string(line) +
                               ", start_column=" + std::to_string(column) +
                               ", last_line=20, pattern=\"" + pattern + "\"";
    size_t n = 0;
    for (const std::string &call : tkfake::calls())
      if (call.rfind("dba_view_search_via_conduit", 0) == 0 &&
          call.find(wanted) != std::string::npos)
        ++n;
    return n;
  }

  std::string source_;
  DebuggeeProcess *process_ = nullptr;
  ProgramViewWindow *view_ = nullptr;
  // A find gives 0 for a hit and 1 for none, so -1 shows that no search was answered.
  long answer = -1;
};

TEST_F(OneFileView, AResizedFrameLaysItsPageOutAgain) {
  const int32_t rows = text().layout().lastLine - text().layout().firstLine;
  const ISize page = view_->page(0)->size();
  view_->moveSizeTo(IRectangle(IPoint(0, 0), IPoint(420, 300)));
  pumpMessages();
  EXPECT_GT(view_->page(0)->size().height(), page.height());
  EXPECT_GT(text().layout().lastLine - text().layout().firstLine, rows);
  // The text control and the horizontal scroll bar together must fill the page's height exactly.
  EXPECT_EQ(text().size().height() + GetSystemMetrics(SM_CYHSCROLL),
            view_->page(0)->size().height());
}

TEST_F(OneFileView, GoingToALineClampsItAndScrollsItIntoView) {
  view_->goToLine(0);
  EXPECT_EQ(text().layout().cursorLine, 1);
  EXPECT_EQ(text().layout().firstLine, 1);
  view_->goToLine(17);
  EXPECT_EQ(text().layout().cursorLine, 17);
  EXPECT_TRUE(text().layout().lineVisible(17));
  // The scroll box moves in units of verticalScale lines, so the first line is divided by it.
  EXPECT_EQ(view_->page(0)->verticalBar().scrollBoxPosition(),
            text().layout().firstLine / view_->page(0)->verticalScale());
  view_->goToLine(500);
  EXPECT_EQ(text().layout().cursorLine, 20);
}

TEST_F(OneFileView, TheFirstFindStartsEmptyUnlessAnEarlierViewSearched) {
  EXPECT_FALSE(view_->findText().has_value());
  view_->openFindDialog();
  EXPECT_EQ(fakes::count("openProgramViewDialog16420(,1)"), 1u);
  // The dialog left empty: the view has no find text again, Find next beeps.
  EXPECT_FALSE(view_->findText().has_value());
  // The beep counter is not reset between tests here, so only the difference is compared.
  const DWORD beeps = OrxMessageBeepCount();
  view_->findNext();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // Another view searched for "A &": this one starts with that text.
  dialogs().viewDialogText = "A &";
  view_->openFindDialog();
  EXPECT_EQ(fakes::count("openProgramViewDialog16420(A &,1)"), 1u);
  EXPECT_EQ(view_->findText(), "A &");
}

TEST_F(OneFileView, AHitIsSelectedAndFindNextSearchesFromTheColumnAfterIt) {
  userSearches("LINE");
  hitAt(4, 2);
  view_->openFindDialog();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(searchesFrom(2, 1, "LINE"), 1u) << "from the cursor line, no selection";
  EXPECT_EQ(text().selectionLine, 4);
  // The control counts its columns with the prefix included: the hit at column 2 after the prefix
  // becomes 8, and the four characters of LINE end at 12, one past the last of them.
  EXPECT_EQ(text().selectionStart, 8);
  EXPECT_EQ(text().selectionEnd, 12);
  EXPECT_EQ(text().selectionText, "LINE");
  EXPECT_EQ(text().layout().cursorLine, 4);
  EXPECT_TRUE(view_->menuBar()->isItemEnabled(ProgramViewWindow::findNextItem));
  hitAt(5, 2);
  view_->findNext();
  pumpMessages();
  EXPECT_EQ(searchesFrom(4, 3, "LINE"), 1u) << "one column after the hit";
  EXPECT_EQ(text().selectionLine, 5);
}

TEST_F(OneFileView, AHitOnAVisibleRowKeepsTheRowsAndOneBelowThemScrolls) {
  userSearches("LINE");
  const int32_t first = text().layout().firstLine, last = text().layout().lastLine;
  // The last visible row is the edge case: it still counts as visible, so nothing may scroll.
  hitAt(last, 2);
  view_->openFindDialog();
  EXPECT_EQ(text().layout().firstLine, first);
  hitAt(18, 2);
  view_->findNext();
  pumpMessages();
  EXPECT_TRUE(text().layout().lineVisible(18));
  EXPECT_GT(text().layout().firstLine, first);
  EXPECT_EQ(view_->page(0)->verticalBar().scrollBoxPosition(),
            text().layout().firstLine / view_->page(0)->verticalScale());
}

TEST_F(OneFileView, AHitBeyondTheVisibleColumnsScrollsUntilAllOfItShows) {
  userSearches("A & B;");
  const int32_t firstColumn = text().layout().firstColumn;
  // Four columns past the right edge, with the prefix taken off because hitAt counts after it. If
  // lastColumn were 40 and the prefix 6, the hit would be at column 38.
  const int32_t column = text().layout().lastColumn + 4 - text().layout().prefixLength;
  hitAt(3, column);
  view_->openFindDialog();
  const SourceTextLayout &layout = text().layout();
  EXPECT_GT(layout.firstColumn, firstColumn);
  EXPECT_LE(layout.firstColumn, column - 1);
  // The six characters of the text cover column to column + 5, so both ends have to be in view.
  EXPECT_GE(layout.lastColumn, column + 5);
  EXPECT_EQ(view_->page(0)->horizontalBar().scrollBoxPosition(),
            layout.firstColumn / view_->page(0)->horizontalScale());
}

TEST_F(OneFileView, AMissOrAnOutstandingRequestChangesNothingButTheSelection) {
  userSearches("LINE");
  hitAt(3, 2);
  view_->openFindDialog();
  ASSERT_EQ(text().selectionLine, 3);
  const int32_t cursor = text().layout().cursorLine, first = text().layout().firstLine;
  // No hit scripted: the toolkit finds nothing.
  long result = 0;
  // The return value is true even on a miss; the miss shows only in result, which becomes 1.
  EXPECT_TRUE(view_->onFind("NOWHERE", false, result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text().selectionLine, -1);
  EXPECT_EQ(text().layout().cursorLine, cursor);
  EXPECT_EQ(text().layout().firstLine, first);
  // While a request is outstanding the search is not sent.
  control_->requestPending = 1;
  // A hit is ready, so the result of 1 below comes from the search being held back and not from a
  // miss.
  hitAt(9, 2);
  const size_t searches = callCount("dba_view_search_via_conduit");
  EXPECT_TRUE(view_->onFind("LINE", false, result));
  control_->requestPending = 0;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(callCount("dba_view_search_via_conduit"), searches);
  // The text is remembered although the search was not sent.
  EXPECT_EQ(view_->findText(), "LINE");
}

TEST_F(OneFileView, FindSelectionSearchesTheSelectedTextFromItsLine) {
  text().selectionLine = 6;
  text().selectionStart = 8;
  text().selectionEnd = 12;
  text().makeSelectionText();
  ASSERT_EQ(text().selectionText, "LINE");
  hitAt(7, 2);
  view_->findSelection();
  pumpMessages();
  // The selection at 8 is column 2 after the prefix, so the search starts at 3; from column 2 it
  // would find the selected text itself again.
  EXPECT_EQ(searchesFrom(6, 3, "LINE"), 1u);
  EXPECT_EQ(text().selectionLine, 7);
}

TEST_F(OneFileView, OkOnTheGoToLineDialogMovesTheViewToTheLineItReads) {
  modal::start();
  struct Case {
    const char *number;
    int32_t line;
  };
  // An empty field asks for line 0, which the control clamps to its first.
  for (const Case c : {Case{"17", 17}, Case{"", 1}, Case{"900", 20}, Case{"12ab", 12}}) {
    bool closed = false;
    modal::driver() = [&](HWND window) {
      modal::command(window, DebuggerDialog::okId);
      // FALSE means that the loop had already ended, so OK closed the dialog. Had it stayed open,
      // this call would end the loop and the test would fail instead of hanging.
      closed = OrxEndModal(window, 2) == FALSE;
      return ORX_MODAL_PENDING;
    };
    // The constructor runs the modal loop, so the driver has done its work by the next statement.
    GoToLineDialog dialog(IWindow::desktopWindow(), view_, c.number, *control_->dialogManager_);
    EXPECT_TRUE(closed) << c.number;
    EXPECT_EQ(text().layout().cursorLine, c.line) << c.number;
    EXPECT_TRUE(text().layout().lineVisible(c.line)) << c.number;
    EXPECT_EQ(view_->page(0)->verticalBar().scrollBoxPosition(),
              text().layout().firstLine / view_->page(0)->verticalScale())
        << c.number;
  }
  EXPECT_EQ(callCount("dba_bkpt_set("), 0u) << "OK sets no breakpoint";
  // The driver refers to a local of the loop above, so the modal script is taken out before
  // another dialog can run it.
  OrxSetModalScript(nullptr, nullptr);
}

TEST_F(OneFileView, TheBreakpointButtonStaysOpenOnALineWhereNoBreakpointCanBeSet) {
  modal::start();
  // The engine refuses the first breakpoint and takes the next.
  ASSERT_TRUE(tkfake::loadScript("call dba_bkpt_set done=255\n"));
  struct Case {
    const char *number;
    bool staysOpen;
  };
  size_t sets = 0;
  for (const Case c : {Case{"12", true}, Case{"14", false}}) {
    bool open = false;
    modal::driver() = [&](HWND window) {
      modal::command(window, GoToLineDialog::breakpointId);
      // Ending the loop succeeds only while the dialog has not closed.
      open = OrxEndModal(window, 2) != FALSE;
      return ORX_MODAL_PENDING;
    };
    // The driver ends the loop itself when the breakpoint was refused, so construction returns in
    // both cases and the dialog's field can still be read.
    GoToLineDialog dialog(IWindow::desktopWindow(), view_, c.number, *control_->dialogManager_);
    EXPECT_EQ(open, c.staysOpen) << c.number;
    EXPECT_EQ(dialog.numberField().text(), c.number);
    // Either way the view went to the line and one breakpoint was asked for.
    EXPECT_EQ(text().layout().cursorLine, GoToLineDialog::lineNumber(c.number));
    EXPECT_EQ(callCount("dba_bkpt_set("), ++sets) << c.number;
  }
  // Every thread, the view's part 5, its file 0 and view 1, line 12.
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=5, line=0, view=1, "
                      "word=12, type=0"),
            1u);
  OrxSetModalScript(nullptr, nullptr);
}

} // namespace
