// A real build: the build program runs the DezoViru program, whose makefile
// GNU make builds a C program with gcc.
#include "project_files.h"
#include "shell_command.h"
#include "test_support.h"

#include <dezoviru_meam.hpp>
#include <iph_project.hpp>
#include <iphmsg.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// A solution with a compile and a link action (its program named by its own
// name, as a Linux program has no extension), and a project of three C
// files whose makefile is real.mak, in a folder with a dot in its name.
struct RealBuild : ::testing::Test {
  std::string root, src, project;

  RealBuild() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orx.realbuild_XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    src = root + "/Src";
    std::filesystem::create_directories(root + "/Config");
    std::filesystem::create_directories(src);
    writeSolution("-c %f -o %q%n.o");
    setConfigPath(root + "/Config");
    project = root + "/p.pxp";
    writeBytes(project,
               sectionKeyText({{"ProjectInfo", {{"name", "Real"}, {"type", "real.slx"}}},
                               {"BuildInfo", {{"target", "prog"}, {"makefile", "real.mak"}}},
                               {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
    writeBytes(root + "/p.PXO", "");
    writeBytes(src + "/a.c", "int b(void);\nint c(void);\nint main(void) { return b() + c(); }\n");
    writeBytes(src + "/b.c", "#include <stdio.h>\nint b(void) { puts(\"built\"); return 0; }\n");
    writeBytes(src + "/c.c", "#include <stdio.h>\nint c(void) { puts(\"by make\"); return 0; }\n");
    IPHProject::find(project.c_str())
        ->setOptions("Build normal", IPHProject::projectScope,
                     "/action \"Compile\" /action \"Link\"");
  }
  ~RealBuild() override { std::filesystem::remove_all(root); }

  void writeSolution(const std::string &compileParameters,
                     const std::string &compiler = "gcc") const {
    writeBytes(root + "/Config/real.slx", sectionKeyText(minimalSolution({
                                              {"Types::C", {{"mask", "*.c"}}},
                                              {"Types::OBJ", {{"mask", "*.o"}}},
                                              {"Types::EXE", {{"mask", "prog"}}},
                                              {"FileTools::Compile",
                                               {{"title", "Compile"},
                                                {"program", compiler},
                                                {"input", "C"},
                                                {"output", "OBJ"},
                                                {"parm", compileParameters}}},
                                              {"FileTools::Link",
                                               {{"title", "Link"},
                                                {"program", "gcc"},
                                                {"input", "OBJ"},
                                                {"output", "EXE"},
                                                {"parm", "-o %o %a %z"},
                                                {"target", "%o"}}},
                                          })));
  }

  ShellOutcome build(const std::string &more = "") const {
    return shellIn(root, std::string(std::getenv("ORX_BIN_DIR")) +
                             "/qtrwbld1 /project p.pxp /make " + "\"make -f %makefile%\"" + more);
  }
};

TEST_F(RealBuild, MakeBuildsTheProgramThenOnlyWhatChanged) {
  const ShellOutcome first = build(" /genDepFile");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(shellIn(src, "./prog").output, "built\nby make\n");
  EXPECT_EQ(shellIn(src, "make -s -n -f real.mak").output, "");

  // Saved: the three files, the makefile's time stamp and the selection.
  for (const char *name : {"real.mak", "real.DEP", ".real.$mm"})
    EXPECT_TRUE(std::filesystem::exists(src + "/" + name)) << name;
  struct stat info {};
  ASSERT_EQ(::stat((src + "/real.mak").c_str(), &info), 0);
  IPHMeam state(project.c_str());
  EXPECT_EQ(state.getTimestamp(), static_cast<uint32_t>(info.st_mtime));
  EXPECT_EQ(state.getActionSet().str(), "/action \"Compile\" /action \"Link\" ");
  const std::string files = state.getFileSet().str();
  for (const char *name : {"a.c", "b.c", "c.c"})
    EXPECT_NE(files.find(std::string("/") + name + "\" "), std::string::npos) << files;
  EXPECT_EQ(files.find('\\'), std::string::npos) << "kept as Linux names them: " << files;

  // One source changed: its compile and the link, nothing else.
  std::filesystem::last_write_time(src + "/a.c", std::filesystem::file_time_type::clock::now() +
                                                     std::chrono::seconds(5));
  const std::vector<std::string> again = compilerLines(shellIn(src, "make -n -f real.mak").output);
  ASSERT_EQ(again.size(), 2u) << testing::PrintToString(again);
  EXPECT_EQ(again[0].rfind("gcc -c ./a.c -o ./a.o -MMD -MP -MF ", 0), 0u) << again[0];
  EXPECT_EQ(again[1].rfind("gcc -o prog ", 0), 0u) << again[1];
  for (const char *object : {"./a.o", "./b.o", "./c.o"})
    EXPECT_NE(again[1].find(object), std::string::npos) << again[1];
}

// A build with nothing new leaves the makefile generator out and make does
// nothing; each change of what the makefile is made from (a source's text
// among it) runs the generator again, make compiles what changed, and the
// builds after it are quiet again.
TEST_F(RealBuild, TheGeneratorRunsOnlyWhenWhatTheMakefileIsMadeFromChanged) {
  // Sources older than anything a build makes, so that a touched one is newer.
  for (const char *name : {"a.c", "b.c", "c.c"})
    std::filesystem::last_write_time(
        src + "/" + name, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(60));
  // The second build runs the generator too: the objects are new files of
  // the project's selection.
  ASSERT_EQ(build().status, 0);
  ASSERT_EQ(build().status, 0);
  const std::string generatorRuns = IPHMessageText(12097).str();
  const std::string upToDate = IPHMessageText(12101, "real.mak").str();
  const std::string makefile = src + "/real.mak";
  const auto compiles = [](const std::string &output, const std::string &source) {
    return output.find("gcc -c ./" + source + " ") != std::string::npos;
  };
  struct Case {
    const char *change;
    std::function<void()> make;
    bool generator;
    std::function<void(const std::string &output)> check;
  };
  const std::vector<Case> cases = {
      {"nothing", [] {}, false,
       [&](const std::string &output) { EXPECT_TRUE(compilerLines(output).empty()) << output; }},
      {"a touched source",
       [&] {
         std::filesystem::last_write_time(src + "/a.c",
                                          std::filesystem::file_time_type::clock::now());
       },
       true,
       [&](const std::string &output) {
         EXPECT_TRUE(compiles(output, "a.c")) << output;
         EXPECT_FALSE(compiles(output, "b.c")) << output;
       }},
      {"a new source", [&] { writeBytes(src + "/d.c", "int d(void) { return 4; }\n"); }, true,
       [&](const std::string &output) { EXPECT_TRUE(compiles(output, "d.c")) << output; }},
      {"a removed source", [&] { std::filesystem::remove(src + "/d.c"); }, true,
       [&](const std::string &) {
         EXPECT_EQ(readBytes(makefile).find("d.c"), std::string::npos) << readBytes(makefile);
       }},
      {"a changed solution", [&] { writeSolution("-c %f -o %q%n.o -DCHANGED"); }, true,
       [&](const std::string &) {
         EXPECT_NE(readBytes(makefile).find("-DCHANGED"), std::string::npos);
       }},
      {"a changed option",
       [&] {
         IPHProject::find(project.c_str())
             ->setOptions("Build normal", IPHProject::projectScope,
                          "/action \"Compile\" /action \"Link\" /genDepFile");
       },
       true,
       [&](const std::string &) {
         EXPECT_NE(readBytes(makefile).find("-include "), std::string::npos);
       }},
      {"a deleted makefile", [&] { std::filesystem::remove(makefile); }, true,
       [&](const std::string &output) {
         EXPECT_TRUE(std::filesystem::exists(makefile));
         EXPECT_TRUE(compilerLines(output).empty()) << output;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.change);
    c.make();
    const ShellOutcome run = build();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find(generatorRuns) != std::string::npos, c.generator) << run.output;
    EXPECT_EQ(run.output.find(upToDate) != std::string::npos, !c.generator) << run.output;
    c.check(run.output);
    EXPECT_EQ(shellIn(src, "./prog").output, "built\nby make\n");
    // Then nothing to do: one build more takes the new objects into the
    // selection, the next leaves the generator out.
    const ShellOutcome settle = build();
    ASSERT_EQ(settle.status, 0) << settle.output;
    EXPECT_TRUE(compilerLines(settle.output).empty()) << settle.output;
    const ShellOutcome quiet = build();
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    EXPECT_NE(quiet.output.find(upToDate), std::string::npos) << quiet.output;
    EXPECT_TRUE(compilerLines(quiet.output).empty()) << quiet.output;
  }
}

// The build program draws nothing: with nothing to do, neither the drawing
// library nor Qt is loaded into it.
TEST_F(RealBuild, ABuildWithNothingToDoLoadsNoDrawingLibrary) {
  ASSERT_EQ(build().status, 0);
  ASSERT_EQ(build().status, 0);
  const ShellOutcome run =
      shellIn(root, "LD_DEBUG=files " + std::string(std::getenv("ORX_BIN_DIR")) +
                        "/qtrwbld1 /project p.pxp /make \"make -f %makefile%\"");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(IPHMessageText(12101, "real.mak").str()), std::string::npos);
  EXPECT_NE(run.output.find("ORXWDLL1.so"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("libwin32gdi.so"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("libQt6"), std::string::npos) << run.output;
}

TEST_F(RealBuild, ACompileErrorEndsWithMakesCode) {
  writeBytes(src + "/a.c", "int main(void) { return undeclared; }\n");
  const ShellOutcome run = build();
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(IPHMessageText(12100, "2").str()), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(src + "/prog"));
}

TEST_F(RealBuild, WithoutItsOptionsFileTheBuildSaysWhichFileIsMissing) {
  std::filesystem::remove(root + "/p.PXO");
  const ShellOutcome run = build();
  EXPECT_NE(run.status, 0) << run.output;
  const IString missing = IPHMessageText(17405, (root + "/p.PXO").c_str(), project.c_str());
  EXPECT_NE(run.output.find(missing.str()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(IPHMessageText(17393, "31").str()), std::string::npos) << run.output;
  EXPECT_FALSE(std::filesystem::exists(src + "/prog"));
}

// The objects made after SINCE, by their names.
std::string objectsNewerThan(const std::string &folder, std::filesystem::file_time_type since) {
  std::vector<std::string> names;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".o" && entry.last_write_time() > since)
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string &name : names)
    text += name + " ";
  return text;
}

// A changed header has its includers compiled again, and them alone, with
// each compiler: gcc and clang tell the headers a compile read, a wrapper
// script tells nothing, and the build takes what the sources' includes name.
// a.c includes h1.h; b.c includes sub/h2.h, which includes h3.h beside it
// (a name that is not in the source's folder) and a system header; c.c
// includes nothing of the project.
struct HeaderBuild : RealBuild, ::testing::WithParamInterface<const char *> {};

TEST_P(HeaderBuild, AChangedHeaderRebuildsExactlyItsIncluders) {
  std::string compiler = GetParam();
  if (compiler == "wrapper") {
    compiler = root + "/bin/cc-wrap";
    std::filesystem::create_directories(root + "/bin");
    writeBytes(compiler, "#!/bin/sh\nexec gcc \"$@\"\n");
    std::filesystem::permissions(compiler, std::filesystem::perms::owner_all);
  }
  writeSolution("-c %f -o %q%n.o", compiler);
  std::filesystem::create_directories(src + "/sub");
  writeBytes(src + "/h1.h", "#define ONE 1\n");
  writeBytes(src + "/sub/h2.h", "#include <stddef.h>\n#  include \"h3.h\"\n");
  writeBytes(src + "/sub/h3.h", "#define THREE 3\n");
  writeBytes(src + "/a.c", "#include \"h1.h\"\nint b(void);\nint c(void);\n"
                           "int main(void) { return b() + c() + ONE - 1; }\n");
  writeBytes(src + "/b.c", "#include <stdio.h>\n#include \"sub/h2.h\"\n"
                           "int b(void) { puts(\"built\"); return THREE - 3; }\n");
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(120);
  for (const char *name : {"a.c", "b.c", "c.c", "h1.h", "sub/h2.h", "sub/h3.h"})
    std::filesystem::last_write_time(src + "/" + name, past);
  const ShellOutcome first = build(" /genDepFile");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(first.output.find(compiler + " -c "), std::string::npos) << first.output;
  ASSERT_EQ(shellIn(src, "./prog").output, "built\nby make\n");

  const struct {
    const char *header, *rebuilt;
  } rows[] = {{"h1.h", "a.o "}, {"sub/h3.h", "b.o "}, {"sub/h2.h", "b.o "}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.header);
    // What the build made (objects, the headers they read, the program)
    // is older than the header now.
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto &entry : std::filesystem::directory_iterator(src))
      if (entry.path().extension() == ".o" || entry.path().extension() == ".d" ||
          entry.path().filename() == "prog")
        std::filesystem::last_write_time(entry.path(), now - std::chrono::seconds(60));
    for (const char *header : {"h1.h", "sub/h2.h", "sub/h3.h"})
      std::filesystem::last_write_time(src + "/" + header, past);
    std::filesystem::last_write_time(src + "/" + row.header, now - std::chrono::seconds(30));
    const ShellOutcome run = build(" /genDepFile");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(objectsNewerThan(src, now - std::chrono::seconds(45)), row.rebuilt)
        << run.output << readBytes(src + "/real.mak") << readBytes(src + "/real.DEP");
    EXPECT_EQ(shellIn(src, "./prog").output, "built\nby make\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Compilers, HeaderBuild, ::testing::Values("gcc", "clang", "wrapper"),
                         [](const auto &info) { return std::string(info.param); });

// Whether process PID still runs (a zombie no parent reaps counts as ended).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line))
    return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

pid_t pidIn(const std::string &file) {
  std::ifstream in(file);
  long pid = 0;
  in >> pid;
  return static_cast<pid_t>(pid);
}

// A signal to the build alone, while make runs two recipes, ends make and the recipes too; the
// build says why it ended and ends as signalled.
TEST_F(RealBuild, ASignalToTheBuildEndsMakeAndWhatItRan) {
  writeBytes(src + "/slow.mak", "all: a b\na:\n\techo $$$$ > a.pid; exec sleep 60\n"
                                "b:\n\techo $$$$ > b.pid; exec sleep 60\n");
  const std::pair<int, const char *> signals[] = {
      {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto &[signo, name] : signals) {
    SCOPED_TRACE(name);
    std::filesystem::remove(src + "/a.pid");
    std::filesystem::remove(src + "/b.pid");
    const std::string program = std::string(std::getenv("ORX_BIN_DIR")) + "/qtrwbld1";
    const std::string log = root + "/build.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char *argv[] = {program.c_str(),        "/project", "p.pxp", "/make",
                          "make -j2 -f slow.mak", nullptr};
    pid_t build = 0;
    ASSERT_EQ(posix_spawn(&build, program.c_str(), &actions, nullptr,
                          const_cast<char *const *>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 600 && !(std::filesystem::exists(src + "/a.pid") &&
                                 std::filesystem::exists(src + "/b.pid"));
         ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const pid_t a = pidIn(src + "/a.pid"), b = pidIn(src + "/b.pid");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_EQ(::kill(build, signo), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(build, &status, 0), build);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signo);
    std::ifstream in(log);
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(output.find(IPHMessageText(12102, name).str()), std::string::npos) << output;
    for (int i = 0; i < 100 && (running(a) || running(b)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(running(a)) << "recipe a";
    EXPECT_FALSE(running(b)) << "recipe b";
    ::kill(a, SIGKILL);
    ::kill(b, SIGKILL);
  }
}

} // namespace
