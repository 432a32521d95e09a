// A program view's pages and locations: a source file that cannot be read
// is named by the user first, the page in front, reloading, the thread's
// location, and the breakpoint marks of a line.
#include "model/breakpoint_list.hpp"
#include "model/program_view_fixture.hpp"
#include "reference_image.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Runs a program view through its source pages: verifying a file, asking the user for another
// name, bringing a page in front, reloading, and marking breakpoint lines. Each test scripts the
// engine's answers first and then calls stop(), because opening the view already verifies its
// first file. A "once" answer is used up before the standing answer for the same call, which is
// how one check fails and the next one succeeds. Results are read from the view, from the log of
// engine calls and, for colours, from a saved image.
class ViewPages : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
      lines.push_back("  " + std::to_string(10 + i) + "  LINE " + std::to_string(i));
    start(lines, 4, 30);
    png_ = testPath("marks").string() + ".png";
  }
  void TearDown() override {
    std::filesystem::remove(png_);
    std::filesystem::remove(png_ + ".py");
    ProgramViewTest::TearDown();
  }
  ProgramViewWindow *stop(const std::string &files = "1") {
    // The base function is hidden by this one of the same name, so the call has to be qualified;
    // the thread number is fixed at 1 and files is the count of source files as text.
    return ProgramViewTest::stop(1, files);
  }

  std::string png_;
};

TEST_F(ViewPages, AFileThatCannotBeReadIsNamedByTheUserAndVerifiedAgain) {
  ASSERT_TRUE(tkfake::loadScript("once dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_is_verified 0 1\n"));
  fakes::settings().promptAnswers.push_back({false, "/elsewhere/main.c"});
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(fakes::count("promptForSourceFileName(main.c)"), 1u);
  EXPECT_EQ(callCount("dba_view_set_filename(handle=0, token=39, part=5, file=0, view=1, "
                      "name=\"/elsewhere/main.c\")"),
            1u);
  // The cursor is at the stop line, so opening went on as usual once the new name was verified.
  EXPECT_EQ(view->page(0)->control().layout().cursorLine, 12);
}

TEST_F(ViewPages, CancelSendsTheEmptyNameOnlyWhereTheFileAllowsIt) {
  // Attribute bit 0x04: the empty name is given and verified again.
  ASSERT_TRUE(tkfake::loadScript("once dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_is_verified 0 1\n"
                                 "once dbs_get_view_attrs 0 4\n"));
  // Cancel is true with an empty name. Attribute value 4 has the bit set, so the empty name goes
  // to the engine, the second check succeeds and the view opens.
  fakes::settings().promptAnswers.push_back({true, ""});
  EXPECT_NE(stop(), nullptr);
  EXPECT_EQ(callCount("dba_view_set_filename(handle=0, token=39, part=5, file=0, view=1, "
                      "name=\"\")"),
            1u);
}

TEST_F(ViewPages, CancelWithoutTheAttributeKeepsThePreviousPage) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop("2");
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->sourceFileCount(), 2u);
  // The view is open by now, so this failure meets only the turn to file 1. This test scripts no
  // attribute, so Cancel sends no name and page 0 stays in front.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"));
  fakes::settings().promptAnswers.push_back({true, ""});
  EXPECT_FALSE(view->showSourcePage(1));
  EXPECT_EQ(view->currentFileIndex(), 0u);
  EXPECT_TRUE(view->page(0)->isVisible());
  EXPECT_EQ(callCount("dba_view_set_filename("), 0u);
  // Readable again, file 1 comes in front and file 0's page is hidden.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  EXPECT_TRUE(view->showSourcePage(1));
  EXPECT_EQ(view->currentFileIndex(), 1u);
  EXPECT_FALSE(view->page(0)->isVisible());
  EXPECT_TRUE(view->page(1)->isVisible());
  EXPECT_EQ(view->title().substr(view->title().size() - 9), " - main.c");
}

TEST_F(ViewPages, AFileNameBringsTheFirstPageOfThatNameInFront) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop("2");
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->showSourcePage(1));
  // No page of that name: nothing happens.
  view->showSourceFileNamed("other.c");
  EXPECT_EQ(view->currentFileIndex(), 1u);
  // Both files are called main.c: the first in order is chosen.
  view->showSourceFileNamed("main.c");
  EXPECT_EQ(view->currentFileIndex(), 0u);
  EXPECT_TRUE(view->page(0)->isVisible());
}

TEST_F(ViewPages, AnEmptyFileNameIsNeverAskedFor) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_get_filename 0 \"\" \"\"\n"));
  fakes::settings().promptAnswers.push_back({false, "never.c"});
  EXPECT_EQ(stop(), nullptr);
  EXPECT_EQ(fakes::count("promptForSourceFileName("), 0u);
  EXPECT_EQ(callCount("dba_view_set_filename("), 0u);
}

TEST_F(ViewPages, ARenameReloadsTheCurrentFileOfEveryOpenView) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop("2");
  ASSERT_NE(view, nullptr);
  // Opening the view fetched text too, so the reload is counted as a difference from here.
  const size_t fetches = callCount("dba_view_get_text(");
  // Not the current file: nothing.
  view->reloadSourceFile(1);
  EXPECT_EQ(callCount("dba_view_get_text("), fetches);
  EXPECT_TRUE(view->renameSourceFile("/new/main.c"));
  EXPECT_EQ(callCount("dba_view_set_filename(handle=0, token=39, part=5, file=0, view=1, "
                      "name=\"/new/main.c\")"),
            1u);
  EXPECT_EQ(callCount("dba_view_get_text("), fetches + 1);
  // Refused by the engine: no reload.
  ASSERT_TRUE(tkfake::loadScript("call dba_view_set_filename done=8\n"));
  EXPECT_FALSE(view->renameSourceFile("/bad/main.c"));
  EXPECT_EQ(callCount("dba_view_get_text("), fetches + 1);
}

TEST_F(ViewPages, TheThreadStoppedElsewhereShowsTheFirstFileFromItsStart) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  SourceTextControl &text = view->page(0)->control();
  text.moveCursorTo(30, true, false);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 6\n"));
  // The view shows part 5; the thread has to read its new part, 6, before the view is asked for
  // the location.
  thread().update();
  EXPECT_TRUE(view->showLocation(nullptr, false));
  EXPECT_EQ(text.layout().cursorLine, 1);
  EXPECT_EQ(text.layout().firstLine, 1);
}

TEST_F(ViewPages, BreakpointLinesArePaintedInTheirPrefixColours) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  // Line 14 has an enabled breakpoint, line 15 a disabled one.
  ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 5 16384\n"
                                 "once dbs_bkpt_get_next_changed 0 6 16384\n"
                                 "once dbs_bkpt_get_next_changed 0 0 0\n"
                                 "once dbs_bkpt_query_params 0 5 0 0 1 5 0 1 14\n"
                                 "once dbs_bkpt_query_params 0 6 1 0 0 5 0 1 15\n"));
  process_->breakpointList()->takeChangedBreakpoints(0);
  EXPECT_EQ(view->lineBreakpointState(14, 0), 2);
  EXPECT_EQ(view->lineBreakpointState(15, 0), 1);
  EXPECT_EQ(view->lineBreakpointState(16, 0), 0);
  EXPECT_EQ(view->lineBreakpointState(14, 1), 0);
  // The states above are already answered from the list. The picture also needs this notice to the
  // process, and the queued painting has to run before the image is saved.
  process_->breakpointsChanged();
  pumpMessages();
  SourceTextControl &text = view->page(0)->control();
  ASSERT_TRUE(saveWindowImage(text.handle(), png_.c_str()));
  const SourceTextLayout &layout = text.layout();
  const auto at = [&](int line) {
    return "im.getpixel((" + std::to_string(layout.prefixRight - 2) + ", " +
           std::to_string(layout.rowOf(line).top + 1) + "))";
  };
  const ProgramViewSettings &pairs = settings();
  EXPECT_EQ(pillow(png_, {at(14), at(15), at(16)}),
            (std::vector<std::string>{pillowRGB(pairs.colourPairs[7].background),
                                      pillowRGB(pairs.colourPairs[4].background),
                                      pillowRGB(pairs.colourPairs[6].background)}));
}

} // namespace
