// The tools set-up window over two project windows of one solution: the
// tree, the types dialog, deleting actions, and the solution file written
// and read back after each change.
#include "dialog_script.h"
#include "project_files.h"

#include <iph_project.hpp>
#include <iph_project_window.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iph_tools_setup_action.hpp>
#include <iph_tools_setup_window.hpp>
#include <iph_types.hpp>
#include <iphmsg.hpp>

#include <idll.hpp>
#include <imle.hpp>
#include <itoolbar.hpp>

#include <win32/gdi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives the texts of the direct children only, in the order the tree holds them. The strings are
// copies, so they can still be compared after the window has closed.
std::vector<std::string> names(const IContainerControl &tree, IContainerObject *parent) {
  std::vector<std::string> result;
  for (IContainerObject *object : tree.childObjects(parent))
    result.push_back(object->iconText());
  return result;
}

// Finds a direct child by its exact text, case included, because the tests rely on "Compile" and
// "compile" being two items. Gives null when there is none. The tests look an item up again for
// each choice and do not keep the pointer across a change.
IPHToolsSetupCnrObj *named(IPHToolsSetupTreeCnr &tree, IContainerObject *parent,
                           const std::string &name) {
  for (IContainerObject *object : tree.childObjects(parent))
    if (object->iconText() == name)
      return static_cast<IPHToolsSetupCnrObj *>(object);
  return nullptr;
}

// Lets the posted rebuild of the tree arrive.
void settle() {
  // PeekMessageA does not wait: the loop handles what is queued for this thread, including
  // messages posted by the handlers it calls, and ends as soon as the queue is empty.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&message);
}

// Two projects share one solution, with a window open for each. A test calls run() with a step
// that works the set-up window, usually through choose(), and checks the results after run() has
// returned. Modal loops are worked by steps queued in the script, so each step must be queued
// before the action that starts its loop.
class ToolsSetup : public ::testing::Test {
protected:
  // Both files must be on disk before the projects are looked up, and both windows open before any
  // test starts, since run() sends its command to the first one.
  void SetUp() override {
    // The data holds the special cases the tests need: titles that differ only in case, a file
    // tool and a project tool that share the name and title of "Lower", and a mask list with an
    // empty piece. Changing them affects the expected lists in several tests.
    writeBytes(
        fixture.dir + "/Config/proj.slx",
        sectionKeyText(minimalSolution(
            {{"Types::Cobol", {{"mask", "*.cbl"}}},
             {"Types::Text", {{"mask", "*.txt;;*.doc"}}},
             {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}}},
             {"FileTools::Lower", {{"title", "compile"}, {"program", "lc"}, {"input", "Cobol"}}},
             {"ProjectTools::Lower", {{"title", "compile"}, {"program", "lp"}}},
             {"ProjectTools::Make", {{"title", "Make"}, {"program", "make"}}}})));
    second = fixture.dir + "/Mixed/Two.PXP";
    std::vector<Section> sections = fixture.common();
    // The project's "type" key names the solution file. Giving the same file as the first project
    // is what makes both share one solution.
    sections[0].keys = {{"name", "Two"}, {"type", "proj.slx"}};
    writeBytes(second, sectionKeyText(sections));
    one = IPHProject::find(fixture.project.c_str());
    two = IPHProject::find(second.c_str());
    one->openWindow();
    two->openWindow();
    ASSERT_NE(one->window(), nullptr);
    ASSERT_NE(two->window(), nullptr);
    // The same object, not just equal contents. A failed ASSERT here also keeps the test body from
    // running.
    ASSERT_EQ(one->solution(), two->solution());
  }
  // Runs even when SetUp stopped early, so a project may be missing or have no window yet; both
  // cases are checked before closing. The loop goes over pointers to the two members and so makes
  // no further references to the projects.
  void TearDown() override {
    for (IPHProject::Ptr *project : {&one, &two})
      if (*project && (*project)->window() != nullptr)
        (*project)->window()->close();
  }
  // Runs the tools set-up window of the first project with STEP.
  void run(std::function<void(IPHToolsSetupWindow &)> step) {
    // The window is closed by a posted message, so the close is handled only after the step has
    // returned. ORX_MODAL_PENDING keeps the loop going until then.
    script.then([step](const ORX_MODAL_INFO &info, IWindow *window) {
      auto *setup = dynamic_cast<IPHToolsSetupWindow *>(window);
      EXPECT_NE(setup, nullptr);
      if (setup != nullptr)
        step(*setup);
      PostMessageA(info.window, WM_CLOSE, 0, 0);
      return ORX_MODAL_PENDING;
    });
    // The window's modal loop runs inside this command, which is why the step is queued first and
    // why results are ready when run() returns.
    one->window()->command(2100);
  }
  // Chooses ID from OBJECT's pop-up menu; AFTER queues the steps of what
  // the choice opens.
  void choose(IPHToolsSetupWindow &setup, IPHToolsSetupCnrObj *object, unsigned long id,
              const std::function<void()> &after = {}) {
    // Answers are used in the order they are queued, so the one for the pop-up menu goes in ahead
    // of the steps AFTER adds. The pop-up itself picks nothing; the choice is made by the command
    // sent below.
    script.answer(0);
    if (after)
      after();
    // A failure leaves only choose(), not the test that called it.
    ASSERT_TRUE(setup.handlePopUpEvent(object, IPoint(5, 5)));
    setup.command(id);
    // A change posts the rebuild of the tree. Handling the queue and then finishing the rebuild
    // lets the caller read the new items at once.
    settle();
    setup.finishRebuild();
  }
  // The types dialog: NAME and MASKS typed, then OK.
  void typeDialog(std::string name, std::string masks, std::vector<std::string> *shown = nullptr) {
    // Everything is captured by value because the step runs after this method has returned. SHOWN
    // is a copied pointer, so the vector it points to must live until the dialog has been worked.
    script.then([=](const ORX_MODAL_INFO &, IWindow *window) {
      auto *dialog = dynamic_cast<IPHToolsSetupTypesDialog *>(window);
      EXPECT_NE(dialog, nullptr);
      // A different window is cancelled so that its loop ends and the test fails without hanging.
      if (dialog == nullptr)
        return IDCANCEL;
      // Taken before anything is typed, so these are the values the dialog opened with.
      if (shown != nullptr)
        *shown = {dialog->title(), dialog->nameField().text(), dialog->maskEditor().text()};
      // F1 on the keys: the types dialog's keys help panel.
      EXPECT_EQ(SendMessageA(dialog->handle(), IHELP_KEYS_HELP_ID, 0, 0), 15028);
      dialog->nameField().setText(name.c_str());
      // Empty MASKS leave the masks as the dialog shows them; they do not clear them.
      if (!masks.empty())
        dialog->maskEditor().setText(masks.c_str());
      // The button closes the dialog through the dialog's own handling, so the step only reports
      // that the loop is to go on.
      control<IPushButton>(dialog, 2176).click();
      return ORX_MODAL_PENDING;
    });
  }

  // Declared first so that it is destroyed last, after the projects that refer to its files have
  // been released.
  ProjectFixture fixture;
  std::string second;
  IPHProject::Ptr one, two;
  DialogScript script;
};

// Four actions are stored but three are shown: the file tool and the project tool titled "compile"
// share one item, while "Compile" differs in case and has its own.
TEST_F(ToolsSetup, TheTreeShowsTypesAndActionsOneItemPerTitle) {
  std::vector<std::string> top, types, actions;
  run([&](IPHToolsSetupWindow &setup) {
    IPHToolsSetupTreeCnr &tree = setup.tree();
    top = names(tree, tree.rootObject());
    types = names(tree, tree.typesFolder());
    actions = names(tree, tree.actionsFolder());
    // The solution records its open window: a second 2100 only focuses it.
    EXPECT_EQ(one->solution()->setupWindow(), &setup);
    // Sent from the second window while the first one's set-up window is up. It must start no new
    // modal loop, since no step is queued for one; the count of one loop further down confirms it.
    two->window()->command(2100);
  });
  // The folder names are taken from the resource library by number, so the test does not depend on
  // their wording.
  const IDynamicLinkLibrary resources("ORXWRENG");
  EXPECT_EQ(top, (std::vector<std::string>{resources.loadString(259).str(),
                                           resources.loadString(260).str()}));
  EXPECT_EQ(types, (std::vector<std::string>{"Cobol", "Text"}));
  EXPECT_EQ(actions, (std::vector<std::string>{"Compile", "compile", "Make"}));
  EXPECT_EQ(script.shown().size(), 1u);
  // Closing the window clears the record, so that a later command can open a new one.
  EXPECT_EQ(one->solution()->setupWindow(), nullptr);
}

TEST_F(ToolsSetup, ANewTypeIsWrittenAndReadBackAndBothWindowsMove) {
  // Kept only to compare addresses later. The solution is read again after the change, so this
  // pointer must not be followed afterwards.
  IPHSolutionConfig *before = one->solution();
  std::vector<std::string> types, shown;
  run([&](IPHToolsSetupWindow &setup) {
    // The name is typed with blanks around it and the masks on separate lines. The dialog is
    // expected to store "web" and "*.htm;*.html".
    choose(setup, setup.tree().typesFolder(), 20067,
           [&] { typeDialog("  web ", "*.htm\r\n*.html", &shown); });
    types = names(setup.tree(), setup.tree().typesFolder());
  });
  EXPECT_EQ(shown[0], IDynamicLinkLibrary("ORXWRENG").loadString(254).str());
  EXPECT_EQ(types, (std::vector<std::string>{"Cobol", "Text", "web"}));
  // The solution file holds the masks; both projects use the new reading.
  const std::string file = readBytes(fixture.dir + "/Config/proj.slx");
  EXPECT_NE(file.find("-Types::web\r\n+mask=*.htm;*.html\r\n"), std::string::npos) << file;
  EXPECT_NE(one->solution(), before);
  EXPECT_EQ(two->solution(), one->solution());
  // The window keeps its own way to the solution, so it is checked apart from the project.
  EXPECT_EQ(two->window()->solution(), one->solution());
  ASSERT_NE(one->solution()->types()->find("web"), nullptr);
  EXPECT_EQ(one->solution()->types()->find("web")->masks().str(), "*.htm;*.html");
}

TEST_F(ToolsSetup, NewFromATypeCopiesItAndAKeptNameIsRefused) {
  std::vector<std::string> shown, types;
  run([&](IPHToolsSetupWindow &setup) {
    // OK with the copied name: refused, then renamed.
    choose(setup, named(setup.tree(), setup.tree().typesFolder(), "Text"), 20067, [&] {
      // Presses OK with the name still "Text", which is taken. The dialog stays open, and the
      // nested step works the message box that refuses the name.
      script.then([&](const ORX_MODAL_INFO &, IWindow *window) {
        auto *dialog = dynamic_cast<IPHToolsSetupTypesDialog *>(window);
        shown = {dialog->nameField().text(), dialog->maskEditor().text()};
        control<IPushButton>(dialog, 2176).click();
        // Runs while the box is up: it types a free name, presses OK again and closes the box with
        // IDOK. The dialog pointer is captured by value because the outer step's variables are
        // gone by then.
        script.then([dialog](const ORX_MODAL_INFO &, IWindow *) {
          dialog->nameField().setText("Cobol2");
          control<IPushButton>(dialog, 2176).click();
          return IDOK;
        });
        return ORX_MODAL_PENDING;
      });
    });
    types = names(setup.tree(), setup.tree().typesFolder());
  });
  // An empty piece ends the masks shown.
  EXPECT_EQ(shown, (std::vector<std::string>{"Text", "*.txt"}));
  EXPECT_EQ(script.boxTexts(), std::vector<std::string>{IPHMessageText(16436).str()});
  EXPECT_EQ(types, (std::vector<std::string>{"Cobol", "Text", "Cobol2"}));
  ASSERT_NE(one->solution()->types()->find("Cobol2"), nullptr);
  // The editor showed only "*.txt", yet the copy holds the whole list. Masks that were not edited
  // are carried over from the source type and not taken from the shortened text.
  EXPECT_EQ(one->solution()->types()->find("Cobol2")->masks().str(), "*.txt;;*.doc");
  EXPECT_EQ(one->solution()->types()->find("Text")->masks().str(), "*.txt;;*.doc");
}

TEST_F(ToolsSetup, DeletingCompileIsRefusedAndCompileInLowerCaseIsAllowed) {
  std::vector<std::string> actions;
  run([&](IPHToolsSetupWindow &setup) {
    // Refused by a message box, so the action stays. The item is found by exact case, and the
    // refusal applies to this spelling alone.
    choose(setup, named(setup.tree(), setup.tree().actionsFolder(), "Compile"), 20069,
           [&] { script.answer(IDOK); });
    // The spelling in lower case leads to a question, and IDYES carries out the deletion.
    choose(setup, named(setup.tree(), setup.tree().actionsFolder(), "compile"), 20069,
           [&] { script.answer(IDYES); });
    actions = names(setup.tree(), setup.tree().actionsFolder());
  });
  EXPECT_EQ(script.boxTexts(), (std::vector<std::string>{IPHMessageText(16438, "Compile").str(),
                                                         IPHMessageText(263, "compile").str()}));
  EXPECT_EQ(actions, (std::vector<std::string>{"Compile", "Make"}));
  // Both actions named Lower went, in the file and in the new reading.
  EXPECT_EQ(readBytes(fixture.dir + "/Config/proj.slx").find("Lower"), std::string::npos);
  // Taken from the second window, to see the new reading arrive there and not only in the project
  // that was changed.
  IPHToolSet *tools = two->window()->solution()->toolSet();
  EXPECT_EQ(tools->find("Lower", IPHTool::fileTool), nullptr);
  EXPECT_EQ(tools->find("Lower", IPHTool::projectTool), nullptr);
  EXPECT_NE(tools->find("Compile", IPHTool::fileTool), nullptr);
}

TEST_F(ToolsSetup, NoToTheDeleteQuestionAndAClosedDialogChangeNothing) {
  const std::string before = readBytes(fixture.dir + "/Config/proj.slx");
  IPHSolutionConfig *solution = one->solution();
  run([&](IPHToolsSetupWindow &setup) {
    choose(setup, named(setup.tree(), setup.tree().typesFolder(), "Cobol"), 20069,
           [&] { script.answer(IDNO); });
    // The second case opens the dialog for a change, types a new name and closes the window
    // without OK. The typed text must be dropped.
    choose(setup, named(setup.tree(), setup.tree().typesFolder(), "Cobol"), 20068, [&] {
      script.then([](const ORX_MODAL_INFO &info, IWindow *window) {
        static_cast<IPHToolsSetupTypesDialog *>(window)->nameField().setText("Renamed");
        PostMessageA(info.window, WM_CLOSE, 0, 0);
        return ORX_MODAL_PENDING;
      });
    });
    // Asked inside the step, because the set-up window exists only while run() is working.
    EXPECT_FALSE(setup.solutionChanged());
  });
  EXPECT_EQ(readBytes(fixture.dir + "/Config/proj.slx"), before);
  // The same object as before: without a change the solution is not read again.
  EXPECT_EQ(one->solution(), solution);
}

// Works the action dialog with EDIT, then presses Save.
DialogScript::Step actionDialog(std::function<void(IPHToolsSetupActionDialog &)> edit) {
  // EDIT is copied into the step because the step runs later, when this function has returned.
  return [edit](const ORX_MODAL_INFO &, IWindow *window) {
    auto *dialog = dynamic_cast<IPHToolsSetupActionDialog *>(window);
    EXPECT_NE(dialog, nullptr);
    if (dialog == nullptr)
      return IDCANCEL;
    edit(*dialog);
    // A refused save leaves the dialog open: closed here, the test fails.
    const bool saved = dialog->handleSave(&dialog->entry());
    EXPECT_TRUE(saved);
    // Dismissed in both cases. Without this, a refused save would leave the modal loop running and
    // the test would hang.
    dialog->dismiss(saved ? 2105 : 0);
    return ORX_MODAL_PENDING;
  };
}

TEST_F(ToolsSetup, AnActionEditedOnEveryPageRewritesTheSolutionAndTheOtherWindowShowsIt) {
  // A program the save finds.
  const std::string bin = fixture.dir + "/bin";
  std::filesystem::create_directories(bin);
  writeBytes(bin + "/view", "#!/bin/sh\n");
  std::filesystem::permissions(bin + "/view", std::filesystem::perms::owner_all);
  std::vector<std::string> loaded;
  run([&](IPHToolsSetupWindow &setup) {
    choose(setup, named(setup.tree(), setup.tree().actionsFolder(), "Make"), 20068, [&] {
      script.then(actionDialog([&](IPHToolsSetupActionDialog &dialog) {
        // F1 on the keys: the action dialog's keys help panel.
        EXPECT_EQ(SendMessageA(dialog.handle(), IHELP_KEYS_HELP_ID, 0, 0), 15025);
        IPHToolsSetupActionGeneralPage &general = dialog.generalPage();
        // Recorded before the edits: "Make" exists only as a project tool, so only the project box
        // is expected to be set.
        loaded = {general.nameField().text(), general.programField().text(),
                  general.projectBox().isSelected() ? "project" : "",
                  general.fileBox().isSelected() ? "file" : ""};
        // The blanks around the name are to be dropped: the lookups below ask for "Viewer".
        general.nameField().setText(" Viewer ");
        general.programField().setText((bin + "/view").c_str());
        // The project box stays set, so one dialog now stands for two tools of the same name, and
        // both are checked after the save.
        general.click(general.fileBox(), true);
        // The file action's types: Cobol in, Text out.
        IPHToolsSetupActionTypesPage &types = dialog.typesPage();
        types.typesList().select(0);
        dialog.command(2129);
        // Index 1 is still "Text" after "Cobol" was added to the sources: adding a type does not
        // take it off the list of all types.
        types.typesList().select(1);
        dialog.command(2130);
        IPHToolsSetupActionSupportPage &support = dialog.supportPage();
        support.helpCommand().setText("helpview");
        support.helpTopic().setText("viewing");
        support.click(2150);
        // Each kind of tool has its own parameters. The file tool must end up with "%f" and the
        // project tool with "-all", although they were entered in one dialog.
        support.projectParameters().setText("-all");
        support.fileParameters().setText("%f");
        IPHToolsSetupActionMenusPage &menus = dialog.menusPage();
        menus.projectMenuBox().select();
        menus.toolBarBox().select();
        menus.acceleratorField().setText("V");
      }));
    });
  });
  EXPECT_EQ(loaded, (std::vector<std::string>{"Make", "make", "project", ""}));
  EXPECT_TRUE(script.boxTexts().empty()) << ::testing::PrintToString(script.boxTexts());
  // Read back from the rewritten file by the solution reader.
  IPHSolutionConfig *solution = two->window()->solution();
  ASSERT_EQ(solution, one->solution());
  IPHToolSet &tools = *solution->toolSet();
  auto *file = static_cast<IPHFileTool *>(tools.find("Viewer", IPHTool::fileTool));
  auto *project = tools.find("Viewer", IPHTool::projectTool);
  ASSERT_NE(file, nullptr);
  ASSERT_NE(project, nullptr);
  // The action was renamed, not copied, so nothing may be left under the old name.
  EXPECT_EQ(tools.find("Make", IPHTool::projectTool), nullptr);
  EXPECT_EQ(file->program().str(), bin + "/view");
  // Type lists chosen in the dialog are stored with a semicolon after each name, the last one
  // included.
  EXPECT_EQ(file->sourceTypes().str(), "Cobol;");
  EXPECT_EQ(file->targetTypes().str(), "Text;");
  EXPECT_EQ(file->parm().str(), "%f");
  EXPECT_EQ(project->parm().str(), "-all");
  EXPECT_EQ(project->helpCmd().str(), "helpview");
  EXPECT_EQ(project->topic().str(), "viewing");
  EXPECT_EQ(project->accelerator(), 'V');
  EXPECT_EQ(project->title().str(), "Viewer");
  // The other project window: the project menu and the actions tool bar.
  IPHProjectWindow &other = *two->window();
  // Any item that begins with the title counts, which leaves room for further text after it in the
  // menu.
  bool inMenu = false;
  for (unsigned long id : other.menuBar().itemIds(20001))
    inMenu = inMenu || other.menuBar().itemText(id).starts_with("Viewer");
  EXPECT_TRUE(inMenu);
  EXPECT_FALSE(other.actionsToolBar().buttons().empty());
  const std::string text = readBytes(fixture.dir + "/Config/proj.slx");
  EXPECT_NE(text.find("-ProjectTools::Viewer\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-FileTools::Viewer\r\n"), std::string::npos) << text;
}

TEST_F(ToolsSetup, AnAcceleratorInUseBeepsAndIsLeftEmpty) {
  // Set directly on the tool in memory. The dialog must therefore collect the used keys from the
  // solution as it stands now, not from the file.
  one->solution()->toolSet()->find("Compile", IPHTool::fileTool)->setAccelerator('C');
  std::string used, afterUsed, afterFree;
  DWORD beeps = 0;
  run([&](IPHToolsSetupWindow &setup) {
    choose(setup, named(setup.tree(), setup.tree().actionsFolder(), "Make"), 20068, [&] {
      script.then([&](const ORX_MODAL_INFO &, IWindow *window) {
        auto &dialog = *dynamic_cast<IPHToolsSetupActionDialog *>(window);
        IEntryField &field = dialog.menusPage().acceleratorField();
        used = dialog.menusPage().usedKeys();
        // The number of beeps so far serves twice: one more is expected at the end, and the same
        // number is the zero-based index of the new beep.
        beeps = OrxBeepCount();
        field.setFocus();
        // The lower case letter collides with the "C" in use, so case does not count. The refused
        // key leaves the field empty, and the free "k" is then taken as "K".
        SendMessageA(field.handle(), WM_CHAR, 'c', 0);
        afterUsed = field.text();
        SendMessageA(field.handle(), WM_CHAR, 'k', 0);
        afterFree = field.text();
        PostMessageA(dialog.handle(), WM_CLOSE, 0, 0);
        return ORX_MODAL_PENDING;
      });
    });
  });
  EXPECT_EQ(used, "C");
  EXPECT_EQ(afterUsed, "");
  EXPECT_EQ(afterFree, "K");
  // Exactly one more: the refused key beeps and the accepted one does not.
  ASSERT_EQ(OrxBeepCount(), beeps + 1);
  DWORD frequency = 0, duration = 0;
  ASSERT_TRUE(OrxGetBeep(beeps, &frequency, &duration));
  EXPECT_EQ(frequency, 500u);
  EXPECT_EQ(duration, 150u);
}

// Saves three times with something wrong, then once correctly, all in the same dialog. Each
// refused save must show its own message and leave the dialog usable for the next try.
TEST_F(ToolsSetup, ANewActionFromTheActionsFolderIsAddedAndChecksKeepTheDialogOpen) {
  const std::string bin = fixture.dir + "/bin";
  std::filesystem::create_directories(bin);
  writeBytes(bin + "/lint", "#!/bin/sh\n");
  std::filesystem::permissions(bin + "/lint", std::filesystem::perms::owner_all);
  std::vector<std::string> shown;
  std::vector<unsigned long> topPages;
  std::string selectedName;
  unsigned long panel = 0;
  run([&](IPHToolsSetupWindow &setup) {
    choose(setup, setup.tree().actionsFolder(), 20067, [&] {
      script.then([&](const ORX_MODAL_INFO &, IWindow *window) {
        auto &dialog = *dynamic_cast<IPHToolsSetupActionDialog *>(window);
        IPHToolsSetupActionGeneralPage &general = dialog.generalPage();
        shown.push_back(dialog.title());
        selectedName = general.nameField().dumpSelection();
        // Help on the top page shows the page's panel.
        SendMessageA(dialog.handle(), WM_HELP, 0, 0);
        panel = dialog.helpWindow() != nullptr ? dialog.helpWindow()->shownPanel() : 0;
        // Expects a refusal and notes which page is on top afterwards. Only the number of notes is
        // checked at the end, which shows that all three refused saves ran.
        const auto saveAndNote = [&] {
          EXPECT_FALSE(dialog.handleSave(&dialog.entry()));
          topPages.push_back(dialog.notebook().topPage());
        };
        // No program; then a file action without source types.
        general.nameField().setText("Lint");
        saveAndNote();
        general.programField().setText((bin + "/lint").c_str());
        // With a program in place, an empty source list is the next thing to be refused.
        dialog.typesPage().sourceList().removeAll();
        saveAndNote();
        // A taken name.
        general.nameField().setText("Compile");
        // The source list is still empty here, yet message 16438 about the name is expected and
        // not 16441 again: a taken name is reported before missing source types.
        saveAndNote();
        general.nameField().setText("Lint");
        dialog.typesPage().typesList().select(0);
        dialog.command(2129);
        dialog.menusPage().acceleratorField().setText("L");
        // This goes through the dialog's own save command, which also closes the dialog when the
        // save succeeds, so the step does not dismiss it.
        dialog.command(2105);
        return ORX_MODAL_PENDING;
      });
    });
  });
  EXPECT_EQ(shown, std::vector<std::string>{IDynamicLinkLibrary("ORXWRENG").loadString(256).str()});
  EXPECT_EQ(selectedName, "0-0");
  EXPECT_EQ(panel, 2111u);
  EXPECT_EQ(script.boxTexts(), (std::vector<std::string>{IPHMessageText(16440, "Lint").str(),
                                                         IPHMessageText(16441).str(),
                                                         IPHMessageText(16438, "Compile").str()}));
  ASSERT_EQ(topPages.size(), 3u);
  auto *tool =
      static_cast<IPHFileTool *>(one->solution()->toolSet()->find("Lint", IPHTool::fileTool));
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->sourceTypes().str(), "Cobol;");
  EXPECT_EQ(tool->accelerator(), 'L');
  // These are the settings a new action has when nobody touches them: window mode and no options
  // library. The Default command, by contrast, fills in "IPH3OPT", as the next test shows.
  EXPECT_EQ(tool->runMode(), IPHTool::window);
  EXPECT_EQ(tool->optionsDll().str(), "");
  EXPECT_NE(readBytes(fixture.dir + "/Config/proj.slx").find("-FileTools::Lint\r\n"),
            std::string::npos);
}

TEST_F(ToolsSetup, DefaultThenUndoRestoresEveryPage) {
  std::vector<std::string> afterDefault, afterUndo;
  run([&](IPHToolsSetupWindow &setup) {
    choose(setup, named(setup.tree(), setup.tree().actionsFolder(), "compile"), 20068, [&] {
      script.then([&](const ORX_MODAL_INFO &info, IWindow *window) {
        auto &dialog = *dynamic_cast<IPHToolsSetupActionDialog *>(window);
        // Reads values from three pages the same way both times, so the two expected lists can be
        // compared entry by entry: program, project box, number of source types, options library
        // and entry point.
        const auto state = [&] {
          return std::vector<std::string>{dialog.generalPage().programField().text(),
                                          dialog.generalPage().projectBox().isSelected() ? "project"
                                                                                         : "-",
                                          std::to_string(dialog.typesPage().sourceList().count()),
                                          dialog.supportPage().optionsLibrary().text(),
                                          dialog.supportPage().entryPoint().text()};
        };
        dialog.command(2107);
        afterDefault = state();
        // Undo brings back the values the dialog was opened with, across all pages and not only
        // the visible one.
        dialog.command(2106);
        afterUndo = state();
        // Closes without saving, so the solution is left as it was.
        PostMessageA(info.window, WM_CLOSE, 0, 0);
        return ORX_MODAL_PENDING;
      });
    });
  });
  EXPECT_EQ(afterDefault, (std::vector<std::string>{"", "-", "0", "IPH3OPT", "DEFAULT"}));
  // The item stands for the file tool "lc" and the project tool "lp". The program shown is the
  // file tool's, and the project box is set because both kinds exist.
  EXPECT_EQ(afterUndo, (std::vector<std::string>{"lc", "project", "1", "", ""}));
}

TEST_F(ToolsSetup, OpeningAFolderDoesNothingAndATypeOpensItForAChange) {
  std::string title;
  size_t loopsAfterFolder = 0;
  run([&](IPHToolsSetupWindow &setup) {
    // The set-up window's own loop is already counted, so only the difference tells whether
    // opening a folder started another one.
    const size_t before = script.shown().size();
    setup.open(setup.tree().typesFolder());
    setup.open(setup.tree().rootObject());
    loopsAfterFolder = script.shown().size() - before;
    // Queued only after the folders were opened: had they started a loop, it would not have found
    // this step.
    script.then([&](const ORX_MODAL_INFO &info, IWindow *window) {
      title = static_cast<IFrameWindow *>(window)->title();
      PostMessageA(info.window, WM_CLOSE, 0, 0);
      return ORX_MODAL_PENDING;
    });
    // Opens the dialog without the pop-up menu. The title read by the step has to be string 255,
    // for changing a type, and not 254, which the dialog shows for a new one.
    setup.open(named(setup.tree(), setup.tree().typesFolder(), "Cobol"));
    EXPECT_EQ(setup.openMode(), IPHToolsSetupWindow::openByDefault);
  });
  EXPECT_EQ(loopsAfterFolder, 0u);
  EXPECT_EQ(title, IDynamicLinkLibrary("ORXWRENG").loadString(255).str());
}

TEST(ToolsSetupFont, TheSharedDialogFontIsTheSystemsGuiFont) {
  LOGFONTA system{};
  ASSERT_NE(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system), 0);
  // Starts from an unrelated font and size, so the checks fail if the call leaves the font alone.
  IFont font("Courier", 30);
  sharedDialogFont(font);
  EXPECT_EQ(font.name(), system.lfFaceName);
  // lfHeight is negative when it gives the character height and positive when it gives the cell
  // height, so only its size is compared. A system height of -11 asks for a pixelHeight() of -11.
  EXPECT_EQ(-font.pixelHeight(), system.lfHeight < 0 ? -system.lfHeight : system.lfHeight);
  IFrameWindow frame(1, nullptr, nullptr);
  // The notebook is given no font here; it has to pick up the shared one by itself when it is
  // created.
  const IPHToolsSetupNotebook notebook(2110, &frame, &frame);
  EXPECT_EQ(notebook.font(), font);
}

} // namespace
