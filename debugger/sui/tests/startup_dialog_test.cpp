// The startup dialog: the fields and modes the engine offers, the history,
// OK copying the fields out and asking for the start, and the browse
// commands.
#include "capability_script.hpp"
#include "control/startup_dialog.hpp"
#include "dialogs/dialog_manager.hpp"
#include "dialogs/job_list_dialog.hpp"
#include "modal_driver.hpp"
#include "settings/settings_manager.hpp"
#include "settings/startup_settings.hpp"
#include "sui_fixture.hpp"
#include "windows/debugger_frame_window.hpp"

#include "services/ui_events.hpp"
#include <istddlg.hpp>

#include <icontrol.hpp>
#include <ilistctl.hpp>

namespace {

constexpr uint32_t kJava = 1u << 24, kThread = 1u << 25;

class Startup : public ControlTest {
protected:
  void SetUp() override { ControlTest::SetUp(); }
  void TearDown() override {
    dialog_.reset();
    if (control_) {
      posted(); // the start asked for is not run
      control_->settingsManager.reset();
      control_->engineFeatures_.reset();
    }
    ControlTest::TearDown();
  }
  void engine(std::vector<std::string> args, uint32_t startup, uint32_t general = 0,
              int platform = 1) {
    dialog_.reset(); // before the control object it belongs to
    if (control_)
      posted();
    make(std::move(args));
    connect();
    ASSERT_TRUE(tkfake::loadScript(
        capabilityWords({{"cms_fct_startup", startup}, {"cms_fct_general_functions", general}}) +
        helpFileAnswer() + "answer dbs_get_debug_engine_platform 0 " + std::to_string(platform) +
        "\n"));
    control_->engineFeatures_ = std::make_unique<EngineFeatures>();
    control_->settingsManager = std::make_unique<SettingsManager>(*control_->engineFeatures_);
  }
  StartupDialog &open() {
    dialog_ = std::make_unique<StartupDialog>(*control_, nullptr);
    return *dialog_;
  }
  void command(unsigned long id) { SendMessageA(dialog_->handle(), WM_COMMAND, id, 0); }
  std::vector<std::string> posted() {
    std::vector<std::string> events;
    MSG message;
    while (PeekMessageA(&message, control_->handle(), UIEV_FIRST, UIEV_SHUTDOWN, PM_REMOVE))
      events.push_back(std::to_string(message.message));
    return events;
  }
  StartupSettings &stored() { return control_->settingsManager->startupSettings(true); }
  std::unique_ptr<StartupDialog> dialog_;
};

TEST_F(Startup, WithoutModeBitsThereIsNoGroupAndOkKeepsTheMode) {
  struct Case {
    int platform;
    bool parametersEnabled;
  };
  for (const Case &c : {Case{4, false}, Case{1, true}}) {
    SCOPED_TRACE(c.platform);
    engine({"-mt", "prog"}, 0, 0, c.platform);
    StartupDialog &d = open();
    EXPECT_EQ(d.modeGroup(), nullptr);
    EXPECT_EQ(d.parametersField()->isEnabled(), c.parametersEnabled);
    EXPECT_EQ(d.jobField(), nullptr);
    command(16010);
    EXPECT_EQ(control_->startupMode, 1);
    EXPECT_EQ(posted(), std::vector<std::string>{std::to_string(UIEV_PREPARE_AND_START)});
    EXPECT_FALSE(d.isVisible());
    dialog_.reset();
  }
}

TEST_F(Startup, AModeWithoutItsButtonBecomesTheDefault) {
  struct Case {
    const char *option;
    uint32_t bits;
    int mode;
  };
  for (const Case &c : {Case{"-mj", kThread, 0}, Case{"-mt", kJava, 0}, Case{"-mj", kJava, 2},
                        Case{"-mt", kThread | kJava, 1}}) {
    SCOPED_TRACE(std::string(c.option) + std::to_string(c.bits));
    engine({c.option, "prog"}, c.bits);
    StartupDialog &d = open();
    ASSERT_NE(d.modeGroup(), nullptr);
    EXPECT_EQ(control_->startupMode, c.mode);
    // The default mode takes the parameters away; the others give them.
    EXPECT_EQ(d.parametersField()->isEnabled(), c.mode != 0);
    dialog_.reset();
  }
}

TEST_F(Startup, TheThreadButtonChosenAndOkSetTheMode) {
  engine({"prog"}, kThread);
  StartupDialog &d = open();
  EXPECT_EQ(control_->startupMode, 0);
  SendMessageA(d.modeButton(StartupDialog::threadMode)->handle(), WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(d.parametersField()->isEnabled());
  d.parametersField()->setText("x y");
  command(16010);
  EXPECT_EQ(control_->startupMode, 1);
  EXPECT_EQ(control_->debuggeeParameters, "x y");
  EXPECT_EQ(control_->debuggeeProgram, "prog");
}

// The program's name has the focus selected whole when the dialog opens and
// each time it shows again (after the program ended): a key typed replaces
// the shown selection, never goes in before the name unseen.
TEST_F(Startup, TheProgramNameHasTheFocusSelectedWholeEachTimeItShows) {
  engine({"prog"}, 0);
  StartupDialog &d = open();
  IComboBox &list = *d.programList();
  for (const char *when : {"opened", "shown again"}) {
    SCOPED_TRACE(when);
    EXPECT_EQ(GetFocus(), list.handle());
    EXPECT_EQ(list.selectedText(), "prog");
    list.selectRange(0, 0); // the caret moved to the start, as a click leaves it
    command(16012);
  }
  EXPECT_EQ(list.selectedText(), "prog");
  SendMessageA(GetFocus(), WM_CHAR, 'q', 0);
  EXPECT_EQ(list.text(), "q");
}

TEST_F(Startup, AnEmptyFirstHistoryEntryIsNotListedAndTheFirstChoiceFillsItsParameters) {
  engine({}, kThread);
  stored().programHistory = {"", "P1", "", "P3", "P4"};
  stored().parameterHistory = {"p0", "p1", "p2", "p3", "p4"};
  SendMessageA(control_->handle(), WM_NULL, 0, 0);
  StartupDialog &d = open();
  ASSERT_EQ(d.programList()->count(), 3u);
  EXPECT_EQ(d.programList()->itemText(0), "P1");
  EXPECT_EQ(d.programList()->itemText(2), "P4");
  // The empty program selected the first listed one.
  EXPECT_EQ(d.parametersField()->text(), "p1");
  d.programList()->select(1);
  EXPECT_EQ(d.parametersField()->text(), "p3");
}

TEST_F(Startup, OkCopiesOnlyUsableFieldsAndTheCheckBoxes) {
  engine({"-mt", "prog"}, kThread | (1u << 29) | (1u << 30) | (1u << 27), (1u << 27) | (1u << 28));
  control_->jobOption.clear();
  stored().jobText = "LASTJOB";
  StartupDialog &d = open();
  EXPECT_EQ(d.jobField()->text(), "LASTJOB");
  EXPECT_FALSE(d.jobField()->isEnabled()); // thread mode
  EXPECT_FALSE(d.childField()->isEnabled());
  d.childField()->setText("kid.exe");
  d.extraField()->setText("extra");
  d.initialStopBox()->select(true);
  d.restoreBox()->select(false);
  command(16010);
  EXPECT_EQ(control_->childProgramsOption, ""); // the switch is off
  EXPECT_EQ(control_->jobOption, "");
  EXPECT_EQ(control_->extraPrepareText, "extra");
  EXPECT_EQ(stored().initialStop, 1);
  EXPECT_EQ(stored().restoreProfile, 0);
  // The switch gives the child programs; reset and defaults refill.
  SendMessageA(d.childSwitch()->handle(), WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(d.childField()->isEnabled());
  command(16005);
  EXPECT_TRUE(d.restoreBox()->isSelected());
  EXPECT_FALSE(d.initialStopBox()->isSelected());
  EXPECT_FALSE(d.childField()->isEnabled());
  EXPECT_EQ(d.jobField()->text(), ""); // no fallback to the last job
  EXPECT_EQ(control_->startupMode, 1);
}

TEST_F(Startup, CancelAndTheAttachButtonAskTheControlObject) {
  engine({"prog"}, 0);
  StartupDialog &d = open();
  command(2);
  command(16011);
  EXPECT_EQ(posted(), (std::vector<std::string>{std::to_string(UIEV_DIALOG_DONE),
                                                std::to_string(UIEV_OPEN_ATTACH_DIALOG)}));
  // Closing the frame leaves it open.
  SendMessageA(d.handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(d.isVisible());
  d.hide();
  command(16012);
  EXPECT_TRUE(d.isVisible());
}

TEST_F(Startup, TheChildBrowseReplacesTheFieldWithANameAndABlank) {
  engine({"prog"}, 0, (1u << 27) | (1u << 28));
  StartupDialog &d = open();
  SendMessageA(d.childSwitch()->handle(), WM_LBUTTONUP, 0, 0);
  d.childField()->setText("old.exe");
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *, void *) -> int {
        OrxSetModalText("C:\\kid.exe");
        return 1;
      },
      nullptr);
  command(16015);
  EXPECT_EQ(d.childField()->text(), "C:\\kid.exe ");
  // Several chosen: every name with its blank, in the dialog's order.
  UINT style = 0;
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *seen) -> int {
        *static_cast<UINT *>(seen) = info->style;
        OrxSetModalText("C:\\b.exe\nC:\\a.exe");
        return 1;
      },
      &style);
  command(16015);
  EXPECT_EQ(d.childField()->text(), "C:\\b.exe C:\\a.exe ");
  EXPECT_EQ(style, IFileDialog::multipleSelectionStyle);
  // Cancelled: the field stays.
  OrxSetModalScript([](const ORX_MODAL_INFO *, void *) -> int { return 2; }, nullptr);
  command(16015);
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(d.childField()->text(), "C:\\b.exe C:\\a.exe ");
}

TEST_F(Startup, TheJobListLeavesTheStartupDialogOnTopAndItsButtonEnabled) {
  engine({"prog"}, 1u << 29);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_jobs_list_sync 0\n"));
  control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
  DialogManager &manager = *control_->dialogManager();
  dialog_ = std::make_unique<StartupDialog>(*control_, &manager);
  StartupDialog &d = *dialog_;
  ASSERT_NE(d.jobField(), nullptr);
  d.jobField()->setText("JOB*");
  ASSERT_EQ(manager.stackDepth(), 1u);
  command(16008);
  // The job list is gone from the stack; the startup dialog registered again.
  EXPECT_EQ(manager.stackDepth(), 2u);
  // Cancelled (no modal script answers 2): the field keeps its text.
  EXPECT_EQ(d.jobField()->text(), "JOB*");
  EXPECT_EQ(manager.topDialog(), &d);
  // Popping the startup dialog (it stays, hidden) reaches no job list.
  manager.popDialog();
  EXPECT_EQ(manager.topDialog(), &d);
  ASSERT_NE(d.jobListButton(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(d.jobListButton()->handle()));
  dialog_.reset();
  control_->dialogManager_.reset();
}

// A debugger window of the control object's list, which asks for the dialog.
class AskingWindow : public DebuggerFrameWindow {
public:
  AskingWindow(SessionServices &services, CascadeRecord &cascade)
      : DebuggerFrameWindow(services, 4000, nullptr, IFrameWindow::defaultStyle, 0, cascade, 77,
                            DebuggerFrameWindow::noMenuId, nullptr) {}
  void setWindowFont(const IFont &) override {}
  void saveWindowPlacement() override {}
  void saveToProfile() override {}
};

// The window that asked owns the dialog while it shows (it stays above that
// window); hidden, and before the asking window goes, the control object
// owns it again, so the one dialog of the session outlives every view.
TEST_F(Startup, TheAskingWindowOwnsTheDialogWhileItShowsAndNeverTakesItAlong) {
  engine({"prog"}, 0, 1u << 22);
  ASSERT_TRUE(tkfake::loadScript("answer dbs_get_default_settings 0 0\n"));
  CascadeRecord cascade;
  auto view = std::make_unique<AskingWindow>(control_->services(), cascade);
  view->show();
  SetActiveWindow(view->handle());
  ASSERT_EQ(GetActiveWindow(), view->handle());
  ASSERT_EQ(control_->windowList.size(), 1u);
  control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
  ASSERT_EQ(control_->dialogManager()->openStartupDialog(*control_), 1);
  ASSERT_NE(control_->dialogManager()->startupDialog(), nullptr);
  auto &d = static_cast<StartupDialog &>(*control_->dialogManager()->startupDialog());
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(GetWindow(d.handle(), GW_OWNER), view->handle());
  d.hide();
  EXPECT_EQ(GetWindow(d.handle(), GW_OWNER), control_->handle());
  // Shown again for the view, which then goes while the dialog shows.
  SetActiveWindow(view->handle());
  SendMessageA(d.handle(), WM_COMMAND, 16012, 0);
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(GetWindow(d.handle(), GW_OWNER), view->handle());
  view.reset();
  ASSERT_TRUE(IsWindow(d.handle()));
  EXPECT_EQ(GetWindow(d.handle(), GW_OWNER), control_->handle());
  // A window that is not one of the debugger's windows does not own it.
  d.hide();
  HWND stranger = CreateWindowExA(0, "Static", "", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(stranger, nullptr);
  SetActiveWindow(stranger);
  SendMessageA(d.handle(), WM_COMMAND, 16012, 0);
  EXPECT_EQ(GetWindow(d.handle(), GW_OWNER), control_->handle());
  DestroyWindow(stranger);
  EXPECT_TRUE(IsWindow(d.handle()));
  control_->dialogManager_.reset();
}

// The job list dialog's run from the job button: the names it shows and
// what it leaves in the job field.
struct JobRun {
  std::vector<std::string> shown;
  std::string field;
  bool buttonEnabledDuring = true;
};

class StartupJobs : public Startup {
protected:
  JobRun run(const std::string &names, int cursorRow, unsigned long button) {
    engine({"prog"}, 1u << 29);
    EXPECT_TRUE(tkfake::loadScript("answer dbs_jobs_list_sync 0 " + names + "\n"));
    control_->dialogManager_ = std::make_unique<DialogManager>(control_->services());
    dialog_ = std::make_unique<StartupDialog>(*control_, control_->dialogManager());
    StartupDialog &d = *dialog_;
    d.jobField()->setText("QP*");
    JobRun result;
    modal::start();
    modal::driver() = [&](HWND window) {
      JobListDialog &jobs = modal::dialogOf<JobListDialog>(window);
      const std::vector<IContainerObject *> &rows = jobs.list().rows();
      for (IContainerObject *row : rows)
        result.shown.push_back(row->iconText());
      jobs.list().setCursor(cursorRow >= 0 ? rows.at(cursorRow) : nullptr);
      result.buttonEnabledDuring = IsWindowEnabled(d.jobListButton()->handle()) != 0;
      modal::command(window, button);
      return ORX_MODAL_PENDING;
    };
    command(16008);
    OrxSetModalScript(nullptr, nullptr);
    result.field = d.jobField()->text();
    dialog_.reset();
    control_->dialogManager_.reset();
    return result;
  }
};

TEST_F(StartupJobs, OkPutsExactlyTheCursoredJobIntoTheField) {
  const JobRun r = run("\"QPADEV 0001\" \"QZDASOINIT\" \"QPADEV 0001\"", 2, 16010);
  // In the engine's order, duplicates included.
  EXPECT_EQ(r.shown, (std::vector<std::string>{"QPADEV 0001", "QZDASOINIT", "QPADEV 0001"}));
  EXPECT_EQ(r.field, "QPADEV 0001");
  EXPECT_FALSE(r.buttonEnabledDuring);
  EXPECT_EQ(callCount("dbd_jobs_list_get(handle=0, token=72, filter=\"QP*\""), 1u)
      << ::testing::PrintToString(tkfake::calls());
}

TEST_F(StartupJobs, CancelLeavesTheField) {
  const JobRun r = run("\"QZDASOINIT\"", 0, 2);
  EXPECT_EQ(r.field, "QP*");
}

TEST_F(StartupJobs, OkWithNoCursoredJobEmptiesTheField) {
  const JobRun r = run("\"QZDASOINIT\"", -1, 16010);
  EXPECT_EQ(r.field, "");
}

TEST_F(Startup, TheExternalBrowserChoosesTheProgramWhenTheEngineAsksForIt) {
  engine({"prog"}, 1u << 21, 1u << 28);
  StartupDialog &d = open();
  command(16006);
  EXPECT_EQ(d.programList()->text(), "C:\\PICKED.EXE");
  // Without the bit the platform's file dialog chooses, for executables.
  engine({"prog"}, 0, 1u << 28);
  StartupDialog &plain = open();
  std::string filter;
  OrxSetModalScript(
      [](const ORX_MODAL_INFO *info, void *seen) -> int {
        *static_cast<std::string *>(seen) = info->text != nullptr ? info->text : "";
        OrxSetModalText("C:\\B.EXE");
        return 1;
      },
      &filter);
  command(16006);
  OrxSetModalScript(nullptr, nullptr);
  EXPECT_EQ(plain.programList()->text(), "C:\\B.EXE");
  EXPECT_NE(filter.find("*.EXE"), std::string::npos) << filter;
}

TEST_F(Startup, TheBrowseLibraryNameIsSizedFromThePrefix) {
  EXPECT_EQ(LibraryEntryPoint::libraryName("dfbr"), "ORXDFBR1");
  EXPECT_EQ(LibraryEntryPoint::libraryName("dfop"), "ORXDFOP1");
}

} // namespace
