// The dialog manager on the real window core: one modal dialog at a time,
// the pop flag, the startup dialog that stays, the held-back deferred event
// of the entry dialog, and the dialogs left at the end.
#include "capability_script.hpp"
#include "debugger_dialog.hpp"
#include "dialog_manager.hpp"
#include "go_to_line_dialog.hpp"
#include "interim_dialogs.hpp"
#include "sui_fixture.hpp"

#include <functional>

namespace {

int made = 0, destroyed = 0;
std::vector<unsigned long> startupCommands;
// Runs inside each probe's modal loop; answers the loop.
std::function<int(HWND)> whileModal;

// A modal dialog: registers, runs until answered, keeps the answer.
class Probe : public DebuggerDialog {
public:
  Probe(IWindow *parent, IWindow *owner, DialogManager &manager)
      : DebuggerDialog(16650, parent, owner, 16650) {
    ++made;
    manager.pushDialog(this);
    addStandardButtons();
    answer = showModally();
  }
  ~Probe() override { ++destroyed; }
  int answer = 0;

protected:
  bool command(ICommandEvent &event) override {
    dismiss(static_cast<int>(event.commandId()));
    return true;
  }
};

// The startup dialog of these tests: shown without a modal loop.
class StartupProbe : public DebuggerDialog {
public:
  explicit StartupProbe(DialogManager &manager)
      : DebuggerDialog(16490, IWindow::desktopWindow(), nullptr, 16490) {
    ++made;
    manager.pushDialog(this);
    addStandardButtons();
    show();
  }
  ~StartupProbe() override { ++destroyed; }

protected:
  bool command(ICommandEvent &event) override {
    startupCommands.push_back(event.commandId());
    show();
    return true;
  }
};

// Each driver runs once: the loops it opens itself are answered Cancel.
int CALLBACK script(const ORX_MODAL_INFO *info, void *) {
  const std::function<int(HWND)> drive = std::move(whileModal);
  whileModal = nullptr;
  return drive ? drive(info->window) : 2;
}

class Manager : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    made = destroyed = 0;
    startupCommands.clear();
    whileModal = nullptr;
    make({});
    connect();
    engine({{"cms_fct_general_functions", 1u << 22}});
    OrxSetModalScript(script, nullptr);
  }
  void TearDown() override {
    manager_.reset();
    whileModal = nullptr;
    control_->engineFeatures_.reset();
    ControlTest::TearDown();
  }
  void engine(const std::map<std::string, uint32_t> &words) {
    ASSERT_TRUE(tkfake::loadScript(capabilityWords(words) + helpFileAnswer()));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
  }
  int openProbe(int pop) {
    return manager_->open<Probe>(pop, IWindow::desktopWindow(), control_.get());
  }
  std::unique_ptr<DialogManager> manager_ = std::make_unique<DialogManager>();
};

} // namespace

std::unique_ptr<DebuggerDialog> makeStartupDialog(DialogManager &manager) {
  return std::make_unique<StartupProbe>(manager);
}

TEST_F(Manager, ASecondOpenerWhileADialogIsUpBeepsFocusesItAndCreatesNothing) {
  int inner = -1;
  DWORD beeps = 0;
  bool focused = false, openInside = false;
  whileModal = [&](HWND) {
    openInside = manager_->isModalDialogOpen();
    beeps = OrxMessageBeepCount();
    inner = openProbe(1);
    beeps = OrxMessageBeepCount() - beeps;
    focused = manager_->topDialog()->hasFocus();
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
  EXPECT_EQ(top->answer, 16010);
  EXPECT_FALSE(manager_->isModalDialogOpen());
  EXPECT_EQ(destroyed, 0);
  manager_->popDialog();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(manager_->topDialog(), nullptr);
  // Nothing open: no beep, and pop flag 1 deletes at once.
  const DWORD before = OrxMessageBeepCount();
  EXPECT_EQ(openProbe(1), 1);
  EXPECT_EQ(OrxMessageBeepCount(), before);
  EXPECT_EQ(destroyed, 2);
  manager_->popDialog(); // empty: nothing
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(Manager, TheStartupDialogSurvivesPopsAndASecondOpenShowsItAgain) {
  EXPECT_EQ(manager_->openStartupDialog(), 1);
  DebuggerDialog *startup = manager_->startupDialog();
  ASSERT_NE(startup, nullptr);
  EXPECT_EQ(manager_->topDialog(), startup);
  EXPECT_TRUE(manager_->isModalDialogOpen());
  // While it is shown it blocks the other openers.
  EXPECT_EQ(openProbe(1), 0);
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), startup);
  EXPECT_FALSE(startup->isVisible());
  EXPECT_FALSE(manager_->isModalDialogOpen());
  EXPECT_EQ(openProbe(1), 1);
  EXPECT_EQ(manager_->topDialog(), startup);
  manager_->popDialog();
  EXPECT_EQ(manager_->topDialog(), startup);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(manager_->openStartupDialog(), 1);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(startupCommands, (std::vector<unsigned long>{16012}));
  EXPECT_TRUE(startup->isVisible());
}

TEST_F(Manager, TheStartupDialogNeedsAnEngineThatLoadsPrograms) {
  engine({});
  const DWORD before = OrxMessageBeepCount();
  EXPECT_EQ(manager_->openStartupDialog(), 0);
  EXPECT_EQ(OrxMessageBeepCount(), before);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(manager_->topDialog(), nullptr);
}

TEST_F(Manager, TheEndDeletesEveryDialogLeftTheStartupDialogToo) {
  ASSERT_EQ(manager_->openStartupDialog(), 1);
  manager_->popDialog();
  ASSERT_EQ(openProbe(0), 1);
  ASSERT_EQ(openProbe(0), 1);
  EXPECT_EQ(destroyed, 0);
  manager_.reset();
  EXPECT_EQ(destroyed, 3);
}

TEST_F(Manager, ADeferredEventWaitingAsTheEntryDialogOpensComesAfterItClosed) {
  ASSERT_EQ(manager_->openStartupDialog(), 1); // something on the stack
  PostMessageA(control_->handle(), 0xFFE0, 1039, 77);
  bool queuedInside = true, openingInside = false;
  HWND ownerInside = nullptr;
  whileModal = [&](HWND dialog) {
    MSG m;
    queuedInside = PeekMessageA(&m, nullptr, 0xFFE0, 0xFFE0, PM_NOREMOVE) != FALSE;
    openingInside = manager_->opening == 1;
    ownerInside = GetWindow(dialog, GW_OWNER);
    // The loop dispatches what is posted until this answer.
    PostMessageA(dialog, WM_COMMAND, 16010, 0);
    return ORX_MODAL_PENDING;
  };
  DebuggerDialog *startup = manager_->startupDialog();
  EXPECT_EQ(manager_->openEntry<Probe>(1, IWindow::desktopWindow(), control_.get()), 1);
  EXPECT_FALSE(queuedInside);
  EXPECT_TRUE(openingInside);
  // The startup dialog was shown: it owned the entry dialog.
  EXPECT_EQ(ownerInside, startup->handle());
  EXPECT_EQ(manager_->opening, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0xFFE0, 0xFFE0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, control_->handle());
  EXPECT_EQ(m.wParam, 1039u);
  EXPECT_EQ(m.lParam, 77);
  EXPECT_EQ(manager_->topDialog(), startup);
}

TEST_F(Manager, CommandsAndTheDismissReachTheTopDialog) {
  // Nothing on the stack: nothing to reach, nothing fails.
  manager_->postCommandToTop(16013);
  manager_->dismissTop(16002);
  manager_->activateTopDialog();
  ASSERT_EQ(manager_->openStartupDialog(), 1);
  DebuggerDialog *startup = manager_->startupDialog();
  manager_->postCommandToTop(16013);
  EXPECT_TRUE(startupCommands.empty()); // posted, not sent
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&m);
  EXPECT_EQ(startupCommands, (std::vector<unsigned long>{16013}));
  manager_->popDialog();
  EXPECT_FALSE(startup->isVisible());
  manager_->activateTopDialog();
  EXPECT_TRUE(startup->isVisible());
  EXPECT_TRUE(manager_->isModalDialogOpen());
}

TEST_F(Manager, NamedOpenersMakeTheirDialogAndPopAsTheirCallersAsk) {
  IWindow *desk = IWindow::desktopWindow();
  IWindow *owner = control_.get();
  struct Row {
    std::function<int()> open;
    unsigned long id; // left on top (pop 0), or 0
  };
  const std::vector<Row> rows = {
      {[&] { return manager_->openSourceFilePathDialog(desk, owner); }, 0},
      {[&] { return manager_->openCommandLogDialog(desk, owner); }, 16550},
      {[&] { return manager_->openRegisterDisplayStyleDialog(desk, owner); }, 16350},
      {[&] { return manager_->openAddModuleDialog(desk, owner); }, 0},
      {[&] { return manager_->openMonitorDialog(desk, owner); }, 0},
      {[&] { return manager_->openDataRepresentationDialog(2, owner); }, 0},
      {[&] { return manager_->openProductInformation(owner, 0); }, 16440},
      {[&] { return manager_->openProfileDirectoryDialog(desk, owner); }, 0},
      {[&] { return manager_->openProfileFilesDialog(desk, owner); }, 0},
      {[&] { return manager_->openProfileDialog(owner); }, 0},
      {[&] { return manager_->openSessionControlDialog(owner); }, 16130},
      {[&] {
         return manager_->openSourceInformationDialog(desk, owner, {"a", "b", "c", "d"});
       },
       0},
      {[&] { return manager_->openProgramViewEntryDialog(desk, owner, "x"); }, 16380},
      {[&] { return manager_->openProgramViewTextDialog(desk, owner, "x"); }, 0},
      {[&] { return manager_->openProgramViewDialog16430(desk, owner, "x"); }, 0},
      {[&] { return manager_->openProgramViewDialog16360(desk, owner, "x", 0); }, 16360}};
  for (const Row &row : rows) {
    EXPECT_EQ(row.open(), 1);
    if (row.id == 0) {
      EXPECT_EQ(manager_->topDialog(), nullptr);
    } else {
      ASSERT_NE(manager_->topDialog(), nullptr);
      EXPECT_EQ(manager_->topDialog()->id(), row.id);
      manager_->popDialog();
    }
  }
}

namespace {

TEST_F(Manager, TextDialogsKeepACopyOfTheirTexts) {
  IWindow *desk = IWindow::desktopWindow();
  std::string text = "main.c";
  EXPECT_EQ(manager_->openProgramViewTextDialog(desk, control_.get(), text, 0), 1);
  text = "changed";
  auto *top = dynamic_cast<GoToLineDialog *>(manager_->topDialog());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->initialText(), "main.c");
  manager_->popDialog();
  EXPECT_EQ(manager_->openSourceInformationDialog(desk, control_.get(), {"1", "2", "3", "4"}, 0),
            1);
  auto *info = dynamic_cast<SourceInformationDialog *>(manager_->topDialog());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->texts()[3], "4");
  manager_->popDialog();
}

} // namespace
