// The dialog manager on the real window core: one modal dialog at a time,
// the pop flag, the startup dialog that stays, the held-back deferred event
// of the entry dialog, and the dialogs left at the end.
#include "bindings/breakpoint_record.hpp"
#include "breakpoints/address_breakpoint_dialog.hpp"
#include "breakpoints/entry_breakpoint_dialog.hpp"
#include "breakpoints/line_breakpoint_dialog.hpp"
#include "breakpoints/load_breakpoint_dialog.hpp"
#include "breakpoints/watch_breakpoint_dialog.hpp"
#include "capability_script.hpp"
#include "dialogs/debugger_dialog.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/locate_entry_dialog.hpp"
#include "dialogs/number_entry_dialog.hpp"
#include "dialogs/parent_owner_dialogs.hpp"
#include "dialogs/process_attach_dialog.hpp"
#include "dialogs/source_file_dialogs.hpp"
#include "idle_program_view.hpp"
#include "neighbour_dialog_fakes.hpp"
#include "registers/register_display_style.hpp"
#include "sui_fixture.hpp"
#include "views/find_text_dialog.hpp"
#include "views/go_to_line_dialog.hpp"
#include "views/program_view_settings_dialog.hpp"
#include "views/view_colours_dialog.hpp"

#include <functional>

namespace {

int made = 0, destroyed = 0;
// Ids that reached the startup probe's command handler, in order of arrival. A command that is
// posted but not yet dispatched is not in here.
std::vector<unsigned long> startupCommands;
// Runs inside each probe's modal loop; answers the loop.
std::function<int(HWND)> whileModal;

// A modal dialog: registers, runs until answered, keeps the answer.
class Probe : public DebuggerDialog {
public:
  // The constructor does not return until the dialog is answered. The push must therefore come
  // before showModally, or the manager would not have this dialog on top while the loop runs.
  // Commands during the loop reach Probe::command because the object already counts as a Probe in
  // its constructor's body; a class derived from it would not get them yet.
  Probe(IWindow *parent, IWindow *owner, DialogManager &manager)
      : DebuggerDialog(manager.services(), 16650, parent, owner, 16650) {
    ++made;
    manager.pushDialog(this);
    addStandardButtons();
    answer = showModally();
  }
  ~Probe() override { ++destroyed; }
  int answer = 0;

protected:
  // Whatever id arrives becomes the answer: a posted 16010 ends the loop and leaves 16010 in
  // answer.
  bool command(ICommandEvent &event) override {
    dismiss(static_cast<int>(event.commandId()));
    return true;
  }
};

// The startup dialog of these tests: shown without a modal loop.
class StartupProbe : public DebuggerDialog {
public:
  // Returns with the window shown and no loop running, so a test goes on while this dialog is up
  // and can call the manager from outside any driver.
  explicit StartupProbe(DialogManager &manager)
      : DebuggerDialog(manager.services(), 16490, IWindow::desktopWindow(), nullptr, 16490) {
    ++made;
    manager.pushDialog(this);
    addStandardButtons();
    show();
  }
  ~StartupProbe() override { ++destroyed; }

protected:
  bool command(ICommandEvent &event) override {
    // Noted first, then shown: a repeated openStartupDialog reaches the hidden dialog as a
    // command, and this show is what makes it visible again.
    startupCommands.push_back(event.commandId());
    show();
    return true;
  }
};

// The real manager, with the startup probe for its startup dialog.
class ProbingManager : public DialogManager {
public:
  using DialogManager::DialogManager;

protected:
  // Just the construction is replaced. The engine check, the stacking and the showing again remain
  // the manager's own code, which is what the tests are after.
  std::unique_ptr<DebuggerDialog> makeStartupDialog(ControlObjectWindow &) override {
    return std::make_unique<StartupProbe>(*this);
  }
};

// Each driver runs once: the loops it opens itself are answered Cancel.
int CALLBACK script(const ORX_MODAL_INFO *info, void *) {
  // Taken out before it runs, because a driver may open another dialog whose loop comes back here.
  // If it were still in place, it would call itself without end.
  const std::function<int(HWND)> drive = std::move(whileModal);
  // A moved-from std::function may still hold something, so it is emptied explicitly for the test
  // in the line below.
  whileModal = nullptr;
  return drive ? drive(info->window) : 2;
}

// Gives each test a fresh control object, manager and engine, with the modal script installed so
// that no loop waits for a user.
class Manager : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    made = destroyed = 0;
    startupCommands.clear();
    whileModal = nullptr;
    make({});
    connect();
    // The manager keeps a reference to the control object's services, so the control object has to
    // exist before it and outlive it.
    manager_ = std::make_unique<ProbingManager>(control_->services());
    // Bit 22 (0x400000) is what lets the startup dialog open; with no words at all
    // openStartupDialog answers 0, as a test below shows.
    engine({{"cms_fct_general_functions", 1u << 22}});
    OrxSetModalScript(script, nullptr);
  }
  void TearDown() override {
    // The manager goes first: its remaining dialogs are destroyed with it, while the control
    // object that owns their windows and lends the services still exists.
    manager_.reset();
    // A driver left unused holds references to the finished test's local variables, so it must not
    // survive into the next test.
    whileModal = nullptr;
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
  // Can be called again in a test to change the engine. The script is loaded first so that the new
  // features object finds the new words. A failed ASSERT leaves just this helper, not the test
  // that called it.
  void engine(const std::map<std::string, uint32_t> &words) {
    ASSERT_TRUE(tkfake::loadScript(capabilityWords(words) + helpFileAnswer()));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
  }
  // Answers 1 when a probe was made and ran, 0 when it was refused. With pop 1 the probe is gone
  // on return; with pop 0 it stays on top for the test to read.
  int openProbe(int pop) {
    return manager_->open<Probe>(pop, IWindow::desktopWindow(), control_.get());
  }
  std::unique_ptr<DialogManager> manager_;
};

// The focus is on DIALOG or, a dialog passing it on, on one of its controls.
bool holdsFocus(const IWindow &dialog) {
  HWND focus = GetFocus();
  // GetFocus gives null when no window of this thread has the focus. IsChild also finds controls
  // nested deeper than the first level.
  return focus != nullptr && (focus == dialog.handle() || IsChild(dialog.handle(), focus));
}
} // namespace

TEST_F(Manager, ASecondOpenerWhileADialogIsUpBeepsFocusesItAndCreatesNothing) {
  // The starting values are ones the checks reject, so the test also fails if the driver never
  // runs.
  int inner = -1;
  DWORD beeps = 0;
  bool focused = false, openInside = false;
  whileModal = [&](HWND) {
    openInside = manager_->isModalDialogOpen();
    // Holds the count before the second opener, then the difference: 3 before and 4 after leaves
    // 1.
    beeps = OrxMessageBeepCount();
    inner = openProbe(1);
    beeps = OrxMessageBeepCount() - beeps;
    // The refused opener stacked nothing, so the top is still the outer probe, whose loop is
    // running this driver.
    focused = holdsFocus(*manager_->topDialog());
    return 16010;
  };
  EXPECT_EQ(openProbe(0), 1);
  EXPECT_TRUE(openInside);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(beeps, 1u);
  EXPECT_TRUE(focused);
  EXPECT_EQ(made, 1);
  // Pop flag 0: the caller reads the answer from the top, then pops.
  auto *top = dynamic_cast<Probe *>(manager_->topDialog());
  ASSERT_NE(top, nullptr);
  // The driver's result came back through the script and showModally into the dialog, which is why
  // the dialog must still exist here.
  EXPECT_EQ(top->answer, 16010);
  // Being on the stack is not being open: the loop has ended, so another opener would be let
  // through although the probe is still stacked.
  EXPECT_FALSE(manager_->isModalDialogOpen());
  EXPECT_EQ(destroyed, 0);
  manager_->popDialog();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(manager_->topDialog(), nullptr);
  // Nothing open: no beep, and pop flag 1 deletes at once.
  const DWORD before = OrxMessageBeepCount();
  // The driver was used up by the first probe, so this loop is answered with 2 at once.
  EXPECT_EQ(openProbe(1), 1);
  EXPECT_EQ(OrxMessageBeepCount(), before);
  EXPECT_EQ(destroyed, 2);
  manager_->popDialog(); // empty: nothing
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(Manager, TheStartupDialogSurvivesPopsAndASecondOpenShowsItAgain) {
  EXPECT_EQ(manager_->openStartupDialog(*control_), 1);
  DebuggerDialog *startup = manager_->startupDialog();
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(manager_->topDialog(), startup);
  EXPECT_TRUE(manager_->isModalDialogOpen());
  // While it is shown it blocks the other openers.
  EXPECT_EQ(openProbe(1), 0);
  // For the startup dialog a pop means hiding: it stays on the stack but no longer counts as open.
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), startup);
  EXPECT_FALSE(startup->isVisible());
  EXPECT_FALSE(manager_->isModalDialogOpen());
  // The hidden startup dialog does not block. The probe goes on top of it, and its own pop takes
  // away the probe alone.
  EXPECT_EQ(openProbe(1), 1);
  EXPECT_EQ(manager_->topDialog(), startup);
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), startup);
  // The one destroyed is the probe; three pops have left the startup dialog alive.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(manager_->openStartupDialog(*control_), 1);
  // Startup dialog and one probe: the refused probe was never constructed, and the second
  // openStartupDialog used the dialog that was there, sending it 16012.
  EXPECT_EQ(made, 2);
  EXPECT_EQ(startupCommands, (std::vector<unsigned long>{16012}));
  EXPECT_TRUE(startup->isVisible());
}

TEST_F(Manager, TheStartupDialogNeedsAnEngineThatLoadsPrograms) {
  // Replaces the fixture's engine with one that has no capability bits.
  engine({});
  const DWORD before = OrxMessageBeepCount();
  EXPECT_EQ(manager_->openStartupDialog(*control_), 0);
  // A missing capability is refused silently; the beep belongs to the refusal while another dialog
  // is up.
  EXPECT_EQ(OrxMessageBeepCount(), before);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(Manager, TheEndDeletesEveryDialogLeftTheStartupDialogToo) {
  ASSERT_EQ(manager_->openStartupDialog(*control_), 1);
  // Hides the startup dialog, which would otherwise block the two probes that follow.
  manager_->popDialog();
  ASSERT_EQ(openProbe(0), 1);
  // The first probe's loop is over, so the second can be stacked above it. The stack now holds
  // three dialogs.
  ASSERT_EQ(openProbe(0), 1);
  EXPECT_EQ(destroyed, 0);
  manager_.reset();
  // Two probes and the startup dialog, counted after the manager's destructor has run.
  EXPECT_EQ(destroyed, 3);
}

TEST_F(Manager, ADeferredEventWaitingAsTheEntryDialogOpensComesAfterItClosed) {
  ASSERT_EQ(manager_->openStartupDialog(*control_), 1); // something on the stack
  // Queued before the opener is called, so without the holding back the dialog's loop would
  // dispatch it while the dialog is up.
  PostMessageA(control_->handle(), 0xFFE0, 1039, 77);
  // Both flags start at the failing value, so a driver that never ran cannot pass for a message
  // held back.
  bool queuedInside = true, openingInside = false;
  HWND ownerInside = nullptr;
  whileModal = [&](HWND dialog) {
    MSG m;
    // Looks for this one message number without removing it, so the look itself cannot be the
    // reason that it is missing.
    queuedInside = PeekMessageA(&m, nullptr, 0xFFE0, 0xFFE0, PM_NOREMOVE) != FALSE;
    openingInside = manager_->opening == 1;
    ownerInside = GetWindow(dialog, GW_OWNER);
    // The loop dispatches what is posted until this answer.
    PostMessageA(dialog, WM_COMMAND, 16010, 0);
    // Leaves the loop running. The posted 16010 then comes out of the queue and reaches
    // Probe::command, whose dismiss ends the loop.
    return ORX_MODAL_PENDING;
  };
  DebuggerDialog *startup = manager_->startupDialog();
  EXPECT_EQ(manager_->openEntry<Probe>(1, IWindow::desktopWindow(), control_.get()), 1);
  EXPECT_FALSE(queuedInside);
  EXPECT_TRUE(openingInside);
  // The startup dialog was shown: it owned the entry dialog.
  EXPECT_EQ(ownerInside, startup->handle());
  // The mark covers the opening alone. It was 1 inside the loop and must be back at 0, or later
  // events would find a dialog still opening.
  EXPECT_EQ(manager_->opening, 0);
  MSG m;
  // Back in the queue with its window and both parameters unchanged, so the control object will
  // handle it as if it had just been posted.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0xFFE0, 0xFFE0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, control_->handle());
  EXPECT_EQ(m.wParam, 1039u);
  EXPECT_EQ(m.lParam, 77);
  EXPECT_EQ(manager_->topDialog(), startup);
}

TEST_F(Manager, CommandsAndTheDismissReachTheTopDialog) {
  // Nothing on the stack: nothing to reach, nothing fails.
  manager_->postCommandToTop(16013);
  // Must leave no trace on an empty stack: the startup dialog opened next is still there to take
  // its command.
  manager_->dismissTop(16002);
  manager_->activateTopDialog();
  ASSERT_EQ(manager_->openStartupDialog(*control_), 1);
  DebuggerDialog *startup = manager_->startupDialog();
  manager_->postCommandToTop(16013);
  EXPECT_TRUE(startupCommands.empty()); // posted, not sent
  MSG m;
  // Runs the posted command. Until this loop the handler had not been called, which keeps it from
  // running inside its sender's own call.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
  EXPECT_EQ(startupCommands, (std::vector<unsigned long>{16013}));
  manager_->popDialog();
  EXPECT_FALSE(startup->isVisible());
  // Shows the dialog that the pop had hidden, and with that it counts as open again and blocks
  // other openers.
  manager_->activateTopDialog();
  EXPECT_TRUE(startup->isVisible());
  EXPECT_TRUE(manager_->isModalDialogOpen());
}

// No driver is set, so any modal loop in here is answered with 2 at once and the test sees just
// what each opener leaves behind.
TEST_F(Manager, NamedOpenersMakeTheirDialogAndPopAsTheirCallersAsk) {
  IWindow *desk = IWindow::desktopWindow();
  IWindow *owner = control_.get();
  std::string name = "x";
  struct Renamer : SourceFileRenamer {
    bool renameSourceFile(const std::string &) override { return true; }
  } renamer;
  // A registers window of no groups.
  struct Registers : RegisterStyleSource {
    RegisterDisplayStyle &displaySettings() override { return registerDisplayStyle(); }
    RegisterDisplayStyle getDefaultDisplaySettings() override { return registerDisplayStyle(); }
    const std::string &getGroupName(RegisterGroupOrdinal) override { return name; }
    // With no groups there is no name to ask for; getGroupName still needs a string that lives on,
    // since it returns a reference.
    uint32_t groupCount() const override { return 0; }
    IWindow *styleWindow() override { return owner; }
    IWindow *owner = nullptr;
    std::string name;
  } registers;
  // A local struct cannot use the variables of the function around it, so the owner is handed over
  // after construction.
  registers.owner = owner;
  struct Row {
    std::function<int()> open;
    unsigned long id; // left on top (pop 0), or 0
  };
  // Most rows leave the pop argument out and so check its default. Product information and dialog
  // 16360 pass 0 to stay on top.
  const std::vector<Row> rows = {
      {[&] { return manager_->openCommandLogDialog(desk, owner); }, 16550},
      {[&] { return manager_->openRegisterDisplayStyleDialog(desk, registers); }, 16350},
      {[&] { return manager_->openAddModuleDialog(desk, owner); }, 0},
      {[&] { return manager_->openMonitorDialog(desk, owner); }, 0},
      {[&] { return manager_->openProductInformation(owner, 0); }, 16440},
      {[&] { return manager_->openProfileDirectoryDialog(desk, owner); }, 0},
      {[&] { return manager_->openProfileFilesDialog(desk, owner); }, 0},
      {[&] { return manager_->openProfileDialog(owner); }, 0},
      {[&] { return manager_->openProgramViewEntryDialog(desk, owner, name); }, 16380},
      {[&] { return manager_->openProgramViewTextDialog(desk, owner, "x"); }, 0},
      {[&] { return manager_->openProgramViewDialog16430(desk, owner, "x"); }, 0},
      {[&] { return manager_->openProgramViewDialog16360(desk, owner, renamer, "x", 0); }, 16360}};
  for (const Row &row : rows) {
    EXPECT_EQ(row.open(), 1);
    if (row.id == 0) {
      // Also shows that the row before left nothing behind.
      EXPECT_EQ(manager_->topDialog(), nullptr);
    } else {
      ASSERT_NE(manager_->topDialog(), nullptr);
      EXPECT_EQ(manager_->topDialog()->id(), row.id);
      // The caller's part with pop 0: without it the next row would find this dialog under its
      // own.
      manager_->popDialog();
    }
  }
}

namespace {

TEST_F(Manager, TheParentOwnerDialogsStayUntilAnswered) {
  IWindow *desk = IWindow::desktopWindow();
  IWindow *owner = control_.get();
  struct Row {
    std::function<int()> open;
    unsigned long id;
    bool leftOnTop; // pop 0: the caller reads the answer and pops
  };
  // Two openers with two answers each make four runs: one keeps its dialog for the caller, the
  // other deletes it whatever the answer.
  const std::vector<Row> rows = {
      {[&] { return manager_->openCommandLogDialog(desk, owner); }, 16550, true},
      {[&] { return manager_->openAddModuleDialog(desk, owner); }, 16113, false}};
  for (const Row &row : rows)
    for (const unsigned long answer : {DebuggerDialog::okId, DebuggerDialog::cancelId}) {
      SCOPED_TRACE(std::to_string(row.id) + " " + std::to_string(answer));
      std::string title;
      bool visible = false;
      // Set again for each run, because the script empties it on use.
      whileModal = [&](HWND window) {
        char text[128] = {};
        GetWindowTextA(window, text, sizeof text);
        title = text;
        visible = IsWindowVisible(window) != FALSE;
        // Answered as a click would: through the queue, inside the loop.
        PostMessageA(window, WM_COMMAND, answer, 0);
        return ORX_MODAL_PENDING;
      };
      EXPECT_EQ(row.open(), 1);
      // The dialog's id is also the number of the resource text that serves as its title.
      EXPECT_EQ(title, resourceText(static_cast<int>(row.id)));
      EXPECT_TRUE(visible);
      // Read from the record of the last loop, since the dialog that is popped at once can no
      // longer be asked.
      EXPECT_EQ(lastModalAnswer(), static_cast<int>(answer));
      if (row.leftOnTop) {
        ASSERT_NE(manager_->topDialog(), nullptr);
        EXPECT_EQ(manager_->topDialog()->id(), row.id);
        manager_->popDialog();
      }
      EXPECT_EQ(manager_->topDialog(), nullptr);
    }
}

TEST_F(Manager, TextDialogsKeepACopyOfTheirTexts) {
  IWindow *desk = IWindow::desktopWindow();
  std::string text = "main.c";
  EXPECT_EQ(manager_->openProgramViewTextDialog(desk, control_.get(), text, 0), 1);
  // The opener took the text by reference. Had the dialog kept that reference, initialText would
  // now say "changed".
  text = "changed";
  auto *top = dynamic_cast<GoToLineDialog *>(manager_->topDialog());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->initialText(), "main.c");
  manager_->popDialog();
}

} // namespace

namespace {

TEST_F(Manager, TheProgramViewsDialogsKeepTheirViewAndWhatTheyShow) {
  IWindow *desk = IWindow::desktopWindow();
  IWindow *owner = control_.get();
  IdleProgramView view;
  std::string text = "needle";
  ASSERT_EQ(manager_->openProgramViewDialog16420(desk, owner, text, 0), 1);
  text = "changed";
  auto *find = dynamic_cast<FindTextDialog *>(manager_->topDialog());
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->initialText(), "needle");
  manager_->popDialog();

  std::array<ProgramViewColourPair, 8> pairs{};
  // The last of the eight pairs is marked, so a copy that stopped short would be noticed.
  pairs[7] = {IColor::fromRGBLong(0xFF0000), IColor::fromRGBLong(0x0000FF)};
  ASSERT_EQ(manager_->openProgramViewDialog16370(desk, owner, view, pairs, 0), 1);
  // Clears the caller's pair while the dialog is up; the dialog must still show the colour it was
  // given.
  pairs[7] = {};
  auto *colours = dynamic_cast<ViewColoursDialog *>(manager_->topDialog());
  ASSERT_NE(colours, nullptr);
  // The view is compared by address: the dialog works on the caller's view, while texts and
  // colours are its own copies.
  EXPECT_EQ(&colours->view(), &view);
  EXPECT_EQ(colours->pairs()[7].foreground.asRGBLong(), 0xFF0000u);
  manager_->popDialog();

  ASSERT_EQ(manager_->openProgramViewSettingsDialog(desk, owner, &view, 0), 1);
  auto *settings = dynamic_cast<ProgramViewSettingsDialog *>(manager_->topDialog());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->id(), 16390u);
  EXPECT_EQ(settings->view(), &view);
  manager_->popDialog();

  // Popped at once by default.
  for (const auto &open : std::vector<std::function<int()>>{
           [&] { return manager_->openProgramViewDialog16420(desk, owner, "x"); },
           [&] { return manager_->openProgramViewDialog16370(desk, owner, view, pairs); },
           [&] { return manager_->openProgramViewSettingsDialog(desk, owner, &view); }}) {
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(manager_->topDialog(), nullptr);
  }
}

} // namespace

namespace {

// Only the addresses of these objects reach the dialogs.
template <typename T> T &standIn(char &place) { return *reinterpret_cast<T *>(&place); }

// The text of the one-field form of a breakpoint dialog of kind Dialog.
template <typename Dialog> std::string fieldText(DebuggerDialog &dialog) {
  // The cast to a reference throws if the opener made another kind of dialog, so a wrong dialog
  // fails the test instead of being read as the expected one.
  return dynamic_cast<Dialog &>(dialog).form().field().text();
}

// The dialogs not built yet are the tests' stand-ins, which note what they
// were given; the others are the real ones, looked at while they run.
TEST_F(Manager, TheWindowKindsOpenersHandTheirDialogWhatTheyWereGiven) {
  IWindow *desk = IWindow::desktopWindow();
  IWindow *owner = control_.get();
  // Far enough apart and aligned for any of the kinds.
  alignas(std::max_align_t) char places[6][256] = {};
  auto *process = &standIn<DebuggeeProcess>(places[0][0]);
  auto *thread = &standIn<DebuggeeThread>(places[1][0]);
  auto &breakpoints = standIn<BreakpointsWindow>(places[2][0]);
  auto &line = standIn<LineBreakpointRecord>(places[5][0]);
  auto &entry = standIn<EntryBreakpointRecord>(places[5][0]);
  auto &watch = standIn<WatchBreakpointRecord>(places[5][0]);
  auto &load = standIn<LoadBreakpointRecord>(places[5][0]);
  const void *breakpoint = &places[5][0];
  // A genuine record, unlike the others: the dialog that gets it is a real one and reads the
  // address text from it.
  AddressBreakpointRecord address;
  address.addressText = "0x402000";
  LineBreakpointPreset linePreset{process, 7, 3, 2, 1, 42};
  EntryBreakpointPreset entryPreset{process, 7, 3, "main", 2, 1};
  struct Row {
    std::function<int()> open;
    unsigned long id;
    std::vector<const void *> objects;
    std::vector<std::string> values;
    bool leftOnTop; // pop 0 by default: the caller reads and pops
  };
  const std::vector<Row> standIns = {
      {[&] { return manager_->openChangeLineBreakpointDialog(line, owner, process); },
       16040,
       {breakpoint, owner, process},
       {},
       false},
      {[&] { return manager_->openChangeEntryBreakpointDialog(entry, owner); },
       16041,
       {breakpoint, owner},
       {},
       false},
      {[&] { return manager_->openChangeWatchBreakpointDialog(watch, owner); },
       16043,
       {breakpoint, owner},
       {},
       false},
      {[&] { return manager_->openChangeLoadBreakpointDialog(load, owner); },
       16044,
       {breakpoint, owner},
       {},
       false},
      {[&] { return manager_->openBreakpointsDialog16106(desk, breakpoints); },
       16106,
       {desk, &breakpoints},
       {},
       true},
      {[&] { return manager_->openBreakpointsDialog16097(desk, breakpoints); },
       16097,
       {desk, &breakpoints},
       {},
       true}};
  for (const Row &row : standIns) {
    SCOPED_TRACE(row.id);
    // Emptied for each row, so that the single entry expected below is the one this row's opener
    // made.
    madeDialogs.clear();
    EXPECT_EQ(row.open(), 1);
    ASSERT_EQ(madeDialogs.size(), 1u);
    EXPECT_EQ(madeDialogs[0].id, row.id);
    // The order counts too. Equal addresses also show that the caller's own objects were handed on
    // and not copies.
    EXPECT_EQ(madeDialogs[0].objects, row.objects);
    EXPECT_EQ(madeDialogs[0].values, row.values);
    EXPECT_EQ(madeDialogs[0].manager, manager_.get());
    if (row.leftOnTop) {
      ASSERT_NE(manager_->topDialog(), nullptr);
      EXPECT_EQ(manager_->topDialog()->id(), row.id);
      manager_->popDialog();
    }
    // For the rows not left on top this proves the default pop; for the others, that the pop above
    // emptied the stack.
    EXPECT_EQ(manager_->stackDepth(), 0u);
  }

  // The real ones run modally over OWNER, registered with the manager, the
  // field showing what the opener was given; Cancel ends them and they go.
  struct RealRow {
    std::function<int()> open;
    unsigned long id;
    std::function<std::string(DebuggerDialog &)> text;
    std::string shown;
  };
  // The expected text is what the field makes of the argument: line number 42 of the preset is
  // shown as "42". The modules dialog has no such field, so its reader is null.
  const std::vector<RealRow> reals = {
      {[&] { return manager_->openChangeAddressBreakpointDialog(address, owner); }, 16042,
       fieldText<AddressBreakpointDialog>, "0x402000"},
      {[&] { return manager_->openLineBreakpointDialog(owner, linePreset); }, 16040,
       fieldText<LineBreakpointDialog>, "42"},
      {[&] { return manager_->openEntryBreakpointDialog(owner, entryPreset); }, 16041,
       fieldText<EntryBreakpointDialog>, "main"},
      {[&] { return manager_->openAddressBreakpointDialog(owner, "0x401000"); }, 16042,
       fieldText<AddressBreakpointDialog>, "0x401000"},
      {[&] { return manager_->openWatchBreakpointDialog(owner, "total"); }, 16043,
       fieldText<WatchBreakpointDialog>, "total"},
      {[&] { return manager_->openLoadBreakpointDialog(owner, 5, "LIB1"); }, 16044,
       fieldText<LoadBreakpointDialog>, "LIB1"},
      {[&] { return manager_->openModulesDialog(owner, thread); }, 16240, nullptr, ""}};
  for (const RealRow &row : reals) {
    SCOPED_TRACE(row.id);
    ASSERT_TRUE(tkfake::loadScript("answer dbs_mod_get_next_module 0 0 0\n"));
    unsigned long id = 0;
    bool onTop = false;
    HWND ownedBy = nullptr;
    std::string shown;
    whileModal = [&](HWND window) {
      auto *dialog = dynamic_cast<DebuggerDialog *>(IWindow::windowWithHandle(window));
      // Another kind of window is answered with 2, so the loop ends and the row fails on its id,
      // which is still 0.
      if (dialog == nullptr)
        return 2;
      id = dialog->id();
      onTop = manager_->topDialog() == dialog;
      // Everything is read here, inside the loop, because the dialog is deleted before the opener
      // returns.
      ownedBy = GetWindow(window, GW_OWNER);
      if (row.text)
        shown = row.text(*dialog);
      return 2;
    };
    EXPECT_EQ(row.open(), 1);
    EXPECT_EQ(id, row.id);
    EXPECT_TRUE(onTop);
    EXPECT_EQ(ownedBy, owner->handle());
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(manager_->stackDepth(), 0u);
  }

  // While a modal dialog is up each of them beeps, leaves it in front and
  // makes nothing.
  std::vector<std::function<int()>> openers;
  for (const Row &row : standIns)
    openers.push_back(row.open);
  for (const RealRow &row : reals)
    openers.push_back(row.open);
  std::vector<int> answers;
  DWORD beeps = 0;
  bool focused = true;
  const int madeBefore = made;
  whileModal = [&](HWND) {
    const DWORD before = OrxMessageBeepCount();
    for (const auto &open : openers) {
      answers.push_back(open());
      // Once false it stays false, so one opener that takes the focus away is enough to fail the
      // check after the loop.
      focused = focused && holdsFocus(*manager_->topDialog());
    }
    beeps = OrxMessageBeepCount() - before;
    return 2;
  };
  madeDialogs.clear();
  ASSERT_EQ(openProbe(1), 1);
  // Round brackets make one zero for each opener; with braces the vector would hold just two
  // numbers.
  EXPECT_EQ(answers, std::vector<int>(openers.size(), 0));
  EXPECT_EQ(beeps, openers.size());
  EXPECT_TRUE(focused);
  EXPECT_TRUE(madeDialogs.empty());
  EXPECT_EQ(made, madeBefore + 1) << "the probe alone";
  EXPECT_EQ(manager_->stackDepth(), 0u);
}

} // namespace

namespace {

TEST_F(Manager, TheLocateEntryOpenerHandsItsDialogTheThreadAndTheName) {
  alignas(std::max_align_t) char place[256] = {};
  auto *thread = &standIn<DebuggeeThread>(place[0]);
  struct Seen {
    DebuggeeThread *thread = nullptr;
    std::string name;
    unsigned long limit = 0;
    bool firstSelected = false, secondSelected = false, nameFocused = false;
  } seen;
  int inside = -1;
  whileModal = [&](HWND window) {
    auto &d = dynamic_cast<LocateEntryDialog &>(*IWindow::windowWithHandle(window));
    // Copied while the dialog is alive; after the opener returns there is no dialog left to ask.
    seen = {d.selectionThread(),       d.nameField().text(),       d.nameField().limit(),
            d.firstBox().isSelected(), d.secondBox().isSelected(), d.nameField().hasFocus()};
    // A second opener meanwhile is refused.
    inside = manager_->openLocateEntryDialog(control_.get(), thread, "other");
    return 2;
  };
  EXPECT_EQ(manager_->openLocateEntryDialog(control_.get(), thread, "start"), 1);
  // The thread is an address without an object behind it, so what is checked is that the pointer
  // arrives unchanged, beside a name field filled with "start".
  EXPECT_EQ(seen.thread, thread);
  EXPECT_EQ(seen.name, "start");
  EXPECT_EQ(seen.limit, 256u);
  EXPECT_TRUE(seen.firstSelected);
  EXPECT_TRUE(seen.secondSelected);
  EXPECT_TRUE(seen.nameFocused);
  // The refused second call carried the name "other"; it neither opened a dialog nor stayed on the
  // stack.
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(manager_->stackDepth(), 0u);
}

TEST_F(Manager, TheAttachDialogNeedsAnEngineThatAttachesAndStaysUpUntilPopped) {
  IWindow *owner = control_.get();
  const DWORD before = OrxMessageBeepCount();
  // The fixture's engine has the bit for loading programs but none for attaching, so the opener
  // refuses without a beep.
  EXPECT_EQ(manager_->openProcessAttachDialog(owner), 0);
  EXPECT_EQ(OrxMessageBeepCount(), before);
  EXPECT_EQ(manager_->stackDepth(), 0u);

  // An empty list of attachable processes, no name field, no check box.
  engine({{"cms_fct_file_options", 1u << 27}, {"cms_fct_general_functions", 1u << 30}});
  // engine() loaded the capability words alone. This script repeats them and adds the two process
  // answers, and it must be in place before the dialog is opened.
  ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_file_options", 1u << 27},
                                                  {"cms_fct_general_functions", 1u << 30}}) +
                                 "answer dbs_process_details_sync 0 0\n"
                                 "answer dbs_process_list_sync 0 0 0\n"));
  // Refused while a modal dialog is up.
  int inside = -1;
  whileModal = [&](HWND) {
    inside = manager_->openProcessAttachDialog(owner);
    return 2;
  };
  ASSERT_EQ(openProbe(1), 1);
  // The engine can attach by now, so this 0 comes from the probe being up and not from a missing
  // capability.
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(manager_->stackDepth(), 0u);

  // Returns with the dialog still shown, and no driver is needed to answer it, so the checks below
  // run while it is up.
  EXPECT_EQ(manager_->openProcessAttachDialog(owner), 1);
  auto *attach = dynamic_cast<ProcessAttachDialog *>(manager_->topDialog());
  ASSERT_NE(attach, nullptr);
  EXPECT_EQ(attach->id(), 16320u);
  EXPECT_EQ(attach->owner(), owner);
  // Shown, it blocks the other openers until the attach events pop it.
  EXPECT_TRUE(manager_->isModalDialogOpen());
  const DWORD blocked = OrxMessageBeepCount();
  EXPECT_EQ(openProbe(1), 0);
  // Exactly one beep more: the refused probe met a dialog that is shown, although no modal loop is
  // running.
  EXPECT_EQ(OrxMessageBeepCount(), blocked + 1);
  manager_->popDialog();
  // Unlike the startup dialog, this one leaves the stack when popped.
  EXPECT_EQ(manager_->stackDepth(), 0u);
}

} // namespace
