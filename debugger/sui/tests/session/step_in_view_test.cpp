// A step chosen in a program view, from the session's start to the
// repainted execution line: the real control object, window core and model
// on the fake toolkit.
#include "capability_script.hpp"
#include "model/application.hpp"
#include "model/debuggee_process.hpp"
#include "model/debuggee_thread.hpp"
#include "model/part_view_set.hpp"
#include "program_view_support.hpp"
#include "reference_image.hpp"
#include "services/ui_events.hpp"
#include "settings/program_view_settings.hpp"
#include "settings/settings_manager.hpp"
#include "sui_fixture.hpp"
#include "views/program_view_window.hpp"
#include "views/source_text_page.hpp"

#include <imenu.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kPartsBit = 1u << 31, kModulesBit = 1u << 20, kThreadsBit = 1u << 29;
constexpr uint32_t kStepKind2Bit = 1u << 30; // run options

class StepInView : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    // The profile an earlier session saved would place and hide the views: none yet.
    std::filesystem::remove_all(std::filesystem::path(std::getenv("ORX_CONFIG_DIR")) / "dprofile");
    source_ = testPath("steps").string();
    writeSourceLines(source_, "STATEMENT", ";");
    png_ = testPath("step").string() + ".png";
    useProgramViewWindows();
  }
  void TearDown() override {
    application_.reset();
    fakes::sessionWindows().model = nullptr;
    forgetProgramViewWindows();
    std::filesystem::remove(source_);
    std::filesystem::remove(png_);
    std::filesystem::remove(png_ + ".py");
    ControlTest::TearDown();
  }

  // One walk of the thread change list: thread 1 with CHANGE.
  static std::string threadWalk(int change) {
    return "once dbs_thrd_get_next_changed 0 1 " + std::to_string(change) +
           "\nonce dbs_thrd_get_next_changed 0 0 0\n";
  }

  // The session starts: the program is prepared (a process with thread 1,
  // stopped nowhere yet) and started; the start's reply stops thread 1 in
  // part 5 at line 12.
  void startSession() {
    make({"prog"});
    // The session keeps this Application and runs its replies for real.
    fakes::settings().createApplications = false;
    fakes::settings().realReplies = true;
    // The replies' processes and threads reach the real model.
    model_ = makeSessionWindows(*control_);
    fakes::sessionWindows().model = model_.get();
    application_ = std::make_unique<DebuggeeApplication>(control_->services());
    application_->keepProgram = 1;
    const std::string loaded = std::to_string(kPartsBit | kModulesBit | kThreadsBit);
    const std::string threads = std::to_string(kThreadsBit);
    ASSERT_TRUE(tkfake::loadScript(
        capabilityWords({{"cms_fct_run_options", kStepKind2Bit}}) + helpFileAnswer() +
        "answer dbs_get_debug_engine_platform 0 6\n"
        "answer dbs_bkpt_query_autoset_entry 0 1\n"
        "answer dbs_bkpt_query_date 0 1\n"
        "answer dbs_get_default_settings 0 0\n"
        "answer dbs_get_program_name 0 \"prog\"\n"
        "answer dbs_get_profileFile_name 0 \"\"\n"
        "answer dbs_get_process_id 0 3\n"
        "answer dbs_why 0 1 0\n"
        "answer dbs_view_query_number 0 1\n"
        "answer dbs_view_get_name 0 \"Source\"\n"
        "answer dbs_view_get_class 0 1\n"
        "answer dbs_view_get_attrs 0 128\n"
        "answer dbs_thrd_get_info 0 0 0 0 0\n"
        "answer dbs_mod_get_next_changed 0 0 0 0\n"
        "answer dbs_part_get_next_changed 0 0 0 0\n"
        // The level's and the initialization's replies change nothing; the
        // prepare's brings the process, its modules and parts, thread 1.
        "once dbs_get_status 0 0 0\n"
        "once dbs_get_status 0 0 0\n"
        "once dbs_get_status 0 0 " +
        loaded + "\n" + threadWalk(2) +
        "once dbs_thrd_where_part 0 0\n"
        // The start's reply: thread 1 changed, then shown where it stopped.
        "answer dbs_get_status 0 0 " +
        threads + "\n" + threadWalk(4) + threadWalk(4) +
        "answer dbs_thrd_where_part 0 5\n"
        "answer dbs_thrd_where_line 0 12 0\n"
        "answer dbs_bkpt_get_stopped_bpids 0\n"
        "answer dbs_view_get_filename 0 \"P.C\" \"/src/P.C\"\n"
        "answer dbs_mod_get_part_module 0 9\n"
        "answer dbs_mod_get_module_designation 0 \"LIB.DLL\"\n"
        "answer dbs_part_name_from_id 0 \"P\"\n"
        "answer dbs_view_validity 0 1\n"
        "answer dbs_view_is_verified 0 1\n"
        "answer dbs_view_query_src_file_indices 0 1\n"
        "conduit " +
        source_ +
        " 128\n"
        "answer dbs_view_get_no_lines 0 20\n"
        "answer dbs_view_get_lrecl 0 60\n"
        "answer dbs_view_get_preflen 0 6\n"));
    control_->startSession();
    pumpMessages();
  }

  ProgramViewWindow *view() const {
    DebuggeeProcess *process = application_->process(0);
    DebuggeeThread *thread = process != nullptr ? process->findThread(1) : nullptr;
    PartViewSet *set = thread != nullptr ? thread->viewSet(5) : nullptr;
    if (set == nullptr || set->views().size() != 1)
      return nullptr;
    return dynamic_cast<ProgramViewWindow *>(set->views().begin()->second.get());
  }

  // The text-area background of LINE's row in the saved image.
  std::vector<std::string> rowColours(SourceTextControl &control,
                                      std::initializer_list<int> lines) {
    pumpMessages();
    EXPECT_TRUE(saveWindowImage(control.handle(), png_.c_str()));
    const SourceTextLayout &layout = control.layout();
    std::vector<std::string> points;
    for (const int line : lines)
      points.push_back("im.getpixel((" + std::to_string(layout.textRight - 2) + ", " +
                       std::to_string(layout.rowOf(line).top + 1) + "))");
    return pillow(png_, points);
  }

  std::unique_ptr<DebuggeeApplication> application_;
  std::unique_ptr<SessionWindows> model_;
  std::string source_, png_;
};

TEST_F(StepInView, AStepChosenInTheViewRepaintsTheExecutionLine) {
  startSession();
  ProgramViewWindow *shown = view();
  ASSERT_NE(shown, nullptr) << "the stop opens a program view on its own";
  SourceTextControl &control = shown->page(0)->control();
  const ProgramViewSettings &settings = control_->settingsManager->programViewSettings(true);
  const std::string execution = pillowRGB(settings.colourPairs[5].background);
  const std::string plain = pillowRGB(settings.colourPairs[1].background);
  ASSERT_EQ(rowColours(control, {12, 13}), (std::vector<std::string>{execution, plain}));

  // The step: command 2501 of the view, event 1065, dba_step and its
  // reply, which stops the thread at line 13.
  ASSERT_TRUE(
      tkfake::loadScript("answer dbs_thrd_where_line 0 13 0\n" + threadWalk(4) + threadWalk(4)));
  const size_t before = tkfake::calls().size();
  SendMessageA(shown->handle(), WM_COMMAND, 2501, 0);
  MSG posted;
  ASSERT_TRUE(
      PeekMessageA(&posted, control_->handle(), UIEV_STEP_KIND2, UIEV_STEP_KIND2, PM_NOREMOVE));
  EXPECT_EQ(posted.wParam, 1u);
  EXPECT_EQ(posted.lParam, 1) << "the view's view number";
  pumpMessages();
  std::vector<std::string> sent;
  const std::vector<std::string> calls = tkfake::calls();
  for (size_t i = before; i < calls.size(); ++i)
    if (calls[i].rfind("dba_step(", 0) == 0)
      sent.push_back(calls[i]);
  EXPECT_EQ(sent, std::vector<std::string>{
                      "dba_step(handle=0, token=2, thread=1, view=1, kind=2, value=1)"});
  EXPECT_EQ(view(), shown) << "the same view shows the new stop";
  EXPECT_EQ(control.layout().cursorLine, 13);
  EXPECT_EQ(rowColours(control, {12, 13}), (std::vector<std::string>{plain, execution}));
  EXPECT_TRUE(boxes().empty());
  // The step's end is told, in the view's info area too.
  EXPECT_EQ(control_->eventText(), "The step ended at line 13 of P.C.");
}

TEST_F(StepInView, TheMenuBarCarriesTheCommandsAndTheLettersStep) {
  startSession();
  ProgramViewWindow *shown = view();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->menuBar(), nullptr);
  EXPECT_EQ(GetMenu(shown->handle()), shown->menuBar()->handle());
  for (const unsigned long item : {2501ul, 2505ul, 2806ul, 2700ul, 2624ul})
    EXPECT_TRUE(shown->menuBar()->hasItem(item)) << item;
  // The three items follow the settings' defaults.
  const ProgramViewSettings &settings = control_->settingsManager->programViewSettings(true);
  EXPECT_EQ(shown->menuBar()->isItemChecked(2615), settings.toolBarShown != 0);
  EXPECT_EQ(shown->menuBar()->isItemChecked(2616), settings.flyOverHelpShown != 0);
  EXPECT_EQ(shown->menuBar()->isItemChecked(2617), settings.infoAreaShown != 0);
  EXPECT_EQ(shown->keyCharacters().size(), 14u);
  // The ninth key character is step command 0: the same step as 2501.
  ASSERT_TRUE(
      tkfake::loadScript("answer dbs_thrd_where_line 0 13 0\n" + threadWalk(4) + threadWalk(4)));
  const char letter = shown->keyCharacters()[8];
  SendMessageA(shown->page(0)->control().handle(), WM_CHAR, static_cast<WPARAM>(letter), 1);
  pumpMessages();
  EXPECT_EQ(callCount("dba_step(handle=0, token=2, thread=1, view=1, kind=2, value=1)"), 1u);
  EXPECT_EQ(shown->page(0)->control().layout().cursorLine, 13);
}

// The Run menu of the resource library shows the one-letter key of each of
// its commands that the view takes one for, as the library's key characters
// give them: the key that does the item's command (pairs 1, 2, 5 and 7 step,
// 3 runs to the location, 4 jumps, 6 runs).
TEST(RunMenuKeys, TheRunMenuShowsTheKeyOfEachCommand) {
  HMODULE library = LoadLibraryA("ORXdrx1");
  ASSERT_NE(library, nullptr);
  char keys[32] = {};
  ASSERT_EQ(LoadStringA(library, ProgramViewWindow::keyCharactersText, keys, sizeof keys), 14);
  HMENU bar = LoadMenuA(library, MAKEINTRESOURCEA(ProgramViewWindow::menuBarId));
  ASSERT_NE(bar, nullptr);
  const UINT items[7] = {2503, 2502, 2508, 2509, 2501, 2505, 2504};
  for (size_t pair = 0; pair < 7; ++pair) {
    SCOPED_TRACE(items[pair]);
    char text[128] = {};
    ASSERT_GT(GetMenuStringA(bar, items[pair], text, sizeof text, MF_BYCOMMAND), 0);
    const char *tab = std::strchr(text, '\t');
    ASSERT_NE(tab, nullptr) << text;
    EXPECT_EQ(std::strlen(tab + 1), 1u) << text;
    EXPECT_EQ(std::tolower(static_cast<unsigned char>(tab[1])),
              std::tolower(static_cast<unsigned char>(keys[2 * pair])))
        << text;
  }
  DestroyMenu(bar);
  FreeLibrary(library);
}

TEST_F(StepInView, EachStepCommandPostsItsKindOnlyWithItsCapability) {
  startSession();
  ProgramViewWindow *shown = view();
  ASSERT_NE(shown, nullptr);
  struct Case {
    WPARAM command;
    unsigned event;
    uint32_t capability; // run options bit
  };
  const Case cases[] = {{2501, UIEV_STEP_KIND2, 1u << 30},
                        {2502, UIEV_STEP_KIND3, 1u << 29},
                        {2503, UIEV_STEP_KIND1, 1u << 28},
                        {2504, UIEV_STEP_KIND4, 1u << 27}};
  const DWORD beeps = OrxMessageBeepCount();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    MSG posted;
    // Without the capability nothing happens, not even a beep.
    ASSERT_TRUE(tkfake::loadScript("answer cms_fct_run_options 0\n"));
    SendMessageA(shown->handle(), WM_COMMAND, c.command, 0);
    EXPECT_FALSE(
        PeekMessageA(&posted, control_->handle(), UIEV_STEP_KIND2, UIEV_STEP_KIND4, PM_REMOVE));
    ASSERT_TRUE(
        tkfake::loadScript("answer cms_fct_run_options " + std::to_string(c.capability) + "\n"));
    SendMessageA(shown->handle(), WM_COMMAND, c.command, 0);
    ASSERT_TRUE(
        PeekMessageA(&posted, control_->handle(), UIEV_STEP_KIND2, UIEV_STEP_KIND4, PM_REMOVE));
    EXPECT_EQ(posted.message, c.event);
    EXPECT_EQ(posted.wParam, 1u);
    EXPECT_EQ(posted.lParam, 1);
  }
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
}

TEST_F(StepInView, AStepBeepsWhileARequestIsPendingOrInAnotherPart) {
  startSession();
  ProgramViewWindow *shown = view();
  ASSERT_NE(shown, nullptr);
  const DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  shown->stepCommand(0);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // The thread now stands in another part: this view may not step.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 6\n"));
  application_->process(0)->findThread(1)->update();
  shown->stepCommand(0);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
  pumpMessages();
  EXPECT_EQ(callCount("dba_step("), 0u);
}

} // namespace
