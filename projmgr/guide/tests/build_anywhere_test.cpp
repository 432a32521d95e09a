// A C project made by the guide's project creation, its options stored in its
// options file, built by the build program through GNU make and gcc, in a
// folder with capitals and blanks and in a lower-case one.
#include "guide_fixture.h"
#include "project_creation.hpp"
#include "shell_command.h"

#include <iph_project.hpp>
#include <iph_project_window.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Answers for a project called Hello in directory, which must be set before the pages are handed
// over. The file name is joined with a backslash although directory holds slashes: "/tmp/x" gives
// "/tmp/x\Hello.PXP", and the test then expects the file at "/tmp/x/Hello.PXP".
struct Pages : CreationPages {
  std::string directory;
  Project kind() const override { return Existing; }
  IString projectFile() const override { return IString((directory + "\\Hello.PXP").c_str()); }
  IString projectName() const override { return "Hello"; }
  IString projectDirectory() const override { return IString((directory + "\\").c_str()); }
  IString programName() const override { return "hello"; }
  IWindow *messageOwner() const override { return nullptr; }
};

// Both folders are relative; SetUp puts root and a slash before each.
struct Place {
  const char *config;
  const char *project;
};
// googletest finds this by argument lookup when it prints a parameter; without it a failure would
// show the struct's raw bytes.
void PrintTo(const Place &place, std::ostream *out) { *out << place.project; }

struct BuildAnywhere : GuideFixture, ::testing::WithParamInterface<Place> {
  std::string root, config, project;

  void SetUp() override {
    GuideFixture::SetUp();
    // A root of our own: the test folder's name has capitals.
    root = "/tmp/orx-anywhere-" + std::to_string(::getpid());
    // The process id keeps parallel runs apart, but both places run under one id share this root,
    // so leftovers must go first.
    fs::remove_all(root);
    config = root + "/" + GetParam().config;
    project = root + "/" + GetParam().project;
    // Just the configuration folder is made here. The project folder and its parents are left to
    // createProject, three missing levels in the "Capitals" case.
    fs::create_directories(config);
    // The tools chain through their types: Compile turns C into OBJ, and Link takes OBJ to make
    // EXE.
    writeBytes(config + "/hello.slx", "-Info\r\n+name=Hello in C\r\n+version=1.0\r\n"
                                      "-Types::C\r\n+mask=*.c\r\n"
                                      "-Types::OBJ\r\n+mask=*.o\r\n"
                                      "-Types::EXE\r\n+mask=*.\r\n"
                                      "-FileTools::Compile\r\n+title=Compile\r\n+program=gcc\r\n"
                                      "+input=C\r\n+output=OBJ\r\n+parm=-c %f -o %q%n.o\r\n"
                                      "-FileTools::Link\r\n+title=Link\r\n+program=gcc\r\n"
                                      "+input=OBJ\r\n+output=EXE\r\n+parm=-o %o %a %z\r\n"
                                      "+target=%o\r\n");
    // This is the name optionFileName gives for the solution: "hello.slx" without its last four
    // characters, then ".PXO". The case of the extension matters on a case-sensitive file system.
    writeBytes(config + "/hello.PXO",
               "-Project::Build normal\r\n+data=/action \"Compile\" /action \"Link\"\r\n");
    ::setenv("CONFIG_PATH", config.c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(root);
    GuideFixture::TearDown();
  }

  // Runs in the project folder, so the bare Hello.PXP is found there. ORX_BIN_DIR must be set, as
  // a std::string cannot be made from a null pointer.
  ShellOutcome build() const {
    return shellIn(project, std::string(std::getenv("ORX_BIN_DIR")) +
                                "/qtrwbld1 /project Hello.PXP /make \"make -f %makefile%\"");
  }
};

// The steps build on each other: each build starts from the objects and file times the one before
// it left.
TEST_P(BuildAnywhere, CreateStoreOptionsBuildChangeRebuild) {
  Pages pages;
  pages.directory = project;
  ProjectCreation creation;
  // A bare name; the file lies in the folder CONFIG_PATH names. It has to be set before
  // createProject runs.
  creation.solutionName = "hello.slx";
  ASSERT_EQ(creation.createProject(pages), 1);
  ASSERT_TRUE(fs::exists(project + "/Hello.PXP"));
  ASSERT_TRUE(fs::exists(project + "/Hello.PXO"));
  writeBytes(project + "/main.c", "void greet(void);\nint main(void) { greet(); return 0; }\n");
  // PLACE is defined in neither source, so this compiles only if the option stored below reaches
  // gcc.
  writeBytes(project + "/greet.c", "#include <stdio.h>\n"
                                   "void greet(void) { puts(\"hello from \" PLACE); }\n");
  {
    // The project window lists the files of its folder.
    IPHProject::Ptr opened = IPHProject::find(IString((project + "\\Hello.PXP").c_str()));
    opened->openWindow();
    ASSERT_NE(opened->window(), nullptr);
    std::vector<std::string> shown;
    for (IContainerObject *row : opened->window()->container().rows())
      if (auto *record = dynamic_cast<IPHContainerObj *>(row); record && !record->isFolder())
        shown.push_back(record->name().str());
    // The order of the rows is not what is tested. Sorting by bytes puts "Hello.PXO" first, as
    // capitals come before small letters.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Hello.PXO", "greet.c", "main.c"}));
    opened->window()->close();
    // What the options notebooks store.
    EXPECT_EQ(opened->optionFileName().str(), project + "\\Hello.PXO");
    // The single quotes are for the shell: gcc receives PLACE as "make" with its double quotes, a
    // string literal that joins "hello from ".
    opened->setOptions("Compile", IPHProject::fileScope, "-DPLACE='\"make\"' -c %f -o %q%n.o");
    opened->setOptions("Link", IPHProject::fileScope, "-o %o %a %z");
  }
  // The options file written in SetUp has a Project section only, so this section must come from
  // setOptions.
  EXPECT_NE(readBytes(project + "/Hello.PXO").find("-File::Compile"), std::string::npos);

  const ShellOutcome first = build();
  ASSERT_EQ(first.status, 0) << first.output;
  const std::vector<std::string> compiled = compilerLines(first.output);
  // Two compiles and one link. The count is asserted because the loop below indexes the lines.
  ASSERT_EQ(compiled.size(), 3u) << first.output;
  // The compiles may come in either order, but both precede the link. Searching backwards from
  // position 0 matches at the start alone, so this is a prefix test.
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(compiled[i].rfind("gcc -DPLACE=", 0), 0u) << compiled[i];
  EXPECT_EQ(shellIn(project, "./hello").output, "hello from make\n");

  // One source changed: its compile and the link, nothing else. What was
  // built moves into the past, so the change is newer without a clock skew.
  for (const auto &entry : fs::directory_iterator(project))
    fs::last_write_time(entry.path(), entry.last_write_time() - std::chrono::seconds(10));
  // All entries moved back by the same ten seconds, so main.o keeps its order against main.c and
  // stays up to date; greet.c alone becomes newer than its object.
  fs::last_write_time(project + "/greet.c", fs::file_time_type::clock::now());
  const ShellOutcome second = build();
  ASSERT_EQ(second.status, 0) << second.output;
  const std::vector<std::string> again = compilerLines(second.output);
  ASSERT_EQ(again.size(), 2u) << second.output;
  EXPECT_NE(again[0].find("greet.c"), std::string::npos) << again[0];
  EXPECT_EQ(again[0].find("main.c"), std::string::npos) << again[0];
  EXPECT_EQ(again[1].rfind("gcc -o ", 0), 0u) << again[1];

  // Nothing changed since the second build, so make has to run and find no work.
  const ShellOutcome third = build();
  ASSERT_EQ(third.status, 0) << third.output;
  EXPECT_TRUE(compilerLines(third.output).empty()) << third.output;
  EXPECT_NE(third.output.find("Nothing to be done"), std::string::npos) << third.output;
}

// Test names may hold only letters, digits and underscores, so the index picks a word instead of
// the path with its slashes and blanks.
INSTANTIATE_TEST_SUITE_P(Places, BuildAnywhere,
                         ::testing::Values(Place{"Config", "Work/My Projects/Hello World"},
                                           Place{"config", "work/hello"}),
                         [](const auto &info) { return info.index == 0 ? "Capitals" : "Lower"; });
} // namespace
