// Actions read from solution files, written back, numbered, found and
// gathered into subsets.
#include "solution_files.h"
#include "test_support.h"
#include "trace_capture.h"

#include <iph_file.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iph_types.hpp>

#include <iphmsg.hpp>

#include <idll.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A solution holding EXTRA, loaded; message boxes recorded afresh.
std::unique_ptr<IPHSolutionConfig> loaded(const std::vector<Section> &extra,
                                          const std::string &name = "actions.slx") {
  // The recorded boxes are cleared before the solution is constructed, so a test that counts them
  // afterwards sees just those of its own load.
  BuildKenningAnswer::install(0);
  OrxResetMessageBoxes();
  const std::string file = folder() + "/" + name;
  writeBytes(file, sectionKeyText(minimalSolution(extra)));
  auto solution = std::make_unique<IPHSolutionConfig>(file.c_str(), 1);
  // An EXPECT, since ASSERT needs a function that returns void. After a failed load the caller
  // still gets the object and goes on.
  EXPECT_TRUE(solution->loaded());
  return solution;
}

// Puts title, program and input in front of the caller's keys. A file section without input is
// rejected, so COBOL is filled in here; the solution must also hold Types::COBOL if the action is
// to link to a type.
Section fileAction(const std::string &name, std::vector<std::pair<std::string, std::string>> keys) {
  keys.insert(keys.begin(), {{"title", name}, {"program", "p.exe"}, {"input", "COBOL"}});
  return {"FileTools::" + name, keys};
}

// Like fileAction but without input, which project sections do not need: a title and a program are
// enough to load one.
Section projectAction(const std::string &name,
                      std::vector<std::pair<std::string, std::string>> keys) {
  keys.insert(keys.begin(), {{"title", name}, {"program", "p.exe"}});
  return {"ProjectTools::" + name, keys};
}

// Each row gives the same key to a file action and a project action. The rows fix the matching
// rules: runmode heeds case ("Mon" is monitored, "mon" falls back to window), fgbg does not but
// wants the whole word, and an accelerator is the first character of its value, so "Ctrl+K" gives
// 'C'.
TEST(Actions, SettingsFromTheSectionKeys) {
  struct Row {
    const char *key, *value;
    IPHTool::RunMode runMode;
    bool foreground, fileEnv, projectEnv;
    char accelerator;
  } rows[] = {
      {"runmode", "Mon", IPHTool::monitored, false, true, true, '\0'},
      {"runmode", "Monitored", IPHTool::monitored, false, true, true, '\0'},
      {"runmode", "Monitor", IPHTool::monitored, false, true, true, '\0'},
      {"runmode", "mon", IPHTool::window, false, true, true, '\0'},
      {"runmode", "monitored", IPHTool::window, false, true, true, '\0'},
      {"runmode", "window", IPHTool::window, false, true, true, '\0'},
      {"fgbg", "Foreground", IPHTool::window, true, true, true, '\0'},
      {"fgbg", "FOREGROUND", IPHTool::window, true, true, true, '\0'},
      {"fgbg", "fg", IPHTool::window, false, true, true, '\0'},
      {"fgbg", "background", IPHTool::window, false, true, true, '\0'},
      {"setenv", "no", IPHTool::window, false, false, false, '\0'},
      {"setenv", "No", IPHTool::window, false, false, false, '\0'},
      {"setenv", "n", IPHTool::window, false, false, false, '\0'},
      {"setenv", " no ", IPHTool::window, false, false, true, '\0'},
      {"setenv", "0", IPHTool::window, false, true, true, '\0'},
      {"setenv", "false", IPHTool::window, false, true, true, '\0'},
      {"setenv", "", IPHTool::window, false, true, true, '\0'},
      {"accelerator", "Ctrl+K", IPHTool::window, false, true, true, 'C'},
      {"accelerator", "", IPHTool::window, false, true, true, '\0'},
  };
  // The row number makes the solution's file name and marks each failure message, counting from 1
  // in table order.
  int n = 0;
  for (const Row &row : rows) {
    ++n;
    auto solution = loaded({{"Types::COBOL", {{"mask", "*.cbl"}}},
                            fileAction("F", {{row.key, row.value}}),
                            projectAction("P", {{row.key, row.value}})},
                           "row" + std::to_string(n) + ".slx");
    const IPHToolSet &set = *solution->toolSet();
    // These counts must hold before element 0 is taken from either list, hence ASSERT and not
    // EXPECT.
    ASSERT_EQ(set.numberOfFileTools(), 1u) << n;
    ASSERT_EQ(set.numberOfProjectTools(), 1u) << n;
    const IPHTool &file = *set.fileTools()[0], &project = *set.projectTools()[0];
    for (const IPHTool *tool : {&file, &project}) {
      EXPECT_EQ(tool->runMode(), row.runMode) << n;
      EXPECT_EQ(tool->foreground(), row.foreground) << n;
      EXPECT_EQ(tool->accelerator(), row.accelerator) << n;
    }
    // Checked apart from the loop because the two kinds differ on one row: for " no " the file
    // action ignores the blanks and turns the setting off, while the project action leaves it on.
    EXPECT_EQ(file.setEnvironment(), row.fileEnv) << n;
    EXPECT_EQ(project.setEnvironment(), row.projectEnv) << n;
  }
}

// The prefix heeds case, so filetools::Lower gives neither an action nor a box. A key spelled
// "title " with a trailing blank does not count as the title, so Blank is rejected as untitled
// although its value is not empty.
TEST(Actions, SectionsThatGiveNoAction) {
  // Must stand before the load, because the expected lines are traced while the sections are read.
  TraceCapture capture(1);
  auto solution = loaded({
      {"filetools::Lower", {{"title", "L"}, {"program", "p"}, {"input", "COBOL"}}},
      {"FileTools::Blank", {{"title ", " Edit"}, {"program", "p"}, {"input", "COBOL"}}},
      {"FileTools::NoInput", {{"title", "No input"}, {"program", "p"}}},
      {"ProjectTools::NoTitle", {{"program", "p"}}},
      {"ProjectTools::Plain", {{"title", "Plain"}, {"program", "p"}}},
      {"FileTools::Edit", {{"title", "Edit"}, {"program", "ed"}, {"input", "COBOL"}}},
  });
  const IPHToolSet &set = *solution->toolSet();
  ASSERT_EQ(set.numberOfFileTools(), 1u);
  EXPECT_EQ(set.fileTools()[0]->name().str(), "Edit");
  ASSERT_EQ(set.numberOfProjectTools(), 1u);
  EXPECT_EQ(set.projectTools()[0]->name().str(), "Plain");
  const auto lines = capture.lines();
  EXPECT_TRUE(contains(lines, "Title parameter is required for tool :FileTools::Blank"));
  EXPECT_TRUE(contains(lines, "No source types found for tool :FileTools::NoInput"));
  EXPECT_TRUE(contains(lines, "Title parameter is required for tool :ProjectTools::NoTitle"));
  // One box per rejected file section, none for project sections.
  ASSERT_EQ(OrxMessageBoxCount(), 2u);
  // Records come in the order of the sections: 0 belongs to Blank, 1 to NoInput.
  ORX_MESSAGE_BOX_RECORD record{};
  ASSERT_TRUE(OrxGetMessageBoxRecord(0, &record));
  EXPECT_EQ(record.owner, nullptr);
  EXPECT_EQ(std::string(record.caption), IPHMessageText(16421).str());
  // The insert is the action's title, not its section name. Blank has no title, so the insert is
  // empty; the second box below shows "No input" and not "NoInput".
  EXPECT_EQ(std::string(record.text), IPHMessageText(16420, "").str());
  ASSERT_TRUE(OrxGetMessageBoxRecord(1, &record));
  EXPECT_EQ(std::string(record.text), IPHMessageText(16420, "No input").str());
}

// The input list is split at semicolons and its items are not trimmed. "COBOL;;PLI" stops at the
// empty second item and links COBOL alone; "COBOL; PLI" links the type whose name begins with a
// blank. An unknown name links nothing, yet the action itself is kept.
TEST(Actions, InputTypesLinkUpToTheFirstEmptyItem) {
  auto solution = loaded({
      {"Types::COBOL", {{"mask", "*.cbl"}}},
      {"Types::PLI", {{"mask", "*.pli"}}},
      {"Types:: PLI", {{"mask", "*.bpl"}}},
      {"FileTools::Gap", {{"title", "Gap"}, {"program", "p"}, {"input", "COBOL;;PLI"}}},
      {"FileTools::Blank", {{"title", "Blank"}, {"program", "p"}, {"input", "COBOL; PLI"}}},
      {"FileTools::Nothing", {{"title", "Nothing"}, {"program", "p"}, {"input", "NOSUCH"}}},
  });
  const IPHToolSet &set = *solution->toolSet();
  // Brackets round each name make a leading blank visible, as in "[COBOL][ PLI]", and keep the
  // order of the links.
  const auto names = [](const IPHTool &tool) {
    std::string all;
    for (const IPHType *type : tool.types())
      all += "[" + type->name().str() + "]";
    return all;
  };
  ASSERT_EQ(set.numberOfFileTools(), 3u);
  EXPECT_EQ(names(*set.fileTools()[0]), "[COBOL]");
  EXPECT_EQ(names(*set.fileTools()[1]), "[COBOL][ PLI]");
  EXPECT_EQ(names(*set.fileTools()[2]), "");
  EXPECT_FALSE(set.fileTools()[2]->supports(IString("a.cbl")));
  EXPECT_TRUE(set.fileTools()[0]->supports(IString("a.cbl")));
  EXPECT_FALSE(set.fileTools()[0]->supports(IString("a.pli")));
  // A set supports a file when one of its actions does. Blank reaches *.bpl through the type "
  // PLI"; no action reaches *.pli, since Gap stops before PLI, so a.pli is refused although
  // Types::PLI exists.
  EXPECT_TRUE(set.supports(IPHFile("c:\\a.bpl", *solution)));
  EXPECT_FALSE(set.supports(IPHFile("c:\\a.pli", *solution)));
  EXPECT_FALSE(set.supports(IPHFile("", *solution)));
  TraceCapture capture(1);
  // The trace shows the input list as it was written, blank included, and not the names of the
  // linked types.
  set.fileTools()[1]->debugTypes();
  EXPECT_TRUE(contains(capture.lines(), "   types cross reference(COBOL; PLI)"));
}

// Writes TOOL's section alone into a file of the test folder.
template <class Tool> std::string written(const Tool &tool, const std::string &path) {
  {
    // The inner block closes the stream, and so flushes it, before the file is read back. Binary
    // mode leaves the line ends as writeConfig wrote them.
    std::ofstream out(path, std::ios::binary);
    writeConfig(out, tool);
  }
  return readBytes(path);
}

// Settings at their defaults are left out. Compile has window mode, background and the environment
// on, so it gets no runmode, fgbg or setenv line; Make is monitored with the environment off and
// gets runmode=Mon and setenv=no. Its blank accelerator is not written either.
TEST(Actions, SectionsWrittenExactly) {
  const std::string dir = folder();
  const IPHFileTool compile("Compile", "Compile", "TRANSLATE.EXE", 'C', IPHTool::window, "", "",
                            "PLI", "OBJ", "", "", "", 0, "", 1);
  writeBytes(dir + "/compile.expected", "\r\n-FileTools::Compile\r\n+title=Compile\r\n"
                                        "+program=TRANSLATE.EXE\r\n+accelerator=C\r\n"
                                        "+input=PLI\r\n+output=OBJ\r\n");
  written(compile, dir + "/compile.slx");
  // cmp compares every byte, carriage returns included. "same" is echoed only if cmp succeeds;
  // otherwise its own report of the first difference appears in the failure message.
  EXPECT_EQ(
      commandOutput("cmp '" + dir + "/compile.slx' '" + dir + "/compile.expected' && echo same"),
      "same\n");
  const IPHProjectTool make("Make", "Make", "BUILD.EXE", ' ', IPHTool::monitored, "", "", "", "",
                            "", 0, "", 0);
  EXPECT_EQ(written(make, dir + "/make.slx"),
            "\r\n-ProjectTools::Make\r\n+title=Make\r\n+program=BUILD.EXE\r\n+runmode=Mon\r\n"
            "+setenv=no\r\n");
  // Parameters win over the options library; backslashes, line feeds and
  // end-of-file bytes are escaped.
  const IPHFileTool both("Both", "Both", "C:\\bin\\x.exe", '\0', IPHTool::window, "h\\c", "", "PLI",
                         "",
                         "a\nb\x1A"
                         "c",
                         "IPHTESTOPT", "TEST", 1, "t.obj", 1);
  const std::string text = written(both, dir + "/both.slx");
  EXPECT_EQ(text.find("optionsDll"), std::string::npos) << text;
  // The first line feed after +parm= must directly follow the first carriage return. A raw line
  // feed from "a\nb" would come earlier and break the equality.
  EXPECT_EQ(text.find('\n', text.find("+parm=")), text.find("\r\n", text.find("+parm=")) + 1)
      << text;
  EXPECT_EQ(text.find('\x1A'), std::string::npos) << text;
}

// Name and title differ here, as do most other settings, so a key written or read in the place of
// another shows up as a mismatch.
TEST(Actions, WrittenThenLoadedKeepsTheSettings) {
  const std::string dir = folder();
  // The parameter text is split after \x1A because a hex escape takes in every hex digit that
  // follows, and c is one.
  const IPHFileTool source("Both", "Both title", "C:\\bin\\x.exe", 'K', IPHTool::monitored, "h\\c",
                           "7", "PLI;COBOL", "OBJ",
                           "a\nb\x1A"
                           "c\\d",
                           "IPHTESTOPT", "TEST", 1, "t.obj", 0);
  // No parameters here, so the options library and its entry point are written and survive the
  // round trip, unlike those of the file action.
  const IPHProjectTool project("Proj", "P", "make", ' ', IPHTool::window, "", "", "", "IPHTESTOPT",
                               "TEST", 0, "", 1);
  {
    // Binary mode, as the section text brings its own line ends. The block closes the file before
    // the solution is loaded from it.
    std::ofstream out(dir + "/round.slx", std::ios::binary);
    out << sectionKeyText(minimalSolution(
        {{"Types::PLI", {{"mask", "*.pli"}}}, {"Types::COBOL", {{"mask", "*.cbl"}}}}));
    writeConfig(out, project);
    writeConfig(out, source);
  }
  BuildKenningAnswer::install(0);
  IPHSolutionConfig solution((dir + "/round.slx").c_str(), 1);
  ASSERT_TRUE(solution.loaded());
  ASSERT_EQ(solution.toolSet()->numberOfFileTools(), 1u);
  const IPHFileTool &back = *solution.toolSet()->fileTools()[0];
  EXPECT_EQ(back.name(), source.name());
  EXPECT_EQ(back.title(), source.title());
  EXPECT_EQ(back.program(), source.program());
  EXPECT_EQ(back.accelerator(), 'K');
  EXPECT_EQ(back.runMode(), IPHTool::monitored);
  EXPECT_EQ(back.helpCmd(), source.helpCmd());
  EXPECT_EQ(back.topic(), source.topic());
  // The type lists are compared as text, so the order PLI, COBOL has to survive as well.
  EXPECT_EQ(back.sourceTypes(), source.sourceTypes());
  EXPECT_EQ(back.targetTypes(), source.targetTypes());
  EXPECT_EQ(back.parm(), source.parm());
  EXPECT_EQ(back.foreground(), true);
  EXPECT_EQ(back.target(), source.target());
  EXPECT_EQ(back.setEnvironment(), false);
  // The stated losses: the options library gives way to the parameters.
  EXPECT_EQ(back.optionsDll().str(), "");
  EXPECT_EQ(back.entryPoint().str(), "");
  ASSERT_EQ(solution.toolSet()->numberOfProjectTools(), 1u);
  const IPHProjectTool &proj = *solution.toolSet()->projectTools()[0];
  EXPECT_EQ(proj.accelerator(), '\0'); // a blank comes back as none
  EXPECT_EQ(proj.optionsDll().str(), "IPHTESTOPT");
  EXPECT_EQ(proj.entryPoint().str(), "TEST");
  EXPECT_EQ(proj.runMode(), IPHTool::window);
}

// Restarting the counter makes the numbers predictable. A copy keeps its source's id and uses up
// none, and both kinds of action draw on one counter: first and copy have 1, next has 2.
TEST(ActionSets, IdsCopiesAndFinding) {
  IPHTool::resetIdCounter();
  const IPHFileTool first("First");
  const IPHFileTool copy(first);
  const IPHProjectTool next("Next");
  EXPECT_EQ(first.id(), 1u);
  EXPECT_EQ(copy.id(), 1u);
  EXPECT_EQ(next.id(), 2u);
  EXPECT_EQ(first.type(), IPHTool::fileTool);
  EXPECT_EQ(next.type(), IPHTool::projectTool);
  // An action built from a name alone differs from one loaded with just the needed keys, which has
  // '\0', window mode and the environment on.
  EXPECT_EQ(first.accelerator(), ' ');
  EXPECT_EQ(first.runMode(), IPHTool::monitored);
  EXPECT_FALSE(first.setEnvironment());

  // Build exists as a file and as a project action, and C is the accelerator of two file actions,
  // so each lookup below has more than one candidate.
  auto solution = loaded({
      {"Types::COBOL", {{"mask", "*.cbl"}}},
      fileAction("Build", {{"accelerator", "C"}}),
      fileAction("Second", {{"accelerator", "C"}}),
      projectAction("Build", {{"accelerator", "c"}}),
      projectAction("Twice", {}),
      projectAction("Twice", {{"parm", "ignored"}}),
  });
  IPHToolSet &set = *solution->toolSet();
  // Without a kind, file actions are found before project actions. With a kind given, the other
  // list is not used, even for an id that exists there.
  IPHTool *build = set.find(IString("Build"));
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(build->type(), IPHTool::fileTool);
  IPHTool *projectBuild = set.find(IString("Build"), IPHTool::projectTool);
  ASSERT_NE(projectBuild, nullptr);
  EXPECT_EQ(projectBuild->type(), IPHTool::projectTool);
  EXPECT_EQ(set.find(build->id()), build);
  EXPECT_EQ(set.find(projectBuild->id(), IPHTool::fileTool), nullptr);
  // Accelerators are matched with their case: 'c' belongs to the project action alone. Of the two
  // file actions with 'C' the first in the set is returned.
  EXPECT_EQ(set.findFileTool('c'), nullptr);
  EXPECT_EQ(set.findFileTool('C'), build);
  EXPECT_EQ(set.findProjectTool('c'), projectBuild);
  // Two sections of one name: the same settings, their own ids.
  ASSERT_EQ(set.numberOfProjectTools(), 3u);
  // The second Twice section takes the settings of the first, so its "ignored" is dropped; the
  // empty parm checked after the deletion confirms it.
  EXPECT_EQ(set.projectTools()[1]->parm(), set.projectTools()[2]->parm());
  EXPECT_NE(set.projectTools()[1]->id(), set.projectTools()[2]->id());
  // The pointer is kept across the deletion of Build to show that removing one action does not
  // move the others.
  IPHTool *second = set.findFileTool(IString("Second"));
  set.delFileTool("Build");
  EXPECT_EQ(set.findFileTool(IString("Second")), second);
  EXPECT_EQ(set.find(IString("Build")), projectBuild);
  // Removes one action per call, not each of that name: three project actions become two. An
  // unknown name changes nothing.
  set.delProjectTool("Twice");
  ASSERT_EQ(set.numberOfProjectTools(), 2u);
  EXPECT_EQ(set.projectTools()[1]->parm().str(), "");
  set.delProjectTool("NoSuch");
  EXPECT_EQ(set.numberOfProjectTools(), 2u);
}

TEST(ActionSets, SubsetsIntersectAndRemoveByName) {
  auto solution = loaded({});
  IPHToolSet &set = *solution->toolSet();
  // Reset after the load, so that T1 to T12 get the ids 1 to 12 whatever the load used up. A set's
  // action keeps the id of the temporary it came from.
  IPHTool::resetIdCounter();
  for (int i = 1; i <= 12; ++i)
    set.addFileTool(IPHFileTool(("T" + std::to_string(i)).c_str()));
  const auto subset = [&](std::initializer_list<IPH_ULONG> ids) {
    auto made = std::make_unique<IPHToolSubSet>(*solution);
    for (IPH_ULONG id : ids)
      made->add(set.find(id));
    return made;
  };
  // Gives the ids in the subset's own order, so the comparisons below check order as well as
  // content.
  const auto ids = [](const IPHToolSubSet &s) {
    std::vector<IPH_ULONG> out;
    for (const IPHTool *tool : s.tools())
      out.push_back(tool->id());
    return out;
  };
  auto a = subset({3, 5, 9}), b = subset({5, 9, 12}), empty = subset({});
  // Changes the left subset and leaves its argument alone: {3, 5, 9} and {5, 9, 12} have 5 and 9
  // in common. With an empty argument nothing remains.
  a->makeCommon(*b);
  EXPECT_EQ(ids(*a), (std::vector<IPH_ULONG>{5, 9}));
  EXPECT_EQ(ids(*b), (std::vector<IPH_ULONG>{5, 9, 12}));
  b->makeCommon(*empty);
  EXPECT_TRUE(b->tools().empty());
  // The copy has another address but the name and id of T9, so removal cannot depend on the
  // pointer. The cast merely fits the parameter type of remove.
  const IPHFileTool copyOf9(*static_cast<IPHFileTool *>(set.find(9)));
  a->remove(const_cast<IPHFileTool *>(&copyOf9));
  EXPECT_EQ(ids(*a), std::vector<IPH_ULONG>{5});
  a->remove(IPH_ULONG{5});
  EXPECT_TRUE(a->tools().empty());
}

// A project action accepts any file tried here. A file action without linked types accepts none,
// yet it supports the empty file set, because no member of that set fails the test.
TEST(ActionSets, SupportTests) {
  auto solution = loaded({{"Types::COBOL", {{"mask", "*.cbl"}}}});
  const IPHProjectTool project("P");
  const IPHFileTool unlinked("F");
  IPHFile file("c:\\a.cbl", *solution);
  IPHFileSet none, one;
  one.add(file);
  EXPECT_TRUE(project.supports(file));
  EXPECT_TRUE(project.supports(IString("x.txt")));
  EXPECT_TRUE(project.supports(none));
  EXPECT_FALSE(unlinked.supports(file));
  EXPECT_FALSE(unlinked.supports(IString("a.cbl")));
  EXPECT_TRUE(unlinked.supports(none));
  EXPECT_FALSE(unlinked.supports(one));
}

TEST(ActionSets, CopiesLoadTheOptionsLibraryAgain) {
  const IPHFileTool tool("Opt", "Opt", "p", 'O', IPHTool::window, "", "", "COBOL", "", "",
                         "IPHTESTOPT", "TEST", 0, "", 1);
  ASSERT_NE(tool.optionsLibrary(), nullptr);
  HINSTANCE__ *module = tool.optionsLibrary()->handle();
  // Counts are compared with this starting value, not with 1, since other objects in the process
  // may hold the same library. The copy adds one load and gives it back at the end of its block.
  const int before = OrxModuleLoadCount(module);
  EXPECT_GE(before, 1);
  {
    const IPHFileTool copy(tool);
    EXPECT_EQ(OrxModuleLoadCount(module), before + 1);
  }
  EXPECT_EQ(OrxModuleLoadCount(module), before);
  // A library that cannot be loaded makes the constructor throw, so no action exists without the
  // library it names.
  EXPECT_THROW(IPHFileTool("Bad", "Bad", "p", 'B', IPHTool::window, "", "", "COBOL", "", "",
                           "NOSUCHOPTIONSLIB", "X", 0, "", 1),
               IAccessError);
}

// A subset made without a type does not pick up the solution's actions: Edit is loaded, yet the
// dump is a heading with nothing after the colon.
TEST(ActionSets, SubsetOfAMissingTypeIsEmpty) {
  auto solution = loaded({{"Types::COBOL", {{"mask", "*.cbl"}}}, fileAction("Edit", {})});
  IPHToolSubSet subset(*solution);
  EXPECT_EQ(subset.type(), nullptr);
  // Starts after the load, because the comparison is exact and lines traced by the load would
  // spoil it.
  TraceCapture capture(1);
  subset.debug();
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"Dumping a tool set matching type :"});
}

} // namespace
