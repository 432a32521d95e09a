// A program view's pages and locations: a source file that cannot be read
// is named by the user first, the page in front, reloading, the thread's
// location, and the breakpoint marks of a line.
#include "breakpoint_list.hpp"
#include "capability_script.hpp"
#include "debuggee_part.hpp"
#include "debuggee_process.hpp"
#include "debuggee_thread.hpp"
#include "model/program_view_dialog_fakes.hpp"
#include "model_fixture.hpp"
#include "part_view_set.hpp"
#include "program_view_window.hpp"
#include "reference_image.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "source_text_page.hpp"

#include <win32/gdi.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

class ViewPages : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    viewfakes::promptAnswers().clear();
    source_ = testPath("pages").string();
    std::ofstream out(source_);
    for (int i = 1; i <= 40; ++i)
      out << "  " << (10 + i) << "  LINE " << i << "\n";
    out.close();
    png_ = testPath("marks").string() + ".png";
    ASSERT_TRUE(tkfake::loadScript(std::string(kProcessScript) +
                                   "answer dbs_get_profileFile_name 0 \"\"\n"));
    process_ = std::make_unique<DebuggeeProcess>(*application_, 3).release();
    process_->addThread(std::make_unique<DebuggeeThread>(*process_, 1));
    process_->setCurrentThread(1);
    ASSERT_TRUE(tkfake::loadScript(capabilityWords() + helpFileAnswer("dbg.hlp") +
                                   "answer dbs_get_default_settings 0 0\n"
                                   "answer dbs_get_debug_engine_platform 0 6\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures());
    ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 5\n"
                                   "answer dbs_thrd_where_line 0 0 12\n"
                                   "answer dbs_mod_get_part_module 0 9\n"
                                   "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                   "answer dbs_part_name_from_id 0 \"P\"\n"
                                   "answer dbs_view_validity 0 1\n"
                                   "answer dbs_view_verify_attempted 0 1\n"
                                   "answer dbs_view_get_filename 0 \"main.c\" \"/src/main.c\"\n"
                                   "answer dbs_get_view_attrs 0 0\n"
                                   "conduit " +
                                   source_ +
                                   " 128\n"
                                   "answer dbs_view_get_no_lines 0 40\n"
                                   "answer dbs_view_get_lrecl 0 30\n"
                                   "answer dbs_view_get_preflen 0 4\n"));
    thread().state1 = thread().state2 = 0;
  }
  void TearDown() override {
    viewfakes::promptAnswers().clear();
    delete process_;
    control_->settingsManager.reset();
    std::filesystem::remove(source_);
    std::filesystem::remove(png_);
    std::filesystem::remove(png_ + ".py");
    ModelTest::TearDown();
  }
  DebuggeeThread &thread() { return *process_->findThread(1); }
  // The thread stops in part 5; its view, or null when none could be built.
  ProgramViewWindow *stop(const std::string &files = "1") {
    EXPECT_TRUE(tkfake::loadScript("answer dbs_view_query_src_file_indices 0 " + files + "\n"));
    thread().update();
    PartViewSet &set = thread().viewSetFor(process_->partFor(5));
    ProgramViewWindow::build(set, 1, &thread().locationCache(), nullptr);
    if (set.views().size() != 1)
      return nullptr;
    auto *view = dynamic_cast<ProgramViewWindow *>(set.views().begin()->second.get());
    pumpMessages();
    return view;
  }

  std::string source_, png_;
  DebuggeeProcess *process_ = nullptr;
};

TEST_F(ViewPages, AFileThatCannotBeReadIsNamedByTheUserAndVerifiedAgain) {
  ASSERT_TRUE(tkfake::loadScript("once dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_is_verified 0 1\n"));
  viewfakes::promptAnswers().push_back({false, "/elsewhere/main.c"});
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(fakes::count("promptForSourceFileName(main.c)"), 1u);
  EXPECT_EQ(callCount("dba_view_set_filename(handle=0, token=39, part=5, file=0, view=1, "
                      "name=\"/elsewhere/main.c\")"),
            1u);
  EXPECT_EQ(view->page(0)->control().layout().cursorLine, 12);
}

TEST_F(ViewPages, CancelSendsTheEmptyNameOnlyWhereTheFileAllowsIt) {
  // Attribute bit 0x04: the empty name is given and verified again.
  ASSERT_TRUE(tkfake::loadScript("once dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_is_verified 0 1\n"
                                 "once dbs_get_view_attrs 0 4\n"));
  viewfakes::promptAnswers().push_back({true, ""});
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
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"));
  viewfakes::promptAnswers().push_back({true, ""});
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

TEST_F(ViewPages, AnEmptyFileNameIsNeverAskedFor) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_get_filename 0 \"\" \"\"\n"));
  viewfakes::promptAnswers().push_back({false, "never.c"});
  EXPECT_EQ(stop(), nullptr);
  EXPECT_EQ(fakes::count("promptForSourceFileName("), 0u);
  EXPECT_EQ(callCount("dba_view_set_filename("), 0u);
}

TEST_F(ViewPages, ARenameReloadsTheCurrentFileOfEveryOpenView) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop("2");
  ASSERT_NE(view, nullptr);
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
  process_->breakpointList().takeChangedBreakpoints(0);
  EXPECT_EQ(view->lineBreakpointState(14, 0), 2);
  EXPECT_EQ(view->lineBreakpointState(15, 0), 1);
  EXPECT_EQ(view->lineBreakpointState(16, 0), 0);
  EXPECT_EQ(view->lineBreakpointState(14, 1), 0);
  process_->breakpointsChanged();
  pumpMessages();
  SourceTextControl &text = view->page(0)->control();
  ASSERT_TRUE(saveWindowImage(text.handle(), png_.c_str()));
  const SourceTextLayout &layout = text.layout();
  const auto at = [&](int line) {
    return "im.getpixel((" + std::to_string(layout.prefixRight - 2) + ", " +
           std::to_string(layout.rowOf(line).top + 1) + "))";
  };
  const ProgramViewSettings &settings = control_->settingsManager->programViewSettings(true);
  EXPECT_EQ(pillow(png_, {at(14), at(15), at(16)}),
            (std::vector<std::string>{pillowRGB(settings.colourPairs[7].background),
                                      pillowRGB(settings.colourPairs[4].background),
                                      pillowRGB(settings.colourPairs[6].background)}));
}

} // namespace
