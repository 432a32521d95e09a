// The guide as its user runs it: the plisguide program in a process of its
// own, played by an input script of clicks and keys, with the drives, the
// desktop and the settings folder of the test.
#include "guide_texts.hpp"
#include "process_support.h"

#include <idll.hpp>
#include <windows.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string shellWord(const std::string &text) { return "'" + text + "'"; }

// The user's steps up to the last page: another kind and back to Empty, the
// project name "hello", its directory D:\WORK\HELLO, the project file HELLO
// in the proposed folder, and the program name the guide proposes.
const char *const kFillIn = R"(# Kind page: the second row of the kind list, then Empty, the first.
click #1581 20 24
click #1581 20 8
click "Next >"
# Location page: the project name has the focus, its text selected.
type hello
click #1578
key END
key BACK 150
type D:\WORK\HELLO
click #1573/#1571
key BACK 10
type HELLO
click "Next >"
)";

struct PlisguideProcess : ::testing::Test {
  std::string dir = folder();
  std::string bin = dir + "/bin";
  std::string modalLog = dir + "/modal.log";

  void SetUp() override {
    for (const char *sub :
         {"/config", "/driveC/PLI/Kenning", "/driveC/CFG", "/driveD/DESK", "/driveD/WORK", "/bin"})
      fs::create_directories(dir + sub);
    writeBytes(dir + "/driveC/PLI/Kenning.pxg", "");
    writeBytes(dir + "/driveC/CFG/DRPLI.SLX", "-Info\r\n+name=PL/I\r\n+version=1.0\r\n");
    writeBytes(dir + "/driveC/CFG/DRPLI.PXO", "-Project::Compile\r\n+data=x\r\n");
    fs::copy_file(std::getenv("ORX_ARGDUMP"), bin + "/phprep");
    // The guide starts the project manager beside itself: a copy of it
    // here, with its language library, starts the stand-in.
    const std::string programs = std::getenv("ORX_BIN_DIR");
    for (const char *file : {"plisguide", "ORXWSENG.so", "ORXWSENG.res"})
      fs::copy_file(programs + "/" + file, bin + "/" + file);
  }

  // Runs plisguide on SCRIPT; its output and exit status.
  std::pair<std::string, int> plisguide(const std::string &script, bool configPath = true) {
    writeBytes(dir + "/input.script", script);
    const std::string command =
        "mkdir -p " + shellWord(dir + "/tmp") + " && cd " + shellWord(dir) +
        " && env -u IPLIFDIR -u REDEV -u DRIVE -u PRJDIR -u XDG_RUNTIME_DIR" +
        " -u SOLUTION_LANG_SUPPORT TMPDIR=" + shellWord(dir + "/tmp") +
        (configPath ? "" : " CONFIG_PATH=") + " ORX_CONFIG_DIR=" + shellWord(dir + "/config") +
        " ORX_DRIVE_MAP=" + shellWord("C=" + dir + "/driveC;D=" + dir + "/driveD") +
        " ORX_DESKTOP_DIR='D:\\DESK' IPLIDIR='C:\\PLI'" +
        (configPath ? " CONFIG_PATH='C:\\CFG'" : "") + " PATH=" + shellWord(bin) +
        " ORX_INPUT_SCRIPT=" + shellWord(dir + "/input.script") +
        " ORX_MODAL_LOG=" + shellWord(modalLog) +
        " ORX_CLASSLIB_TRACE=" + shellWord(dir + "/trace.txt") + " /usr/bin/timeout 60 " +
        shellWord(bin + "/plisguide") + " 2>&1";
    return run(command);
  }
  // A stored setting, read by another process.
  std::string stored(const char *name) {
    return run("ORX_CONFIG_DIR=" + shellWord(dir + "/config") + " " +
               shellWord(std::getenv("ORXWENV_PROBE")) + " read " + name + " Plexhall")
        .first;
  }
  // The texts of the message boxes shown, in order.
  std::vector<std::string> boxes() {
    std::vector<std::string> texts;
    const std::string log = readBytes(modalLog);
    for (size_t at = 0, end; (end = log.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = log.substr(at, end - at);
      if (line.rfind("box\t", 0) != 0)
        continue;
      std::string shown;
      const std::string escaped = line.substr(line.rfind('\t') + 1);
      for (size_t i = 0; i < escaped.size(); ++i)
        if (escaped[i] == '\\' && i + 1 < escaped.size()) {
          const char next = escaped[++i];
          shown += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
          shown += escaped[i];
        }
      texts.push_back(shown);
    }
    return texts;
  }
  static std::string text(unsigned long id) {
    static IDynamicLinkLibrary language("ORXWSENG");
    setGuideLanguage(&language);
    return guideText(id).str();
  }
};

TEST_F(PlisguideProcess, FinishCreatesRemembersAndOpensTheProject) {
  const auto [output, status] = plisguide(std::string(kFillIn) + "click \"Finish\"\n");
  EXPECT_EQ(status, 0) << output;
  const std::string folderName = dir + "/driveD/DESK/PL!I_Projects";
  EXPECT_TRUE(fs::is_directory(dir + "/driveD/WORK/HELLO"));
  EXPECT_TRUE(fs::is_regular_file(folderName + "/HELLO.PXP"));
  EXPECT_EQ(readBytes(folderName + "/HELLO.PXO"), readBytes(dir + "/driveC/CFG/DRPLI.PXO"));
  const std::string project = readBytes(folderName + "/HELLO.PXP");
  EXPECT_NE(project.find("+target=hello\r\n"), std::string::npos) << "as typed: " << project;
  EXPECT_EQ(boxes(),
            std::vector<std::string>{text(9009) + dir + "/driveD/DESK/PL!I_Projects/HELLO.PXP"});
  EXPECT_EQ(stored("DRIVE"), "D:");
  EXPECT_EQ(stored("PRJDIR"), "D:\\DESK\\PL!I_PROJECTS");
  const std::vector<std::string> arguments = startedWith(bin + "/phprep.dump");
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[1], "D:\\DESK\\PL!I_Projects\\HELLO.PXP");
  const std::string trace = readBytes(dir + "/trace.txt");
  EXPECT_EQ(trace.rfind("+main(int,char**,char**)\n", 0), 0u) << trace;
  EXPECT_NE(trace.find("\n  +KenGuideBook::removeProjectPages(Project)\n"), std::string::npos);
  EXPECT_EQ(trace.substr(trace.size() - 25), "-main(int,char**,char**)\n");
}

TEST_F(PlisguideProcess, WithoutConfigPathTheErrorIsShownTheProjectFileStaysAndCancelEnds) {
  const auto [output, status] =
      plisguide(std::string(kFillIn) + "click \"Finish\"\nclick \"Cancel\"\n", false);
  EXPECT_EQ(status, 0) << output;
  const std::string folderName = dir + "/driveD/DESK/PL!I_Projects";
  EXPECT_TRUE(fs::is_regular_file(folderName + "/HELLO.PXP"));
  EXPECT_NE(readBytes(folderName + "/HELLO.PXO"), readBytes(dir + "/driveC/CFG/DRPLI.PXO"))
      << "no options were copied";
  std::string error = text(9027);
  error.replace(error.find("%s"), 2, "DRPLI.PXO");
  EXPECT_EQ(boxes(), std::vector<std::string>{error});
  EXPECT_FALSE(fs::exists(bin + "/phprep.dump")) << "nothing was opened";
  EXPECT_EQ(stored("DRIVE"), "") << "nothing was remembered";
}

TEST_F(PlisguideProcess, FinishOnAnIncompletePageShowsWhyAndTheGuideGoesOn) {
  // The project name emptied: Finish shows why and stays; with a name typed
  // again it creates the project in the proposed places.
  const auto [output, status] = plisguide("click #1581 20 24\n"
                                          "click #1581 20 8\n"
                                          "click \"Next >\"\n"
                                          "key BACK\n"
                                          "click \"Finish\"\n"
                                          "click #1567\n"
                                          "type again\n"
                                          "click \"Finish\"\n");
  EXPECT_EQ(status, 0) << output;
  const std::vector<std::string> shown = boxes();
  ASSERT_EQ(shown.size(), 2u) << readBytes(modalLog);
  EXPECT_EQ(shown[0], text(9001));
  // The paths as the file system has them; the project folder below the
  // folder the guide was started in.
  EXPECT_EQ(shown[1], text(9009) + dir + "/driveD/DESK/PL!I_Projects/again.PXP");
  EXPECT_TRUE(fs::is_directory(dir + "/again"));
}

// Keys alone, from the start: the kind list has the focus (Down chooses
// the next kind, "ZOQ project (local)"), Enter presses the default Next >,
// and on the location page the project name has the focus; Esc there ends
// the guide with nothing made.
TEST_F(PlisguideProcess, TheKindListTakesKeysAtOnceAndEnterPressesNext) {
  const auto [output, status] = plisguide("key DOWN\n"
                                          "key RETURN\n"
                                          "dump \"PL/I Project Guide*\" keys.txt\n"
                                          "key ESCAPE\n");
  EXPECT_EQ(status, 0) << output;
  const std::string dump = readBytes(dir + "/keys.txt");
  // The title names the chosen kind; the name field on the location page
  // has the focus.
  const std::string title = dump.substr(0, dump.find('\n'));
  EXPECT_NE(title.find("text=\"PL/I Project Guide - " + text(5044)), std::string::npos) << title;
  std::istringstream lines(dump);
  std::string focused;
  for (std::string line; std::getline(lines, line);)
    if (line.find("focus=1") != std::string::npos)
      focused = line;
  EXPECT_NE(focused.find("id=1567 "), std::string::npos) << dump;
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(fs::exists(bin + "/phprep.dump"));
}

// A language this installation does not deliver: the guide names the library it needs.
TEST_F(PlisguideProcess, AMissingLanguageLibraryIsNamed) {
  const std::string command =
      "cd " + shellWord(dir) +
      " && SOLUTION_LANG_SUPPORT=';DEU' ORX_MODAL_LOG=" + shellWord(modalLog) +
      " /usr/bin/timeout 60 " + shellWord(bin + "/plisguide") + " 2>&1";
  const auto [output, status] = run(command);
  const std::string text = "LoadLibrary ORXWSDEU: The module was not found.";
  EXPECT_EQ(output, "plisguide: " + text + "\n");
  EXPECT_NE(status, 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{text});
}

TEST_F(PlisguideProcess, EscEndsTheGuideWithoutAProject) {
  const auto [output, status] = plisguide("click #1581 20 24\nkey ESCAPE\n");
  EXPECT_EQ(status, 0) << output;
  // Without XDG_RUNTIME_DIR, the window's drawing says nothing on standard error.
  EXPECT_EQ(output, "");
  EXPECT_TRUE(boxes().empty());
  EXPECT_FALSE(fs::exists(dir + "/driveD/DESK/PL!I_Projects/ZOQLOCAL.PXP"));
  EXPECT_FALSE(fs::exists(bin + "/phprep.dump"));
}

TEST_F(PlisguideProcess, AStepOnAWindowThatIsNotThereEndsTheRunWithItsLine) {
  const auto [output, status] = plisguide("click \"Next >\"\nclick #424242\n");
  EXPECT_EQ(status, 125);
  EXPECT_NE(output.find("input.script:2: no window #424242"), std::string::npos) << output;
}

} // namespace
