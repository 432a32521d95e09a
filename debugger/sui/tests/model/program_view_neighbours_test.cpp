// The program view's commands that reach other windows: dialogs of the
// modules, the command and the breakpoints, the thread's and the process's
// windows, the entry the selection names, the tutorial and the integration.
#include "dialogs/dialog_manager.hpp"
#include "model/breakpoint_list.hpp"
#include "model/program_view_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "window_fakes.hpp"

#include <windows.h>

#include <string>

namespace {

// The four step capabilities; the stack, registers and locals windows; the
// status window.
constexpr uint32_t kProgramViewNeighboursSteps = 0x78000000u, kThreadWindows = 0xE0000000u,
                   kStatus = 1u << 20;

// Drives a view by command number and compares what its neighbours wrote down. Dialogs, the
// tutorial and the integration append text to fakes::calls(), the windows to windowfakes::notes().
// Both lists are shared beyond one test, so open() and prepare() empty them before anything is
// checked.
class ViewNeighbours : public ProgramViewTest {
protected:
  void SetUp() override {
    ProgramViewTest::SetUp();
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; ++i)
      lines.push_back((i == 12 ? ":04" : "004") + std::to_string(100 + i) +
                      " COMPUTE TOTAL = TOTAL + " + std::to_string(i) + ".");
    start(lines, 6, 40);
    // The recording dialog manager of these tests.
    control_->dialogManager_ = fakes::makeDialogManager(control_->services());
    capabilities(kThreadWindows, kStatus);
    ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_verified 0 1\n"
                                   "answer dbs_view_is_localfile 0 1\n"
                                   "answer dbs_why 0 0 0\n"));
  }
  void TearDown() override {
    // This switch lives outside the fixture, so it is turned off here or the next test would start
    // with the integration enabled.
    fakes::parts().integrationEnabled = false;
    view_ = nullptr;
    // The control may be missing if SetUp failed early. Otherwise the recording dialog manager is
    // released before the base class takes the rest down.
    if (control_)
      control_->dialogManager_.reset();
    ProgramViewTest::TearDown();
  }
  // Scripts the capability words the engine reports. The step capabilities stay the same on each
  // call, so a test can withdraw the windows with (0, 0) in mid-run and change nothing else.
  void capabilities(uint32_t windows, uint32_t general) {
    ASSERT_TRUE(
        tkfake::loadScript(capabilityWords({{"cms_fct_run_options", kProgramViewNeighboursSteps},
                                            {"cms_fct_windows_options", windows},
                                            {"cms_fct_general_functions", general}})));
  }
  void open(uint16_t viewNumber) {
    view_ = stop(viewNumber);
    ASSERT_NE(view_, nullptr);
    // Cleared after the stop, so that whatever opening the view recorded is not taken for the
    // effect of a command.
    fakes::calls().clear();
    windowfakes::notes().clear();
  }
  SourceTextControl &text() { return view_->page(0)->control(); }
  // "COMPUTE" of line 12 selected.
  void selectWord() {
    // One character width steps over the blank ahead of COMPUTE, and 2 more lands inside its first
    // letter.
    const int32_t w = int32_t(view_->sourceFont().textWidth("0"));
    ASSERT_TRUE(text().pickWord(12, text().layout().textLeft + w + 2));
  }
  // Returns the answer of handleCommand itself, taken before deliver(), so effects that arrive
  // later don't alter it.
  bool run(unsigned long id) {
    const bool handled = view_->handleCommand(id);
    deliver();
    return handled;
  }
  // Selects "COMPUTE" or nothing, and forgets what was recorded.
  void prepare(bool selection) {
    // The selection is set before the lists are emptied, so nothing it causes is counted against
    // the command that follows.
    if (selection)
      selectWord();
    else
      text().clearSelection();
    fakes::calls().clear();
    windowfakes::notes().clear();
  }
  // back() on an empty vector is undefined, so emptiness is tested first.
  std::string lastCall() const { return fakes::calls().empty() ? "" : fakes::calls().back(); }
  std::string lastNote() const {
    return windowfakes::notes().empty() ? "" : windowfakes::notes().back();
  }

  // A member, so it is in place before SetUp runs and still there when TearDown has finished.
  windowfakes::Installed windows_;
  ProgramViewWindow *view_ = nullptr;
};

TEST_F(ViewNeighbours, EachCommandReachesItsDialogOrWindow) {
  open(1);
  // The recorded calls contain the module's id, so it is read from the view rather than fixed in
  // the table.
  const std::string module = std::to_string(view_->part().module().moduleId());
  // The thread's registers window, as a registers reply leaves it: hidden.
  IFrameWindow &registers = windowfakes::RegistersWindow::openFor(view_->thread()).frame();
  // 2403 leaves neither a call nor a note in the table below; the window turning from hidden to
  // visible is its evidence, so it has to start hidden.
  ASSERT_FALSE(registers.isVisible());
  struct Case {
    unsigned long id;
    bool selection;
    // A recorded call of the dialog manager or the tutorial, or a note of
    // a window.
    std::string call, note;
  };
  // Commands that take a name are tried both ways: 2109 passes COMPUTE with a selection and leaves
  // the name empty without one. The 12 in the 2301 call is the cursor's line.
  const Case cases[] = {
      {2101, false, "openModulesDialog(thread,1)", ""},
      {2109, true, "openLocateEntryDialog(thread,COMPUTE,1)", ""},
      {2109, false, "openLocateEntryDialog(thread,,1)", ""},
      {2301, false, "openLineBreakpointDialog(process," + module + ",5,0,1,12,1)", ""},
      {2302, true, "openEntryBreakpointDialog(process," + module + ",5,COMPUTE,0,1,1)", ""},
      {2302, false, "openEntryBreakpointDialog(process," + module + ",5,,0,1,1)", ""},
      {2303, false, "openAddressBreakpointDialog(,1)", ""},
      {2304, true, "openWatchBreakpointDialog(COMPUTE,1)", ""},
      {2305, false, "openLoadBreakpointDialog(5,,1)", ""},
      {2804, false, "launchHelpViewer()", ""},
      {2306, false, "", "breakpoints.show"},
      {2402, false, "", "stack.open"},
      {2403, false, "", ""},
      {2405, false, "", "locals.show(1)"},
      {2409, false, "", "status.show"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    prepare(c.selection);
    EXPECT_TRUE(run(c.id));
    EXPECT_EQ(lastCall(), c.call);
    EXPECT_EQ(lastNote(), c.note);
  }
  EXPECT_TRUE(registers.isVisible()) << "2403 brings the registers window forward";
  // The stack manager, the status window and the registers window are
  // made once and reused.
  windowfakes::notes().clear();
  // Run a second time without clearing between the commands. Three commands leave two notes,
  // because the registers window is already visible.
  for (const unsigned long id : {2402ul, 2403ul, 2409ul})
    EXPECT_TRUE(run(id));
  EXPECT_EQ(windowfakes::notes(), (std::vector<std::string>{"stack.open", "status.show"}))
      << "an open registers window is not opened again";
}

TEST_F(ViewNeighbours, TheAddressDialogOfADisassemblyViewStartsAtTheCursorLinesAddress) {
  open(2);
  // Both expectations below depend on this line; on another one the address would have no colon to
  // drop.
  ASSERT_EQ(text().layout().cursorLine, 12);
  EXPECT_TRUE(run(2303));
  EXPECT_EQ(lastCall(), "openAddressBreakpointDialog(04112,1)") << "the leading ':' goes";
  EXPECT_TRUE(run(2301));
  // Compared with the same command in view 1, the view number is 2 instead of 1 and the line is 0
  // instead of 12.
  EXPECT_EQ(lastCall(), "openLineBreakpointDialog(process," +
                            std::to_string(view_->part().module().moduleId()) + ",5,0,2,0,1)")
      << "no line outside line views";
}

// Two different refusals: while a request is pending the command counts as handled and beeps, but
// without its capability it is not handled and makes no sound.
TEST_F(ViewNeighbours, WindowCommandsBeepWhilePendingAndAreNotHandledWithoutTheirWindow) {
  open(1);
  // The counter is not reset between tests, so checks are made against a starting value.
  DWORD beeps = OrxMessageBeepCount();
  control_->requestPending = 1;
  for (const unsigned long id : {2306ul, 2402ul, 2403ul, 2405ul, 2409ul}) {
    EXPECT_TRUE(run(id)) << id;
    // The expected count grows by one in each round, so a missing or a double beep fails at the
    // command that caused it.
    EXPECT_EQ(OrxMessageBeepCount(), ++beeps) << id;
  }
  // Has to be cleared before the second half, or the pending state would still answer the
  // commands.
  control_->requestPending = 0;
  EXPECT_TRUE(windowfakes::notes().empty());
  capabilities(0, 0);
  for (const unsigned long id : {2402ul, 2403ul, 2405ul, 2409ul})
    EXPECT_FALSE(run(id)) << id;
  EXPECT_TRUE(windowfakes::notes().empty());
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
}

TEST_F(ViewNeighbours, TheSelectedNameShowsItsEntryOrSetsAnEntryBreakpoint) {
  open(1);
  // Scripts a search with a single hit: entry 31, in part 5. The 31 comes back below as the
  // address of the breakpoint and as the entry whose file context is asked for.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_entry_verify_part_get_entrys 0 0\n"
                                 "answer dbs_entry_get_search_handle 0 5\n"
                                 "answer dbs_entry_get_search_count 0 1\n"
                                 "answer dbs_entry_get_next_search_entry 0 31\n"
                                 "answer dbs_entry_get_part_id 0 5\n"));
  selectWord();
  EXPECT_TRUE(run(2938));
  EXPECT_EQ(callCount("dba_entry_search_for_entry(handle=0, token=46, part=5, name=\"COMPUTE\""),
            1u);
  // The breakpoint is placed by address alone: part, line and view are 0 and there is no
  // expression.
  EXPECT_EQ(callCount("dba_bkpt_set(handle=0, token=41, thread=0, part=0, line=0, view=0, "
                      "word=0, type=2, enabled=1, expression=null, address=31"),
            1u);
  // 2937 places the entry's part's view at the entry.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_entry_get_file_context 0 0 20\n"));
  // The scripted 20 is the line of the entry, and it becomes the cursor line after 2937.
  selectWord();
  EXPECT_TRUE(run(2937));
  EXPECT_EQ(callCount("dbs_entry_get_file_context(handle=0, entry=31, view=1"), 1u);
  EXPECT_EQ(text().layout().cursorLine, 20);
  // Not found: the engine's message, no breakpoint and no view.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_entry_get_search_count 0 0\n"));
  selectWord();
  EXPECT_TRUE(run(2938));
  EXPECT_TRUE(run(2937));
  // callCount adds up over the whole test, so 1 is the breakpoint from the successful search and
  // the failed one has added none.
  EXPECT_EQ(callCount("dba_bkpt_set("), 1u);
  EXPECT_EQ(thread().viewSets().size(), 1u);
}

// The same view stays open while the switch is turned on, so the setting is consulted for each
// command and not fixed when the view is made.
TEST_F(ViewNeighbours, TheIntegrationTakesItsCommandsOnlyWhenEnabled) {
  open(1);
  // Off: none of its commands is the view's.
  for (const unsigned long id : {9000ul, 2806ul, 2941ul, 2943ul, 2949ul})
    EXPECT_FALSE(run(id)) << id;
  EXPECT_TRUE(fakes::calls().empty());

  // From here on the same commands are the view's.
  fakes::parts().integrationEnabled = true;
  struct Case {
    unsigned long id;
    bool selection;
    std::string call;
  };
  const Case cases[] = {
      {9000, false, "launchAction(9000,/src/main.c)"},
      {9096, false, "launchAction(9096,/src/main.c)"},
      {2806, false, "launchHelp(2806)"},
      {2902, false, "launchHelp(2902)"},
      {2941, false, "editFile(/src/main.c,12)"},
      {2943, true, "browse(2943,COMPUTE)"},
      {2944, false, "browse(2944,)"},
      {2945, false, "browse(2945,)"},
      {2948, false, "browse(2948,)"},
      {2949, false, "openProjectWindow()"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    prepare(c.selection);
    EXPECT_TRUE(run(c.id));
    // Fatal, because the next line reads element 0. It also shows that each command makes exactly
    // one call.
    ASSERT_EQ(fakes::calls().size(), 1u);
    EXPECT_EQ(fakes::calls()[0], c.call);
  }
  // 2941 edits at the selection line when there is one.
  text().moveCursorTo(20, true, false);
  selectWord();
  fakes::calls().clear();
  EXPECT_TRUE(run(2941));
  EXPECT_EQ(lastCall(), "editFile(/src/main.c,12)");

  // While a request is outstanding the actions, the editor and the browser
  // beep; the help items and the project window do not.
  control_->requestPending = 1;
  DWORD beeps = OrxMessageBeepCount();
  fakes::calls().clear();
  for (const unsigned long id : {9000ul, 2941ul, 2943ul, 2946ul}) {
    EXPECT_TRUE(run(id)) << id;
    // Handled but turned down: each adds one beep and, as checked after the loop, no call.
    EXPECT_EQ(OrxMessageBeepCount(), ++beeps) << id;
  }
  EXPECT_TRUE(fakes::calls().empty());
  EXPECT_TRUE(run(2806));
  EXPECT_TRUE(run(2949));
  EXPECT_EQ(OrxMessageBeepCount(), beeps);
  EXPECT_EQ(fakes::calls(), (std::vector<std::string>{"launchHelp(2806)", "openProjectWindow()"}));
  // Cleared first, so that the beep below comes from the file not being local and not from a
  // pending request.
  control_->requestPending = 0;

  // A file that is not on this machine cannot be edited.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_localfile 0 0\n"));
  fakes::calls().clear();
  // Still the view's command, though it ends in a beep instead of an edit.
  EXPECT_TRUE(run(2941));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_TRUE(fakes::calls().empty());
}

TEST_F(ViewNeighbours, CtrlF12AsksTheProjectManagerForIndexHelpOnTheSelection) {
  open(1);
  // F12 as a keyboard sends it (with its scan code), Ctrl held.
  const auto ctrlF12 = [this] {
    // Ctrl goes down and is delivered before F12 is posted, so the view finds it held when the key
    // arrives. It is released at the end so that it doesn't stay down for later input.
    const HWND target = text().handle();
    const ORX_INPUT ctrl[] = {{ORX_INPUT_KEY_DOWN, target, 0, 0, 0, VK_CONTROL},
                              {ORX_INPUT_KEY_UP, target, 0, 0, 0, VK_CONTROL}};
    OrxSendInput(1, &ctrl[0]);
    deliver();
    constexpr LPARAM kF12ScanCode = 0x58;
    // The low word of the parameter is the repeat count and the scan code sits from bit 16 up:
    // (0x58 << 16) | 1 = 0x580001.
    PostMessageA(target, WM_KEYDOWN, VK_F12, (kF12ScanCode << 16) | 1);
    deliver();
    OrxSendInput(1, &ctrl[1]);
    deliver();
  };
  selectWord();
  ctrlF12();
  EXPECT_TRUE(fakes::calls().empty()) << "the integration is off";
  fakes::parts().integrationEnabled = true;
  // The selection made before the first try is still there, so COMPUTE is passed without selecting
  // it again.
  ctrlF12();
  EXPECT_EQ(fakes::calls(), std::vector<std::string>{"showIndexHelp(COMPUTE)"});
  control_->requestPending = 1;
  const DWORD beeps = OrxMessageBeepCount();
  ctrlF12();
  control_->requestPending = 0;
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // The list is not cleared in between; the one call is the earlier one, and the pending request
  // has added none.
  EXPECT_EQ(fakes::calls().size(), 1u);
}

// With nothing selected, the action falls to the editor at the cursor's line, 15. It follows the
// same conditions as the edit command: the integration must be on, and a file that is not local
// gives a beep.
TEST_F(ViewNeighbours, ADoubleClickWithoutASelectionEditsTheFileUnderTheProjectManager) {
  open(1);
  text().moveCursorTo(15, true, false);
  text().clearSelection();
  text().actOnSelection();
  EXPECT_TRUE(fakes::calls().empty()) << "the integration is off";
  fakes::parts().integrationEnabled = true;
  text().actOnSelection();
  EXPECT_EQ(fakes::calls(), std::vector<std::string>{"editFile(/src/main.c,15)"});
  ASSERT_TRUE(tkfake::loadScript("answer dbs_view_is_localfile 0 0\n"));
  const DWORD beeps = OrxMessageBeepCount();
  text().actOnSelection();
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  // Still the call from before the file stopped being local.
  EXPECT_EQ(fakes::calls().size(), 1u);
}

} // namespace
