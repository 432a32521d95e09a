// The program view's switch between the notebook of its source files and
// the single-cell canvas.
#include "model/program_view_fixture.hpp"

#include <imenu.hpp>
#include <inotebk.hpp>
#include <iwindow_dump.hpp>

#include <string>
#include <vector>

namespace {

// Drives a program view over three source files through the notebook menu command, the command
// that restores the default settings, and a page turn that is refused. The fixture opens the view
// on the single-cell canvas, and each test turns the notebook on itself with handleCommand(). The
// tests then compare the window, its menu mark and the session's settings record, which have to
// change together. Engine answers come from the fake toolkit's script, where a later answer
// replaces an earlier one.
class ViewNotebook : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i)
      lines.push_back("LINE " + std::to_string(i));
    start(lines, 0, 40);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_general_functions", 1u << 26}}) +
                                   "answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_why 0 0 0\n"));
    // The snapshot is taken after the script is loaded and before stop(), so that the view is
    // built with bit 26 of the general functions on.
    control_->engineFeatures_->takeCapabilitySnapshot();
    // The setting is read when the view opens, so it has to be 0 before stop(); with 1, three
    // files would open on a notebook and the null check below would fail.
    settings().notebookDefault = 0;
    view_ = stop(1, "3");
    ASSERT_NE(view_, nullptr);
    ASSERT_EQ(view_->notebook(), nullptr);
  }
  int32_t cursor(uint32_t file) { return view_->page(file)->control().layout().cursorLine; }
  ProgramViewWindow *view_ = nullptr;
};

TEST_F(ViewNotebook, SwitchingBackAndForthKeepsEveryFilesCursorLine) {
  view_->page(0)->control().moveCursorTo(7, true, false);
  ASSERT_TRUE(view_->showSourcePage(2));
  view_->page(2)->control().moveCursorTo(15, true, false);
  ASSERT_EQ(cursor(0), 7);

  EXPECT_TRUE(view_->handleCommand(ProgramViewWindow::notebookItem));
  ASSERT_NE(view_->notebook(), nullptr);
  EXPECT_EQ(view_->client(), view_->notebook());
  EXPECT_EQ(view_->notebookFlag(), 1u);
  EXPECT_TRUE(view_->menuBar()->isItemChecked(ProgramViewWindow::notebookItem));
  EXPECT_EQ(settings().notebookDefault, 1);
  EXPECT_EQ(view_->notebook()->totalPages(), 3u);
  for (uint32_t file = 0; file < 3; ++file)
    EXPECT_EQ(view_->page(file)->parent(), view_->notebook()) << file;
  EXPECT_EQ(view_->currentFileIndex(), 2u);
  EXPECT_EQ(view_->notebook()->window(view_->notebook()->topPage()), view_->page(2));
  EXPECT_EQ(cursor(0), 7);
  EXPECT_EQ(cursor(2), 15);
  EXPECT_NE(OrxDumpWindowTree(view_->handle(), true).find("id=26500"), std::string::npos);

  EXPECT_TRUE(view_->handleCommand(ProgramViewWindow::notebookItem));
  EXPECT_EQ(view_->notebook(), nullptr);
  EXPECT_EQ(view_->notebookFlag(), 0u);
  EXPECT_FALSE(view_->menuBar()->isItemChecked(ProgramViewWindow::notebookItem));
  EXPECT_EQ(settings().notebookDefault, 0);
  ASSERT_NE(view_->client(), nullptr);
  EXPECT_EQ(view_->client()->id(), ProgramViewWindow::canvasId);
  // Only the current file's page shows; the others wait hidden on the canvas.
  for (uint32_t file = 0; file < 3; ++file) {
    EXPECT_EQ(view_->page(file)->parent(), view_->client()) << file;
    EXPECT_EQ(view_->page(file)->isVisible(), file == 2) << file;
  }
  EXPECT_EQ(cursor(0), 7);
  EXPECT_EQ(cursor(2), 15);
  const std::string tree = OrxDumpWindowTree(view_->handle(), true);
  EXPECT_EQ(tree.find("id=26500"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("id=9999"), std::string::npos) << "no placeholder is left\n" << tree;
}

TEST_F(ViewNotebook, RestoringTheDefaultsTakesTheViewAndTheSessionsSettingsBackToThem) {
  ASSERT_TRUE(view_->handleCommand(ProgramViewWindow::notebookItem));
  ASSERT_NE(view_->notebook(), nullptr);
  view_->setColorPair(2, {IColor::fromRGBLong(0x123456), IColor::fromRGBLong(0x654321)}, true);
  view_->hideToolBar(0, 1);
  view_->turnInfoAreaOff(1);
  view_->turnFlyOverHelpOff(1);
  settings().findOption = 1;
  settings().automaticEntryBreakpoints = 1;
  // The call log is emptied here so that the count at the end covers the restoring command alone.
  fakes::calls().clear();

  EXPECT_TRUE(view_->handleCommand(2613));
  const ProgramViewSettings defaults(true);
  EXPECT_EQ(view_->notebook(), nullptr) << "the defaults have no notebook";
  for (int i = 0; i < ProgramViewSettings::pairCount; ++i)
    EXPECT_EQ(view_->colourPair(i), defaults.colourPairs[static_cast<size_t>(i)]) << i;
  EXPECT_NE(view_->toolBar(), nullptr);
  EXPECT_NE(view_->infoArea(), nullptr);
  EXPECT_EQ(view_->flyOverHelpFlag(), 1u);
  EXPECT_EQ(view_->rect(), defaults.windowRect);
  // The whole record is compared as well, which covers findOption and automaticEntryBreakpoints,
  // set above and not looked at singly.
  EXPECT_TRUE(settings() == defaults);
  EXPECT_EQ(callCount("dba_bkpt_set_"), 0u) << "the engine keeps its options";
}

TEST_F(ViewNotebook, APageWhoseFileCannotBeFoundIsRefusedWithAWarningAfterAskingTheUser) {
  ASSERT_TRUE(view_->handleCommand(ProgramViewWindow::notebookItem));
  INotebook &book = *view_->notebook();
  const unsigned long shown = book.topPage();
  ASSERT_EQ(view_->currentFileIndex(), 0u);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"));
  // True with an empty name is the user's Cancel, so no new file is verified and the turn fails.
  fakes::settings().promptAnswers.push_back({true, ""});
  const size_t before = boxes().size();
  book.turnToPage(book.lastPage());
  EXPECT_EQ(fakes::count("promptForSourceFileName("), 1u);
  EXPECT_EQ(boxes().size(), before + 1) << "warning 17601";
  EXPECT_EQ(book.topPage(), shown);
  EXPECT_EQ(view_->currentFileIndex(), 0u);
}

} // namespace
