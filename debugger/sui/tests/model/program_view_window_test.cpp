// The program view window: a thread's stop opens one on its own, showing the
// stopped part's source with the execution line painted.
#include "capability_script.hpp"
#include "debuggee_part.hpp"
#include "debuggee_process.hpp"
#include "debuggee_thread.hpp"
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

class ProgramViews : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    source_ = testPath("lines").string();
    std::ofstream out(source_);
    for (int i = 1; i <= 20; ++i)
      out << "     " << (i % 10) << " LINE " << i << " = A & B;\n";
    out.close();
    png_ = testPath("view").string() + ".png";
    // The thread starts where no part is known; the stop comes later.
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
    settings_ = &control_->settingsManager->programViewSettings(true);
    ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 5\n"
                                   "answer dbs_thrd_where_line 0 0 12\n"
                                   "answer dbs_mod_get_part_module 0 9\n"
                                   "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
                                   "answer dbs_part_name_from_id 0 \"P\"\n"
                                   "answer dbs_view_validity 0 1\n"
                                   "answer dbs_view_query_src_file_indices 0 1\n"
                                   "conduit " +
                                   source_ +
                                   " 128\n"
                                   "answer dbs_view_get_no_lines 0 20\n"
                                   "answer dbs_view_get_lrecl 0 60\n"
                                   "answer dbs_view_get_preflen 0 6\n"));
    PartViewSet::setViewBuilder(
        [](PartViewSet &set, uint16_t number, const std::map<uint16_t, ThreadViewLocation> *cache,
           const IRectangle *rect) { ProgramViewWindow::build(set, number, cache, rect); });
  }
  void TearDown() override {
    PartViewSet::setViewBuilder({});
    delete process_;
    control_->settingsManager.reset();
    std::filesystem::remove(source_);
    std::filesystem::remove(png_);
    std::filesystem::remove(png_ + ".py");
    ModelTest::TearDown();
  }
  DebuggeeThread &thread() { return *process_->findThread(1); }
  // The thread stops and shows where.
  ProgramViewWindow *stop() {
    thread().update();
    thread().showStopLocation();
    PartViewSet *set = thread().viewSet(5);
    if (set == nullptr || set->views().size() != 1)
      return nullptr;
    return dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
  }

  std::string source_, png_;
  ProgramViewSettings *settings_ = nullptr;
  DebuggeeProcess *process_ = nullptr;
};

TEST_F(ProgramViews, AStopOpensOneViewOfTheFirstOfferedKindAtTheStopLine) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->viewNumber(), 1);
  EXPECT_TRUE(view->isOpen());
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(view->title(), "Source: P") << "one file: no file name";
  EXPECT_EQ(PartViewSet::activeView(), view);
  ASSERT_NE(view->page(0), nullptr);
  EXPECT_EQ(view->page(0)->control().layout().cursorLine, 12);
  EXPECT_EQ(view->client(), view->page(0)->parent());
  // A second stop in the same part reuses the view.
  EXPECT_EQ(stop(), view);
}

TEST_F(ProgramViews, TheStoppedLineIsPaintedInTheExecutionColour) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  pumpMessages();
  SourceTextControl &control = view->page(0)->control();
  // The scripted thread is frozen; thawed, the line takes the execution
  // colour.
  EXPECT_TRUE(view->isThreadFrozen());
  thread().state1 = thread().state2 = 0;
  control.repaintText();
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  const SourceTextLayout &layout = control.layout();
  ASSERT_LE(layout.firstLine, 12);
  ASSERT_GE(layout.lastLine, 13);
  const int x = layout.textRight - 2;
  const auto at = [&](int line) {
    return "im.getpixel((" + std::to_string(x) + ", " + std::to_string(layout.rowOf(line).top + 1) +
           "))";
  };
  const std::vector<std::string> lines = pillow(png_, {at(12), at(13)});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], pillowRGB(settings_->colourPairs[5].background));
  EXPECT_EQ(lines[1], pillowRGB(settings_->colourPairs[1].background));
  // Frozen again, the same line takes pair 0's background.
  thread().state1 = 1;
  control.repaintText();
  pumpMessages();
  ASSERT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
  EXPECT_EQ(pillow(png_, {at(12)}),
            std::vector<std::string>{pillowRGB(settings_->colourPairs[0].background)});
}

TEST_F(ProgramViews, AViewWhoseSourceCannotBeVerifiedNeverJoinsItsSet) {
  // A file without a name is not asked about.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 0\n"
                                 "answer dbs_view_verify_attempted 0 1\n"
                                 "answer dbs_view_get_filename 0 \"\" \"\"\n"
                                 "answer dbs_get_view_attrs 0 0\n"));
  EXPECT_EQ(stop(), nullptr);
  PartViewSet *set = thread().viewSet(5);
  if (set != nullptr) {
    EXPECT_TRUE(set->views().empty());
  }
  EXPECT_EQ(PartViewSet::activeView(), nullptr);
}

TEST_F(ProgramViews, AFontChangeLaysTheCurrentPageOutAgain) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  const int32_t before = view->page(0)->control().layout().linePitch;
  view->setWindowFont(IFont("Courier", 20));
  EXPECT_EQ(view->font().pointSize(), 20);
  EXPECT_EQ(settings_->sourceFont.pointSize(), 20);
  EXPECT_GT(view->page(0)->control().layout().linePitch, before);
}

TEST_F(ProgramViews, WithSeveralFilesTheTitleNamesTheFileInFrontAndOnePageShows) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                 "answer dbs_view_query_src_file_indices 0 3\n"
                                 "answer dbs_view_get_filename 0 \"A.CBL\" \"/src/A.CBL\"\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sourceFileCount(), 3u);
  EXPECT_EQ(view->title(), "Source: P - A.CBL");
  view->showSourcePage(2);
  EXPECT_EQ(view->currentFileIndex(), 2u);
  ASSERT_NE(view->page(2), nullptr);
  EXPECT_TRUE(view->page(2)->isVisible());
  EXPECT_FALSE(view->page(0)->isVisible());
  EXPECT_EQ(view->page(2)->size(), view->client()->size()) << "the page in front fills the canvas";
}

TEST_F(ProgramViews, TheUserClosingTheFrameClosesTheViewOnlyWhenItIsReady) {
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"));
  ProgramViewWindow *view = stop();
  ASSERT_NE(view, nullptr);
  // Not ready: a beep, and the frame stays open.
  *view->readyFlag() = 0;
  const DWORD beeps = OrxMessageBeepCount();
  SendMessageA(view->handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(view->isOpen());
  EXPECT_TRUE(view->isVisible());
  // Ready: the view closes; its window lives on, hidden, until its set lets it go.
  *view->readyFlag() = 1;
  SendMessageA(view->handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(view->isOpen());
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(IsWindow(view->handle()));
}

} // namespace
