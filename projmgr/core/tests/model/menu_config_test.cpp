// Menus and tool bars from a solution file: the project menu (20400 on),
// the options menu (20300 on), the CorvaneMenu::Item sections written back,
// the menu of the selected files (22000 on) and the tool-bar buttons.
#include "../argdump.h"
#include "dialog_script.h"
#include "project_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_menu_cfg.hpp>
#include <iph_project_window.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>

#include <idll.hpp>
#include <iflyover.hpp>
#include <iinfoarea.hpp>
#include <imenu.hpp>
#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <itoolbar.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

namespace {

constexpr unsigned long projectSubmenu = 20001, optionsSubmenu = 20020;

// The names overlap on purpose. Lint is both a project action and a file action, Project is a file
// action named like a scope, and Make is the beginning of MakeAll. Of the four file actions, Edit
// and Project take any file, while Compile and Lint take Cobol files. The menu tests below count
// on these numbers, so a new action here changes their results.
const std::vector<Section> kActions{
    {"Types::Cobol", {{"mask", "*.cbl"}}},
    {"Types::Any", {{"mask", "*"}}},
    {"ProjectTools::Build", {{"title", "Build all"}, {"program", "make"}, {"accelerator", "B"}}},
    {"ProjectTools::Make", {{"title", "Make"}, {"program", "make"}}},
    {"ProjectTools::MakeAll", {{"title", "Make all"}, {"program", "make"}}},
    {"ProjectTools::Link", {{"title", "Link"}, {"program", "ld"}}},
    {"ProjectTools::Lint", {{"title", "Lint project"}, {"program", "lint"}}},
    {"FileTools::Compile",
     {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}, {"accelerator", "B"}}},
    {"FileTools::Edit", {{"title", "Edit"}, {"program", "ed"}, {"input", "Any"}}},
    {"FileTools::Project", {{"title", "File project"}, {"program", "fp"}, {"input", "Any"}}},
    {"FileTools::Lint", {{"title", "Lint file"}, {"program", "lint"}, {"input", "Cobol"}}},
};

// The test's folder, made on the first call of each run of a test.
std::string testFolder() {
  static std::string made;
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The start time tells repeated runs of one test apart, so a repeat gets a fresh folder. Calls
  // within one run give the same key and so the same folder, which lets a test write files next to
  // its solution.
  const std::string run = std::string(info->test_suite_name()) + "." + info->name() + "@" +
                          std::to_string(info->result()->start_timestamp());
  static std::string dir;
  if (made != run) {
    made = run;
    dir = folder();
  }
  return dir;
}

// A solution file in the test's folder: the actions above and EXTRA.
std::unique_ptr<IPHSolutionConfig> menuSolutionWith(const std::vector<Section> &extra,
                                                    const std::string &name = "menus.slx") {
  // EXTRA goes after the common sections. A test that needs two solutions at once must give the
  // second another name, or it would write over the first file in the shared folder.
  BuildKenningAnswer::install(0);
  std::vector<Section> sections = kActions;
  sections.insert(sections.end(), extra.begin(), extra.end());
  const std::string file = testFolder() + "/" + name;
  writeBytes(file, sectionKeyText(minimalSolution(sections)));
  auto solution = std::make_unique<IPHSolutionConfig>(file.c_str(), 1);
  EXPECT_TRUE(solution->loaded());
  return solution;
}

// Builds the text of an item with an accelerator: the title, a tab, string 61 of the resources and
// the key. It matches items whose action names an accelerator; others show the bare title.
std::string accelerated(const std::string &title, char key) {
  return title + "\t" + IDynamicLinkLibrary(resourceFileName()).loadString(61).str() + key;
}

std::string resourceString(unsigned long id) {
  return IDynamicLinkLibrary(resourceFileName()).loadString(id).str();
}

// A menu of the owner FRAME, with the Project and Options submenus.
struct WindowMenu {
  // The frame stands before the menu because the menu's constructor takes its address. Members are
  // built in this order and destroyed in reverse, so the menu goes first.
  IFrameWindow frame{1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300))};
  IPopUpMenu menu{&frame};
  WindowMenu() {
    menu.addSubmenu(projectSubmenu, "Project");
    menu.addSubmenu(optionsSubmenu, "Options");
  }
};

TEST(ProjectMenu, UnknownActionsKeepTheirIdentifiers) {
  auto solution = menuSolutionWith({{"ProjectMenu::Item1", {{"tool", "Build"}}},
                                    {"ProjectMenu::Item2", {{"tool", "Nowhere"}}},
                                    {"ProjectMenu::Item3", {{"tool", "Link"}}}});
  TraceCapture capture(2);
  // The unknown action in the middle uses up 20401 without an entry. Build keeps 20400 and Link
  // gets 20402, so an identifier follows from the place in the list and not from the count of
  // known actions.
  IPHProjectMenuCfg menu(*solution);
  EXPECT_EQ(menu.first(), 20400u);
  EXPECT_EQ(menu.last(), 20402u);
  ASSERT_EQ(menu.entries().size(), 2u);
  EXPECT_EQ(menu.entries()[0].first->name().str(), "Build");
  EXPECT_EQ(menu.entries()[0].second, 20400u);
  EXPECT_EQ(menu.entries()[1].first->name().str(), "Link");
  EXPECT_EQ(menu.entries()[1].second, 20402u);
  const auto lines = capture.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Project Menu: unknown tool: Nowhere"), 1);
  for (unsigned long id : {20399ul, 20403ul})
    EXPECT_FALSE(menu.inRange(id)) << id;
  // The range has no gaps: 20401 is inside although no entry has it. Code that finds an identifier
  // in range must still be ready to find no action for it.
  for (unsigned long id : {20400ul, 20401ul, 20402ul})
    EXPECT_TRUE(menu.inRange(id)) << id;

  WindowMenu window;
  // Zeros in the list of identifiers are separators. The actions stand between two of them,
  // followed by the two close items, 20059 and 20060.
  menu.addItems(window.menu, projectSubmenu);
  EXPECT_EQ(window.menu.itemIds(projectSubmenu),
            (std::vector<unsigned long>{0, 20400, 20402, 0, 20059, 20060}));
  EXPECT_EQ(window.menu.itemText(20400), accelerated("Build all", 'B'));
  EXPECT_EQ(window.menu.itemText(20402), "Link");
  EXPECT_EQ(window.menu.itemText(20059), resourceString(64));
  EXPECT_EQ(window.menu.itemText(20060), resourceString(65));

  // The pop-up over an empty part of the container: the actions alone.
  IPopUpMenu popUp(&window.frame);
  // Unlike addItems, addTools puts in neither separators nor close items.
  menu.addTools(&popUp);
  EXPECT_EQ(popUp.itemIds(), (std::vector<unsigned long>{20400, 20402}));
}

TEST(ProjectMenu, AnEmptyListGivesOnlyTheCloseItems) {
  auto solution = menuSolutionWith({});
  IPHProjectMenuCfg menu(*solution);
  // With no entries both ends are 0, not 20400, so 0 means that there is no range.
  EXPECT_EQ(menu.first(), 0u);
  EXPECT_EQ(menu.last(), 0u);
  WindowMenu window;
  // One separator remains before the close items; the second one comes only with actions.
  menu.addItems(window.menu, projectSubmenu);
  EXPECT_EQ(window.menu.itemIds(projectSubmenu), (std::vector<unsigned long>{0, 20059, 20060}));
}

TEST(ProjectMenu, DelToolRemovesTheFirstEntryOnlyAndKeepsTheRange) {
  auto solution = menuSolutionWith({{"ProjectMenu::Item1", {{"tool", "Link"}}},
                                    {"ProjectMenu::Item2", {{"tool", "Build"}}},
                                    {"ProjectMenu::Item3", {{"tool", "Link"}}},
                                    {"CorvaneMenu::Item1", {{"tool", "Compile"}}}});
  IPHProjectMenuCfg menu(*solution);
  // The copy is taken before the removal, to show that the two lists are independent.
  IPHProjectMenuCfg copy(menu);
  // Link stands at 20400 and at 20402. The first one goes, and what remains is 20401 and 20402.
  // The others are not renumbered and first() stays at 20400, so identifiers already given to menu
  // items remain right.
  menu.delTool("Link");
  ASSERT_EQ(menu.entries().size(), 2u);
  EXPECT_EQ(menu.entries()[0].second, 20401u);
  EXPECT_EQ(menu.entries()[1].second, 20402u);
  EXPECT_EQ(menu.first(), 20400u);
  EXPECT_EQ(menu.last(), 20402u);
  EXPECT_EQ(copy.entries().size(), 3u); // a window's copy is its own
  // A name that is not in the list changes nothing.
  menu.delTool("Nothing");
  EXPECT_EQ(menu.entries().size(), 2u);

  // The second project menu holds Link once and drops it wholly.
  IPHCorvaneMenuCfg *corvane = solution->corvaneMenuCfg();
  ASSERT_NE(corvane, nullptr);
  // A set drops repeated names, so it cannot show that Link is held once. The size after the
  // removal does: three entries less one is two, Build and Compile.
  std::set<std::string> names;
  for (const IPHTool *tool : corvane->entries())
    names.insert(tool->name().str());
  EXPECT_EQ(names, (std::set<std::string>{"Link", "Build", "Compile"}));
  corvane->delTool("Link");
  EXPECT_EQ(corvane->entries().size(), 2u);
}

TEST(OptionsMenu, TheScopeProjectIsExactAndUnknownActionsKeepTheirIdentifiers) {
  auto solution =
      menuSolutionWith({{"OptionMenu::Item1", {{"tool", "Link"}, {"scope", "project"}}},
                        {"OptionMenu::Item2", {{"tool", "Project"}, {"scope", "Project"}}},
                        {"OptionMenu::Item3", {{"tool", "Build"}, {"scope", "file"}}},
                        {"OptionMenu::Item4", {{"tool", "Compile"}, {"scope", "file"}}}});
  TraceCapture capture(2);
  // The scope decides where a name is looked up. Build with the scope file is unknown, because
  // Build exists as a project action only; it still uses up 20302, so Compile gets 20303.
  IPHOptionMenuCfg menu(*solution);
  EXPECT_EQ(menu.first(), 20300u);
  EXPECT_EQ(menu.last(), 20303u);
  ASSERT_EQ(menu.entries().size(), 3u);
  struct Row {
    const char *name;
    IPHTool::ToolType kind;
    unsigned long id;
  };
  // "Project" with a capital P is a file action's name looked up as one.
  const Row rows[] = {{"Link", IPHTool::projectTool, 20300},
                      {"Project", IPHTool::fileTool, 20301},
                      {"Compile", IPHTool::fileTool, 20303}};
  // Name, kind and identifier are compared together, since the name alone would not show whether
  // the project or the file action was found.
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(menu.entries()[i].first->name().str(), rows[i].name);
    EXPECT_EQ(menu.entries()[i].first->type(), rows[i].kind);
    EXPECT_EQ(menu.entries()[i].second, rows[i].id);
  }
  EXPECT_TRUE(contains(capture.lines(), "Option Menu: unknown tool: Build"));
  WindowMenu window;
  // The options menu gets its actions without separators or close items.
  menu.addItems(window.menu, optionsSubmenu);
  EXPECT_EQ(window.menu.itemIds(optionsSubmenu), (std::vector<unsigned long>{20300, 20301, 20303}));
  EXPECT_EQ(window.menu.itemText(20303), "Compile"); // no accelerator text
}

TEST(CorvaneMenu, WriteConfigSkipsListedProjectActionsTextually) {
  auto solution = menuSolutionWith({{"ProjectMenu::Item1", {{"tool", "Make"}}},
                                    {"ProjectMenu::Item2", {{"tool", "Link"}}},
                                    {"ProjectMenu::Item3", {{"tool", "Lint"}}},
                                    {"CorvaneMenu::Item1", {{"tool", "Lint"}}},
                                    {"CorvaneMenu::Item2", {{"tool", "Compile"}}},
                                    {"CorvaneMenu::Item3", {{"tool", "Unknown"}}}});
  TraceCapture capture(2);
  // This menu combines two lists: the project menu's actions and those of its own sections. Lint
  // occurs in both kinds and is therefore there twice, once as a project action and once as a file
  // action.
  IPHCorvaneMenuCfg corvane(solution.get());
  EXPECT_TRUE(contains(capture.lines(), "Corvane Menu: unknown tool: Unknown"));
  // Make, Link and Lint as project actions, Lint and Compile as file actions.
  ASSERT_EQ(corvane.entries().size(), 5u);
  // As a tools set-up leaves the list: Make is found within "MakeAll".
  solution->setProjectMenuTools("MakeAll;Link");
  const std::string file = testFolder() + "/corvane.txt";
  {
    // Binary mode keeps the line ends as written. The block closes the stream, so everything is in
    // the file before it is read back.
    std::ofstream out(file, std::ios::binary);
    writeConfig(out, corvane);
  }
  // Make and Link are skipped because their names occur in "MakeAll;Link". Lint does not occur
  // there and is written as a project action, then again as a file action, followed by Compile.
  // The items are numbered by what is written, 1 to 3, and not by their places in the list.
  EXPECT_EQ(readBytes(file), "\r\n-CorvaneMenu::Item1\r\n+tool=Lint\r\n"
                             "\r\n-CorvaneMenu::Item2\r\n+tool=Lint\r\n"
                             "\r\n-CorvaneMenu::Item3\r\n+tool=Compile\r\n");
}

TEST(CorvaneMenu, WrittenNamesReadBackUnchanged) {
  auto solution = menuSolutionWith(
      {{"FileTools::Back\\slash", {{"title", "B"}, {"program", "b"}, {"input", "Any"}}},
       {"CorvaneMenu::Item1", {{"tool", "Back\\slash"}}}});
  IPHCorvaneMenuCfg corvane(solution.get());
  // One entry shows that the name with the backslash was read from the file correctly before the
  // writing is tested.
  ASSERT_EQ(corvane.entries().size(), 1u);
  const std::string file = testFolder() + "/written.slx";
  {
    std::ofstream out(file, std::ios::binary);
    writeConfig(out, corvane);
  }
  // Reading with the project reader, not as raw bytes, checks the round trip: whatever form the
  // name has in the file, it must come back with one backslash.
  IPHProjectIO reader(file.c_str(), 0, 0);
  ASSERT_EQ(reader.open(), 1);
  EXPECT_EQ(reader.read("CorvaneMenu::Item1", "tool").str(), "Back\\slash");
  reader.close();
}

TEST(FileMenu, FixedItemsSeparatorAndCommonActionsFrom22004) {
  auto solution = menuSolutionWith({});
  const std::string dir = testFolder();
  writeBytes(dir + "/a.cbl", "x");
  writeBytes(dir + "/b.cbl", "y");
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  IPHProjPopUpCfg config(&frame, false, nullptr);
  EXPECT_TRUE(config.isPopup());
  // Before an action is added the range already takes in the first action identifier, 22004.
  EXPECT_TRUE(config.inRange(22004)); // before any action
  // Both files are Cobol files, so all four file actions are common to them.
  config.addFile((dir + "/a.cbl").c_str(), *solution);
  config.addFile((dir + "/b.cbl").c_str(), *solution);
  IPopUpMenu menu(&frame);
  config.configureMenu(menu);
  const std::vector<unsigned long> ids = menu.itemIds();
  // Nine is four fixed items, one separator and four actions.
  ASSERT_EQ(ids.size(), 9u);
  EXPECT_EQ(std::vector<unsigned long>(ids.begin(), ids.begin() + 5),
            (std::vector<unsigned long>{22003, 22002, 22001, 22000, 0}));
  EXPECT_EQ(menu.itemText(22003), resourceString(92));
  EXPECT_EQ(menu.itemText(22000), resourceString(3));
  EXPECT_EQ(config.first(), 22004u);
  EXPECT_EQ(config.last(), 22007u);
  std::set<std::string> texts;
  // The order of the actions is left open: their identifiers must run from 22004 without a gap,
  // but the texts are gathered in a set. The position follows from the five items before them, so
  // 22004 is at index 5 and 22007 at index 8.
  for (unsigned long id = 22004; id <= 22007; ++id) {
    EXPECT_EQ(ids[id - 22004 + 5], id);
    texts.insert(menu.itemText(id));
  }
  EXPECT_EQ(texts, (std::set<std::string>{accelerated("Compile", 'B'), "Edit", "File project",
                                          "Lint file"}));
  // The range ends with the last action and begins with the fixed items, so the numbers just
  // outside, 22008 and 21999, are refused.
  EXPECT_FALSE(config.inRange(22008));
  EXPECT_FALSE(config.inRange(21999));
}

TEST(FileMenu, NoCommonActionNoSeparator) {
  auto solution = menuSolutionWith({});
  const std::string dir = testFolder();
  writeBytes(dir + "/notes.txt", "y");
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  // Only Edit and "File project" take any file; a text file has no Cobol action.
  IPHProjPopUpCfg config(&frame, false, nullptr);
  config.addFile((dir + "/notes.txt").c_str(), *solution);
  IPopUpMenu menu(&frame);
  config.configureMenu(menu);
  // Seven is the four fixed items, the separator and the two actions that take any file.
  EXPECT_EQ(menu.itemIds().size(), 7u);

  auto bare = menuSolutionWith({}, "bare.slx");
  // With these two gone no action takes a text file. The fixed items then stand alone, without a
  // separator at the end, and first() stays 0.
  bare->toolSet()->delFileTool("Edit");
  bare->toolSet()->delFileTool("Project");
  IPHProjPopUpCfg none(&frame, false, nullptr);
  none.addFile((dir + "/notes.txt").c_str(), *bare);
  IPopUpMenu fixedOnly(&frame);
  none.configureMenu(fixedOnly);
  EXPECT_EQ(fixedOnly.itemIds(), (std::vector<unsigned long>{22003, 22002, 22001, 22000}));
  EXPECT_EQ(none.first(), 0u);
}

TEST(FileMenu, APopUpOverNoFileRangesOverTheProjectMenu) {
  auto solution = menuSolutionWith({{"ProjectMenu::Item1", {{"tool", "Build"}}}});
  IPHProjectMenuCfg projectMenu(*solution);
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  // Given a project menu and no file, the pop-up answers inRange from that menu: 20400 belongs to
  // it, while 22000, the lowest fixed file item, does not.
  IPHProjPopUpCfg config(&frame, true, &projectMenu);
  EXPECT_TRUE(config.inRange(20400));
  EXPECT_FALSE(config.inRange(22000));
  config.popup(false);
  EXPECT_FALSE(config.isPopup());
}

// Leaves each menu shown without a choice and keeps its item lines.
int CALLBACK keepConfigMenu(const ORX_MODAL_INFO *info, void *context) {
  // The return value 0 means that nothing was chosen, so showing a menu starts no action. The
  // context must be the vector given to OrxSetModalScript.
  static_cast<std::vector<std::string> *>(context)->push_back(info->text);
  return 0;
}

TEST(FileMenu, ShowMenuPopsUpTheProjectActionsOrTheFileItems) {
  auto solution = menuSolutionWith({{"ProjectMenu::Item1", {{"tool", "Link"}}}});
  const std::string dir = testFolder();
  writeBytes(dir + "/a.cbl", "x");
  IPHProjectMenuCfg projectMenu(*solution);
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  std::vector<std::string> shown;
  OrxSetModalScript(keepConfigMenu, &shown);
  IPHProjPopUpCfg overNothing(&frame, true, &projectMenu);
  // The result is true although nothing is chosen: it tells that the menu was shown.
  EXPECT_TRUE(overNothing.showMenu(IPoint(5, 5)));
  IPHProjPopUpCfg overFile(&frame, false, nullptr);
  overFile.addFile((dir + "/a.cbl").c_str(), *solution);
  EXPECT_TRUE(overFile.showMenu(IPoint(5, 5)));
  ASSERT_NE(overFile.menu(), nullptr);
  EXPECT_EQ(overFile.menu()->numberOfItems(), 9u);
  // The script is taken out here because its context, the vector, is local to this test.
  OrxSetModalScript(nullptr, nullptr);
  ASSERT_EQ(shown.size(), 2u);
  // An item line is the identifier, a tab and the text. The project pop-up therefore consists of
  // the one action, and the file pop-up begins with the fixed item 22003.
  EXPECT_EQ(shown[0], "20400\tLink\n");
  EXPECT_EQ(shown[1].substr(0, 6), "22003\t");
}

TEST(MenuHelp, HelpCommandsPutTheTopicInAndKeepFourWords) {
  struct Row {
    const char *command;
    const char *topic;
    std::vector<IString> words;
  };
  // A command that is not blank gives exactly four words, filled up with empty ones or cut. The
  // topic replaces each %TOPIC%, even inside a word, so "%TOPIC%x" becomes "t4x". Without the
  // placeholder, "view" gets the topic as its second word, but "view a b c d" already fills the
  // four and the topic is not among them. A blank command gives no words at all.
  const Row rows[] = {
      {"view %TOPIC% book", "t1", {"view", "t1", "book", ""}},
      {"view", "t2", {"view", "t2", "", ""}},
      {"view a b c d", "t3", {"view", "a", "b", "c"}},
      {"view %TOPIC%x %TOPIC%", "t4", {"view", "t4x", "t4", ""}},
      {"   ", "t5", {}},
      {"", "t6", {}},
  };
  for (const Row &row : rows) {
    // A fresh action for each row keeps the command and topic of the row before from having an
    // effect.
    IPHFileTool tool("Help");
    tool.setHelpCmd(row.command);
    tool.setTopic(row.topic);
    EXPECT_EQ(iphHelpCommandWords(tool), row.words) << row.command;
  }
}

TEST(MenuHelp, ShowHelpStartsTheHelpProgramWithTheTopic) {
  const std::string program = testFolder() + "/bin/helpview";
  auto solution = menuSolutionWith({{"ProjectTools::Help",
                                     {{"title", "Help"},
                                      {"program", "x"},
                                      {"helpCmd", program + " -t %TOPIC% book"},
                                      {"topic", "build"}}},
                                    {"ProjectMenu::Item1", {{"tool", "Help"}}},
                                    {"ProjectMenu::Item2", {{"tool", "Link"}}}});
  // The recording program has to stand at the path named in helpCmd, so its folder is taken from
  // that same string.
  const ArgDump help(std::filesystem::path(program).parent_path(), "helpview");
  IPHProjectMenuCfg menu(*solution);
  TraceCapture capture(2);
  EXPECT_FALSE(menu.showHelp(20401)); // Link has no help
  EXPECT_TRUE(contains(capture.lines(), "No help"));
  // This identifier lies past the two entries, so there is no action to ask for help.
  EXPECT_FALSE(menu.showHelp(20402));
  ASSERT_TRUE(menu.showHelp(20400));
  // The command has four words after the topic is put in, which is the most that is kept, so all
  // of them arrive.
  EXPECT_EQ(help.arguments(), (std::vector<std::string>{program, "-t", "build", "book"}));
}

TEST(ToolBar, ButtonsTakeTheWindowsIdentifiersAndTheirTexts) {
  ProjectFixture fixture;
  // The solution file has to be written before the project is looked up, because the project loads
  // it from there.
  writeBytes(
      fixture.dir + "/Config/proj.slx",
      sectionKeyText(minimalSolution(
          {{"Types::Cobol", {{"mask", "*.cbl"}}},
           {"ProjectTools::Build", {{"title", "Build all"}, {"program", "make"}}},
           {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}}},
           {"ToolBar::Data", {{"resourceDll", "W32ResLib"}}},
           {"ToolBar::Item1",
            {{"tool", "Build"},
             {"id", " 5x"},
             {"scope", "project"},
             {"iconTitle", "B"},
             {"hoverText", "Builds"}}},
           {"ToolBar::Item2", {{"tool", "Gone"}, {"id", "5"}, {"scope", "project"}}},
           {"ToolBar::Item3", {{"tool", "Compile"}, {"id", "abc"}, {"scope", "file"}}}})));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  IPHSolutionConfig *solution = project->solution();
  ASSERT_NE(solution, nullptr);
  TraceCapture capture(2);
  IPHToolBarCfg *described = solution->getToolBarCfg();
  // The action Gone does not exist, so its entry is dropped and traced, and two of three remain.
  ASSERT_EQ(described->tools().size(), 2u);
  EXPECT_TRUE(contains(capture.lines(), "SolutionCfg: ToolBar: unknown tool: Gone"));
  // The description from the solution has no identifiers of its own. They are given out when a
  // copy is made for a window.
  EXPECT_EQ(described->first(), 0u);
  // The leading number of the text counts: " 5x" gives 5, past the blank and up to the letter, and
  // "abc" gives 0, which means no picture.
  EXPECT_EQ(described->tools()[0].bitmapId, 5u);
  EXPECT_EQ(described->tools()[1].bitmapId, 0u);

  IPHProjectWindow window(project);
  // The window's own actions tool bar took 7500 and 7501.
  ASSERT_EQ(window.actionsToolBar().buttons().size(), 2u);
  EXPECT_NE(window.actionsToolBar().buttonWithId(7501), nullptr);
  IFrameWindow frame(2000, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  IInfoArea info(&frame);
  IFlyOverHelpHandler flyOver(nullptr, &info);
  flyOver.handleEventsFor(&frame);
  auto bar = std::make_unique<IToolBar>(2034, &frame);
  // The copy takes its identifiers from the window's counter, though the bar stands in another
  // frame. The window's own bar used two, so these buttons begin at 7502.
  auto copy = std::make_unique<IPHToolBarCfg>(*described, window, *bar, flyOver);
  EXPECT_EQ(copy->first(), 7502u);
  EXPECT_EQ(copy->last(), 7503u);
  ASSERT_EQ(bar->buttons().size(), 2u);
  IToolBarButton *build = bar->buttonWithId(7502);
  IToolBarButton *compile = bar->buttonWithId(7503);
  ASSERT_NE(build, nullptr);
  ASSERT_NE(compile, nullptr);
  // The first button has its own icon title, hover text and picture. The second has none of them,
  // so the action's title stands in for both texts and the bitmap is null.
  EXPECT_EQ(build->text(), "B");
  EXPECT_NE(build->bitmap(), nullptr);
  EXPECT_EQ(compile->text(), "Compile"); // the action's title
  EXPECT_EQ(compile->bitmap(), nullptr);
  flyOver.pointerOver(build);
  // The hover text is not shown as it is but put into message 55.
  EXPECT_EQ(info.text(), IPHMessageText(55, "Builds").str());
  flyOver.pointerOver(compile);
  EXPECT_EQ(info.text(), IPHMessageText(55, "Compile").str());
  // Both sides are compared as truth values: the font must be MINCHO on a double-byte system and
  // must not be on others.
  EXPECT_EQ(IphIsDBCS() != 0, build->font().name() == "MINCHO");

  // A rebuild in the same window takes new identifiers.
  copy.reset();
  // The old copy was released before its bar is replaced, since it was built on that bar and on
  // the buttons in it.
  bar = std::make_unique<IToolBar>(2034, &frame);
  copy = std::make_unique<IPHToolBarCfg>(*described, window, *bar, flyOver);
  // The counter goes on from 7503, so identifiers of the bar that is gone are not used again at
  // once, and the new copy refuses them.
  EXPECT_EQ(copy->first(), 7504u);
  EXPECT_EQ(copy->last(), 7505u);
  EXPECT_TRUE(copy->inRange(7505));
  EXPECT_FALSE(copy->inRange(7503));
  // The help handler is detached from the frame first, then the copy goes, then the bar it was
  // built on.
  flyOver.stopHandlingEventsFor(&frame);
  copy.reset();
  bar.reset();
}

TEST(MenuActions, ProjectMenuButtonsAndFileMenuRunTheirActions) {
  ProjectFixture fixture;
  // The programs and the file share a folder with capitals in its name, and the same folder is
  // given to each run call.
  const std::string home = fixture.dir + "/Mixed/Src";
  const ArgDump go(home, "GO.EXE");
  const ArgDump look(home, "LOOK.EXE");
  writeBytes(home + "/a.cbl", "x");
  writeBytes(
      fixture.dir + "/Config/proj.slx",
      sectionKeyText(minimalSolution(
          {{"Types::Any", {{"mask", "*"}}},
           {"ProjectTools::Go", {{"title", "Go"}, {"program", go.program()}, {"parm", "-go"}}},
           {"FileTools::Look", {{"title", "Look"}, {"program", look.program()}, {"input", "Any"}}},
           {"ProjectMenu::Item1", {{"tool", "Go"}}},
           {"ToolBar::Item1", {{"tool", "Look"}, {"scope", "file"}}},
           {"ToolBar::Item2", {{"tool", "Go"}, {"scope", "project"}}}})));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  IPHSolutionConfig &solution = *project->solution();
  IPHProjectWindow window(project);

  // The menu holds one action, so 20400 is its whole range.
  IPHProjectMenuCfg projectMenu(solution);
  projectMenu.run(20401, window, project, home.c_str()); // no entry: nothing
  projectMenu.run(20400, window, project, home.c_str());
  // The program's path comes first, then the parameter from the action's parm entry.
  EXPECT_EQ(go.arguments(), (std::vector<std::string>{go.program(), "-go"}));

  IFrameWindow frame(2000, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  IFlyOverHelpHandler flyOver;
  IToolBar bar(2034, &frame);
  IPHToolBarCfg buttons(*solution.getToolBarCfg(), window, bar, flyOver);
  // The test stops here on another number, because the two run calls below name the buttons by
  // fixed identifiers.
  ASSERT_EQ(buttons.first(), 7502u);                // after the window's own two buttons
  buttons.run(7502, window, project, home.c_str()); // a file action's button runs nothing
  buttons.run(7503, window, project, home.c_str());
  EXPECT_EQ(go.arguments(), (std::vector<std::string>{go.program(), "-go"}));

  IPHProjPopUpCfg files(&frame, false, nullptr);
  files.addFile((home + "/a.cbl").c_str(), solution);
  IPopUpMenu menu(&frame);
  files.configureMenu(menu);
  // Look is the one action for the file, so it takes the first action identifier, which the run
  // below relies on.
  ASSERT_EQ(files.first(), 22004u);
  files.run(22004, window, project, home.c_str());
  const std::vector<std::string> looked = look.arguments();
  ASSERT_FALSE(looked.empty());
  EXPECT_EQ(looked[0], look.program());
}

// Commands carry 16 bits of their identifier: the items that would be past 65,535 are left out,
// with one message naming the first of them.
struct PastTheLastId {
  unsigned long firstKnown; // the identifier the first of the actions Build and Link would take
  std::vector<unsigned long> ids;
  const char *leftOut; // named by the message, or none
};
// Three actions are tried: Build, Link and Make. From 65534 on the first two fit and Make is left
// out; nullptr stands for this case. From 65535 on Build alone fits and Link is named. From 65536
// on nothing fits and Build is named.
const PastTheLastId kPastTheLastId[] = {
    {65534, {65534, 65535}, nullptr}, {65535, {65535}, "Link"}, {65536, {}, "Build"}};

std::vector<unsigned long> idsOf(const std::vector<IPHMenuEntry> &entries) {
  std::vector<unsigned long> ids;
  for (const auto &entry : entries)
    ids.push_back(entry.second);
  return ids;
}

// Without a name the expected list is empty, which means no box at all; otherwise it is exactly
// one box.
std::vector<std::string> leftOutBoxes(const char *name) {
  if (name == nullptr)
    return {};
  return {IPHMessageText(16424, name).str()};
}

TEST(ProjectMenu, ItemsPastTheLastIdentifierAreLeftOutWithOneMessage) {
  auto solution = menuSolutionWith({});
  for (const PastTheLastId &c : kPastTheLastId) {
    SCOPED_TRACE(c.firstKnown);
    std::string list;
    // Unknown actions use up identifiers, so they serve as filler. From 20400 to just below 65534
    // that takes 45,134 of them, and Build then gets 65534.
    for (unsigned long id = IPHProjectMenuCfg::firstId; id < c.firstKnown; ++id)
      list += "Nowhere;";
    solution->setProjectMenuTools((list + "Build;Link;Make").c_str());
    // The script must be there before the menu is made, because the constructor is what shows the
    // message.
    DialogScript script;
    IPHProjectMenuCfg menu(*solution);
    EXPECT_EQ(idsOf(menu.entries()), c.ids);
    // The end of the range counts Build and Link whether or not they have entries, but it stops at
    // the last identifier: 65534 + 1 is 65535, and 65535 + 1 is cut back to 65535.
    EXPECT_EQ(menu.last(), std::min(c.firstKnown + 1, iphLastItemId));
    EXPECT_FALSE(menu.inRange(iphLastItemId + 1));
    EXPECT_EQ(script.boxTexts(), leftOutBoxes(c.leftOut == nullptr ? "Make" : c.leftOut));
  }
}

TEST(OptionsMenu, ItemsPastTheLastIdentifierAreLeftOutWithOneMessage) {
  auto solution = menuSolutionWith({});
  for (const PastTheLastId &c : kPastTheLastId) {
    SCOPED_TRACE(c.firstKnown);
    std::string list;
    // This list holds pairs of a name and a scope, so a filler needs both parts. One part alone
    // would shift the pairs and turn scopes into names.
    for (unsigned long id = IPHOptionMenuCfg::firstId; id < c.firstKnown; ++id)
      list += "Nowhere;project;";
    solution->setOptionMenuTools((list + "Build;project;Link;project;Make;project").c_str());
    DialogScript script;
    IPHOptionMenuCfg menu(*solution);
    EXPECT_EQ(idsOf(menu.entries()), c.ids);
    EXPECT_EQ(menu.last(), std::min(c.firstKnown + 1, iphLastItemId));
    EXPECT_EQ(script.boxTexts(), leftOutBoxes(c.leftOut == nullptr ? "Make" : c.leftOut));
  }
}

TEST(FileMenu, ActionsPastTheLastIdentifierAreLeftOutWithOneMessage) {
  auto solution = menuSolutionWith({});
  // The search gives the general action type. Asking for the file kind is what makes the cast
  // right, as names can occur in both kinds.
  auto *compile =
      static_cast<IPHFileTool *>(solution->toolSet()->find("Compile", IPHTool::fileTool));
  ASSERT_NE(compile, nullptr);
  IFrameWindow frame(1, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  IPHMenuCfg config;
  IPopUpMenu menu(&frame);
  DialogScript script;
  // The count includes both ends: 65535 - 22004 + 1 is 43,532 actions.
  const unsigned long fitting = iphLastItemId - IPHMenuCfg::firstToolId + 1;
  // The same action may be added again and again, and each time it takes a new identifier, so one
  // action is enough to fill the range.
  for (unsigned long k = 0; k < fitting; ++k)
    config.addTool(compile, &menu);
  EXPECT_EQ(config.last(), iphLastItemId);
  EXPECT_TRUE(script.boxTexts().empty());
  // Two more are tried to show that the message comes for the first one left out and not again for
  // the second. Neither changes the entries, the range or the menu.
  config.addTool(compile, &menu);
  config.addTool(compile, &menu);
  EXPECT_EQ(config.entries().size(), fitting);
  EXPECT_EQ(config.last(), iphLastItemId);
  EXPECT_EQ(menu.itemIds().size(), fitting);
  EXPECT_EQ(script.boxTexts(), leftOutBoxes("Compile"));
}

// A tool bar whose buttons would pass the last identifier takes them from the first again; one
// that fits goes on from the counter.
struct RebuildAt {
  unsigned long next; // the counter's identifier for the first of the buttons Build and Link
  std::vector<unsigned long> ids;
};
// Two buttons need two identifiers up to 19999. From 19998 on they just fit; from 19999 on the
// second would be 20000, so both move to 7500 and 7501. The set is never split between the end and
// the beginning.
const RebuildAt kRebuildAt[] = {{7503, {7503, 7504}},
                                {19998, {19998, 19999}},
                                {19999, {7500, 7501}},
                                {20300, {7500, 7501}},
                                {65536, {7500, 7501}}};

std::vector<unsigned long> buttonIdsOf(const IToolBar &bar) {
  std::vector<unsigned long> ids;
  for (IToolBarButton *button : bar.buttons())
    ids.push_back(button->commandId());
  return ids;
}

TEST(ToolBar, ButtonsThatWouldPassTheLastIdentifierStartAgainAtTheFirst) {
  ProjectFixture fixture;
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution(
                 {{"Types::Cobol", {{"mask", "*.cbl"}}},
                  {"ProjectTools::Build", {{"title", "Build"}, {"program", "make"}}},
                  {"ProjectTools::Link", {{"title", "Link"}, {"program", "ld"}}},
                  {"ToolBar::Item1", {{"tool", "Build"}, {"scope", "project"}}},
                  {"ToolBar::Item2", {{"tool", "Link"}, {"scope", "project"}}}})));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  // The description is shared by all rows. The windows and copies made from it are new for each
  // row.
  IPHToolBarCfg *described = project->solution()->getToolBarCfg();
  ASSERT_EQ(described->tools().size(), 2u);
  IFrameWindow frame(2000, nullptr, nullptr, IRectangle(IPoint(0, 0), IPoint(400, 300)));
  IInfoArea info(&frame);
  IFlyOverHelpHandler flyOver(nullptr, &info);
  for (const RebuildAt &c : kRebuildAt) {
    SCOPED_TRACE(c.next);
    // Each rebuild of a window's tool bar takes identifiers of its counter.
    IPHProjectWindow window(project);
    // Asking for an identifier uses it up, so the loop stops one short of the wanted one and
    // leaves it for the first button. The window's own two buttons took 7500 and 7501, so this
    // first call gives 7502, and 7503 is the lowest start a row can ask for.
    unsigned long next = window.nextButtonId();
    while (next + 1 < c.next)
      next = window.nextButtonId();
    // A row below what the counter can reach would be caught here and not tested with a wrong
    // start.
    ASSERT_EQ(next + 1, c.next);
    DialogScript script;
    IToolBar bar(2034, &frame);
    IPHToolBarCfg copy(*described, window, bar, flyOver);
    EXPECT_EQ(buttonIdsOf(bar), c.ids);
    EXPECT_EQ(copy.first(), c.ids.front());
    EXPECT_EQ(copy.last(), c.ids.back());
    // The counter has moved with the buttons, also after a new beginning: with 7500 and 7501 given
    // out, the next is 7502.
    EXPECT_EQ(window.nextButtonId(), c.ids.back() + 1);
    // Unlike the menus, which leave items out with a message, the tool bar finds room by itself
    // and shows nothing.
    EXPECT_TRUE(script.boxTexts().empty());
  }
}

// Commands of the window's menus and accelerators, which the tool bar, asked first, must not hold.
struct MenuCommand {
  unsigned long id;
  const char *what;
};
const MenuCommand kMenuCommands[] = {
    {20004, "icon view"},          {20005, "details view"},
    {20033, "first accelerator"},  {20059, "close project"},
    {20300, "first options item"}, {IPHProjectMenuCfg::firstId, "first project menu item"},
    {20601, "first help book"},    {IPHMenuCfg::firstToolId, "first file action"}};

TEST(ToolBar, RebuildsLeaveTheMenuCommandsToTheMenus) {
  ProjectFixture fixture;
  // Fifty buttons in a bar make the counter move fast, so that few rebuilds cover the whole range.
  constexpr size_t buttons = 50;
  std::vector<Section> sections{
      {"Types::Cobol", {{"mask", "*.cbl"}}},
      {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}}}};
  // A file action's button runs nothing: a command it takes is lost.
  for (size_t k = 1; k <= buttons; ++k)
    sections.push_back(
        {"ToolBar::Item" + std::to_string(k), {{"tool", "Compile"}, {"scope", "file"}}});
  writeBytes(fixture.dir + "/Config/proj.slx", sectionKeyText(minimalSolution(sections)));
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  IPHProjectWindow window(project);
  // Enough rebuilds to hand out every identifier up to past the file actions' first.
  const size_t rebuilds = (IPHMenuCfg::firstToolId - IPHProjectWindow::firstButtonId) / buttons + 1;
  // Clashes are gathered and checked once after the loop, so a failure gives one short list and
  // not a message for each rebuild.
  std::vector<std::string> clashes; // the first rebuild that holds each command
  std::set<unsigned long> held;
  bool viewsLost = false;
  size_t startedAgain = 0;
  for (size_t k = 1; k <= rebuilds; ++k) {
    window.refreshMenus(); // as a change of the solution's actions does
    const std::vector<unsigned long> ids = buttonIdsOf(window.actionsToolBar());
    ASSERT_EQ(ids.size(), buttons);
    // The identifiers of one bar must be consecutive, because the checks below look at the first
    // and last alone.
    for (size_t at = 1; at < ids.size(); ++at)
      ASSERT_EQ(ids[at], ids[0] + at);
    ASSERT_GE(ids.front(), IPHProjectWindow::firstButtonId);
    ASSERT_LE(ids.back(), IPHProjectWindow::lastButtonId);
    startedAgain += ids.front() == IPHProjectWindow::firstButtonId ? 1 : 0;
    // A command is reported the first time a bar covers it. The insert into the set fails for
    // later rebuilds, which keeps the list short.
    for (const MenuCommand &command : kMenuCommands)
      if (ids.front() <= command.id && command.id <= ids.back() && held.insert(command.id).second)
        clashes.push_back("rebuild " + std::to_string(k) + " holds " + std::to_string(command.id) +
                          ", the " + command.what);
    // The view commands still reach the window.
    window.command(20005);
    // Details view is 2 and icon view is 1. The command for each is sent and the view read after
    // it; if a button held 20005 or 20004, the tool bar would take the command and the view would
    // stay as it was.
    const int details = window.view();
    window.command(20004);
    if ((details != 2 || window.view() != 1) && !viewsLost) {
      viewsLost = true;
      clashes.push_back("rebuild " + std::to_string(k) + " takes the view commands");
    }
    // Handling the view commands must not rebuild the bar or change its identifiers.
    EXPECT_EQ(buttonIdsOf(window.actionsToolBar()), ids); // while the tool bar lives
  }
  EXPECT_TRUE(clashes.empty()) << ::testing::PrintToString(clashes);
  EXPECT_EQ(startedAgain, 1u); // the 251st rebuild would have passed 19999
}

TEST(ToolBar, NoEntriesNoButtons) {
  auto solution = menuSolutionWith({});
  // The solution has no ToolBar sections. The configuration is still usable, and 0 at both ends
  // shows that it holds no identifiers.
  IPHToolBarCfg config(*solution);
  EXPECT_TRUE(config.tools().empty());
  EXPECT_EQ(config.first(), 0u);
  EXPECT_EQ(config.last(), 0u);
}

} // namespace
