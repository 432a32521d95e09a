// Solutions: finding the file along CONFIG_PATH, loading it once, its
// actions, menus, tool bar, icons and Corvane block, and the edits.
#include "argdump.h"
#include "icon_resources.h"
#include "solution_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_icons.hpp>
#include <iph_menu_cfg.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iph_types.hpp>
#include <iphbadenv.hpp>

#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <idll.hpp>
#include <iexcept.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Runs the call and turns its outcome into a string that a test can compare. An Error gives its
// bare text, another IException gives its name and text behind a marker, and a normal return gives
// "no exception". The Error handler stands first so that a type which is also an IException still
// yields bare text. Exceptions outside both types pass through to the test framework.
template <class Error> std::string errorOf(const std::function<void()> &call) {
  try {
    call();
  } catch (const Error &error) {
    return error.text();
  } catch (const IException &other) {
    return std::string("other exception: ") + other.name() + ": " + other.text();
  }
  return "no exception";
}

// Writes SECTIONS as NAME into a new folder and puts only that folder on CONFIG_PATH.
std::string solutionFolder(const std::string &name, const std::vector<Section> &sections) {
  // The answer lives in a static, so a value set by one test would carry over to the next. It is
  // set to 0 here before a solution is searched for or loaded.
  BuildKenningAnswer::install(0);
  const std::string dir = folder() + "/Config";
  std::filesystem::create_directories(dir);
  writeBytes(dir + "/" + name, sectionKeyText(sections));
  setConfigPath(dir);
  return dir;
}

// With an empty CONFIG_PATH a plain name fails with message 16388. The names with a drive or
// folder give 16389 under the same empty path, which shows that the form of the name is checked
// before the path is looked at. Both slash directions count as a folder.
TEST(Solutions, NamesWithDriveOrFolderFailBeforeTheSearchPath) {
  ::setenv("CONFIG_PATH", "", 1); // set empty: no folders (unset is the installed ones)
  for (const char *name : {"C:drpli.slx", "sub\\drpli.slx", "sub/drpli.slx"})
    EXPECT_EQ(errorOf<IPHError>([&] { IPHSolutionConfig::resolveConfigFileName(name); }),
              IPHMessageText(16389, name).str())
        << name;
  EXPECT_EQ(
      errorOf<IphBadEnvException>([] { IPHSolutionConfig::resolveConfigFileName("drpli.slx"); }),
      IPHMessageText(16388, "drpli.slx").str());
  setConfigPath("");
  EXPECT_EQ(
      errorOf<IphBadEnvException>([] { IPHSolutionConfig::resolveConfigFileName("drpli.slx"); }),
      IPHMessageText(16388, "drpli.slx").str());
}

// Folders on CONFIG_PATH are separated by semicolons and the first one holding the file wins. The
// result is the folder joined to the name as it was asked for, not as it is spelled on disk.
TEST(Solutions, TheSearchPathIsTriedInOrder) {
  const std::string dir = folder();
  std::filesystem::create_directories(dir + "/a");
  std::filesystem::create_directories(dir + "/b");
  writeBytes(dir + "/b/drpli.slx", "-Info\r\n");
  // The first folder ends in a backslash and the second does not. The expected results hold a
  // single backslash before the name in both cases, so the join must not double one that is
  // already there.
  setConfigPath(dir + "/a\\;" + dir + "/b");
  EXPECT_EQ(IPHSolutionConfig::resolveConfigFileName("drpli.slx").str(), dir + "/b\\drpli.slx");
  // The file in b is still present, so the changed result comes from the order of the folders. The
  // name on disk is upper case while the request is lower case, so the lookup has to ignore case.
  writeBytes(dir + "/a/DRPLI.SLX", "-Info\r\n");
  EXPECT_EQ(IPHSolutionConfig::resolveConfigFileName("drpli.slx").str(), dir + "/a\\drpli.slx");
  // A usable path without the file gives IPHNotFoundError, a different type from the
  // IphBadEnvException that an empty path gives.
  EXPECT_EQ(
      errorOf<IPHNotFoundError>([] { IPHSolutionConfig::resolveConfigFileName("other.slx"); }),
      IPHMessageText(16386, "other.slx").str());
}

// find() keeps one object per resolved file in a table shared by the process. A file that fails to
// load must leave no entry behind, or the corrected file would not be read on the next call. The
// empty version value is what makes the first file unloadable.
TEST(Solutions, OneObjectPerFileAndUnloadableFilesAreReadAgain) {
  const std::string dir =
      solutionFolder("DrPli.Slx", {{"Info", {{"name", "PL/I"}, {"version", ""}}}});
  const std::string key = dir + "\\drpli.slx";
  // Earlier tests may have left entries in the shared table, so the checks compare against this
  // count rather than against 0 and 1.
  const auto before = IPHSolutionConfig::loadedSolutions().size();
  EXPECT_EQ(errorOf<IPHError>([] { IPHSolutionConfig::find("drpli.slx"); }),
            IPHMessageText(16415, key.c_str()).str());
  EXPECT_EQ(IPHSolutionConfig::loadedSolutions().size(), before);
  writeBytes(dir + "/DrPli.Slx", sectionKeyText(minimalSolution()));
  IPHSolutionConfig *lower = IPHSolutionConfig::find("drpli.slx");
  ASSERT_NE(lower, nullptr);
  EXPECT_TRUE(lower->loaded());
  EXPECT_EQ(lower->fileName().str(), key);
  // Another spelling of the name must lead to the same object. The count then rises by exactly one
  // over the three find() calls: one failed, one loaded and one was answered from the table.
  EXPECT_EQ(IPHSolutionConfig::find("DRPLI.SLX"), lower);
  EXPECT_EQ(IPHSolutionConfig::loadedSolutions().size(), before + 1);
}

// The feature is on when the file says "yes" in lower case and the registered answer is true. The
// row with "YES" has a true answer and still expects off, so the comparison is case sensitive,
// unlike the file name lookup.
TEST(Solutions, BuildKenningNeedsExactlyYesAndTheToolsLibrary) {
  const struct {
    const char *use;
    IPH_BOOLEAN registered;
    bool on;
  } rows[] = {{"YES", 1, false}, {"yes", 0, false}, {"yes", 1, true}, {"no", 1, false}};
  for (const auto &row : rows) {
    const std::string file = folder() + "/bk.slx";
    writeBytes(file, sectionKeyText(minimalSolution({{"BuildKenning", {{"use", row.use}}}})));
    BuildKenningAnswer::install(row.registered);
    // Constructing from a path with 1 loads that very file, without a search along CONFIG_PATH. A
    // failed load is reported by loaded(), so it is asserted before anything is read from the
    // object.
    IPHSolutionConfig solution(file.c_str(), 1);
    ASSERT_TRUE(solution.loaded());
    EXPECT_EQ(solution.usesBuildKenning(), row.on) << row.use << " " << row.registered;
  }
  // Puts the shared answer back, since the last row leaves it at 1.
  BuildKenningAnswer::install(0);
}

// Menu and tool bar entries follow the order of their sections in the file, not the numbers in the
// section names: Item2 stands before Item1, so the project menu reads "Link;Build".
TEST(Solutions, FiltersMenusAndToolBarKeepFileOrder) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/menus.slx";
  writeBytes(file,
             sectionKeyText(minimalSolution({
                 {"StdFilters", {{"filter1", "*.cbl"}, {"filter2", "*.pli"}, {"filter4", "*.x"}}},
                 {"ProjectTools::Build", {{"title", "Build"}, {"program", "make"}}},
                 {"ProjectTools::Link", {{"title", "Link"}, {"program", "ld"}}},
                 {"ProjectMenu::Item2", {{"tool", "Link"}}},
                 {"ProjectMenu::Item1", {{"tool", "Build"}}},
                 {"OptionMenu::Item1", {{"tool", "Build"}, {"scope", "project"}}},
                 {"OptionMenu::Item7", {{"tool", "Link"}, {"scope", "project"}}},
                 {"ToolBar::Data", {{"resourceDll", "BARS"}}},
                 {"ToolBar::Item3", {{"tool", "Link"}, {"id", "16"}, {"scope", "project"}}},
                 {"ToolBar::Item1",
                  {{"tool", "Build"}, {"id", "6"}, {"scope", "project"}, {"hoverText", "B"}}},
             })));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  // Filters are read by counting up from filter1 and end at the first gap. filter3 is absent, so
  // filter4 with "*.x" is not reached.
  EXPECT_EQ(solution.getPredefinedFilters(), (std::vector<IString>{"*.cbl", "*.pli"}));
  EXPECT_EQ(solution.projectMenuTools().str(), "Link;Build");
  // The option menu list alternates action and scope, separated by semicolons. Item7 follows Item1
  // without trouble, so a gap in the numbers does not end this list as it does for the filters.
  EXPECT_EQ(solution.optionMenuTools().str(), "Build;project;Link;project");
  EXPECT_EQ(solution.toolBarResourceDll().str(), "BARS");
  ASSERT_EQ(solution.getToolBarDesc().size(), 2u);
  EXPECT_EQ(solution.getToolBarDesc()[0].tool.str(), "Link");
  EXPECT_EQ(solution.getToolBarDesc()[1].hoverText.str(), "B");
  // The file has no CorvaneMenu sections, yet a configuration with two entries exists. Link comes
  // first, as in the project menu and tool bar sections.
  ASSERT_NE(solution.corvaneMenuCfg(), nullptr);
  ASSERT_EQ(solution.corvaneMenuCfg()->entries().size(), 2u);
  EXPECT_EQ(solution.corvaneMenuCfg()->entries()[0]->name().str(), "Link");
  // Menu configurations are made once, through the window side's factories.
  IPHProjectMenuCfg *menu = solution.getProjectMenuCfg();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(solution.getProjectMenuCfg(), menu);
  // The range includes both ends: two entries take 20400 and 20401.
  EXPECT_EQ(menu->first(), 20400u);
  EXPECT_EQ(menu->last(), 20401u);
  IPHOptionMenuCfg *options = solution.getOptionMenuCfg();
  EXPECT_EQ(solution.getOptionMenuCfg(), options);
  EXPECT_EQ(options->entries().size(), 2u);
}

// Deleting an action must also remove what refers to it by name: option menu, tool bar, Corvane
// menu and compile list. A leftover reference would name an action that the tool set can no longer
// find.
TEST(Solutions, DeleteToolTakesTheActionOutEverywhere) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/del.slx";
  writeBytes(
      file,
      sectionKeyText(minimalSolution({
          {"Types::Cobol", {{"mask", "*.cbl"}}},
          {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}}},
          {"ProjectTools::Link", {{"title", "Link"}, {"program", "ld"}}},
          {"OptionMenu::Item1", {{"tool", "Compile"}, {"scope", "file"}}},
          {"OptionMenu::Item2", {{"tool", "Link"}, {"scope", "project"}}},
          {"ToolBar::Item1", {{"tool", "Compile"}}},
          {"CorvaneMenu::Item1", {{"tool", "Compile"}}},
          {"Data::CompileTools", {{"tools", "CompileAll;Compile"}}},
      })));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  // Checked before the deletion, so that the empty list afterwards is known to come from
  // deleteTool.
  ASSERT_EQ(solution.corvaneMenuCfg()->entries().size(), 1u);
  solution.deleteTool("Compile");
  EXPECT_EQ(solution.optionMenuTools().str(), "Link;project");
  // Names in the list are compared whole. CompileAll contains the deleted name and must stay, so a
  // plain substring removal would break this.
  EXPECT_EQ(solution.compileTools().str(), "CompileAll");
  EXPECT_TRUE(solution.getToolBarDesc().empty());
  EXPECT_TRUE(solution.corvaneMenuCfg()->entries().empty());
  EXPECT_EQ(solution.toolSet()->find(IString("Compile"), IPHTool::fileTool), nullptr);
  EXPECT_NE(solution.toolSet()->find(IString("Link"), IPHTool::projectTool), nullptr);
}

TEST(Solutions, ToolBarEntriesGetDefaultBitmaps) {
  // This constructor takes a file name, a name and a version and reads no file, so the tool bar
  // starts out empty.
  IPHSolutionConfig solution("c:\\x.slx", "n", "v");
  const struct {
    const char *name;
    const char *id;
  } rows[] = {{"DezoViru", "11"}, {"Rebuild", "6"},  {"Debug Build", "6"}, {"Print", "18"},
              {"Analyze", "3"},   {"MakeAll", "10"}, {"Library", "9"},     {"Visualize", "20"}};
  for (const auto &row : rows) {
    const IPHProjectTool tool(row.name);
    solution.addToolBarDesc(tool);
    // Adding the same action again must not make a second entry. With eight rows added twice the
    // size stays 8, in the order of first adding, which the loop below relies on when it compares
    // by index.
    solution.addToolBarDesc(tool);
  }
  ASSERT_EQ(solution.getToolBarDesc().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const ToolBarDesc &desc = solution.getToolBarDesc()[i];
    EXPECT_EQ(desc.id.str(), rows[i].id) << rows[i].name;
    EXPECT_EQ(desc.scope.str(), "project");
    EXPECT_EQ(desc.iconTitle.str(), rows[i].name);
  }
  solution.delToolBarDesc("Print");
  EXPECT_EQ(solution.getToolBarDesc().size(), std::size(rows) - 1);
}

// File actions get their numbers before project actions, whatever the order in the file. Build
// stands first here but gets 3, after Compile with 1 and Edit with 2. The two incomplete sections
// are left out and use up no number.
TEST(Solutions, ActionsAreNumberedFileActionsFirstAndMarkTheirTypes) {
  BuildKenningAnswer::install(0);
  const std::string file = folder() + "/ids.slx";
  // The capture has to exist before the solution is loaded, because the messages about skipped
  // sections are traced during the load.
  TraceCapture capture(3);
  writeBytes(
      file,
      sectionKeyText(minimalSolution({
          {"Types::Cobol", {{"mask", "*.cbl"}}},
          {"Types::Pli", {{"mask", "*.pli"}}},
          {"ProjectTools::Build", {{"title", "Build"}, {"program", "make"}}},
          {"ProjectTools::NoProgram", {{"title", "x"}}},
          {"FileTools::Compile", {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol;Pli"}}},
          {"FileTools::NoInput", {{"title", "t"}, {"program", "p"}}},
          {"FileTools::Edit", {{"title", "Edit"}, {"program", "ed"}, {"input", "Pli"}}},
      })));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  const IPHToolSet &set = *solution.toolSet();
  ASSERT_EQ(set.numberOfFileTools(), 2u);
  ASSERT_EQ(set.numberOfProjectTools(), 1u);
  EXPECT_EQ(set.fileTools()[0]->id(), 1u);
  EXPECT_EQ(set.fileTools()[1]->id(), 2u);
  EXPECT_EQ(set.projectTools()[0]->id(), 3u);
  EXPECT_EQ(set.find(3)->name().str(), "Build");
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "Program parameter is required for tool :ProjectTools::NoProgram"));
  EXPECT_TRUE(contains(lines, "No source types found for tool :FileTools::NoInput"));
  const IPHType *cobol = solution.types()->find("Cobol");
  const IPHType *pli = solution.types()->find("Pli");
  // The count covers the whole set, two file actions and one project action, and not just the
  // actions that accept this type. Which file actions apply is told by hasTool(): Cobol is in the
  // input of Compile (1) but not of Edit (2).
  EXPECT_EQ(cobol->actionCount(), 3u);
  EXPECT_TRUE(cobol->hasTool(1));
  EXPECT_FALSE(cobol->hasTool(2));
  EXPECT_TRUE(pli->hasTool(1));
  EXPECT_TRUE(pli->hasTool(2));
  IPHToolSubSet subset(solution);
  pli->tools(subset);
  ASSERT_EQ(subset.tools().size(), 2u);
  EXPECT_EQ(subset.tools()[1]->name().str(), "Edit");
  // The input "Cobol;Pli" is resolved through the solution's types into their masks, joined in the
  // order of the input.
  EXPECT_EQ(set.fileTools()[0]->srcFileMasks(solution).str(), "*.cbl;*.pli");
  // A second load numbers from 1 again.
  IPHSolutionConfig again(file.c_str(), 1);
  EXPECT_EQ(again.toolSet()->fileTools()[0]->id(), 1u);
}

TEST(Solutions, IconCategoriesAndTheDefault) {
  BuildKenningAnswer::install(0);
  const std::string root = folder();
  const std::string dir = root + "/IconLib";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(orx_test::compileIconResources(dir, "ICONS", {{120, {{32, 32}}}, {7, {{16, 16}}}}));
  // A message library stands for the library file; the icons sit beside it.
  writeBytes(dir + "/ICONS.msg", "; no messages\n");
  const std::string library = dir + "/ICONS";
  const std::string file = root + "/icons.slx";
  // Two of these five survive loading. Zero and Text lack a usable number and NoMask lacks a mask.
  // Gone is kept, because an id missing from the library shows up only when the icon is asked for.
  const std::vector<Section> categories = {
      {"Icons::Source", {{"mask", "*.pli"}, {"id", "120"}}},
      {"Icons::Zero", {{"mask", "*.z"}, {"id", "0"}}},
      {"Icons::Text", {{"mask", "*.z"}, {"id", "x"}}},
      {"Icons::NoMask", {{"id", "5"}}},
      {"Icons::Gone", {{"mask", "*.g"}, {"id", "99"}}},
  };
  std::vector<Section> sections = categories;
  sections.insert(sections.begin(),
                  {"IconsControl::Data", {{"resourceDLL", library}, {"defaultIcon", "7"}}});
  writeBytes(file, sectionKeyText(minimalSolution(sections)));
  TraceCapture capture(1);
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "Icon id is required for icon :Icons::Zero"));
  EXPECT_TRUE(contains(lines, "Icon id is required for icon :Icons::Text"));
  EXPECT_TRUE(contains(lines, "Type mask is required for icon :Icons::NoMask"));
  IPHIcons &icons = *solution.icons();
  ASSERT_EQ(icons.categories().size(), 2u);
  EXPECT_EQ(icons.categories()[0].name().str(), "Source");
  EXPECT_EQ(icons.categories()[0].iconId(), 120u);
  EXPECT_EQ(icons.resourceDll().str(), library);

  // Loads the same icons directly from the library, giving handles to compare with those the
  // solution returns.
  IDynamicLinkLibrary oracle(library.c_str());
  const IPointerHandle source = oracle.loadIcon(120), fallback = oracle.loadIcon(7);
  // Both handles must be non-empty, or the comparisons below could succeed on two empty handles.
  ASSERT_NE(source, IPointerHandle());
  ASSERT_NE(fallback, IPointerHandle());
  TraceCapture level3(3);
  // The file has an upper case extension and the mask is "*.pli", so matching ignores case.
  EXPECT_EQ(icons.matchIcon(IPHFile("c:\\a.PLI", solution)), source);
  EXPECT_FALSE(contains(level3.lines(), "Using default Icon for the file."));
  // No category, or a category whose icon the library lacks: the default.
  for (const char *name : {"c:\\a.cbl", "c:\\a.g"}) {
    // a.cbl matches no category. a.g matches Gone, whose id 99 is not among the compiled icons 120
    // and 7. Both end at the default icon 7.
    EXPECT_EQ(icons.matchIcon(IPHFile(name, solution)), fallback) << name;
    EXPECT_TRUE(contains(level3.lines(), "Using default Icon for the file.")) << name;
  }
  // A file asks once.
  const IPHFile file1("c:\\b.cbl", solution);
  EXPECT_EQ(file1.icon(), fallback);
  EXPECT_EQ(file1.icon(), fallback);
  const auto once = level3.lines();
  // The handle is kept after the first request, so two calls trace the message once. The count
  // relies on lines() having already handed over the messages from the loop above.
  EXPECT_EQ(std::count(once.begin(), once.end(), "Using default Icon for the file."), 1);

  // Without a default icon the handle is empty.
  std::vector<Section> noDefault = categories;
  noDefault.insert(noDefault.begin(), {"IconsControl::Data", {{"resourceDLL", library}}});
  const std::string file2 = root + "/nodefault.slx";
  writeBytes(file2, sectionKeyText(minimalSolution(noDefault)));
  IPHSolutionConfig bare(file2.c_str(), 1);
  ASSERT_TRUE(bare.loaded());
  EXPECT_EQ(IPHFile("c:\\a.cbl", bare).icon(), IPointerHandle());
  EXPECT_EQ(IPHFile("c:\\a.pli", bare).icon(), source);
  // A library that cannot be loaded reaches the caller.
  writeBytes(file2, sectionKeyText(minimalSolution(
                        {{"IconsControl::Data", {{"resourceDLL", dir + "/NOSUCHLIB"}}}})));
  IPHSolutionConfig missing(file2.c_str(), 1);
  // Loading succeeds although the library does not exist, because it is opened when an icon is
  // first needed. Code that asks for an icon must therefore expect IAccessError even from a loaded
  // solution.
  ASSERT_TRUE(missing.loaded());
  EXPECT_THROW(IPHFile("c:\\a.cbl", missing).icon(), IAccessError);
}

// The action is found by its name; its program starts without parameters.
TEST(Solutions, CreateProjectRunsTheActionNamedCreateProject) {
  BuildKenningAnswer::install(0);
  const std::string root = folder();
  const ArgDump program(root + "/bin", "MKPROJ.EXE");
  const std::string file = root + "/create.slx";
  writeBytes(file, sectionKeyText(minimalSolution({
                       {"ProjectTools::Other", {{"title", "CreateProject"}, {"program", "NOPE"}}},
                       {"ProjectTools::CreateProject",
                        {{"title", "New project"}, {"program", program.program()}}},
                   })));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  solution.runCreateProject();
  // The recorded arguments hold nothing but the program itself. The action that merely has the
  // title CreateProject comes first in the file, and its program must not be started.
  EXPECT_EQ(program.arguments(), std::vector<std::string>{program.program()});

  writeBytes(file, sectionKeyText(minimalSolution({
                       {"ProjectTools::Other", {{"title", "CreateProject"}, {"program", "NOPE"}}},
                       {"FileTools::CreateProject", {{"title", "Create"}, {"program", "NOPE"}}},
                   })));
  IPHSolutionConfig without(file.c_str(), 1);
  ASSERT_TRUE(without.loaded());
  // Neither a matching title nor a FileTools section of that name will do. The result is an error,
  // not a silent return.
  EXPECT_EQ(exceptionText([&] { without.runCreateProject(); }),
            "IPHNotFoundError: " + IPHMessageText(16410).str());

  const std::string missing = root + "/bin/NOSUCH.EXE";
  writeBytes(file, sectionKeyText(minimalSolution({{"ProjectTools::CreateProject",
                                                    {{"title", "New"}, {"program", missing}}}})));
  IPHSolutionConfig broken(file.c_str(), 1);
  ASSERT_TRUE(broken.loaded());
  try {
    broken.runCreateProject();
    ADD_FAILURE() << "no error";
  } catch (const IPHError &error) {
    const std::string text = error.text();
    // The second insert of the message is a reason that is not known in advance. The "@@" marks
    // where it begins, so the text is compared up to that point and must then go on, which shows
    // that some reason was given.
    const std::string expected = IPHMessageText(16411, missing.c_str(), "@@").str();
    const std::string prefix = expected.substr(0, expected.find("@@"));
    EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
    EXPECT_GT(text.size(), prefix.size()) << text;
  }
}

TEST(Solutions, CorvaneHelpPathExpandsTheFirstReference) {
  BuildKenningAnswer::install(0);
  ::setenv("HELPDIR", "C:\\help", 1);
  const std::string file = folder() + "/corvane.slx";
  writeBytes(file,
             sectionKeyText(minimalSolution({
                 {"CorvaneConfig::Logo", {{"resourcePrefix", "LOGO"}}},
                 {"CorvaneConfig::Help", {{"helpPath", "%helpdir%\\books"}, {"helpName", "h"}}},
                 {"CorvaneConfig::NDX", {{"ndxfiles", "a.ndx"}}},
                 {"CorvaneConfig::BuildKenning", {{"optionsDll", "BKOPT"}}},
             })));
  IPHSolutionConfig solution(file.c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  const IPHCorvaneConfig &corvane = *solution.corvaneConfig();
  // The variable is set as HELPDIR and referenced as %helpdir%, so its name is matched without
  // regard to case. The unexpanded text stays available through helpPathAsRead().
  EXPECT_EQ(corvane.helpPath().str(), "C:\\help\\books");
  EXPECT_EQ(corvane.helpPathAsRead().str(), "%helpdir%\\books");
  EXPECT_EQ(corvane.resourcePrefix().str(), "LOGO");
  EXPECT_EQ(corvane.ndxFiles().str(), "a.ndx");
  EXPECT_EQ(corvane.buildKenningOptionsDll().str(), "BKOPT");
  // Expansion stops after one reference, so the second stays as literal text. An unknown variable
  // becomes nothing, leaving "x", and a percent sign without a partner is left alone.
  EXPECT_EQ(IPHCorvaneConfig::expandEnvVar("%HELPDIR%;%HELPDIR%").str(), "C:\\help;%HELPDIR%");
  EXPECT_EQ(IPHCorvaneConfig::expandEnvVar("%NOSUCHNAME%x").str(), "x");
  EXPECT_EQ(IPHCorvaneConfig::expandEnvVar("50%").str(), "50%");
}

TEST(Solutions, AFailedRefreshLeavesTheTable) {
  const std::string dir = solutionFolder("r.slx", minimalSolution());
  IPHSolutionConfig *first = IPHSolutionConfig::find("r.slx");
  // This is a copy of the table, so later changes to the table do not alter it.
  const auto before = IPHSolutionConfig::loadedSolutions();
  // The version is missing, so this file cannot be loaded. refresh() must fail without giving up
  // the old entry, and find() goes on returning the first object.
  writeBytes(dir + "/r.slx", "-Info\r\n+name=x\r\n");
  EXPECT_NE(errorOf<IPHError>([] { IPHSolutionConfig::refresh("r.slx"); }), "no exception");
  EXPECT_EQ(IPHSolutionConfig::loadedSolutions(), before);
  EXPECT_EQ(IPHSolutionConfig::find("r.slx"), first);
  writeBytes(dir + "/r.slx",
             sectionKeyText(minimalSolution({{"Data::CompileTools", {{"tools", "A"}}}})));
  IPHSolutionConfig *second = IPHSolutionConfig::refresh("r.slx");
  EXPECT_EQ(second->compileTools().str(), "A");
  EXPECT_EQ(IPHSolutionConfig::find("r.slx"), second);
  // A successful refresh replaces the entry instead of adding one, so the number of solutions
  // stays the same.
  EXPECT_EQ(IPHSolutionConfig::loadedSolutions().size(), before.size());
}

// With 0 as the flag the object keeps its file name but has no tool set, types or icons, so those
// pointers must not be followed before loaded() is checked. The constructor with name and version
// does create a tool set, an empty one, and still does not count as loaded.
TEST(Solutions, AnEmptyConfigurationIsNotLoaded) {
  const IPHSolutionConfig flagged("D:\\CFG\\DRPLI.SLX", 0);
  EXPECT_EQ(flagged.fileName().str(), "D:\\CFG\\DRPLI.SLX");
  EXPECT_FALSE(flagged.loaded());
  EXPECT_EQ(flagged.toolSet(), nullptr);
  EXPECT_EQ(flagged.types(), nullptr);
  EXPECT_EQ(flagged.icons(), nullptr);
  const IPHSolutionConfig named("D:\\X.SLX", "name", "1");
  ASSERT_NE(named.toolSet(), nullptr);
  EXPECT_EQ(named.toolSet()->numberOfFileTools() + named.toolSet()->numberOfProjectTools(), 0u);
  EXPECT_FALSE(named.loaded());
}

} // namespace
