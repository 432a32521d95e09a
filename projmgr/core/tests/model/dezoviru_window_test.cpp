// The makefile generator's window on a real project, headless: opening lists
// the actions, choosing actions refills the files list on a worker, Make runs
// the engine on a thread of its own, Stop and closing during a run, and the
// entry choosing the window.
#include "project_files.h"
#include "test_support.h"

#include <dezoviru_global.hpp>
#include <dezoviru_meam.hpp>
#include <iph_output.hpp>
#include <iph_project.hpp>
#include <iph_result_window.hpp>
#include <iphtrwreg.hpp>
#include <mmake_options.hpp>
#include <mmake_window.hpp>

#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>

#include <idll.hpp>
#include <isysmenu.hpp>
#include <ithread.hpp>
#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Expected texts come from the resource library by number, so a change of wording does not break
// the tests.
std::string text(IPH_ULONG number) {
  return IDynamicLinkLibrary(resourceFileName()).loadString(number).str();
}

// A selected item gets a star at its end, so one comparison covers texts, order and selection:
// "Compile C*" is chosen, "Link it" is not.
std::vector<std::string> items(const IListBox &list) {
  std::vector<std::string> texts;
  for (unsigned long i = 0; i < list.count(); ++i)
    texts.push_back(list.itemText(i) + (list.isSelected(i) ? "*" : ""));
  return texts;
}

// ProductInformation calls: start-up flag and owner.
struct ProductCalls {
  // The recorded function is a plain function pointer without a context argument, so the calls are
  // kept in a function-local static that it can reach.
  static std::vector<std::pair<int, IPH_HANDLE>> &calls() {
    static std::vector<std::pair<int, IPH_HANDLE>> list;
    return list;
  }
  static void record(const char *, const char *, const char *, int startUp, IPH_HANDLE owner) {
    calls().emplace_back(startUp, owner);
  }
  static IPH_BOOLEAN noKenning() { return 0; }
  static void install() {
    // Static because the table is registered by address and has to exist for as long as it is
    // registered; the fixture's destructor takes it out again.
    static const IPHTrwEntries entries{&ProductCalls::noKenning,
                                       nullptr,
                                       nullptr,
                                       &ProductCalls::record,
                                       nullptr,
                                       nullptr,
                                       nullptr,
                                       nullptr};
    calls().clear();
    iphRegisterTrwEntries(&entries);
  }
};

// Saves a PNG of the window when the test failed, for a look at it.
struct ImageOnFailure {
  const IWindow &window;
  // The object must be declared after its window: it is then destroyed first, while the window
  // still exists. The IsWindow check covers tests that close the window themselves.
  ~ImageOnFailure() {
    if (!::testing::Test::HasFailure() || !IsWindow(window.handle()))
      return;
    const std::string path = ::testing::TempDir() + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".png";
    if (saveWindowImage(window.handle(), path.c_str()))
      std::fprintf(stderr, "window image: %s\n", path.c_str());
  }
};

// Prompt and display are both on, the combination for the window; the other switches stay as not
// given.
IPHMMakeOptions windowOptions() {
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  options.prompt = IPHOptionOn;
  options.display = IPHOptionOn;
  return options;
}

// A solution with gcc's compile and link and an action without targets,
// and a project of three C files.
struct WindowProject : ::testing::Test {
  std::string root, src, project;
  char previous[PATH_MAX] = {};

  WindowProject() {
    getcwd(previous, sizeof previous);
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "orx.window_XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    src = root + "/Src";
    std::filesystem::create_directories(root + "/Config");
    std::filesystem::create_directories(src);
    // Lists show the titles while stored sets use the names: "Compile C" on screen is "Compile" in
    // a set. Lint has no output, so it must not be listed. The first help file's name holds blanks
    // and a semicolon so that a shell would split it;
    // HowDoIStartsTheViewerOnTheSolutionsHelpAsOneArgument relies on that.
    writeBytes(root + "/Config/win.slx",
               sectionKeyText(minimalSolution({
                   {"Types::C", {{"mask", "*.c"}}},
                   {"Types::OBJ", {{"mask", "*.o"}}},
                   {"Types::EXE", {{"mask", "*prog"}}},
                   {"FileTools::Compile",
                    {{"title", "Compile C"},
                     {"program", "gcc"},
                     {"input", "C"},
                     {"output", "OBJ"},
                     {"parm", "-c %f -o %q%n.o"}}},
                   {"FileTools::Link",
                    {{"title", "Link it"},
                     {"program", "gcc"},
                     {"input", "OBJ"},
                     {"output", "EXE"},
                     {"parm", "-o %o %a %z"},
                     {"target", "%o"}}},
                   {"FileTools::Lint", {{"title", "Lint"}, {"program", "lint"}, {"input", "C"}}},
                   {"HowDoI", {{"file", "how do I; rm -rf x.hlp"}}},
                   {"Project", {{"file", "WIN.HLP"}}},
               })));
    // The projects name their solution as just "win.slx", so the configuration folder has to be
    // set before one is opened.
    setConfigPath(root + "/Config");
    project = root + "/p.pxp";
    writeBytes(project,
               sectionKeyText({{"ProjectInfo", {{"name", "Windowed"}, {"type", "win.slx"}}},
                               {"BuildInfo", {{"target", "prog"}, {"makefile", "win.mak"}}},
                               {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
    writeBytes(root + "/p.PXO", "");
    for (const char *name : {"a.c", "b.c", "c.c"})
      writeBytes(src + "/" + name, "int x;\n");
    ProductCalls::install();
    OrxResetMessageBoxes();
  }
  ~WindowProject() override {
    // The script's context is a local of the test that set it, so it is removed before anything
    // else here can open a modal window.
    OrxSetModalScript(nullptr, nullptr);
    // The working folder may be inside root, so the process leaves it before the tree is deleted.
    chdir(previous);
    iphRegisterTrwEntries(nullptr);
    std::filesystem::remove_all(root);
  }

  // Gives the files in the order and spelling of the files list, with the star that items() adds
  // when they are chosen.
  std::vector<std::string> sources(bool selected) const {
    std::vector<std::string> paths;
    for (const char *name : {"a.c", "b.c", "c.c"})
      paths.push_back(src + "/" + name + (selected ? "*" : ""));
    return paths;
  }
};

// Dispatches what is queued, then waits for the workers it started.
void settle(IPHMMakeWindow &window) {
  MSG message;
  // PeekMessage returns at once when the queue is empty, so this loop ends instead of blocking.
  // The queue comes first because handling a queued command is what may start a worker.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  window.waitForWorkers();
}

// Selects items INDEXES of the actions list as a user does, then waits for
// the refill.
void chooseActions(IPHMMakeWindow &window, std::vector<unsigned long> indexes) {
  // Selecting adds to what is already chosen: {0} followed by a later {1} leaves both actions
  // selected.
  for (unsigned long index : indexes)
    window.actionsList().selectItem(index);
  window.waitForWorkers();
}

// Waits for the opening, then chooses actions INDEXES with new files chosen too.
void openAndChoose(IPHMMakeWindow &window, std::vector<unsigned long> indexes) {
  // The opening has to be over before anything is chosen, since it fills the actions list. The
  // preference is set ahead of the choice because the refill acts on it.
  window.waitForWorkers();
  dezoviruGlobal.preferences.autoSelectFiles = 1;
  chooseActions(window, std::move(indexes));
}

TEST_F(WindowProject, OpeningListsTheActionsThatHaveBothMasks) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C", "Link it"}));
  // Files are listed for chosen actions, and none is chosen yet. Make is therefore disabled as
  // well, while Refresh is available.
  EXPECT_EQ(window.filesList().count(), 0u);
  EXPECT_EQ(window.isProjectOpen(), 1);
  EXPECT_EQ(window.title(), "Windowed");
  EXPECT_FALSE(window.isBusy());
  EXPECT_TRUE(window.actionsList().isEnabled());
  EXPECT_FALSE(window.button(IPHMMakeWindow::makeId).isEnabled());
  EXPECT_TRUE(window.button(IPHMMakeWindow::refreshId).isEnabled());
  EXPECT_FALSE(window.button(IPHMMakeWindow::resultsId).isEnabled());
  EXPECT_EQ(window.menuBar()->itemIds(), (std::vector<unsigned long>{4010, 4020, 4030}));
  // The product information is asked for once, with the start-up flag set and the frame as owner.
  ASSERT_EQ(ProductCalls::calls().size(), 1u);
  EXPECT_EQ(ProductCalls::calls()[0].first, 1);
  EXPECT_EQ(ProductCalls::calls()[0].second, reinterpret_cast<IPH_HANDLE>(window.handle()));
  // The record holds the IPHMMake part of the window, and the cast compares the same base pointer.
  EXPECT_EQ(dezoviruGlobal.frontEnd, static_cast<IPHMMake *>(&window));
  EXPECT_TRUE(dezoviruGlobal.idleEvent->isPosted());
}

TEST_F(WindowProject, ChoosingActionsRefillsTheFilesList) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  openAndChoose(window, {0});
  EXPECT_EQ(items(window.filesList()), sources(true));
  EXPECT_EQ(window.areFilesSelected(), 1);
  EXPECT_TRUE(window.button(IPHMMakeWindow::makeId).isEnabled());
  EXPECT_STREQ(window.getMaskBuffer(), "C;"); // the type names of the project form

  // One file chosen away stays so when another action is added.
  window.filesList().selectItem(1, false);
  EXPECT_EQ(window.areFilesSelected(), 1);
  chooseActions(window, {1});
  std::vector<std::string> expected = sources(true);
  expected[1] = sources(false)[1];
  EXPECT_EQ(items(window.filesList()), expected);

  // No action chosen: no files, nothing to make.
  window.actionsList().selectItem(0, false);
  window.actionsList().selectItem(1, false);
  window.waitForWorkers();
  EXPECT_EQ(window.filesList().count(), 0u);
  EXPECT_EQ(window.areFilesSelected(), 0);
  EXPECT_FALSE(window.button(IPHMMakeWindow::makeId).isEnabled());
}

TEST_F(WindowProject, NewFilesAreChosenOnlyWithAutoSelection) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  // With automatic choosing off the refill lists the files unselected. Make stays disabled until
  // one file is chosen by hand.
  dezoviruGlobal.preferences.autoSelectFiles = 0;
  chooseActions(window, {0});
  EXPECT_EQ(items(window.filesList()), sources(false));
  EXPECT_FALSE(window.button(IPHMMakeWindow::makeId).isEnabled());
  window.filesList().selectItem(2);
  EXPECT_TRUE(window.button(IPHMMakeWindow::makeId).isEnabled());
}

// Records the thread the engine runs on, and presses Stop when the engine
// starts asking for targets.
class WatchedWindow : public IPHMMakeWindow {
public:
  using IPHMMakeWindow::IPHMMakeWindow;
  // The engine's thread calls this, so the id taken here is the id of the thread the engine runs
  // on.
  int32_t startOrlop(IPHOrlop *engine) override {
    engineThread = IThread::currentId();
    return IPHMMakeWindow::startOrlop(engine);
  }
  using IPHMMakeWindow::startOrlop;
  // The hooks run once the message is on its line: the engine let go at
  // "stopping" must not report its stop before that status is shown.
  void displayMessage(int line, IPH_ULONG number, char *insert, IPH_BOOLEAN first) override {
    // The base class puts the message on its line before a hook runs, as the note above requires.
    IPHMMakeWindow::displayMessage(line, number, insert, first);
    if (number == 11053 && onAsking) {
      // The hook is moved out and cleared before the call, so it runs once even if message 11053
      // comes again.
      auto call = std::move(onAsking);
      onAsking = nullptr;
      call(*this);
    }
    if (number == 11031 && onStopping)
      onStopping();
  }
  using IPHMMakeWindow::displayMessage;

  // Stays 0 until the engine starts, so a test can tell "not run" from "run on another thread".
  unsigned long engineThread = 0;
  std::function<void(WatchedWindow &)> onAsking;
  std::function<void()> onStopping;
};

TEST_F(WindowProject, MakeRunsTheEngineOnAThreadOfItsOwn) {
  WatchedWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  dezoviruGlobal.preferences.autoSelectFiles = 1;
  // Keeps the results window from opening, since this test sets no script to close it.
  dezoviruGlobal.preferences.showResults = 0;
  chooseActions(window, {0, 1});
  window.button(IPHMMakeWindow::makeId).click();
  settle(window);
  // The first check shows that the engine ran at all; without it the second would pass for the
  // initial 0.
  EXPECT_NE(window.engineThread, 0u);
  EXPECT_NE(window.engineThread, IThread::currentId());
  EXPECT_EQ(window.isMakefileMade(), 1);
  EXPECT_EQ(window.statusLine(1).text(), text(11034));
  EXPECT_NE(dezoviruGlobal.output->makefileText.str().find("gcc -c"), std::string::npos);
  EXPECT_TRUE(window.button(IPHMMakeWindow::resultsId).isEnabled());
  EXPECT_FALSE(window.button(IPHMMakeWindow::stopId).isEnabled());
  EXPECT_TRUE(window.actionsList().isEnabled());
  EXPECT_TRUE(dezoviruGlobal.idleEvent->isPosted());
  // The set holds the action names, not the titles shown in the list, and each entry ends in a
  // blank.
  EXPECT_EQ(dezoviruGlobal.output->actionSet.str(), "/action \"Compile\" /action \"Link\" ");
  EXPECT_EQ(OrxMessageBoxCount(), 0u) << testing::PrintToString(messageBoxTexts());
}

TEST_F(WindowProject, StopWhileTheEngineRunsEndsItWithTheStopMessage) {
  WatchedWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  openAndChoose(window, {0, 1});
  window.onAsking = [](WatchedWindow &w) {
    // The hook runs on the engine's side, while the button belongs to the window's thread, so the
    // click is handed over to that thread.
    w.onWindowThread([&] { w.button(IPHMMakeWindow::stopId).click(); });
  };
  window.button(IPHMMakeWindow::makeId).click();
  settle(window);
  // Stopping shows one message box and no others.
  EXPECT_EQ(messageBoxTexts(), std::vector<std::string>{IPHMessageText(17403).str()});
  EXPECT_EQ(window.isMakefileMade(), 0);
  // The request is cleared when the run ends; if it stayed set, the next run could stop at once.
  EXPECT_EQ(dezoviruGlobal.stopRequested, 0u);
  EXPECT_EQ(window.statusLine(1).text(), text(11033));
  EXPECT_FALSE(window.button(IPHMMakeWindow::resultsId).isEnabled());
  EXPECT_TRUE(dezoviruGlobal.idleEvent->isPosted());
}

// Answers every message box with Yes and starts a make when the window's
// own loop starts.
struct MakeOnStart {
  HWND frame = nullptr;
  // A static function with the object passed as context, as the script interface takes a plain
  // function pointer.
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<MakeOnStart *>(context);
    if (info->kind == ORX_MODAL_MESSAGE_BOX)
      return IDYES;
    // The command is posted, not sent, so the window's own loop handles it after this callback has
    // returned. Answering "pending" keeps that loop running.
    if (info->window == self->frame)
      PostMessageA(self->frame, WM_COMMAND, IPHMMakeWindow::makeId, 0);
    return ORX_MODAL_PENDING;
  }
};

TEST_F(WindowProject, ClosingWhileTheEngineRunsStopsItFirst) {
  WatchedWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  dezoviruGlobal.preferences.autoSelectFiles = 1;
  // With noConfirm at 0 the close has to ask first, which gives the first of the two message boxes
  // expected below.
  dezoviruGlobal.preferences.noConfirm = 0;
  chooseActions(window, {0, 1});
  std::promise<void> stopping;
  bool closeRefused = false;
  // Fulfils the promise when message 11031 is on its line. A promise can be set once, so a second
  // 11031 would throw here.
  window.onStopping = [&] { stopping.set_value(); };
  window.onAsking = [&](WatchedWindow &w) {
    // The close asks, finds the engine running and hands over to the stop
    // worker; the engine goes on once the stop was requested.
    w.onWindowThread([&] { closeRefused = !w.close(); });
    // Holds the engine until the stop was announced. Without the wait it could finish first, and
    // the close would then find nothing running.
    stopping.get_future().wait();
  };
  MakeOnStart script{window.handle()};
  OrxSetModalScript(&MakeOnStart::run, &script);
  EXPECT_EQ(window.showModally(), IFrameWindow::closedResult);
  window.waitForWorkers();
  // close() returns false on the first attempt because the engine is still running; the window
  // closes later, after the stop, which ends the modal loop with closedResult.
  EXPECT_TRUE(closeRefused);
  // The order counts: the question about closing comes first, the stop message after it.
  EXPECT_EQ(messageBoxTexts(),
            (std::vector<std::string>{IPHMessageText(11046).str(), IPHMessageText(17403).str()}));
  EXPECT_EQ(window.isMakefileMade(), 0);
  EXPECT_EQ(dezoviruGlobal.preferences.noConfirm, 1u);
  EXPECT_EQ(window.statusLine(1).text(), text(11033));
  EXPECT_EQ(dezoviruGlobal.stopRequested, 0u);
}

TEST_F(WindowProject, ClosingWhileIdleClosesAtOnceAfterYes) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  dezoviruGlobal.preferences.noConfirm = 0;
  // After No the window stays open and close() returns false. The second attempt asks again, so
  // the same text is recorded twice.
  OrxScriptMessageBoxAnswer(IDNO);
  window.show();
  EXPECT_FALSE(window.close());
  OrxScriptMessageBoxAnswer(IDYES);
  EXPECT_TRUE(window.close());
  EXPECT_EQ(messageBoxTexts(),
            (std::vector<std::string>{IPHMessageText(11046).str(), IPHMessageText(11046).str()}));
}

TEST_F(WindowProject, ThePopupMenuChoosesAllFilesAndNoneAgain) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  // The files start unselected, so the menu should offer "select all" and have "deselect all"
  // disabled.
  dezoviruGlobal.preferences.autoSelectFiles = 0;
  chooseActions(window, {0});
  // A right click on the files list makes it the list of the menu's commands.
  ORX_INPUT click{};
  click.type = ORX_INPUT_BUTTON_DOWN;
  click.window = window.filesList().handle();
  click.button = ORX_BUTTON_RIGHT;
  OrxScriptMessageBoxAnswer(0); // the menu is left without a choice
  // The click goes through the input queue and takes effect when the loop below dispatches it.
  // That makes the files list the target of the two commands that follow.
  OrxSendInput(1, &click);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
  EXPECT_TRUE(window.popupMenu().isItemEnabled(IPHMMakeWindow::selectAllCommand));
  EXPECT_FALSE(window.popupMenu().isItemEnabled(IPHMMakeWindow::deselectAllCommand));
  // SendMessage returns after the command was handled, so the selection can be checked at once.
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::selectAllCommand, 0);
  EXPECT_EQ(items(window.filesList()), sources(true));
  EXPECT_TRUE(window.button(IPHMMakeWindow::makeId).isEnabled());
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::deselectAllCommand, 0);
  EXPECT_EQ(items(window.filesList()), sources(false));
  EXPECT_FALSE(window.button(IPHMMakeWindow::makeId).isEnabled());
}

TEST_F(WindowProject, SettingsCommandsToggleThePreferencesAndTheirChecks) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  struct Row {
    unsigned long command;
    // A pointer to member lets one loop body read and compare a different preference for each row.
    uint32_t DezoViruPreferences::*field;
    bool checkedWhenOn;
  };
  // The last item works the other way round: its check mark stands for asking, so it is unchecked
  // when noConfirm is 1.
  for (const Row &row : {Row{4022, &DezoViruPreferences::autoSelectFiles, true},
                         Row{4023, &DezoViruPreferences::showResults, true},
                         Row{4024, &DezoViruPreferences::dependOnMakefile, true},
                         Row{4025, &DezoViruPreferences::noConfirm, false}}) {
    const uint32_t before = dezoviruGlobal.preferences.*row.field;
    SendMessageA(window.handle(), WM_COMMAND, row.command, 0);
    const uint32_t after = dezoviruGlobal.preferences.*row.field;
    EXPECT_EQ(after, before != 0 ? 0u : 1u) << row.command;
    // For command 4025 with noConfirm now 1, (1 != 0) == false gives false, so the item must be
    // unchecked. For the other rows a value of 1 means checked.
    EXPECT_EQ(window.menuBar()->isItemChecked(row.command), (after != 0) == row.checkedWhenOn)
        << row.command;
  }
}

TEST_F(WindowProject, TheFramesTitleIconAndHelpFile) {
  {
    // Without a project the title is string 4050 alone, without a view part.
    IPHMMakeWindow window(IPHMMakeWindow::windowId, "", windowOptions());
    const ImageOnFailure image{window};
    window.waitForWorkers();
    EXPECT_EQ(window.title(), text(4050));
    const IPointerHandle icon = IDynamicLinkLibrary(resourceFileName()).loadIcon(4050);
    EXPECT_NE(icon, IPointerHandle());
    EXPECT_EQ(window.icon(), icon);
    // Stops the test here if there is no help window, as the next lines use the pointer.
    ASSERT_NE(window.helpWindow(), nullptr);
    // No project is open: the product's help file.
    EXPECT_EQ(window.helpWindow()->helpLibraries(), "ORXWPLH1.HLP");
    EXPECT_EQ(window.helpWindow()->helpTableId(), 16000u);
  }
  // With a project the help file its solution names.
  IPHMMakeWindow opened(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{opened};
  opened.waitForWorkers();
  ASSERT_NE(opened.helpWindow(), nullptr);
  // The name comes from the solution's "Project" section and takes the place of the product's own
  // help file.
  EXPECT_EQ(opened.helpWindow()->helpLibraries(), "WIN.HLP");
}

TEST_F(WindowProject, TheListSettingSwitchesBothListsToExtendedSelection) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  // The stored setting reaches both lists.
  dezoviruGlobal.preferences.listSetting = 1;
  // Writing the field alone does not change the lists; loadSettings carries the stored value over
  // to them and to the menu.
  window.loadSettings();
  // Joins three flags into one text: actions list, files list, check mark of command 4021. "111"
  // means that all three agree on extended selection.
  const auto lists = [&] {
    return std::to_string(window.actionsList().isExtendedSelection()) +
           std::to_string(window.filesList().isExtendedSelection()) +
           std::to_string(window.menuBar()->isItemChecked(4021));
  };
  EXPECT_EQ(lists(), "111");
  SendMessageA(window.handle(), WM_COMMAND, 4021, 0);
  EXPECT_EQ(dezoviruGlobal.preferences.listSetting, 0u);
  EXPECT_EQ(lists(), "000");
  SendMessageA(window.handle(), WM_COMMAND, 4021, 0);
  EXPECT_EQ(dezoviruGlobal.preferences.listSetting, 1u);
  EXPECT_EQ(lists(), "111");
  // A click on an action now keeps only that action.
  IListBox &actions = window.actionsList();
  ASSERT_GE(actions.count(), 1u);
  // Every action is selected first, so a count of 1 after the click shows that the click dropped
  // the others.
  for (unsigned long i = 0; i < actions.count(); ++i)
    actions.selectItem(i);
  window.waitForWorkers();
  SendMessageA(actions.handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(5, 3));
  window.waitForWorkers();
  EXPECT_EQ(actions.numberOfSelections(), 1u);
  EXPECT_TRUE(actions.isSelected(0));
}

TEST_F(WindowProject, OpeningChoosesTheStoredActionsAndFilesAgain) {
  {
    // The selection is stored before the window exists, because the window reads it while it opens
    // the project.
    IPHMeam stored(IPHProject::find(project.c_str())->projectFile());
    stored.setActionSet("/action \"Compile\" ");
    // The stored name's case differs from the project's.
    stored.setFileSet("/file \"" + IString::upperCase((src + "\\b.c").c_str()) + "\" ");
  }
  // Automatic choosing is on, yet b.c alone may be chosen: a stored selection takes precedence
  // over choosing all new files.
  dezoviruGlobal.preferences.autoSelectFiles = 1;
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C*", "Link it"}));
  std::vector<std::string> expected = sources(false);
  // The stored path is in upper case and has a backslash before the name, but still matches "b.c"
  // in the list.
  expected[1] = sources(true)[1];
  EXPECT_EQ(items(window.filesList()), expected);
  EXPECT_TRUE(window.button(IPHMMakeWindow::makeId).isEnabled());
}

TEST_F(WindowProject, ActionsNamedInTheOptionsAreChosenWithAllTheirFiles) {
  IPHMMakeOptions options = windowOptions();
  // The options keep pointers into this array, so it is declared in the test's own scope and
  // outlives the window's opening.
  const char *names[] = {"Compile"};
  options.actionCount = 1;
  options.actionNames = const_cast<char **>(names);
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), options);
  const ImageOnFailure image{window};
  window.waitForWorkers();
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C*", "Link it"}));
  // No file selection is stored for a named action, so all the files that fit it are chosen.
  EXPECT_EQ(items(window.filesList()), sources(true));
}

// Answers the file dialog with a file name (Cancel when empty) and keeps
// what the dialog was shown with.
struct FileDialogAnswer {
  std::string name, caption, start;
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<FileDialogAnswer *>(context);
    // Other modal windows are left running; the answer is meant for the file dialog alone.
    if (info->kind != ORX_MODAL_FILE_DIALOG)
      return ORX_MODAL_PENDING;
    self->caption = info->caption;
    self->start = info->text;
    OrxSetModalText(self->name.c_str());
    // 2 stands for Cancel and 1 for OK, so an empty name turns into a cancelled dialog.
    return self->name.empty() ? 2 : 1;
  }
};

TEST_F(WindowProject, OpenAsksForAProjectAndLoadsItOrKeepsTheListsOnCancel) {
  const std::string second = root + "/q.pxp";
  writeBytes(second, sectionKeyText({{"ProjectInfo", {{"name", "Second"}, {"type", "win.slx"}}},
                                     {"BuildInfo", {{"target", "prog"}, {"makefile", "q.mak"}}},
                                     {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
  writeBytes(root + "/q.PXO", "");
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  // Choosing the second action gives a state that differs from a freshly opened project, so the
  // check after Cancel can tell "kept" from "loaded again".
  chooseActions(window, {1});
  FileDialogAnswer answer;
  OrxSetModalScript(&FileDialogAnswer::run, &answer);
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::openCommand, 0);
  settle(window);
  EXPECT_EQ(answer.caption, text(11049));
  // The dialog starts at the project that is open now.
  EXPECT_EQ(answer.start, window.getProjectName().str());
  EXPECT_EQ(window.title(), "Windowed");
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C", "Link it*"}));
  // A cancelled dialog must also end the busy state, or the controls would stay disabled.
  EXPECT_FALSE(window.isBusy());
  EXPECT_TRUE(window.actionsList().isEnabled());

  // The script holds a pointer to this object, so the new name takes effect without setting the
  // script again.
  answer.name = second;
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::openCommand, 0);
  settle(window);
  EXPECT_EQ(window.title(), "Second");
  EXPECT_EQ(std::filesystem::path(window.getProjectName().str()).filename(), "q.pxp");
  // The earlier choice of "Link it" does not carry over to the new project, even though both use
  // the same solution.
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C", "Link it"}));
  EXPECT_FALSE(window.isBusy());
  EXPECT_TRUE(dezoviruGlobal.idleEvent->isPosted());
}

TEST_F(WindowProject, RefreshListsTheProjectAgain) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  openAndChoose(window, {0});
  // The file is added after the project was listed, so it can show up only if Refresh reads the
  // folder again. The count then goes from three to four.
  writeBytes(src + "/d.c", "int d;\n");
  window.button(IPHMMakeWindow::refreshId).click();
  settle(window);
  // Nothing was stored: nothing is chosen after the refresh.
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C", "Link it"}));
  EXPECT_EQ(window.filesList().count(), 0u);
  chooseActions(window, {0});
  EXPECT_EQ(window.filesList().count(), 4u);
}

// Keeps the targets the results window lists and closes it.
struct ResultsSeen {
  std::vector<std::string> targets;
  bool running = false;
  IPHMMakeWindow *window = nullptr;
  static int CALLBACK run(const ORX_MODAL_INFO *info, void *context) {
    auto *self = static_cast<ResultsSeen *>(context);
    // The cast gives null for any window that is not the results window, the main frame included,
    // and those are left pending.
    auto *results = dynamic_cast<IPHResultWindow *>(IWindow::windowWithHandle(info->window));
    if (results == nullptr)
      return ORX_MODAL_PENDING;
    self->targets = items(results->targetList());
    // Read while the results window is open: at that moment the main window still has to be busy,
    // with Make disabled. Returning 1 then closes the results.
    self->running =
        self->window->isBusy() && !self->window->button(IPHMMakeWindow::makeId).isEnabled();
    return 1;
  }
};

TEST_F(WindowProject, AMakeShowsTheResultsWhenAskedToAndTheResultsButtonAgain) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  dezoviruGlobal.preferences.autoSelectFiles = 1;
  dezoviruGlobal.preferences.showResults = 1;
  chooseActions(window, {0, 1});
  ResultsSeen seen;
  seen.window = &window;
  OrxSetModalScript(&ResultsSeen::run, &seen);
  window.button(IPHMMakeWindow::makeId).click();
  settle(window);
  ASSERT_FALSE(seen.targets.empty());
  EXPECT_TRUE(seen.running);
  EXPECT_EQ(window.isMakefileMade(), 1);
  EXPECT_FALSE(window.isBusy());
  EXPECT_TRUE(window.button(IPHMMakeWindow::makeId).isEnabled());
  const std::vector<std::string> first = seen.targets;
  // Cleared so that the comparison below shows the button opened the window anew, with the targets
  // of the same make.
  seen.targets.clear();
  window.button(IPHMMakeWindow::resultsId).click();
  settle(window);
  EXPECT_EQ(seen.targets, first);
  EXPECT_FALSE(window.isBusy());
}

TEST_F(WindowProject, HowDoIStartsTheViewerOnTheSolutionsHelpAsOneArgument) {
  // A viewer on PATH that keeps its arguments, one a line.
  const std::string bin = root + "/bin";
  std::filesystem::create_directories(bin);
  writeBytes(bin + "/nuview",
             "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + root + "/viewed\n");
  std::filesystem::permissions(bin + "/nuview", std::filesystem::perms::owner_all);
  // A named pipe ties the two sides together: the viewer blocks until the test opens the pipe for
  // reading, and the reader waits until the viewer has written and closed it. No delay or polling
  // is needed.
  ASSERT_EQ(::mkfifo((root + "/viewed").c_str(), 0600), 0);
  // Copied into a string, because setenv may replace the storage that getenv points to. The value
  // is put back below, before the output is read.
  const std::string path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  {
    IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
    window.waitForWorkers();
    SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::howDoICommand, 0);
    window.waitForWorkers();
  }
  setenv("PATH", path.c_str(), 1);
  // The viewer was not waited for: reading the pipe waits for its lines.
  EXPECT_EQ(commandOutput("cat '" + root + "/viewed'"), "how do I; rm -rf x.hlp\n");
}

TEST_F(WindowProject, SaveWritesTheMakefileAndSaveAndExitClosesTheWindow) {
  WatchedWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  dezoviruGlobal.preferences.autoSelectFiles = 1;
  dezoviruGlobal.preferences.showResults = 0;
  // Saving asks first when noConfirm is 0: No leaves the disk untouched, Yes writes the makefile
  // and stores the selection.
  dezoviruGlobal.preferences.noConfirm = 0;
  chooseActions(window, {0, 1});
  window.button(IPHMMakeWindow::makeId).click();
  settle(window);
  ASSERT_EQ(window.isMakefileMade(), 1);
  EXPECT_TRUE(window.menuBar()->isItemEnabled(IPHMMakeWindow::saveCommand));
  OrxScriptMessageBoxAnswer(IDNO);
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::saveCommand, 0);
  EXPECT_FALSE(std::filesystem::exists(src + "/win.mak"));
  OrxScriptMessageBoxAnswer(IDYES);
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::saveCommand, 0);
  EXPECT_TRUE(std::filesystem::exists(src + "/win.mak"));
  EXPECT_EQ(dezoviruGlobal.output->saved, 1);
  EXPECT_EQ(IPHMeam(window.getProjectName()).getActionSet().str(),
            "/action \"Compile\" /action \"Link\" ");
  window.show();
  dezoviruGlobal.preferences.noConfirm = 1;
  // The file is removed so that finding it again shows that the exit command saved too.
  std::filesystem::remove(src + "/win.mak");
  SendMessageA(window.handle(), WM_COMMAND, IPHMMakeWindow::saveExitCommand, 0);
  EXPECT_TRUE(std::filesystem::exists(src + "/win.mak"));
  // The handle may be gone or just hidden after closing; either counts as closed.
  EXPECT_FALSE(IsWindow(window.handle()) && IsWindowVisible(window.handle()));
  // Two questions from the two Save commands; Save and Exit asked nothing because noConfirm was 1
  // by then.
  EXPECT_EQ(messageBoxTexts(),
            (std::vector<std::string>{IPHMessageText(11047).str(), IPHMessageText(11047).str()}));
}

TEST_F(WindowProject, KeysOfTheTableAndTheWaitPointerWhileBusy) {
  IPHMMakeWindow window(IPHMMakeWindow::windowId, project.c_str(), windowOptions());
  const ImageOnFailure image{window};
  window.waitForWorkers();
  window.show();
  chooseActions(window, {0});
  // The focus is on a child control, so the key reaches that control first and the window's key
  // table has to catch it from there.
  window.filesList().setFocus();
  // F5 refreshes, from any control of the window: nothing was stored, so
  // nothing is chosen afterwards.
  ORX_INPUT key{};
  key.window = window.filesList().handle();
  key.key = 0x74; // F5
  key.type = ORX_INPUT_KEY_DOWN;
  OrxSendInput(1, &key);
  key.type = ORX_INPUT_KEY_UP;
  OrxSendInput(1, &key);
  settle(window);
  EXPECT_EQ(items(window.actionsList()), (std::vector<std::string>{"Compile C", "Link it"}));
  EXPECT_EQ(window.filesList().count(), 0u);
  EXPECT_FALSE(window.isBusy());

  ORX_INPUT move{};
  move.type = ORX_INPUT_MOUSE_MOVE;
  move.window = window.filesList().handle();
  // Switches the busy state on without starting a worker, so the pointer can be checked without
  // racing a run that might end.
  window.setAsRunning(1);
  OrxSendInput(1, &move);
  settle(window);
  EXPECT_EQ(window.mousePointer(), ISystemPointerHandle(ISystemPointerHandle::wait));
  window.setAsRunning(0);
  EXPECT_EQ(window.mousePointer(), ISystemPointerHandle(ISystemPointerHandle::arrow));
  // The handler that shows the wait pointer is off again once the window is idle.
  EXPECT_FALSE(window.moveHandler()->isEnabled());
}

TEST_F(WindowProject, TheEntryChoosesTheWindowOnlyWithPromptAndDisplay) {
  // Without a script the window's loop ends at once: the entry answers 0.
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  EXPECT_EQ(IPHDezoViru(project.c_str(), options), 0);
  EXPECT_EQ(ProductCalls::calls().size(), 1u);
  // Display off is enough to select the batch front end, even with prompt not given.
  options.display = IPHOptionOff;
  options.genMakeFile = IPHOptionOn;
  ProductCalls::calls().clear();
  // The stored action does not exist in the solution, so the batch run ends with an error code;
  // the window would have answered 0 as above.
  IPHMeam(IPHProject::find(project.c_str())->projectFile()).setActionSet("/action \"Nothing\" ");
  EXPECT_NE(IPHDezoViru(project.c_str(), options), 0);
  EXPECT_TRUE(ProductCalls::calls().empty());
}

} // namespace
