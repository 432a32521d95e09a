// The program view's commands: what each checks first and what it sends,
// posts or opens.
#include "bindings/view_kind.hpp"
#include "dialogs/dialog_manager.hpp"
#include "model/breakpoint_list.hpp"
#include "model/program_view_fixture.hpp"
#include "services/ui_events.hpp"
#include "settings/general_settings.hpp"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// The four step capabilities (run options bits 27 to 30).
constexpr uint32_t kSteps = 0x78000000u;

// A test sends a command id to the view and then checks what came of it: a toolkit call, a beep,
// an opened dialog or a changed setting.
class ViewCommands : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= lineCount(); ++i)
      lines.push_back("004" + std::to_string(100 + i) + " COMPUTE TOTAL = TOTAL + " +
                      std::to_string(i) + ".");
    start(lines, 6, 40);
    // The capabilities and the other answers have to be in place before stop(), which makes the
    // view.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_run_options", kSteps}}) +
                                   "answer dbs_view_is_verified 0 1\n"));
    ASSERT_TRUE(tkfake::loadScript("answer dbs_why 0 0 0\n"));
    view_ = stop();
    ASSERT_NE(view_, nullptr);
    // Drops what opening the view recorded in the fakes, so that counts in the tests start from
    // zero.
    fakes::calls().clear();
  }
  // Virtual so that a derived fixture can change the length of the file; SetUp() runs after
  // construction and therefore reaches the override.
  virtual int lineCount() const { return 30; }
  void TearDown() override {
    // The environment variable belongs to the whole test program and would otherwise stay set for
    // later tests.
    unsetenv("ZOLT_QAP_RUNNING");
    fakes::settings().modalDialogOpen = false;
    ProgramViewTest::TearDown();
  }
  SourceTextControl &text() { return view_->page(0)->control(); }
  // Runs command ID and delivers what it posted; its answer.
  bool run(unsigned long id) {
    // The answer says whether the view took the command, not whether it did anything: a command
    // that only beeps still gives true.
    const bool handled = view_->handleCommand(id);
    deliver();
    return handled;
  }
  ProgramViewWindow *view_ = nullptr;
};

TEST_F(ViewCommands, TheStepCommandsTravelToTheirRequests) {
  struct Case {
    unsigned long id;
    int kind;
  };
  // The ids do not follow the order of the kinds: 2503 asks for kind 1, while 2501 and 2502 ask
  // for 2 and 3.
  for (const Case c : {Case{2501, 2}, Case{2502, 3}, Case{2503, 1}, Case{2504, 4}}) {
    EXPECT_TRUE(run(c.id));
    EXPECT_EQ(callCount("dba_step(handle=0, token=2, thread=1, view=1, kind=" +
                        std::to_string(c.kind) + ", value=1)"),
              1u)
        << c.id;
  }
}

TEST_F(ViewCommands, AStepOfAViewOfAnotherPartOrWhilePendingOnlyBeeps) {
  DWORD beeps = OrxMessageBeepCount();
  // The first refusal: an outstanding request blocks the step, although the thread is still in the
  // view's part.
  control_->requestPending = 1;
  EXPECT_TRUE(run(2501));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), ++beeps);
  // The second refusal: the thread now stands in part 6 while the view shows part 5. The answer
  // counts only once update() has asked for it.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_thrd_where_part 0 6\n"));
  thread().update();
  EXPECT_TRUE(run(2501));
  EXPECT_EQ(OrxMessageBeepCount(), ++beeps);
  EXPECT_EQ(callCount("dba_step("), 0u);
  // Without the capability nothing happens, not even a beep.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords() + "answer dbs_thrd_where_part 0 5\n"));
  thread().update();
  EXPECT_TRUE(run(2501));
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
  EXPECT_EQ(callCount("dba_step("), 0u);
}

TEST_F(ViewCommands, RunToAndJumpGoToTheCursorLine) {
  fakes::settings().realControl = true;
  text().moveCursorTo(20, true, false);
  // 2508 travels by event 1069 with the thread; 2509 posts nothing.
  EXPECT_TRUE(view_->handleCommand(2508));
  MSG posted;
  // The same id as lower and upper bound lets only this event through. Removing it from the queue
  // makes the dispatch below its only delivery.
  ASSERT_TRUE(PeekMessageA(&posted, control_->handle(), UIEV_RUN_TO_LOCATION, UIEV_RUN_TO_LOCATION,
                           PM_REMOVE));
  EXPECT_EQ(posted.wParam, 1u) << "the thread";
  EXPECT_EQ(callCount("dba_run_to_loc("), 0u) << "sent by the event's handler";
  DispatchMessageA(&posted);
  EXPECT_EQ(callCount("dba_run_to_loc(handle=0, token=2, thread=1, part=5, line=0, view=1, "
                      "value=20, mode=0)"),
            1u);
  // The jump sends its request at once, with mode 1, so the queue must hold no event for it.
  EXPECT_TRUE(view_->handleCommand(2509));
  EXPECT_FALSE(PeekMessageA(&posted, control_->handle(), UIEV_RUN_TO_LOCATION, UIEV_RUN_TO_LOCATION,
                            PM_NOREMOVE));
  EXPECT_EQ(callCount("dba_run_to_loc(handle=0, token=2, thread=1, part=5, line=0, view=1, "
                      "value=20, mode=1)"),
            1u);
  fakes::settings().realControl = false;
}

// A view of an empty file holds no lines.
class EmptyView : public ViewCommands {
protected:
  // With 0 the loop in SetUp() adds no line, and the view opens on an empty source.
  int lineCount() const override { return 0; }
};

TEST_F(EmptyView, RunRunToAndJumpBeepWhileTheControlHoldsNoLines) {
  ASSERT_FALSE(text().hasHeldLines());
  const DWORD beeps = OrxMessageBeepCount();
  // These three need a cursor line or a running program's source; without lines each gives one
  // beep, counts as handled and sends nothing.
  for (const unsigned long id : {2505ul, 2508ul, 2509ul})
    EXPECT_TRUE(run(id));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 3);
  EXPECT_EQ(callCount("dba_run_to_loc("), 0u);
  EXPECT_EQ(fakes::count("runProgram("), 0u);
}

TEST_F(ViewCommands, TheThreeToggleCommandsGiveTheSameRequest) {
  text().moveCursorTo(14, true, false);
  // The same request text is counted three times. Its thread is 0 although the view belongs to
  // thread 1, so the breakpoint is not tied to that thread.
  for (const unsigned long id : {2307ul, 2309ul, 2310ul})
    EXPECT_TRUE(run(id));
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=5, line=0, view=1, "
                      "word=14, type=0"),
            3u);
  // Enabling and disabling at the cursor line walk the list's breakpoints.
  ASSERT_TRUE(tkfake::loadScript("once dbs_bkpt_get_next_changed 0 5 16384\n"
                                 "once dbs_bkpt_get_next_changed 0 0 0\n"
                                 "once dbs_bkpt_query_params 0 5 0 0 0 5 0 1 14\n"));
  process_->breakpointList()->takeChangedBreakpoints(0);
  // 2922 goes first because it finds nothing to change and must leave the count at 0. Then 2921
  // sends the one request, for id 5 with flag 1.
  EXPECT_TRUE(run(2922));
  EXPECT_EQ(callCount("dba_bkpt_set_enable("), 0u);
  EXPECT_TRUE(run(2921));
  EXPECT_EQ(callCount("dba_bkpt_set_enable(handle=0, token=37, count=1, id=5, flag=1)"), 1u);
}

TEST_F(ViewCommands, CopyPutsTheSelectedTextOnTheClipboard) {
  const int32_t w = int32_t(view_->sourceFont().textWidth("0"));
  // The point lies one digit's width and two pixels right of where the text begins, which is past
  // the blank and inside COMPUTE.
  ASSERT_TRUE(text().pickWord(12, text().layout().textLeft + w + 2));
  // Picking a word only marks it. The text that the copy command uses is made in this separate
  // step.
  text().makeSelectionText();
  ASSERT_EQ(text().selectionText, "COMPUTE");
  EXPECT_TRUE(run(2935));
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The handle stays the property of the clipboard, so it is locked for reading and unlocked again
  // but never freed here.
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(static_cast<const char *>(GlobalLock(data)), "COMPUTE");
  GlobalUnlock(data);
  // The clipboard is the process's: left empty for the tests after.
  EmptyClipboard();
  CloseClipboard();
  // Copying also drops the selection; -1 means that no line is selected.
  EXPECT_EQ(text().selectionLine, -1);
}

TEST_F(ViewCommands, FindNextWithoutAFindTextBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  // Nothing was searched before in this view, so there is no text to repeat.
  EXPECT_TRUE(run(2202));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

TEST_F(ViewCommands, FindOpensTheDialogAndFindSelectionAndFindNextSearch) {
  control_->dialogManager_ = fakes::makeDialogManager(control_->services());
  EXPECT_TRUE(run(2201));
  EXPECT_EQ(fakes::count("openProgramViewDialog16420(,1)"), 1u);
  const int32_t w = int32_t(view_->sourceFont().textWidth("0"));
  ASSERT_TRUE(text().pickWord(12, text().layout().textLeft + w + 2));
  text().makeSelectionText();
  ASSERT_EQ(text().selectionText, "COMPUTE");
  ASSERT_TRUE(tkfake::loadScript("once dba_view_search_hit 0 14 2\n"));
  // Find selection stores the selected word as the view's find text before it searches.
  EXPECT_TRUE(run(2936));
  EXPECT_EQ(view_->findText(), "COMPUTE");
  EXPECT_EQ(text().selectionLine, 14);
  EXPECT_EQ(text().selectionText, "COMPUTE");
  ASSERT_TRUE(tkfake::loadScript("once dba_view_search_hit 0 15 2\n"));
  // Find next takes the text stored by the search before it, which makes two searches in all.
  EXPECT_TRUE(run(2202));
  EXPECT_EQ(text().selectionLine, 15);
  EXPECT_EQ(callCount("dba_view_search_via_conduit"), 2u);
}

TEST_F(ViewCommands, TheGoToLineBreakpointIsForEveryThreadAndNotSentWhilePending) {
  // The answer is 0 when the request was sent and 1 when it was held back.
  EXPECT_EQ(view_->setLineBreakpoint(14), 0);
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=5, line=0, view=1, "
                      "word=14, type=0"),
            1u);
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_EQ(view_->setLineBreakpoint(15), 1);
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(callCount("dba_bkpt_set("), 1u);
}

TEST_F(ViewCommands, SourceInformationOnlyUnderTheHarness) {
  // Without the variable the command still counts as handled, though it opens nothing.
  EXPECT_TRUE(run(2110));
  EXPECT_EQ(fakes::count("openSourceInformation("), 0u);
  // The variable is set while the view is already open, so the command has to look it up each time
  // it runs.
  setenv("ZOLT_QAP_RUNNING", "1", 1);
  EXPECT_TRUE(run(2110));
  EXPECT_EQ(fakes::count("openSourceInformation(12,1,P,Source)"), 1u);
}

TEST_F(ViewCommands, DialogsOpenWithTheirTexts) {
  EXPECT_TRUE(run(2203));
  EXPECT_EQ(fakes::count("openGoToLineDialog()"), 1u);
  EXPECT_TRUE(run(2205));
  EXPECT_EQ(fakes::count("openViewFileNameDialog(/src/main.c)"), 1u);
}

TEST_F(ViewCommands, TheViewsDialogCommandsOpenTheirDialogs) {
  // Ten ids, one dialog for each, which is the total checked below. The first also carries the
  // view's file name.
  for (const unsigned long id :
       {2204ul, 2621ul, 2622ul, 2623ul, 2625ul, 2631ul, 2632ul, 2633ul, 2634ul, 2635ul})
    EXPECT_TRUE(run(id));
  EXPECT_EQ(fakes::count("openViewCommandDialog(2204,main.c)"), 1u);
  EXPECT_EQ(fakes::count("openViewCommandDialog(2621,"), 1u);
  EXPECT_EQ(fakes::count("openViewCommandDialog("), 10u);
  // The colours dialog starts from the view's own pairs.
  EXPECT_TRUE(run(2611));
  EXPECT_EQ(fakes::count("openViewColours(" +
                         std::to_string(view_->colourPair(7).foreground.asRGBLong()) + ")"),
            1u);
}

TEST_F(ViewCommands, OptionTogglesAndTheHeapCheckGoToTheGeneralSettings) {
  GeneralSettings &general = control_->settingsManager->generalSettings(true);
  // The old values are noted first, as a toggle can only be judged against what was there before.
  const uint32_t option01 = general.option01(), option04 = general.option04();
  EXPECT_TRUE(run(2510));
  EXPECT_TRUE(run(2628));
  EXPECT_NE(general.option01(), option01);
  EXPECT_NE(general.option04(), option04);
  const uint32_t heap = general.heapCheck();
  EXPECT_TRUE(run(2511));
  EXPECT_NE(general.heapCheck(), heap);
  // The heap check is not just a stored setting: the toolkit is told as well, exactly once.
  EXPECT_EQ(callCount("dbd_storage_set_usage_check(handle=0, token=73, "), 1u);
  // While a request is outstanding: a beep, nothing changes.
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(run(2511));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // A second toggle would have brought back the first value, so a value that still differs shows
  // the command was refused.
  EXPECT_NE(general.heapCheck(), heap);
}

TEST_F(ViewCommands, TheAllWindowsTogglesInvertTheirDefaults) {
  GeneralSettings &general = control_->settingsManager->generalSettings(true);
  const uint32_t toolBar = general.toolBarDefault(), flyOver = general.flyOverHelpDefault(),
                 infoArea = general.infoAreaDefault();
  // The first round must change the three defaults and the second must restore them, so neither
  // round may set a fixed value.
  for (const unsigned long id : {2636ul, 2637ul, 2638ul})
    EXPECT_TRUE(run(id));
  EXPECT_NE(general.toolBarDefault(), toolBar);
  EXPECT_NE(general.flyOverHelpDefault(), flyOver);
  EXPECT_NE(general.infoAreaDefault(), infoArea);
  for (const unsigned long id : {2636ul, 2637ul, 2638ul})
    EXPECT_TRUE(run(id));
  EXPECT_EQ(general.toolBarDefault(), toolBar);
  EXPECT_EQ(general.flyOverHelpDefault(), flyOver);
  EXPECT_EQ(general.infoAreaDefault(), infoArea);
}

// The font dialog answers Courier 12.
int CALLBACK courier12(const ORX_MODAL_INFO *, void *) {
  // The fields are separated by tabs, with the name first and the size second.
  OrxSetModalText("Courier\t12\t0\t0\t0\t0\t0");
  return 1;
}

TEST_F(ViewCommands, TheViewsFontCommandTakesTheChosenFont) {
  OrxSetModalScript(courier12, nullptr);
  EXPECT_TRUE(run(2612));
  // The script is taken out right after the command, so no later dialog is answered by it.
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(view_->font().pointSize(), 12);
  // The chosen font reaches the settings as well as the open view.
  EXPECT_EQ(settings().sourceFont.pointSize(), 12);
}

TEST_F(ViewCommands, WindowsTheEngineDoesNotOfferAreNotHandled) {
  EXPECT_FALSE(run(2404));
  EXPECT_FALSE(run(2408));
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  // The pending request is checked before the engine's offer. The same ids that were not handled
  // above now beep and count as handled.
  EXPECT_TRUE(run(2404));
  EXPECT_TRUE(run(2408));
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 2);
}

TEST_F(ViewCommands, FreezeAndThawFollowTheThreadsState) {
  EXPECT_TRUE(run(2512));
  EXPECT_EQ(callCount("dba_thrd_set_enablement("), 1u);
}

TEST_F(ViewCommands, ViewKindsAndTheNextKindOpenTheirViews) {
  // Item 2906 + 1: the second kind (disassembly) opens beside the source.
  settings().keepOtherViewKinds = 1;
  EXPECT_TRUE(run(2907));
  PartViewSet *set = thread().viewSet(5);
  ASSERT_NE(set, nullptr);
  EXPECT_NE(set->view(2), nullptr);
  EXPECT_NE(set->view(1), nullptr);
  // From the source view, the next kind is shown (already open).
  EXPECT_TRUE(run(2917));
  EXPECT_EQ(set->views().size(), 2u);
}

TEST_F(ViewCommands, UnknownIdsGoToTheSharedHandling) {
  // An id that neither the view nor the shared handling knows comes back as false.
  EXPECT_FALSE(run(4242));
  // A Windows menu item is the frames' own.
  EXPECT_TRUE(run(926));
}

} // namespace
