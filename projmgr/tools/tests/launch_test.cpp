// Launching actions, context help, the editor and commands: the programs
// started and the arguments they got.
#include "orxwtrw.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
std::vector<Section> launchMenu(const std::string &program) {
  return {{"FileTools::Compile",
           {{"title", "Compile"},
            {"program", program},
            {"input", "Cobol"},
            {"runmode", "Window"},
            {"parm", "%f"}}},
          {"ProjectTools::Help",
           {{"title", "Help"},
            {"program", program},
            {"runmode", "Window"},
            {"parm", "all"},
            {"helpCmd", "viewer %TOPIC% -x %TOPIC%"},
            {"topic", "T1"}}},
          {"ProjectTools::Plain",
           {{"title", "Plain"}, {"program", program}, {"helpCmd", "viewer"}, {"topic", "T1"}}},
          {"ProjectMenu::Item1", {{"tool", "Help"}}},
          {"ProjectMenu::Item2", {{"tool", "Plain"}}},
          {"CorvaneMenu::Item1", {{"tool", "Compile"}}}};
}

// Ids: Help 11, Plain 12, Compile 13.
LHANDLE shownMenu() {
  ::setenv("IPH.ACTION", "Other", 1);
  LHANDLE handle = PrjCreateMenuData(const_cast<char *>("a.cbl"));
  EXPECT_NE(PrjPopulateMenuData(handle), nullptr);
  return handle;
}
} // namespace

TEST(Launch, AFileActionRunsOncePerFileEachWithItsOwnSource) {
  ToolsProject fixture({});
  const std::string tool = fixture.install("compiler.exe");
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution({{"Types::Cobol", {{"mask", "*.cbl"}}},
                                             launchMenu(tool)[0],
                                             launchMenu(tool)[3],
                                             launchMenu(tool)[5],
                                             launchMenu(tool)[1]})));
  // The action gets the environment the process started with, and the project's.
  std::vector<Section> sections = fixture.common();
  sections.push_back({"Environment", {{"var1", "ORX_ARGLOG=" + fixture.log}}});
  writeBytes(fixture.project, sectionKeyText(sections));
  LHANDLE handle = shownMenu();
  char first[] = "one.cbl", second[] = "two.cbl";
  char *files[] = {first, second, nullptr};
  ASSERT_EQ(PrjLaunchAction(handle, 12, files), 1);
  std::vector<std::string> lines = fixture.logged(2);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"compiler.exe [one.cbl]", "compiler.exe [two.cbl]"}));
  EXPECT_EQ(PrjLaunchAction(handle, 50, files), 0); // not an id of the menu
  PrjDestroyMenuData(handle);
}

TEST(Launch, TheHelpCommandGetsTheTopicAsOneArgument) {
  ToolsProject fixture({});
  fixture.install("viewer");
  const std::vector<Section> menu = launchMenu("unused");
  writeBytes(fixture.dir + "/Config/proj.slx",
             sectionKeyText(minimalSolution({menu[1], menu[2], menu[3], menu[4]})));
  LHANDLE handle = shownMenu();
  ASSERT_EQ(PrjShowContextHelp(handle, 11), 1);
  EXPECT_EQ(fixture.logged(1), (std::vector<std::string>{"viewer [T1 -x T1]"}));
  ASSERT_EQ(PrjShowContextHelp(handle, 12), 1);
  EXPECT_EQ(fixture.logged(2), (std::vector<std::string>{"viewer [T1 -x T1]", "viewer [T1]"}));
  // The return-to-project item has no help command.
  EXPECT_EQ(PrjShowContextHelp(handle, 106), 0);
  EXPECT_EQ(PrjShowContextHelp(handle, 77), 0);
  PrjDestroyMenuData(handle);
}

TEST(Launch, ReturnToProjectStartsTheProjectManagerOnTheProject) {
  ToolsProject fixture({});
  LHANDLE handle = shownMenu();
  EXPECT_EQ(PrjLaunchAction(handle, 106, nullptr), 0); // phprep not on PATH
  fixture.install("phprep");
  EXPECT_EQ(PrjLaunchAction(handle, 106, nullptr), 1);
  EXPECT_EQ(fixture.logged(1), (std::vector<std::string>{"phprep [" + fixture.project + "]"}));
  PrjDestroyMenuData(handle);
}

TEST(Launch, TheEditorGetsTheFileLineAndColumn) {
  ToolsProject fixture({});
  ::unsetenv("IPH.PROJECT");
  EXPECT_EQ(PrjEditFile(nullptr, const_cast<char *>("f"), 12, 5, nullptr), 0); // no editor
  fixture.install("ORXWLX40.EXE");
  struct Case {
    const char *project;
    const char *file;
    const char *extra;
    std::string logged;
  } cases[] = {
      {nullptr, "f", nullptr,
       "ORXWLX40.EXE [f] [/CM] [MULT] [;] [FIND] [LINE] [12] [;] [SET] [CURSORPOS] [5]"},
      {nullptr, nullptr, nullptr, "ORXWLX40.EXE []"},
      {"/no/such.pxp", "my file.cbl", "TOP",
       "ORXWLX40.EXE [my file.cbl] [/CM] [MULT] [;] [FIND] [LINE] [12] [;] [SET] [CURSORPOS] [5] "
       "[;] [TOP]"},
      {fixture.project.c_str(), nullptr, nullptr, "ORXWLX40.EXE [] [/P] [" + fixture.project + "]"},
  };
  size_t count = 0;
  for (const Case &c : cases) {
    ASSERT_EQ(PrjEditFile(const_cast<char *>(c.project), const_cast<char *>(c.file), 12, 5,
                          const_cast<char *>(c.extra)),
              1);
    const std::vector<std::string> lines = fixture.logged(++count);
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines.back(), c.logged);
  }
}

// A solution that names its editor (the file action Edit) has a file opened
// there, its line first as Linux editors take it ("+LINE"), for the
// project given or the one IPH.PROJECT names.
TEST(Launch, TheSolutionsEditActionGetsTheLineAndTheFile) {
  ToolsProject fixture(
      {{"FileTools::Edit",
        {{"title", "Edit"}, {"program", "myeditor"}, {"input", "Cobol"}, {"parm", "-w %f"}}}});
  fixture.install("myeditor");
  fixture.install("ORXWLX40.EXE");
  struct Case {
    const char *project;
    const char *file;
    uint32_t line;
    std::string logged;
  } cases[] = {
      {fixture.project.c_str(), "prog.cbl", 12, "myeditor [+12] [-w] [prog.cbl]"},
      {nullptr, "/w/my file.cbl", 3, "myeditor [+3] [-w] [/w/my file.cbl]"},
      {nullptr, "prog.cbl", 0, "myeditor [-w] [prog.cbl]"},
      // Without a file the system's editor opens the project, as before.
      {fixture.project.c_str(), nullptr, 12, "ORXWLX40.EXE [] [/P] [" + fixture.project + "]"},
  };
  size_t count = 0;
  for (const Case &c : cases) {
    ASSERT_EQ(
        PrjEditFile(const_cast<char *>(c.project), const_cast<char *>(c.file), c.line, 5, nullptr),
        1);
    const std::vector<std::string> lines = fixture.logged(++count);
    ASSERT_EQ(lines.size(), count);
    EXPECT_EQ(lines.back(), c.logged);
  }
  // An Edit action whose program is not there starts nothing.
  std::filesystem::remove(fixture.bin + "/myeditor");
  EXPECT_EQ(PrjEditFile(const_cast<char *>(fixture.project.c_str()), const_cast<char *>("f.cbl"), 1,
                        1, nullptr),
            0);
}

TEST(Launch, RunCommandExpandsTheMakefileAndRunsInTheProjectDirectory) {
  ToolsProject fixture({});
  std::vector<Section> sections = fixture.common();
  sections[1] = {"BuildInfo", {{"target", "pay.exe"}, {"makefile", "my pay.mak"}}};
  // The command gets the environment the process started with, and the project's: this
  // test's log and the working-directory switch go in through the project.
  sections.push_back(
      {"Environment", {{"var1", "ORX_ARGLOG=" + fixture.log}, {"var2", "ORX_ARGLOG_CWD=1"}}});
  writeBytes(fixture.project, sectionKeyText(sections));
  const std::string tool = fixture.install("runner");
  char *program = const_cast<char *>(tool.c_str());
  const std::filesystem::path before = std::filesystem::current_path();
  ASSERT_EQ(PrjRunCommand(const_cast<char *>(fixture.project.c_str()), program,
                          const_cast<char *>("-f %m %o"), 0),
            1);
  EXPECT_EQ(fixture.logged(1), (std::vector<std::string>{"runner [-f] [my pay.mak] [pay.exe] @" +
                                                         fixture.dir + "/Mixed/Src"}));
  // The caller's directory stays where it was.
  EXPECT_EQ(std::filesystem::current_path(), before);
  EXPECT_EQ(PrjRunCommand(const_cast<char *>("/no/such.pxp"), program, nullptr, 0), 0);
}
