// The build driver with GNU make: trees of projects, each with a makefile
// that compiles a one-file C program and appends the project's name to a log.
#include "../argdump.h"
#include "../trace_capture.h"
#include "solution_files.h"
#include "test_support.h"

#include <iph_build.hpp>
#include <iph_project.hpp>

#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// top (in tp/) -> A, B (in t/); A -> X (in ad/). Each project P has its home
// P's lower-case name with prog.c and makefile.gnu; fake programs in bin/
// come first on PATH.
struct BuildTree {
  // Members are initialised in this order: log and top need root, and oldPath must hold PATH
  // before the constructor's body changes it.
  std::string root = folder();
  std::string log = root + "/build.log";
  std::string top = root + "/tp/top.pxp";
  std::string oldPath = std::getenv("PATH");

  BuildTree() {
    BuildKenningAnswer::install(0);
    for (const char *dir : {"Config", "tp", "t", "ad", "bd", "xd", "bin"})
      fs::create_directories(root + "/" + dir);
    // The projects name proj.slx as their type. It is written to Config, and the configuration
    // path is set to that folder, before any project is opened.
    writeBytes(root + "/Config/proj.slx",
               sectionKeyText(minimalSolution({{"Types::C", {{"mask", "*.c"}}}})));
    setConfigPath(root + "/Config");
    ::setenv("PATH", (root + "/bin:" + oldPath).c_str(), 1);
    // The last argument is a folder to search, not a project name. top finds A.pxp and B.pxp in t,
    // A finds X.pxp in ad, and bd and xd stay empty, so B and X have no sub-projects.
    project(top, "top", root + "/t");
    project(root + "/t/A.pxp", "A", root + "/ad");
    project(root + "/t/B.pxp", "B", root + "/bd");
    project(root + "/ad/X.pxp", "X", root + "/xd");
  }
  // Puts PATH back so that the fake programs in bin do not reach later tests.
  ~BuildTree() { ::setenv("PATH", oldPath.c_str(), 1); }

  // For A this is A_home under root. Source, makefile and built program lie there, apart from the
  // folder of the project file.
  std::string home(const std::string &name) const { return root + "/" + name + "_home"; }

  // The project NAME in FILE whose sub-projects are the project files in DIRS.
  void project(const std::string &file, const std::string &name, const std::string &dirs,
               const char *body = "puts(NAME); return 0;") {
    // A second call with the same file and name overwrites what the constructor wrote; tests use
    // this to change links or the program's body before they build.
    writeBytes(file,
               sectionKeyText({{"ProjectInfo", {{"name", name}, {"type", "proj.slx"}}},
                               {"BuildInfo", {{"target", "prog"}, {"makefile", "makefile.gnu"}}},
                               {"LocationInfo", {{"defaultDir", home(name)}, {"dirs", dirs}}}}));
    fs::create_directories(home(name));
    writeBytes(home(name) + "/prog.c", std::string("#include <stdio.h>\n#define NAME \"") + name +
                                           "\"\nint main(void) { " + body + " }\n");
    // The echo follows the compiler in the recipe, and make stops at the first line that fails. A
    // name therefore enters the log only if prog was out of date and compiled, and the log shows
    // the order of the work.
    writeBytes(home(name) + "/makefile.gnu",
               "prog: prog.c\n\tgcc -o prog prog.c\n\techo " + name + " >> " + log + "\n");
  }

  // Standard output and error of one build of the top project.
  struct Result {
    int rc;
    std::string out, err;
  };
  // The callback runs first, so the make command and the two generation switches set after it win
  // over what it put there.
  Result build(const char *makeCommand, IPHCommandOption genMakeFile = IPHOptionOff,
               const std::function<void(IPHBuildOptions &)> &more = {}) {
    IPHBuildOptions options = IPHBuildOptionsMgr::null();
    if (more)
      more(options);
    // The options hold a plain pointer into this string, so it has to live until IPHBuild returns.
    std::string command = makeCommand;
    options.makeCommand = command.data();
    options.genMakeFile = genMakeFile;
    options.genDepFile = IPHOptionOff;
    // Both streams are captured just round the call, so that a Result holds one build's output and
    // nothing of the test's own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = IPHBuild(top.c_str(), "Build normal", options);
    Result result{rc, testing::internal::GetCapturedStdout(),
                  testing::internal::GetCapturedStderr()};
    // Holds after failed builds too: each build must give up the projects it opened.
    EXPECT_TRUE(masterProjectList.isEmpty());
    return result;
  }
};

// A message as the driver prints it, with its line end. Expected texts come from the message
// numbers, so the tests do not repeat any wording.
std::string line(unsigned long number, const std::string &insert1 = "",
                 const std::string &insert2 = "") {
  return IPHMessageText(number, insert1.c_str(), insert2.c_str()).str() + "\n";
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// A finished build ends its output with 12090, a failed one with 12091.
TEST(BuildDriver, SubProjectsFirstAndASecondBuildMakesNothingNew) {
  BuildTree tree;
  const fs::path before = fs::current_path();
  const auto first = tree.build("make -f %makefile%");
  EXPECT_EQ(first.rc, 0) << first.out << first.err;
  // The build takes B before A, and X before A because A needs it. The validation below goes the
  // other way through top's sub-projects and has A before B.
  EXPECT_EQ(readBytes(tree.log), "B\nX\nA\ntop\n");
  for (const char *name : {"A", "B", "X", "top"})
    EXPECT_EQ(commandOutput(tree.home(name) + "/prog"), std::string(name) + "\n");
  EXPECT_TRUE(first.out.ends_with(line(12090))) << first.out;
  // Validated after their sub-projects: X, A, B, top.
  EXPECT_TRUE(has(first.out, line(12093, "X.pxp", tree.home("X") + "/prog") +
                                 line(12093, "A.pxp", tree.home("A") + "/prog") +
                                 line(12093, "B.pxp", tree.home("B") + "/prog") +
                                 line(12093, "top.pxp", tree.home("top") + "/prog")))
      << first.out;
  EXPECT_TRUE(has(first.out, line(12092, "B.pxp") + line(12095) + line(12098, tree.home("B")) +
                                 "make -f makefile.gnu\n"))
      << first.out;
  // The make command ran in each home; this process stayed where it was.
  EXPECT_EQ(fs::current_path(), before);

  // Nothing was touched, so make finds each prog up to date and the log does not grow. The driver
  // still starts make in all four homes: whether there is work to do is left to make.
  const auto second = tree.build("make -f %makefile%");
  EXPECT_EQ(second.rc, 0) << second.err;
  EXPECT_EQ(readBytes(tree.log), "B\nX\nA\ntop\n");
  size_t runs = 0;
  for (size_t at = second.out.find("make -f makefile.gnu\n"); at != std::string::npos;
       at = second.out.find("make -f makefile.gnu\n", at + 1))
    ++runs;
  EXPECT_EQ(runs, 4u) << second.out;
  for (const char *name : {"A", "B", "X", "top"})
    commandOutput("cd " + tree.home(name) + " && make -q -f makefile.gnu");
}

// X is reached through A and through B, and X leads back to top. The log equals that of the plain
// tree, with X and top in it once each.
TEST(BuildDriver, ASharedProjectBuildsOnceAndACycleDoesNotRecurse) {
  BuildTree tree;
  // B -> X as well, and X -> top.
  tree.project(tree.root + "/t/B.pxp", "B", tree.root + "/bd;" + tree.root + "/ad");
  // Folders in the list are separated by semicolons; this one holds top.pxp and so closes the
  // cycle.
  tree.project(tree.root + "/ad/X.pxp", "X", tree.root + "/tp");
  const auto result = tree.build("make -f %makefile%");
  EXPECT_EQ(result.rc, 0) << result.out << result.err;
  EXPECT_EQ(readBytes(tree.log), "B\nX\nA\ntop\n");
  // Message 12131, with name and target, stands for each project that is met again: top through X,
  // and X by its second way in.
  EXPECT_TRUE(has(result.out, line(12131, "top.pxp", tree.home("top") + "/prog"))) << result.out;
  EXPECT_TRUE(has(result.out, line(12131, "X.pxp", tree.home("X") + "/prog"))) << result.out;
  EXPECT_FALSE(has(result.out, line(12130, "X.pxp"))) << result.out;
}

// The body "return 0 +;" does not compile, so make ends with 2 and the build returns that code. B
// was finished before X; A and top come after it and are not made.
TEST(BuildDriver, AFailingMakeStopsTheBuild) {
  BuildTree tree;
  tree.project(tree.root + "/ad/X.pxp", "X", tree.root + "/xd", "return 0 +;");
  // The trace must be running before the build, as the refresh requests are seen through it.
  TraceCapture trace(1);
  const auto result = tree.build("make -f %makefile%");
  EXPECT_EQ(result.rc, 2);
  EXPECT_EQ(readBytes(tree.log), "B\n");
  EXPECT_TRUE(has(result.err, line(12100, "2"))) << result.err;
  EXPECT_TRUE(result.out.ends_with(line(12091))) << result.out;
  EXPECT_FALSE(fs::exists(tree.home("A") + "/prog"));
  EXPECT_FALSE(fs::exists(tree.home("top") + "/prog"));
  // The failing sub-project is refreshed, as is B; A is not reached.
  const std::string lines = joined(trace.lines());
  // The requests cannot be spawned here, and the line traced for each failure names the project.
  // That is how the test tells who was to be refreshed. The expected paths have a backslash before
  // the file name.
  const std::string refresh = "spawn of REFRESH request failed for project :";
  auto key = [&](const std::string &file) { return refresh + tree.root + file; };
  EXPECT_TRUE(has(lines, key("/ad\\X.pxp"))) << lines;
  EXPECT_TRUE(has(lines, key("/t\\B.pxp"))) << lines;
  EXPECT_FALSE(has(lines, key("/t\\A.pxp"))) << lines;
  // The lock was released on the way out.
  EXPECT_EQ(commandOutput(std::string(std::getenv("ORX_MODEL_CHILD")) + " trylock " + tree.top),
            "free\ndone\n");
}

TEST(BuildDriver, PlaceholdersAndTheHomeDirectory) {
  BuildTree tree;
  // xd holds no project files, so top stands alone and the fake make program runs once.
  tree.project(tree.top, "top", tree.root + "/xd");
  ArgDump dump(tree.root + "/bin", "mk");
  fs::remove(dump.program() + ".dump");
  const auto result = tree.build("mk %makefile% %d %m %o %p %D");
  EXPECT_EQ(result.rc, 0) << result.err;
  std::vector<std::string> entries;
  const std::string all = readBytes(dump.program() + ".dump");
  // Each entry ends in a zero byte, the last one too, and the next begins right behind it.
  // "a\0b\0" gives a and b, and an empty argument would be kept as an empty entry.
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    entries.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  // Entry 0 is skipped, entries 1 to 6 are the six arguments, and the last is looked at by itself.
  // The count guards the iterators below.
  ASSERT_GE(entries.size(), 8u);
  // %makefile% and %m both give the makefile, %d the home, %o the target and %p the project file.
  // Placeholders heed case, so %D is passed on unchanged.
  EXPECT_EQ(std::vector<std::string>(entries.begin() + 1, entries.begin() + 7),
            (std::vector<std::string>{"makefile.gnu", tree.home("top"), "makefile.gnu", "prog",
                                      fs::path(tree.top).string(), "%D"}));
  EXPECT_EQ(entries.back(), tree.home("top"));

  // An empty command is refused with 87, and the same number is the insert of the error line.
  const auto empty = tree.build("");
  EXPECT_EQ(empty.rc, 87);
  EXPECT_TRUE(has(empty.err, line(12100, "87"))) << empty.err;

  // A make program this system does not have is named, and nothing is run.
  const auto missing = tree.build("no-such-make -f %makefile%");
  EXPECT_EQ(missing.rc, 127);
  EXPECT_TRUE(has(missing.err, line(12105, "no-such-make"))) << missing.err;
}

// With genMakeFile on, orxwmak1 runs first, found in bin through PATH. The fake logs its arguments
// and then whether the project's lock is free. Its second argument is the project path, and head
// keeps just the first line of the answer.
TEST(BuildDriver, DezoViruRunsUnderTheProjectLockBeforeMake) {
  BuildTree tree;
  tree.project(tree.top, "top", tree.root + "/xd");
  const std::string fake = tree.root + "/bin/orxwmak1";
  // The fake names the solutions' folder itself: the environment a build hands on is the one
  // this process had when its first project opened, maybe another test's.
  writeBytes(fake, "#!/bin/sh\necho \"orxwmak1 $*\" >> " + tree.log + "\nCONFIG_PATH='" +
                       tree.root + "/Config' \"$ORX_MODEL_CHILD\" trylock \"$2\" | head -n 1 >> " +
                       tree.log + "\n");
  fs::permissions(fake, fs::perms::owner_all);
  const auto result = tree.build("make -f %makefile%", IPHOptionOn);
  EXPECT_EQ(result.rc, 0) << result.out << result.err;
  // The generator gets the qualified project name, so the expected command line is built from that
  // and not from the path as the test wrote it.
  const std::string full = IPHFileSystem(tree.top.c_str(), 1).qualifiedName().str();
  // "busy" between the generator's line and top shows that the lock is held while the generator
  // runs, and that make comes after it.
  EXPECT_EQ(readBytes(tree.log), "orxwmak1 /project " + full +
                                     " /genMakeFile /noGenForce /noGenDepFile /genScript "
                                     "IPHMMGEN.CMD /prompt /noDisplay\nbusy\ntop\n");
  EXPECT_TRUE(has(result.out, line(12095) + line(12097) + line(12098, tree.home("top"))))
      << result.out;

  // A failing DezoViru program stops the build before make.
  writeBytes(fake, "#!/bin/sh\nexit 5\n");
  // Without this the program of the first build would still be there, and its absence below could
  // not show that make was not started.
  fs::remove(tree.home("top") + "/prog");
  const auto failed = tree.build("make -f %makefile%", IPHOptionOn);
  // The generator's own exit code, 5, appears in the message, while the build returns 31.
  EXPECT_EQ(failed.rc, 31);
  EXPECT_TRUE(has(failed.err, line(17393, "5"))) << failed.err;
  EXPECT_FALSE(fs::exists(tree.home("top") + "/prog"));
}

TEST(BuildDriver, SwitchesOfTheRequestAndOfASubProject) {
  BuildTree tree;
  {
    // With sub-projects off, the log has top alone and A is not even mentioned; with target checks
    // off, the 12093 line is missing.
    const auto noSubprojects = tree.build("make -f %makefile%", IPHOptionOff, [](auto &options) {
      options.buildSubprojects = IPHOptionOff;
      options.checkTargets = IPHOptionOff;
    });
    EXPECT_EQ(noSubprojects.rc, 0) << noSubprojects.err;
    EXPECT_EQ(readBytes(tree.log), "top\n");
    EXPECT_FALSE(has(noSubprojects.out, "A.pxp")) << noSubprojects.out;
    EXPECT_FALSE(has(noSubprojects.out, line(12093, "top.pxp", tree.home("top") + "/prog")))
        << noSubprojects.out;
  }
  // A takes its own options and keeps them to itself: X still gets the request's.
  fs::remove(tree.log);
  // top was made by the build above and would be up to date, so its program is removed to have it
  // logged again. The other three have not been made yet.
  fs::remove(tree.home("top") + "/prog");
  writeBytes(tree.root + "/t/A.PXO", "");
  // The options are stored under "Build normal", the name that build() requests.
  IPHProject::find((tree.root + "/t/A.pxp").c_str())
      ->setOptions("Build normal", IPHProject::projectScope,
                   "/noUseParentOptions /noPassOptionsToSubprojects /noGenMakeFile "
                   "/make \"make -n -f %makefile%\"");
  const auto own = tree.build("make -f %makefile%");
  EXPECT_EQ(own.rc, 0) << own.err;
  // make -n prints the recipe without running it, so A is missing from the log. X lies below A and
  // is logged, which shows that it did not inherit A's make command.
  EXPECT_EQ(readBytes(tree.log), "B\nX\ntop\n");
  EXPECT_TRUE(has(own.out, "make -n -f makefile.gnu\n")) << own.out;

  // A home that is no directory: 3, and nothing is run.
  fs::remove_all(tree.home("top"));
  const auto noHome = tree.build("make -f %makefile%");
  // The home is announced in the output before the change to it fails, and the build still
  // releases the lock.
  EXPECT_EQ(noHome.rc, 3);
  EXPECT_TRUE(has(noHome.err, line(12099, tree.home("top")))) << noHome.err;
  EXPECT_TRUE(has(noHome.out, line(12098, tree.home("top")) + line(12096))) << noHome.out;
  EXPECT_EQ(commandOutput(std::string(std::getenv("ORX_MODEL_CHILD")) + " trylock " + tree.top),
            "free\ndone\n");
}

TEST(BuildDriver, ATargetInUseStopsTheValidation) {
  BuildTree tree;
  const std::string target = tree.home("X") + "/prog";
  // OPEN_EXISTING does not create a file, so the target must be there first. Its content does not
  // matter.
  writeBytes(target, "");
  // Share mode 0 lets nobody else open the file while the handle lives, which is what makes the
  // target count as in use.
  HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto result = tree.build("make -f %makefile%");
  // Closed before the checks, so the handle is gone whatever they find.
  CloseHandle(held);
  EXPECT_EQ(result.rc, 18);
  EXPECT_TRUE(has(result.err, line(12094))) << result.err;
  // X is validated first, so the build ends before B is begun: no log exists and B's 12092 line is
  // missing.
  EXPECT_FALSE(fs::exists(tree.log));
  EXPECT_FALSE(has(result.out, line(12092, "B.pxp"))) << result.out;
  EXPECT_TRUE(result.out.ends_with(line(12091))) << result.out;
}

TEST(BuildDriver, RequestsThatAreNoProjects) {
  BuildTree tree;
  // Captured by hand because build() asks for the top project and nothing else.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  IPHBuildOptions options = IPHBuildOptionsMgr::null();
  EXPECT_EQ(IPHBuild(nullptr, "Build normal", options), 87);
  const std::string notProject = tree.root + "/t/notes.txt";
  // notes.txt does not exist either, yet it gives 87, while the absent none.pxp gives 31. A name
  // that is no project file is refused as a bad request before the file is looked for.
  EXPECT_EQ(IPHBuild(notProject.c_str(), "Build normal", options), 87);
  const std::string missing = tree.root + "/t/none.pxp";
  const int rc = IPHBuild(missing.c_str(), "Build normal", options);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 31);
  // Exact comparisons: each request adds one error line, in the order of the calls, and one
  // closing 12091 line to the output.
  EXPECT_EQ(err, line(12055) + line(12056, notProject) +
                     IPHMessageText(16414, missing.c_str()).str() + "\n");
  EXPECT_EQ(out, line(12091) + line(12091) + line(12091));
}

} // namespace
