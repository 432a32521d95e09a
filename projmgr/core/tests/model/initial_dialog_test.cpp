// The open or create project dialog: its controls, the three choices, the
// system menu's close and the failures of opening a project.
#include "argdump.h"
#include "project_files.h"
#include "trace_capture.h"

#include <iph_initial_dialog.hpp>
#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrwreg.hpp>
#include <phobjw.hpp>

#include <idll.hpp>
#include <iwindow_dump.hpp>

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned int kSysCommand = 0x0112, kScClose = 0xF060;

// The file dialogs shown and the answer each gets: a file to choose, or
// cancel when the list is used up. Message boxes are answered OK.
struct FileScript {
  std::vector<std::string> files;
  std::vector<std::string> captions, texts;
  std::vector<HWND> owners;
  size_t next = 0;
  // The return value is the button: 1 for OK, 2 for Cancel. A file dialog is recorded before its
  // answer is chosen, so cancelled ones show up in captions, texts and owners as well.
  static int CALLBACK answer(const ORX_MODAL_INFO *info, void *context) {
    auto &script = *static_cast<FileScript *>(context);
    if (info->kind != ORX_MODAL_FILE_DIALOG)
      return 1;
    script.captions.push_back(info->caption);
    script.texts.push_back(info->text);
    script.owners.push_back(info->owner);
    // With an empty list the first file dialog is already cancelled. With two files, the first two
    // dialogs get one each and a third is cancelled.
    if (script.next >= script.files.size())
      return 2;
    // The chosen path has to be set before OK is returned, since the return ends the dialog.
    OrxSetModalText(script.files[script.next++].c_str());
    return 1;
  }
};

// Counts the product information calls of the tools library.
int productCalls = 0;
void countProductInformation(const char *, const char *, const char *, int, IPH_HANDLE) {
  ++productCalls;
}

// The variable NAME set to VALUE for a scope.
class ScopedEnvironment {
public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer be valid after the environment changes.
  ScopedEnvironment(const char *name, const char *value) : name_(name) {
    if (const char *old = std::getenv(name))
      old_ = old;
    ::setenv(name, value, 1);
  }
  // A variable that was not set before is removed again rather than left empty, since unset and
  // empty can mean different things to the code that reads it.
  ~ScopedEnvironment() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

private:
  std::string name_;
  std::optional<std::string> old_;
};

// Whole lines are compared, so a trace line that merely contains the text does not count.
long countOf(const std::vector<std::string> &lines, const std::string &text) {
  return std::count(lines.begin(), lines.end(), text);
}

// The dump line of the window ID of the tree, or empty.
std::string dumpLine(const std::string &dump, unsigned long id) {
  std::istringstream in(dump);
  // The blanks on both sides keep one identifier from being found inside a longer one: " id=750 "
  // does not match a line with id=7500.
  const std::string key = " id=" + std::to_string(id) + " ";
  for (std::string line; std::getline(in, line);)
    if (line.find(key) != std::string::npos)
      return line;
  return "";
}

class InitialDialog : public ::testing::Test {
protected:
  // The fixture member is built before SetUp runs, so the counting table replaces the one it
  // installed. Clearing the message boxes makes the box counts and record 0 belong to this test
  // alone. The script is in place before the dialog is created, so a box shown from then on gets
  // an answer.
  void SetUp() override {
    countProductCalls();
    OrxResetMessageBoxes();
    OrxSetModalScript(&FileScript::answer, &script);
    dialog = new IPHInitialDialog();
  }
  // The picture of a failed test needs the live window, so it is saved before the close. The
  // script is taken out before the fixture object goes, because the registered context points to
  // one of its members.
  void TearDown() override {
    if (HasFailure())
      saveWindowImage(dialog->handle(),
                      (fixture.dir + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png")
                          .c_str());
    dialog->close();
    OrxSetModalScript(nullptr, nullptr);
    IPHProject::deleteAllProjects();
    iphRegisterTrwEntries(nullptr);
  }
  // A project fixture installs its own table: this one goes in after it.
  static void countProductCalls() {
    // The table is static because its address is handed over and used after this function returns.
    // The counting function sits in the fourth place, the one for product information; the others
    // stay null.
    static const IPHTrwEntries entries{nullptr, nullptr, nullptr, &countProductInformation,
                                       nullptr, nullptr, nullptr, nullptr};
    iphRegisterTrwEntries(&entries);
    productCalls = 0;
  }
  // SendMessage returns after the window has handled the command, including a file dialog the
  // script answers, so a test can check the outcome on its next line.
  void press(unsigned long id) {
    SendMessageA(dialog->handle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
  // A project can be in the table without a window, so the length of the list would not do as a
  // count.
  static int openWindows() {
    int count = 0;
    for (IPHProject *project : IPHProject::openProjects())
      count += project->window() != nullptr ? 1 : 0;
    return count;
  }

  ProjectFixture fixture;
  FileScript script;
  IPHInitialDialog *dialog = nullptr;
};

TEST_F(InitialDialog, IsBuiltHiddenWithItsPictureAndThreeButtons) {
  IDynamicLinkLibrary resources(resourceFileName());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->id(), 2038u);
  EXPECT_EQ(dialog->title(), resources.loadString(1).str());
  // The controls are checked through the text dump of the window tree, where one line holds the
  // identifier, text and rectangle of a window.
  const std::string dump = OrxDumpWindowTree(dialog->handle());
  EXPECT_NE(dumpLine(dump, 7500), "") << dump;
  EXPECT_NE(dumpLine(dump, 2200), "") << dump;
  struct Button {
    // Each row pairs a button with the number of its string: 2039 must show string 53. The texts
    // are read from the same resources the dialog uses, so the test holds in any language of them.
    unsigned long id, text;
  } buttons[] = {{2039, 53}, {2040, 54}, {2041, 25}};
  std::vector<std::string> lines;
  for (const Button &button : buttons) {
    const std::string line = dumpLine(dump, button.id);
    // "Cancel" gets its mnemonic here.
    const std::string text = button.text == 25 ? "&" + resources.loadString(button.text).str()
                                               : resources.loadString(button.text).str();
    EXPECT_NE(line.find("text=\"" + text + "\""), std::string::npos) << line;
    lines.push_back(line);
  }
  // The buttons share one column, right of the picture, in three rows.
  auto rect = [](const std::string &line) {
    // The four numbers are left, top, right and bottom, in this order. Index 0 is therefore the
    // left edge compared between the buttons, and index 2 the right edge of the picture.
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::sscanf(line.c_str() + line.find("rect="), "rect=(%ld,%ld)-(%ld,%ld)", &x0, &y0, &x1, &y1);
    return std::vector<long>{x0, y0, x1, y1};
  };
  const auto open = rect(lines[0]), fresh = rect(lines[1]), cancel = rect(lines[2]),
             image = rect(dumpLine(dump, 2200));
  EXPECT_EQ(open[0], fresh[0]);
  EXPECT_EQ(open[0], cancel[0]);
  EXPECT_GT(open[0], image[2]);
  EXPECT_NE(open[1], fresh[1]);
  EXPECT_NE(fresh[1], cancel[1]);
  // Centred on the desktop.
  const ISize screen = IWindow::desktopWindow()->size();
  const IRectangle frame = dialog->rect();
  // In a centred frame the left and right edges add up to the screen width. One pixel is allowed
  // for the halving: a frame 301 wide on a screen of 800 starts at 249 and ends at 550, which adds
  // up to 799.
  EXPECT_LE(std::abs(frame.minPoint().x() + frame.maxPoint().x() - screen.width()), 1);
  EXPECT_LE(std::abs(frame.minPoint().y() + frame.maxPoint().y() - screen.height()), 1);
}

TEST_F(InitialDialog, CancelledFileDialogOpensNothingAndShowsTheDialogAgain) {
  // The flag belongs to the process and an earlier test may have set it, so it is compared with
  // its value before the press and not with false.
  const bool openedBefore = IPHInitialDialog::projectOpened();
  // No project window opened yet: Open starts in the folder the manager was started in.
  IPHInitialDialog::rememberProject(IString());
  const std::string started = fixture.dir + "/started";
  // This makes the start folder recognisable: it can come from PWD alone, now that the remembered
  // project is cleared.
  ScopedEnvironment pwd("PWD", started.c_str());
  dialog->show();
  press(2039);
  EXPECT_TRUE(dialog->isVisible()) << "back to the dialog";
  ASSERT_EQ(script.captions.size(), 1u);
  EXPECT_EQ(script.captions[0], IDynamicLinkLibrary(resourceFileName()).loadString(28).str());
  EXPECT_EQ(script.texts[0], started + "/*.pxp");
  EXPECT_EQ(script.owners[0], dialog->handle());
  EXPECT_EQ(openWindows(), 0);
  // No project was opened, so the product information must not have been given either.
  EXPECT_EQ(productCalls, 0);
  EXPECT_EQ(IPHInitialDialog::projectOpened(), openedBefore);
}

// After a project window opened, Open starts in that project's folder (a person who closed it
// opens it again from there).
TEST_F(InitialDialog, OpenStartsInTheLastProjectsFolder) {
  // PWD names a different folder on purpose, so the expected one can come only from the project
  // whose window was opened.
  ScopedEnvironment pwd("PWD", "/");
  IPHProject::find(fixture.project.c_str())->openWindow();
  dialog->show();
  press(2039);
  ASSERT_EQ(script.texts.size(), 1u);
  const std::string folder = fixture.project.substr(0, fixture.project.rfind('/'));
  EXPECT_EQ(script.texts[0], folder + "/*.pxp");
}

TEST_F(InitialDialog, SecondOpenedProjectLeavesTheEnvironmentAndProductInformation) {
  ProjectFixture second({}, fixture.dir + "/two");
  // The second fixture has just put its own table in, which would leave productCalls at 0 for
  // good. Installing the counter again also restarts the count.
  countProductCalls();
  // One path is used up by each press of Open, in this order.
  script.files = {fixture.project, second.project};
  ::unsetenv("IPH.PROJECT");
  // The first project opened through the dialog is the process's: once a process.
  if (IPHInitialDialog::projectOpened())
    GTEST_SKIP() << "a project was opened through the dialog earlier in this process";
  dialog->show();
  press(2039);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(openWindows(), 1);
  ASSERT_NE(std::getenv("IPH.PROJECT"), nullptr);
  EXPECT_EQ(std::string(std::getenv("IPH.PROJECT")), fixture.project);
  EXPECT_EQ(productCalls, 1);
  // Opening a project hid the dialog, so it is shown again for the second one. This time a window
  // is added, but IPH.PROJECT and the count of product calls stay as the first project left them.
  dialog->show();
  press(2039);
  EXPECT_EQ(openWindows(), 2);
  EXPECT_EQ(std::string(std::getenv("IPH.PROJECT")), fixture.project);
  EXPECT_EQ(productCalls, 1);
  EXPECT_TRUE(IPHInitialDialog::projectOpened());
}

// The dialog's keys, as a person gives them: Tab and Shift+Tab move the
// focus along the three buttons (it starts on the default, Open), Alt+C and
// Esc cancel (hide) it.
TEST_F(InitialDialog, TabShiftTabAltCAndEscWorkAsInADialog) {
  // The modifiers go down before the key and come up after it, as on a real keyboard; otherwise
  // the key would arrive without Shift or Alt.
  const auto key = [&](UINT code, bool shift = false, bool alt = false) {
    std::vector<ORX_INPUT> in;
    HWND window = dialog->handle();
    if (shift)
      in.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, VK_SHIFT});
    if (alt)
      in.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, VK_MENU});
    in.push_back({ORX_INPUT_KEY_DOWN, window, 0, 0, 0, code});
    in.push_back({ORX_INPUT_KEY_UP, window, 0, 0, 0, code});
    if (alt)
      in.push_back({ORX_INPUT_KEY_UP, window, 0, 0, 0, VK_MENU});
    if (shift)
      in.push_back({ORX_INPUT_KEY_UP, window, 0, 0, 0, VK_SHIFT});
    OrxSendInput(static_cast<UINT>(in.size()), in.data());
    MSG m;
    // The loop empties the queue so that the keys have taken effect when the lambda returns.
    // TranslateMessage makes the character messages from the key messages. IsDialogMessage is not
    // called, so the movement of the focus cannot come from this loop.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  };
  // Zero stands for no focus and equals none of the button identifiers, so a lost focus fails the
  // check.
  const auto focused = [] {
    HWND focus = GetFocus();
    return focus ? static_cast<unsigned long>(GetDlgCtrlID(focus)) : 0ul;
  };
  dialog->setFocus();
  dialog->show();
  EXPECT_EQ(focused(), 2039u);
  key(VK_TAB);
  EXPECT_EQ(focused(), 2040u);
  key(VK_TAB);
  EXPECT_EQ(focused(), 2041u);
  // From the last button Tab goes round to the first, and Shift+Tab goes the other way, from Open
  // back to Cancel.
  key(VK_TAB);
  EXPECT_EQ(focused(), 2039u);
  key(VK_TAB, true);
  EXPECT_EQ(focused(), 2041u);
  key(VK_ESCAPE);
  EXPECT_FALSE(dialog->isVisible());
  // Esc has hidden the dialog, so it needs the focus and a new show before the second way of
  // cancelling can be tried.
  dialog->setFocus();
  dialog->show();
  ASSERT_TRUE(dialog->isVisible());
  key('C', false, true);
  EXPECT_FALSE(dialog->isVisible());
  // Cancelling hides the window without destroying it, which is why the same object can be shown
  // again.
  EXPECT_TRUE(IsWindow(dialog->handle()));
}

TEST_F(InitialDialog, SystemCloseOnlyHidesAndOtherCommandsAreLeftToTheFrame) {
  TraceCapture trace(1);
  dialog->show();
  HWND handle = dialog->handle();
  SendMessageA(handle, kSysCommand, kScClose, 0);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_FALSE(dialog->isVisible());
  dialog->show();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(countOf(trace.lines(), "shown"), 2);
  // False means not handled. The identifier 2042 lies just past the three buttons, and the other
  // system command is not the close, so both are passed on. Cancel, 2041, is handled and hides the
  // dialog.
  EXPECT_FALSE(dialog->command(2042));
  EXPECT_FALSE(dialog->systemCommand(0xF020));
  EXPECT_TRUE(dialog->command(2041));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(InitialDialog, NewRunsTheCreateActionOfTheCurrentSolution) {
  // The default name is checked first because the test is about to change this global.
  EXPECT_EQ(IphSolutionFile.str(), "drpli.slx");
  const ArgDump program(fixture.dir + "/bin", "MKPROJ.EXE");
  writeBytes(
      fixture.dir + "/Config/new.slx",
      sectionKeyText(minimalSolution(
          {{"ProjectTools::CreateProject", {{"title", "New"}, {"program", program.program()}}}})));
  // The global is put back right after the press and before the checks, so later tests find the
  // default again even if a check fails.
  const IString previous = IphSolutionFile;
  IphSolutionFile = "new.slx";
  dialog->show();
  press(2040);
  IphSolutionFile = previous;
  EXPECT_FALSE(dialog->isVisible());
  // The one argument is the program's own path: the action has no parameters, and none were added.
  EXPECT_EQ(program.arguments(), std::vector<std::string>{program.program()});
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
}

TEST_F(InitialDialog, MissingSolutionPathShowsTheErrorAndEndsTheManager) {
  // A stand-alone program that records its arguments takes the place of phprep. The folder goes to
  // the front of PATH so that this one is found first.
  const ArgDump plexhall(fixture.dir + "/bin", "phprep");
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (fixture.dir + "/bin:" + oldPath).c_str(), 1);
  ::setenv("CONFIG_PATH", "", 1); // set empty: no folders (unset is the installed ones)
  // The path is chosen in lower case, and the message box must repeat it in just that spelling.
  std::string lowered = fixture.project;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
  script.files = {lowered};
  TraceCapture trace(1);
  press(2039);
  ::setenv("PATH", oldPath.c_str(), 1);
  const auto lines = trace.lines();
  EXPECT_EQ(countOf(lines, "Error adding a new project to table"), 1);
  // The trace line would mean that the program could not be started, so its absence goes together
  // with the recorded arguments below.
  EXPECT_EQ(countOf(lines, "Cannot run Plexhall."), 0);
  const auto args = plexhall.arguments();
  // The test stops here on an empty list, since the next step goes one past the first element to
  // leave out the program's path.
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end()),
            (std::vector<std::string>{"/CM", "EXIT"}));
  ORX_MESSAGE_BOX_RECORD box{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &box));
  EXPECT_EQ(box.owner, dialog->handle());
  EXPECT_STREQ(box.text, IPHMessageText(16414, lowered.c_str()).data());
  EXPECT_EQ(openWindows(), 0);
}

TEST_F(InitialDialog, ProjectThatCannotBeLoadedIsShownOnly) {
  const std::string missing = fixture.dir + "/none.pxp";
  script.files = {missing};
  TraceCapture trace(1);
  press(2039);
  // A project file that does not exist takes another way than a missing solution: one message box,
  // but no line about the table.
  EXPECT_EQ(countOf(trace.lines(), "Error adding a new project to table"), 0);
  EXPECT_EQ(OrxMessageBoxCount(), 1u);
  EXPECT_EQ(openWindows(), 0);
}

} // namespace

namespace {

// A project of the C++ product goes to its own manager: traced, nothing shown.
TEST_F(InitialDialog, ForeignProductsProjectIsTracedOnly) {
  const std::string file = fixture.dir + "/cpp.pxp";
  // The type in the Info section is what marks the project as belonging to the other product.
  writeBytes(file, "-Info\r\n+type=DRCPP.SLX\r\n");
  const ArgDump program(fixture.dir + "/bin", "IPHWPH35.EXE");
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (fixture.dir + "/bin").c_str(), 1);
  script.files = {file};
  TraceCapture trace(1);
  // Whether a project was opened is the process's: a test before may have opened one.
  const bool openedBefore = IPHInitialDialog::projectOpened();
  // The command is called directly here to see its return value: handing the project over still
  // counts as handled.
  EXPECT_TRUE(dialog->command(2039));
  ::setenv("PATH", oldPath.c_str(), 1);
  // The manager gets one argument after its own path.
  EXPECT_EQ(program.arguments().size(), 2u);
  EXPECT_EQ(countOf(trace.lines(), "Processing C++ Project file"), 1);
  EXPECT_EQ(OrxMessageBoxCount(), 0u);
  EXPECT_EQ(openWindows(), 0);
  EXPECT_EQ(IPHInitialDialog::projectOpened(), openedBefore);
}

} // namespace
