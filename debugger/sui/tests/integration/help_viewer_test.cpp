// The tutorial: the help viewer found along PATH only, started as a program
// of its own with exactly the viewer and the tutorial as its arguments.
#include "sui_fixture.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace {

namespace fs = std::filesystem;

// Launches the tutorial for real, with a small shell script as the viewer. The script writes its
// arguments to a file named by NUVIEW_OUT, and the tests wait for that file or check that it did
// not appear. PATH, HELP and the working folder steer where viewer and tutorial are searched, so a
// test sets them before launchHelpViewer(). These belong to the process, which is why TearDown()
// puts back the path and folder and unsets HELP.
class HelpViewer : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    fakes::parts().integrationParts = &programSessionParts();
    root_ = testPath("help");
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "work");
    // Copied into a string, because the pointer from getenv may no longer hold after setenv.
    savedPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    savedFolder_ = fs::current_path();
    // The working folder takes part in the search for the tutorial, so the tests move to an empty
    // one of their own.
    fs::current_path(root_ / "work");
    setenv("NUVIEW_OUT", (root_ / "arguments").c_str(), 1);
    unsetenv("HELP");
    // The windows' help library, asked once by the first frame.
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_help_filename 0 \"none.hlp\"\n"));
    make({});
  }
  void TearDown() override {
    fs::current_path(savedFolder_);
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("HELP");
    unsetenv("NUVIEW_OUT");
    ControlTest::TearDown();
  }
  // A viewer that writes the count of its arguments after the program, the
  // program and those arguments, one a line.
  static void writeViewer(const fs::path &file, bool executable = true) {
    // Written under a ".part" name and then renamed, so a file that exists under the final name is
    // complete. mv is called by its full path and so does not depend on PATH.
    std::ofstream(file) << "#!/bin/sh\n"
                           "printf '%s\\n' \"$#\" \"$0\" \"$@\" > \"$NUVIEW_OUT.part\"\n"
                           "/bin/mv \"$NUVIEW_OUT.part\" \"$NUVIEW_OUT\"\n";
    fs::permissions(file, executable ? fs::perms::owner_all : fs::perms::owner_read);
  }
  void viewerOnPath() {
    writeViewer(root_ / "bin" / "NUVIEW.EXE");
    setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  }
  static fs::path tutorialIn(const fs::path &folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "tut.htm") << "<html></html>\n";
    return folder / "tut.htm";
  }
  static void engineNames(const std::string &tutorial) {
    ASSERT_TRUE(tkfake::loadScript("answer dbs_get_tutorial_filename 0 \"" + tutorial + "\"\n"));
  }
  // The viewer's arguments, once it has written them.
  std::vector<std::string> viewerArguments() {
    const fs::path out = root_ / "arguments";
    // Launching does not wait for the viewer to finish, so the file is polled for up to 20
    // seconds. On a timeout the list comes back empty and the caller's comparison fails instead of
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  bool viewerStarted() const { return fs::exists(root_ / "arguments"); }

  fs::path root_;

private:
  std::string savedPath_;
  fs::path savedFolder_;
};

TEST_F(HelpViewer, StartsTheViewerWithTheTutorialAlongHelp) {
  // The folder with blanks shows that the path arrives as one argument: the count stays "1" and
  // the name is not split.
  for (const char *folder : {"help", "help with blanks"}) {
    SCOPED_TRACE(folder);
    // The output of the previous pass would otherwise be taken for this one's.
    fs::remove(root_ / "arguments");
    viewerOnPath();
    const fs::path tutorial = tutorialIn(root_ / folder);
    setenv("HELP", (root_ / folder).c_str(), 1);
    engineNames("tut.htm");
    EXPECT_EQ(launchHelpViewer(control_->dialogManager()), 1);
    EXPECT_EQ(viewerArguments(),
              (std::vector<std::string>{"1", (root_ / "bin" / "NUVIEW.EXE").string(),
                                        tutorial.string()}));
    EXPECT_TRUE(boxes().empty());
  }
}

TEST_F(HelpViewer, WithHelpUnsetTheTutorialIsSearchedInTheDefaultOrder) {
  viewerOnPath();
  // SetUp() made this the working folder and unset HELP, so the file is found there; the viewer
  // still gets its full path.
  const fs::path tutorial = tutorialIn(root_ / "work");
  engineNames("tut.htm");
  EXPECT_EQ(launchHelpViewer(nullptr), 1);
  EXPECT_EQ(
      viewerArguments(),
      (std::vector<std::string>{"1", (root_ / "bin" / "NUVIEW.EXE").string(), tutorial.string()}));
}

TEST_F(HelpViewer, TheViewerIsNotTakenFromTheWorkingFolder) {
  writeViewer(root_ / "work" / "NUVIEW.EXE");
  setenv("PATH", "/usr/bin:/bin", 1);
  tutorialIn(root_ / "work");
  engineNames("tut.htm");
  // A viewer that is not on PATH counts as nothing to do: the result is 1 and no box appears,
  // although the tutorial's name was asked for.
  EXPECT_EQ(launchHelpViewer(nullptr), 1);
  EXPECT_EQ(callCount("dbs_get_tutorial_filename"), 1u);
  EXPECT_FALSE(viewerStarted());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(HelpViewer, NoTutorialStartsNothing) {
  viewerOnPath();
  setenv("HELP", (root_ / "help").c_str(), 1);
  // A name that is found nowhere and an empty name end alike, with 1 and no message.
  for (const char *name : {"missing.htm", ""}) {
    engineNames(name);
    EXPECT_EQ(launchHelpViewer(nullptr), 1) << name;
  }
  EXPECT_FALSE(viewerStarted());
  EXPECT_TRUE(boxes().empty());
}

TEST_F(HelpViewer, AFailedStartShowsItsMessageUnlessARequestIsPending) {
  // The viewer is found but may not be executed, so here the start itself fails, which gives 0 and
  // message 16511.
  writeViewer(root_ / "bin" / "NUVIEW.EXE", false);
  setenv("PATH", ((root_ / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
  tutorialIn(root_ / "work");
  engineNames("tut.htm");
  EXPECT_EQ(launchHelpViewer(nullptr), 0);
  const std::vector<ORX_MESSAGE_BOX_RECORD> shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(std::string(shown[0].text), resourceText(16511));
  control_->requestPending = 1;
  engineNames("tut.htm");
  EXPECT_EQ(launchHelpViewer(nullptr), 0);
  control_->requestPending = 0;
  // Still the one box from before: with a request pending the failure is reported by the result
  // alone.
  EXPECT_EQ(boxes().size(), 1u);
}

} // namespace
