// The session control window: its split client, titles, status line,
// session options, process list, menu state and commands.
#include "breakpoints/address_breakpoint_dialog.hpp"
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "capability_script.hpp"
#include "control/control_object.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/locate_entry_dialog.hpp"
#include "menu_script.hpp"
#include "modal_driver.hpp"
#include "model_fixture.hpp"
#include "neighbour_fakes.hpp"
#include "reference_image.hpp"
#include "services/ui_events.hpp"
#include "session/session_components_container.hpp"
#include "session/session_control_frame.hpp"
#include "session/session_threads_container.hpp"
#include "settings/general_settings.hpp"
#include "settings/settings_manager.hpp"
#include "view_process_setup.hpp"
#include "window_fakes.hpp"

#include <ihandler.hpp>
#include <imenu.hpp>
#include <itoolbar.hpp>
#include <iwindow_dump.hpp>
#include <win32/gdi.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bit 30 of cms_fct_general_functions. With it the frame takes other titles and drops items 1530
// to 1533. The options image test clears it from an otherwise nearly full word, so that the usual
// menu bar is drawn.
constexpr uint32_t controlFunction30 = 1u << 30;

// Runs a real session control frame against a scripted engine. A test first loads the engine's
// answers with engine(), then builds the frame with make() or started(), because the frame already
// puts questions to the engine and reads the stored settings while it is constructed. After that
// it drives the frame through runCommand and similar calls, and reads the result from the frame,
// the general settings, the control object's queue or the list of recorded engine calls.
class SessionWindow : public ModelTest {
protected:
  // The base set-up has to come first: startViewProcess dereferences application_ and control_,
  // which this class takes over from it.
  void SetUp() override {
    ModelTest::SetUp();
    startViewProcess(*application_, *control_);
  }
  // The frame goes before the base fixture. Its destructor still stores the split share in the
  // general settings and clears the control object's sessionWindow, so both must be alive at that
  // point.
  void TearDown() override {
    frame_.reset();
    ModelTest::TearDown();
  }
  // Hands out the manager's own object, not a copy. What a test sets here is what the next frame
  // reads, and what a frame stores can be read here even after the frame is gone.
  GeneralSettings &general() { return control_->settingsManager->generalSettings(true); }
  // The engine's capability words WORDS, process 3 current.
  void engine(const std::map<std::string, uint32_t> &words, const std::string &more = "") {
    // MORE comes last, after the fixed answers. A failing ASSERT in a void helper leaves just the
    // helper: the failure is recorded, but the calling test carries on.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords(words) + "answer dbs_get_process_id 0 3\n" +
                                   "answer dbs_get_program_name 0 \"PROG\"\n"
                                   "answer dbs_get_machine_name 0 \"HOST\"\n"
                                   "answer dbs_get_default_settings 0 0\n" +
                                   more));
  }
  // Stores OPTIONS before it constructs the frame, because the constructor decides from them what
  // to build: 0x20 gives a status line, 0x10 a tool bar. The default 0x16D holds 0x20 but not
  // 0x10. APPLICATION may be null, which stands for a session with no program yet. The returned
  // reference is valid until frame_ is reset or replaced.
  SessionControlFrame &make(Application *application, uint32_t options = 0x16D) {
    general().setSessionOptions(options);
    // If a frame is still held here, the new one is constructed before the old one is destroyed. A
    // test that builds several therefore resets frame_ in between.
    frame_ = std::make_unique<SessionControlFrame>(control_->services(), application);
    return *frame_;
  }
  // Posted to the control object and taken off the queue.
  bool posted(unsigned number, unsigned long *first = nullptr) {
    // The filter runs from NUMBER to NUMBER, so other messages stay queued for later checks. A
    // match is removed, and a second call finds nothing unless the message was posted twice. FIRST
    // is left untouched when nothing matches.
    MSG m;
    if (!PeekMessageA(&m, control_->handle(), number, number, PM_REMOVE))
      return false;
    if (first != nullptr)
      *first = m.wParam;
    return true;
  }
  SessionControlFrame &started(const std::map<std::string, uint32_t> &words, bool two);
  static std::vector<RECT> glyphBoxes(SessionControlFrame &frame);
  std::unique_ptr<SessionControlFrame> frame_;
};

TEST_F(SessionWindow, TheSplitCanvasHoldsTheThreadsFirstAtTheStoredShare) {
  engine({});
  // Must be set before make(), which is when the frame reads it. The threads get the stored 30 and
  // the components the remaining 70.
  general().setSplitPercent(30);
  SessionControlFrame &frame = make(nullptr);
  EXPECT_EQ(frame.client(), &frame.splitCanvas());
  EXPECT_EQ(frame.splitCanvas().id(), 1001u);
  EXPECT_EQ(frame.threads().id(), 1003u);
  EXPECT_EQ(frame.components().id(), 1004u);
  EXPECT_EQ(frame.threads().parent(), &frame.splitCanvas());
  EXPECT_EQ(frame.splitCanvas().splitWindowPercentage(&frame.threads()), 30u);
  EXPECT_EQ(frame.splitCanvas().splitWindowPercentage(&frame.components()), 70u);
  EXPECT_EQ(control_->sessionWindow, &frame);
  EXPECT_EQ(frame.threads().title(), resourceText(17100));
  EXPECT_TRUE(frame.menuBar().hasItem(1530));
  EXPECT_FALSE(frame.menuBar().hasItem(1539));
  // The share at destruction is stored.
  frame.splitCanvas().setSplitWindowPercentage(&frame.threads(), 40);
  // Each pane has its own share, so both are set, and they again add up to 100.
  frame.splitCanvas().setSplitWindowPercentage(&frame.components(), 60);
  // Destroyed by hand rather than in TearDown, so that what the destructor leaves behind can be
  // looked at.
  frame_.reset();
  EXPECT_EQ(general().splitPercent(), 40);
  EXPECT_EQ(control_->sessionWindow, nullptr);
}

TEST_F(SessionWindow, GeneralFunctionThirtyGivesItsTitlesAndRemovesTheProfileMenu) {
  engine({{"cms_fct_general_functions", controlFunction30}});
  SessionControlFrame &frame = make(application_.get());
  EXPECT_EQ(frame.threads().title(), resourceText(17112));
  // The title is joined from the program name, the machine name, text 17101 and the process id.
  // PROG, HOST and 3 are the answers engine() scripts.
  EXPECT_EQ(frame.components().title(), "PROG HOST" + resourceText(17101) + "3");
  for (const unsigned long item : {1530ul, 1531ul, 1532ul, 1533ul})
    EXPECT_FALSE(frame.menuBar().hasItem(item)) << item;
}

TEST_F(SessionWindow, APreparedProgramEnablesTheMenusAndTheSessionTitleIsTheSecondPart) {
  engine({});
  SessionControlFrame &frame = make(nullptr);
  EXPECT_FALSE(frame.menuBar().isItemEnabled(1300));
  // With no program the title is a single blank, not an empty string.
  EXPECT_EQ(frame.components().title(), " ");
  frame.setTitleText("Session");
  EXPECT_EQ(frame.title(), resourceText(1000) + " - Session");
  // The control object hands the prepared program's name over.
  frame.takeProgramName("PROG");
  // The frame was built without an Application. Taking the program's name also makes it fetch the
  // one the control object holds, and that is what enables the menus below.
  EXPECT_EQ(frame.application(), control_->application());
  EXPECT_EQ(frame.components().title(), "PROG HOST");
  EXPECT_TRUE(frame.menuBar().isItemEnabled(1300));
  EXPECT_TRUE(frame.menuBar().isItemEnabled(1200));
}

// The session's Application reaches the window through the control object:
// its menus open with one and close again when it goes.
TEST_F(SessionWindow, TheControlObjectHandsTheApplicationToTheWindow) {
  engine({});
  SessionControlFrame &frame = make(nullptr);
  EXPECT_FALSE(frame.menuBar().isItemEnabled(1300));
  Application *application = control_->application();
  control_->setApplication(application);
  EXPECT_EQ(frame.application(), application);
  EXPECT_TRUE(frame.menuBar().isItemEnabled(1300));
  control_->setApplication(nullptr);
  EXPECT_EQ(frame.application(), nullptr);
  EXPECT_FALSE(frame.menuBar().isItemEnabled(1300));
  // Puts the Application back that the step above took away, so that the control object is left as
  // the base fixture set it up.
  control_->setApplication(application);
}

TEST_F(SessionWindow, NestedBusyPhasesShowTheOutermostMessage) {
  engine({});
  // 0x20 alone: a status line and no tool bar.
  SessionControlFrame &frame = make(nullptr, 0x20);
  SessionStatusLine *line = frame.statusLine();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), resourceText(17120));
  frame.showReadyMessage();
  EXPECT_EQ(line->nesting(), 0) << "a ready without a busy stays at 0";
  EXPECT_EQ(line->text(), resourceText(17120));
  // The second argument picks the colouring: 1 gives state 2 and 0 gives state 1. The first call
  // raises the nesting from 0 to 1 and sets the text. The second raises it to 2 and changes
  // neither text nor state. The first ready brings it back to 1, still with text 17121, and the
  // second to 0, where the ready text and state 0 return.
  frame.showBusyMessage(17121, 1);
  frame.showBusyMessage(17124, 0);
  EXPECT_EQ(line->text(), resourceText(17121));
  EXPECT_EQ(line->state(), 2) << "the running colouring";
  frame.showReadyMessage();
  EXPECT_EQ(line->text(), resourceText(17121));
  EXPECT_EQ(line->nesting(), 1);
  frame.showReadyMessage();
  EXPECT_EQ(line->text(), resourceText(17120));
  EXPECT_EQ(line->state(), 0);
  // The control object's forwarders reach it.
  control_->showSessionBusyMessage(17124, 0);
  EXPECT_EQ(line->text(), resourceText(17124));
  EXPECT_EQ(line->state(), 1);
  control_->showSessionReadyMessage();
  EXPECT_EQ(line->text(), resourceText(17120));
}

TEST_F(SessionWindow, OnlyTheChangedOptionBitsAct) {
  engine({{"cms_fct_run_options", 0}});
  // Starts with the tool bar bit alone, so that going to 0x30 below differs in just 0x20, the
  // status line.
  SessionControlFrame &frame = make(nullptr, 0x10);
  ASSERT_NE(frame.toolBar(), nullptr);
  EXPECT_TRUE(frame.isMenuItemChecked(1514));
  EXPECT_EQ(frame.statusLine(), nullptr);
  // The pointer and the button count are kept to tell a tool bar left alone from one taken down
  // and built again with the same look.
  IToolBar *bar = frame.toolBar();
  const size_t buttons = frame.toolBarButtons.size();
  frame.applySessionOptions(0x30);
  EXPECT_NE(frame.statusLine(), nullptr);
  EXPECT_EQ(frame.toolBar(), bar) << "the tool bar is not built again";
  EXPECT_EQ(frame.toolBarButtons.size(), buttons);
  EXPECT_EQ(general().sessionOptions(), 0x30u);
  // Equal options change nothing.
  SessionStatusLine *line = frame.statusLine();
  frame.applySessionOptions(0x30);
  EXPECT_EQ(frame.statusLine(), line);
  EXPECT_EQ(frame.toolBar(), bar);
  // Clearing both removes both and stores the tool bar's state.
  frame.applySessionOptions(0x00);
  EXPECT_EQ(frame.statusLine(), nullptr);
  EXPECT_EQ(frame.toolBar(), nullptr);
  EXPECT_FALSE(frame.isMenuItemChecked(1514));
}

TEST_F(SessionWindow, RefreshingTheProcessListKeepsRowsOfStateZero) {
  engine({});
  SessionControlFrame &frame = make(nullptr);
  // Makes three rows whose states are 0, 1 and 2. The answer is loaded anew for each id, so that
  // each row gets its own state and name.
  for (const auto &[id, state] : std::vector<std::pair<int, int>>{{3, 0}, {7, 1}, {9, 2}}) {
    ASSERT_TRUE(tkfake::loadScript("once dbs_process_activelist_info 0 0 " + std::to_string(state) +
                                   " \"P" + std::to_string(id) + "\"\n"));
    frame.threads().ensureProcessRow(static_cast<uint32_t>(id));
  }
  engine({}, "answer dbs_process_activelist_sync 0 0\n");
  // The sync answer names no process. What becomes of a row is then decided by the state it was
  // made with: P7 (1) and P9 (2) go, P3 (0) stays.
  EXPECT_EQ(frame.refreshProcessList(), 0u);
  std::vector<std::string> names;
  for (IContainerObject *row : frame.threads().childObjects())
    names.push_back(row->iconText());
  EXPECT_EQ(names, (std::vector<std::string>{"P3"}));
}

TEST_F(SessionWindow, MenuStateWithoutAndWithAnApplication) {
  // One menu situation: the capability words, whether there is an Application and a pending
  // request, and the submenu to prepare. An item in neither list is not checked, as 1106 in the
  // second case, where general function 22 is not given.
  struct Case {
    const char *what;
    bool application;
    std::map<std::string, uint32_t> words;
    bool pending;
    unsigned long submenu;
    std::vector<unsigned long> enabled, disabled;
  };
  const uint32_t loadAndAttach = 1u << 27; // with general function 22 for loading
  const Case cases[] = {
      {"no Application: the file menu keeps loading and attaching",
       false,
       {{"cms_fct_file_options", loadAndAttach}, {"cms_fct_general_functions", 1u << 22}},
       false,
       1100,
       {1106, 1107, 1108},
       {1109, 1103, 1105, 1200, 1300, 1400, 1500}},
      {"with one: the file items follow the request state",
       true,
       {{"cms_fct_file_options", loadAndAttach}},
       false,
       1100,
       {1109, 1103, 1105, 1107, 1200, 1300, 1400, 1500},
       {1102}},
      {"pending: the run menu disables what needs the engine",
       true,
       {},
       true,
       1400,
       {},
       {1401, 1404}},
      {"status information keeps the breakpoint menu disabled",
       true,
       {{"cms_fct_general_functions", 1u << 20}},
       false,
       1100,
       {1300},
       {1200}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    engine(c.words);
    SessionControlFrame &frame = make(c.application ? application_.get() : nullptr);
    // Set just around prepareSubmenu, so that neither the checks nor the next case's frame run
    // with a request pending.
    control_->requestPending = c.pending ? 1 : 0;
    // Called directly with the submenu's id, which brings the item states up to date without
    // opening a menu on the screen.
    frame.prepareSubmenu(frame.menuBar(), c.submenu);
    control_->requestPending = 0;
    for (const unsigned long item : c.enabled)
      EXPECT_TRUE(frame.menuBar().isItemEnabled(item)) << item;
    for (const unsigned long item : c.disabled)
      EXPECT_FALSE(frame.menuBar().isItemEnabled(item)) << item;
    // Ends this frame before the next turn builds its own. Otherwise the two would exist side by
    // side for a moment, and the old destructor would run after the new constructor.
    frame_.reset();
  }
}

TEST_F(SessionWindow, ExitAndHelpActWhileARequestIsOutstandingOthersBeep) {
  engine({});
  SessionControlFrame &frame = make(application_.get());
  control_->requestPending = 1;
  // The result tells whether the command was handled, not whether it was carried out. The refused
  // 1404 below also returns true, and just the beep and the unchanged option show the refusal.
  EXPECT_TRUE(frame.runCommand(1108));
  EXPECT_TRUE(posted(UIEV_EXIT));
  const DWORD beeps = OrxMessageBeepCount();
  EXPECT_TRUE(frame.runCommand(1404));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  EXPECT_EQ(general().option01(), 0u) << "refused while pending";
  EXPECT_TRUE(frame.runCommand(1705));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1) << "product information needs no engine";
  control_->requestPending = 0;
  // The same command with no request pending now sets the option, which shows that the pending
  // request was the reason for the refusal.
  EXPECT_TRUE(frame.runCommand(1404));
  EXPECT_NE(general().option01(), 0u);
  EXPECT_FALSE(frame.runCommand(1303)) << "no storage window: not handled";
}

TEST_F(SessionWindow, FreezeCommandsToggleTheSelectedThread) {
  // Run options bit 31 is the capability the freeze commands are tried with. It is given again
  // with each script below.
  const std::map<std::string, uint32_t> freeze{{"cms_fct_run_options", 1u << 31}};
  engine(freeze, "once dbs_process_activelist_info 0 0 0 \"P3\"\n");
  SessionControlFrame &frame = make(application_.get());
  frame.threads().ensureProcessRow(3);
  // Three commands lead to the same action. Each is tried from both enablement values, six rounds
  // in all.
  for (const unsigned long command : {1406ul, 1802ul, 1803ul}) {
    for (const int enablement : {0, 1}) {
      SCOPED_TRACE(std::to_string(command) + " from " + std::to_string(enablement));
      // The row left by the round before still carries the old enablement. It is removed so that
      // the update below makes a fresh one from the new answers.
      if (ThreadRow *old = frame.threads().findThreadRow(5, 3))
        frame.threads().removeObject(old);
      // The change list names thread 5 and then ends with thread 0. The first value of the
      // thread's information after the return code is its enablement, the state this round starts
      // from.
      engine(freeze, "once dbs_thrd_get_next_changed 0 5 2\n"
                     "once dbs_thrd_get_next_changed 0 0 0\n"
                     "once dbs_thrd_get_info 0 " +
                         std::to_string(enablement) + " 0 0 1\n");
      frame.updateThreadsContainer();
      ThreadRow *thread = frame.threads().findThreadRow(5, 3);
      ASSERT_NE(thread, nullptr);
      // The commands act on the row under the cursor, so it has to be placed before runCommand.
      frame.threads().setCursor(thread);
      // The recorded calls pile up over the rounds, so the check is for one more than before, and
      // the loop below keeps the last match as this round's call.
      const size_t before = callCount("dba_thrd_set_enablement(");
      EXPECT_TRUE(frame.runCommand(command));
      ASSERT_EQ(callCount("dba_thrd_set_enablement("), before + 1);
      std::string last;
      for (const std::string &line : tkfake::calls())
        if (line.rfind("dba_thrd_set_enablement(", 0) == 0)
          last = line;
      // The flag sent is the opposite of the current enablement: a thread at 0 is sent 1, a thread
      // at 1 is sent 0.
      EXPECT_NE(last.find("token=9, thread=5, flag=" + std::to_string(enablement == 0 ? 1 : 0)),
                std::string::npos)
          << last;
    }
  }
}

// The stack, registers and locals windows; the status window.
constexpr uint32_t threadWindows = 0xE0000000u, statusWindow = 1u << 20;

// The text of the one-field form of a breakpoint dialog of kind Dialog.
template <typename Dialog> std::string formText(DebuggerDialog &dialog) {
  // The cast is to a reference, so a dialog of another class throws std::bad_cast instead of
  // passing as one with an empty field.
  return dynamic_cast<Dialog &>(dialog).form().field().text();
}

TEST_F(SessionWindow, EachCommandReachesItsDialogOrWindow) {
  windowfakes::Installed windows;
  const std::map<std::string, uint32_t> words{{"cms_fct_windows_options", threadWindows},
                                              {"cms_fct_general_functions", statusWindow}};
  engine(words, "once dbs_process_activelist_info 0 0 0 \"P3\"\n");
  control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
  SessionControlFrame &frame = make(application_.get());
  DebuggeeProcess *process = application_->process(0);
  ASSERT_NE(process, nullptr);
  // Without a selected thread the thread's windows only beep.
  modal::start();
  // A running count. It goes up with each expected beep, and later checks compare with it again,
  // so a stray beep anywhere in between shows up.
  DWORD beeps = OrxMessageBeepCount();
  // These five commands need a selected thread. They return true without one, as handled, and each
  // adds exactly one beep.
  for (const unsigned long id : {1103ul, 1109ul, 1301ul, 1302ul, 1304ul}) {
    EXPECT_TRUE(frame.runCommand(id)) << id;
    EXPECT_EQ(OrxMessageBeepCount(), ++beeps) << id;
  }
  EXPECT_EQ(modal::loops(), 0) << "no dialog";
  EXPECT_TRUE(windowfakes::notes().empty());
  // The process row comes first; the thread row that the update below adds is then looked up by
  // thread 1 and process 3.
  frame.threads().ensureProcessRow(3);
  engine(words, "once dbs_thrd_get_next_changed 0 1 2\n"
                "once dbs_thrd_get_next_changed 0 0 0\n"
                "once dbs_thrd_get_info 0 0 0 0 1\n");
  frame.updateThreadsContainer();
  DebuggeeThread *thread = process->findThread(1);
  ThreadRow *row = frame.threads().findThreadRow(1, 3);
  ASSERT_NE(row, nullptr);
  frame.threads().setCursor(row);
  // The thread's registers window, as a registers reply leaves it: hidden.
  IFrameWindow &registers = windowfakes::RegistersWindow::openFor(*thread).frame();
  ASSERT_FALSE(registers.isVisible());

  // The dialogs are the real ones, looked at while they run: over the
  // frame, registered with the manager, the field empty (a new breakpoint
  // with nothing chosen).
  using Text = std::function<std::string(DebuggerDialog &)>;
  // One command and what it should reach: the id of the dialog it runs, or 0 for none, and the
  // notes the fake windows leave. A null text means that no field is read for this dialog, as with
  // 1103.
  struct Case {
    unsigned long id;
    unsigned long dialog;
    Text text;
    std::vector<std::string> notes;
  };
  const Case cases[] = {
      {1103, 16240, nullptr, {}},
      {1201, 16040, formText<LineBreakpointDialog>, {}},
      {1202, 16041, formText<EntryBreakpointDialog>, {}},
      {1203, 16042, formText<AddressBreakpointDialog>, {}},
      {1204, 16043, formText<WatchBreakpointDialog>, {}},
      {1205, 16044, formText<LoadBreakpointDialog>, {}},
      {1206, 0, nullptr, {"breakpoints.show"}},
      {1301, 0, nullptr, {"stack.open"}},
      {1302, 0, nullptr, {}},
      {1304, 0, nullptr, {"locals.show(1)"}},
      {1307, 0, nullptr, {"status.made(0)", "status.show"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    windowfakes::notes().clear();
    ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_next_module 0 0 0\n"));
    unsigned long made = 0;
    bool onTop = false;
    HWND owner = nullptr;
    std::string shown = "-";
    // runCommand does not return until the modal dialog has ended, so all that is known just while
    // it runs is picked up here: its id, its place on the manager's stack, its owner and its
    // field. A window that is no DebuggerDialog leaves MADE at 0.
    modal::driver() = [&](HWND window) {
      auto *dialog = dynamic_cast<DebuggerDialog *>(IWindow::windowWithHandle(window));
      if (dialog == nullptr)
        return 2;
      made = dialog->id();
      onTop = control_->dialogManager_->topDialog() == dialog;
      owner = GetWindow(window, GW_OWNER);
      if (c.text)
        shown = c.text(*dialog);
      return 2;
    };
    const int loops = modal::loops();
    EXPECT_TRUE(frame.runCommand(c.id));
    // The driver refers to locals of this turn by reference and must not be called once they are
    // gone.
    modal::driver() = nullptr;
    EXPECT_EQ(made, c.dialog);
    if (c.dialog != 0) {
      EXPECT_EQ(modal::loops(), loops + 1);
      EXPECT_TRUE(onTop);
      EXPECT_EQ(owner, frame.handle());
      // "-" is the starting value and means that no text was read. A dialog that never ran can
      // therefore not pass for one with an empty field.
      EXPECT_EQ(shown, c.text ? "" : "-");
      EXPECT_EQ(control_->dialogManager_->stackDepth(), 0u) << "popped again";
    } else {
      EXPECT_EQ(modal::loops(), loops) << "no dialog";
    }
    EXPECT_EQ(windowfakes::notes(), c.notes);
  }
  EXPECT_TRUE(registers.isVisible()) << "1302 brings the registers window forward";
  // With a thread selected none of the table's commands beeped, including those that did so at the
  // start.
  EXPECT_EQ(OrxMessageBeepCount(), beeps);

  // 1109: the locate-entry dialog for the thread, over the frame, with an
  // empty name.
  modal::start();
  bool locate = false;
  DebuggeeThread *searched = nullptr;
  // Starts as "-" for the same reason as above: an empty name must have been read from the
  // dialog's field.
  std::string name = "-";
  HWND owner = nullptr;
  modal::driver() = [&](HWND window) {
    auto *d = dynamic_cast<LocateEntryDialog *>(IWindow::windowWithHandle(window));
    locate = d != nullptr;
    if (d != nullptr) {
      searched = d->selectionThread();
      name = d->nameField().text();
      owner = GetWindow(window, GW_OWNER);
    }
    return 2;
  };
  EXPECT_TRUE(frame.runCommand(1109));
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_TRUE(locate);
  EXPECT_EQ(searched, thread);
  EXPECT_EQ(name, "");
  EXPECT_EQ(owner, frame.handle());
  EXPECT_EQ(control_->dialogManager_->stackDepth(), 0u) << "popped again";

  // The tutorial needs no engine.
  control_->requestPending = 1;
  fakes::calls().clear();
  EXPECT_TRUE(frame.runCommand(1704));
  EXPECT_EQ(fakes::calls(), std::vector<std::string>{"launchHelpViewer()"});
  // 1307 looks at the request before its capability.
  EXPECT_TRUE(frame.runCommand(1307));
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
  control_->requestPending = 0;
  // Loads the engine without the windows and status capabilities. The same ids that worked above
  // now return false, which is not the same as a refusal: that would return true and beep.
  engine({});
  for (const unsigned long id : {1301ul, 1302ul, 1304ul, 1307ul})
    EXPECT_FALSE(frame.runCommand(id)) << id << ": no such window, not handled";
  control_->dialogManager_.reset();
}

TEST_F(SessionWindow, TheAllWindowsItemsAlsoTellTheWindowSettings) {
  engine({});
  SessionControlFrame &frame = make(application_.get());
  struct Case {
    // A pointer to the settings' getter, so that one loop serves the three options. It is called
    // on general() at each check and so reads the current value.
    unsigned long item;
    uint32_t (GeneralSettings::*session)() const;
  };
  for (const Case c : {Case{1536, &GeneralSettings::sessionToolBar},
                       Case{1537, &GeneralSettings::sessionFlyOverHelp},
                       Case{1538, &GeneralSettings::sessionInfoArea}}) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(frame.runCommand(c.item));
    // The starting value is not assumed. After the first run the setting has to agree with the
    // item's check mark, and after the second it has to be the opposite of that.
    const bool on = frame.isMenuItemChecked(c.item);
    EXPECT_EQ((general().*c.session)() != 0, on);
    ASSERT_TRUE(frame.runCommand(c.item));
    EXPECT_EQ((general().*c.session)() != 0, !on);
  }
}

TEST_F(SessionWindow, TheSettingsDialogsDefaultsTakeEffectOnOk) {
  // Bits 0x02 and 0x40 change: the components are filled again, each time.
  engine({}, "answer dbs_mod_get_next_module 0 0 0\n");
  control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
  DialogManager &manager = *control_->dialogManager_;
  // 0x192 is 0x100, 0x80, 0x10 and 0x02. The status line bit 0x20 is missing, so its arrival after
  // OK can be seen.
  SessionControlFrame &frame = make(application_.get(), 0x192);
  modal::start();
  // Defaults, then Cancel: nothing changes.
  modal::driver() = [](HWND window) {
    // 16005 sets the dialog's boxes to their defaults, and 2 then cancels. The commands themselves
    // end the dialog, so the driver returns ORX_MODAL_PENDING and not a result of its own.
    modal::command(window, 16005);
    modal::command(window, 2);
    return ORX_MODAL_PENDING;
  };
  EXPECT_TRUE(frame.runCommand(1512));
  EXPECT_EQ(general().sessionOptions(), 0x192u);
  EXPECT_EQ(manager.stackDepth(), 0u) << "the dialog is popped";
  // Defaults, then OK: the five boxes' default bits, the window's own kept;
  // the status line (0x20) comes.
  modal::driver() = [](HWND window) {
    modal::command(window, 16005);
    modal::command(window, 16010);
    return ORX_MODAL_PENDING;
  };
  EXPECT_EQ(frame.statusLine(), nullptr);
  EXPECT_TRUE(frame.runCommand(1512));
  // The boxes give 0x01, 0x04, 0x08, 0x20 and 0x40, together 0x6D. From the old 0x192 the bits
  // 0x10, 0x80 and 0x100 stay, together 0x190, and 0x02 is cleared. The result is 0x1FD.
  EXPECT_EQ(general().sessionOptions(), 0x01u | 0x04 | 0x08 | 0x20 | 0x40 | 0x10 | 0x80 | 0x100);
  ASSERT_NE(frame.statusLine(), nullptr);
  EXPECT_EQ(frame.statusLine()->nesting(), 0) << "busy while applying, then ready";
  EXPECT_EQ(manager.stackDepth(), 0u);
  OrxSetModalScript(nullptr, nullptr);
  // The fake engine records a call that has no scripted answer under this prefix. Finding one
  // would mean that the dialog or the refill asked something the script above does not cover.
  for (const std::string &call : tkfake::calls())
    EXPECT_EQ(call.rfind("UNSCRIPTED", 0), std::string::npos) << call;
  // The frame goes before the dialog manager, while the control object still holds one.
  frame_.reset();
  control_->dialogManager_.reset();
}

TEST_F(SessionWindow, TheShowAllOptionRebuildsTheComponentsWithModulesWithoutDebugInformation) {
  // Two modules, 1 with a last value of 0 and 2 with 5, then the end of the list. The first is the
  // one without debug information, and it is left out unless option 0x02 is on.
  const std::string modules = "once dbs_mod_get_next_module 0 1 0\n"
                              "once dbs_mod_get_next_module 0 2 5\n"
                              "once dbs_mod_get_next_module 0 0 0\n";
  // One designation and one location are enough here: module 1 is skipped, so the single pair goes
  // to module 2.
  engine({}, modules + "once dbs_mod_get_module_designation 0 \"B.DLL\"\n"
                       "once dbs_mod_get_module_location 0 \"/nowhere-orx/B.DLL\"\n");
  SessionControlFrame &frame = make(nullptr, 0x08);
  frame.components().fillModules();
  std::vector<std::string> names;
  for (IContainerObject *row : frame.components().childObjects())
    names.push_back(row->iconText());
  EXPECT_EQ(names, (std::vector<std::string>{"B.DLL"}));
  engine({}, modules + "once dbs_mod_get_module_designation 0 \"A.DLL\"\n"
                       "once dbs_mod_get_module_designation 0 \"B.DLL\"\n"
                       "answer dbs_mod_get_module_location 0 \"/nowhere-orx/X.DLL\"\n");
  // From 0x08 to 0x0A just 0x02 changes. The rows are rebuilt by this call alone, with no
  // fillModules from the test, and the rebuild walks the module list again from the fresh script.
  frame.applySessionOptions(0x0A);
  names.clear();
  for (IContainerObject *row : frame.components().childObjects())
    names.push_back(row->iconText());
  EXPECT_EQ(names, (std::vector<std::string>{"A.DLL", "B.DLL"}));
}

TEST_F(SessionWindow, ColoursAndFontsSetOnTheContainersAndTheStatusLineBecomeTheSettings) {
  engine({});
  SessionControlFrame &frame = make(nullptr, 0x20);
  // Set on the controls as a user's choice would be, not through the settings. The checks then
  // show that the frame carries each change into the settings by itself.
  frame.threads().setBackgroundColor(IColor(IColor::cyan));
  frame.components().setBackgroundColor(IColor(IColor::pink));
  EXPECT_EQ(general().containerColorA.asRGBLong(), IColor(IColor::cyan).asRGBLong());
  EXPECT_EQ(general().listColorA.asRGBLong(), IColor(IColor::pink).asRGBLong());
  frame.threads().setFont(IFont("DejaVu Sans", 12));
  frame.components().setFont(IFont("DejaVu Sans Mono", 9));
  EXPECT_EQ(general().containerFont.name(), "DejaVu Sans");
  EXPECT_EQ(general().listContainerFont.pointSize(), 9);
  ASSERT_NE(frame.statusLine(), nullptr);
  // Taken before the font grows to 24 points, since the check is for a taller strip and not for a
  // fixed height, which would depend on the font.
  const long before = frame.statusLine()->size().height();
  frame.statusLine()->setFont(IFont("DejaVu Sans", 24));
  EXPECT_EQ(general().listFont.pointSize(), 24);
  EXPECT_GT(frame.statusLine()->size().height(), before) << "the strip fits the new font";
}

// Counts the paints of the windows it handles, and lets them paint.
class PaintCounter : public IHandler {
public:
  // Returns false so that the event goes on to the window's own handling. Were a WM_PAINT
  // swallowed here, the area would never be validated and Windows would keep sending it.
  bool dispatchHandlerEvent(IEvent &event) override {
    paints += event.eventId() == WM_PAINT ? 1 : 0;
    return false;
  }
  int paints = 0;
};

TEST_F(SessionWindow, AChangeListOfManyThreadsRepaintsTheTreeOnce) {
  std::string changes = "once dbs_process_activelist_info 0 0 0 \"PROG.EXE\"\n";
  // Seven threads, deliberately not in order of id, so that the order checked at the end must come
  // from the container.
  for (const int id : {9, 4, 12, 1, 7, 30, 2})
    changes += "once dbs_thrd_get_next_changed 0 " + std::to_string(id) + " 2\n";
  changes += "once dbs_thrd_get_next_changed 0 0 0\n"
             "answer dbs_thrd_get_info 0 0 0 0 1\n";
  engine({}, changes);
  SessionControlFrame &frame = make(application_.get(), 0x16D);
  frame.moveSizeTo(IRectangle(IPoint(0, 0), IPoint(360, 300)));
  frame.threads().ensureProcessRow(3);
  // The class is named, so IWindow's own show runs, whatever the frame's class declares under that
  // name.
  frame.IWindow::show(true);
  // Works off the paints that come from showing the window. The counter is attached afterwards and
  // sees just those of the update.
  pumpMessages();
  PaintCounter counter;
  counter.handleEventsFor(&frame.threads());
  frame.updateThreadsContainer();
  pumpMessages();
  // The counter is a local and dies before the frame, which the fixture holds until TearDown, so
  // it has to be detached here.
  counter.stopHandlingEventsFor(&frame.threads());
  // Windows joins invalid areas into one WM_PAINT when the queue is worked off. A tree that
  // painted at once for each of the seven rows would give a higher count.
  EXPECT_EQ(counter.paints, 1);
  std::vector<uint32_t> order;
  // The rows include the process row, so the kind is checked before the cast to ThreadRow.
  for (IContainerObject *row : frame.threads().rows())
    if (static_cast<ThreadsContainerRow *>(row)->kind() == ThreadsContainerRow::threadKind)
      order.push_back(static_cast<ThreadRow *>(row)->threadId());
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 4, 7, 9, 12, 30}));
}

// Every pull-down of the menu bar opens as a click opens it; Windows lists
// the registered windows (the session window is one) and takes them away
// again when it closes.
TEST_F(SessionWindow, EveryPullDownOpensAndWindowsListsTheRegisteredWindows) {
  SessionControlFrame &frame = started({}, false);
  HMENU bar = GetMenu(frame.handle());
  ASSERT_NE(bar, nullptr);
  MenuScript menus;
  OrxSetModalScript(&MenuScript::answer, &menus);
  int windows = -1;
  for (int position = 0; position < GetMenuItemCount(bar); ++position) {
    SCOPED_TRACE(position);
    // Remembers the position of submenu 1600. Each opening adds exactly one entry to menus.shown,
    // which the loop checks, so the same number later finds that submenu's list of items.
    if (OrxGetMenuId(GetSubMenu(bar, position)) == 1600)
      windows = position;
    const size_t before = menus.shown.size();
    EXPECT_NO_THROW(frame.openMenuBarItem(position));
    EXPECT_EQ(menus.shown.size(), before + 1) << "no pull-down opened";
  }
  OrxSetModalScript(nullptr, nullptr);
  ASSERT_GE(windows, 0) << "no Windows submenu 1600";
  ASSERT_GT(menus.shown.size(), static_cast<size_t>(windows));
  const std::vector<unsigned long> &listed = menus.shown[static_cast<size_t>(windows)];
  EXPECT_NE(std::find(listed.begin(), listed.end(), 926ul), listed.end())
      << "the Windows menu does not list the session window";
  // Item 926 is put in while the menu opens and taken out when it closes. If it stayed, it would
  // still name a window after that window had gone.
  EXPECT_FALSE(frame.menuBar().hasItem(926)) << "the generated item stays after the menu closed";
}

// The window 360 by 300 after a start: PROG.EXE with thread 1 and its
// module, OTHER.EXE too when TWO; the engine answers WORDS.
SessionControlFrame &SessionWindow::started(const std::map<std::string, uint32_t> &words,
                                            bool two) {
  // The once lines are used in the order in which the steps below ask for them: a name per process
  // row, then the thread walk, then the modules. Moving a step or a line gives a row another row's
  // answer.
  engine(words, std::string("once dbs_process_activelist_info 0 0 0 \"PROG.EXE\"\n") +
                    (two ? "once dbs_process_activelist_info 0 0 1 \"OTHER.EXE\"\n" : "") +
                    "answer dbs_process_activelist_sync 0 0\n"
                    "once dbs_thrd_get_next_changed 0 1 2\n"
                    "once dbs_thrd_get_next_changed 0 0 0\n"
                    "once dbs_thrd_get_info 0 0 0 0 1\n"
                    "once dbs_mod_get_next_module 0 1 5\n"
                    "once dbs_mod_get_next_module 0 0 0\n"
                    "once dbs_mod_get_module_designation 0 \"PROG\"\n"
                    "once dbs_mod_get_module_location 0 \"/bin/PROG.EXE\"\n");
  general().setSplitPercent(50);
  SessionControlFrame &frame = make(application_.get(), 0x16D);
  // A fixed place and size, since the images and the boxes of the text in them depend on it.
  frame.moveSizeTo(IRectangle(IPoint(0, 0), IPoint(360, 300)));
  frame.threads().ensureProcessRow(3);
  if (two)
    frame.threads().ensureProcessRow(7);
  frame.updateThreadsContainer();
  frame.components().fillModules();
  return frame;
}

// Glyphs: the title, menu and tool bars, every row, the status line.
std::vector<RECT> SessionWindow::glyphBoxes(SessionControlFrame &frame) {
  std::vector<RECT> boxes;
  RECT outer{}, client{};
  GetWindowRect(frame.handle(), &outer);
  GetWindowRect(frame.splitCanvas().handle(), &client);
  // Boxes are relative to the frame's top left corner. This one spans the full width down to the
  // top of the split canvas and so takes in title, menu bar and tool bar, whichever of them are
  // there.
  boxes.push_back(RECT{0, 0, outer.right - outer.left, client.top - outer.top});
  // The two lists are of different classes. The casts to their common base let one loop go through
  // both.
  for (IContainerControl *list : {static_cast<IContainerControl *>(&frame.threads()),
                                  static_cast<IContainerControl *>(&frame.components())})
    for (IContainerObject *row : list->rows())
      boxes.push_back(boxIn(frame, *list, list->objectRect(row)));
  if (frame.statusLine() != nullptr)
    boxes.push_back(boxIn(frame, *frame.statusLine(),
                          IRectangle(IPoint(0, 0), IPoint(frame.statusLine()->size().width(),
                                                          frame.statusLine()->size().height()))));
  return boxes;
}

TEST_F(SessionWindow, TheWindowAfterAStartWithTwoProcessesMatchesItsImage) {
  // Run options bit 31 is given, and the second process is added with state 1 next to PROG.EXE
  // with state 0.
  SessionControlFrame &frame = started({{"cms_fct_run_options", 1u << 31}}, true);
  frame.IWindow::show(true);
  pumpMessages();
  const std::string tree = OrxDumpWindowTree(frame.handle(), true);
  EXPECT_NE(tree.find("id=1001"), std::string::npos) << tree;
  EXPECT_NE(tree.find("id=1003"), std::string::npos) << tree;
  EXPECT_NE(tree.find("id=1002"), std::string::npos) << "the status line" << tree;
  ASSERT_NE(frame.statusLine(), nullptr);
  EXPECT_GT(frame.statusLine()->size().height(), 8) << "as tall as its text";
  EXPECT_NE(tree.find("OTHER.EXE"), std::string::npos) << tree;
  // The process id keeps test runs that go on at the same time from writing over each other's
  // image.
  const std::string png =
      ::testing::TempDir() + "sui_session_window_" + std::to_string(GetCurrentProcessId()) + ".png";
  ASSERT_TRUE(saveWindowImage(frame.handle(), png.c_str()));
  EXPECT_EQ(compareWithReference(png, "session_window.png", glyphBoxes(frame)), "");
  for (const std::string &call : tkfake::calls())
    EXPECT_EQ(call.rfind("UNSCRIPTED", 0), std::string::npos) << call;
  // After a failure the image stays in place, so that it can be compared by eye with the
  // reference.
  if (!HasFailure())
    std::remove(png.c_str());
}

TEST_F(SessionWindow, TheOptionsPullDownOpenOverTheWindowWithItsToolBarMatchesItsImage) {
  // All bits are given except general functions 20 and 30. Those two take something away: 20 keeps
  // the breakpoint menu disabled, and 30 removes the profile items and changes the titles.
  constexpr uint32_t all = 0xFFFFFFFFu;
  SessionControlFrame &frame =
      started({{"cms_fct_general_functions", all & ~(1u << 20) & ~controlFunction30},
               {"cms_fct_file_options", all},
               {"cms_fct_breakpoint_options", all},
               {"cms_fct_windows_options", all},
               {"cms_fct_run_options", all}},
              false);
  // started() builds the frame with 0x16D, which has no 0x10, so the tool bar has to be brought up
  // here. The check mark of 1514 below follows from it.
  frame.showToolBar(0);
  frame.IWindow::show(true);
  pumpMessages();
  ASSERT_FALSE(frame.threads().rows().empty());
  // The session tool bar: windows, storage, registers, stack, then Run
  // with its partner Halt (disabled while nothing runs).
  ASSERT_NE(frame.toolBar(), nullptr);
  std::vector<unsigned long> commands;
  for (IToolBarButton *button : frame.toolBar()->buttons())
    commands.push_back(button->commandId());
  EXPECT_EQ(commands, (std::vector<unsigned long>{1206, 1303, 1302, 1301, 1402, 1401}));
  EXPECT_FALSE(frame.toolBar()->buttonWithId(1402)->isEnabled());
  // Options opens right of the tool bar, which stays in sight.
  HMENU bar = GetMenu(frame.handle());
  int options = -1;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    char text[64] = {};
    GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    // Keeps the position of the item whose text matches and leaves it alone for the others. It
    // stays -1 when there is no such item, which the ASSERT below catches.
    options = std::string(text) == "&Options" ? i : options;
  }
  ASSERT_GE(options, 0);
  const std::string png = ::testing::TempDir() + "sui_session_options_" +
                          std::to_string(GetCurrentProcessId()) + ".png";
  // Collected before the menu opens, and handed to saveOpenMenus together with the position of
  // Options.
  std::vector<RECT> boxes = glyphBoxes(frame);
  std::vector<HWND> opened;
  EXPECT_EQ(saveOpenMenus(frame, options, {}, png, boxes, opened), "");
  EXPECT_TRUE(frame.menuBar().isItemChecked(1514));
  // Just the one pull-down was opened. Its window must no longer exist once the image is saved, or
  // the menu would have been left open.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_FALSE(IsWindow(opened[0]));
  EXPECT_EQ(compareWithReference(png, "session_window_options_open.png", boxes), "");
  if (!HasFailure())
    std::remove(png.c_str());
}

} // namespace
