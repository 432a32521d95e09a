// A real build: the build program runs the DezoViru program, whose makefile
// GNU make builds a C program with gcc.
#include "project_files.h"
#include "shell_command.h"
#include "test_support.h"

#include <iphmeam.hpp>
#include <iphmsg.hpp>
#include <iphprj.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A solution with a compile and a link action, and a project of three C
// files whose makefile is real.mak, in a folder with a dot in its name.
struct RealBuild : ::testing::Test {
  std::string root, src, project;

  RealBuild() {
    char pattern[] = "/tmp/orx.realbuild_XXXXXX";
    root = ::mkdtemp(pattern);
    src = root + "/Src";
    std::filesystem::create_directories(root + "/Config");
    std::filesystem::create_directories(src);
    writeBytes(root + "/Config/real.slx", sectionKeyText(minimalSolution({
                                              {"Types::C", {{"mask", "*.c"}}},
                                              {"Types::OBJ", {{"mask", "*.o"}}},
                                              {"Types::EXE", {{"mask", "*prog"}}},
                                              {"FileTools::Compile",
                                               {{"title", "Compile"},
                                                {"program", "gcc"},
                                                {"input", "C"},
                                                {"output", "OBJ"},
                                                {"parm", "-c %f -o %q%n.o"}}},
                                              {"FileTools::Link",
                                               {{"title", "Link"},
                                                {"program", "gcc"},
                                                {"input", "OBJ"},
                                                {"output", "EXE"},
                                                {"parm", "-o %o %a %z"},
                                                {"target", "%o"}}},
                                          })));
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
  for (const char *name : {"real.mak", "real.DEP", "real.$mm"})
    EXPECT_TRUE(std::filesystem::exists(src + "/" + name)) << name;
  struct stat info {};
  ASSERT_EQ(::stat((src + "/real.mak").c_str(), &info), 0);
  IPHMeam state(project.c_str());
  EXPECT_EQ(state.getTimestamp(), static_cast<uint32_t>(info.st_mtime));
  EXPECT_EQ(state.getActionSet().str(), "/action \"Compile\" /action \"Link\" ");
  const std::string files = state.getFileSet().str();
  for (const char *name : {"a.c", "b.c", "c.c"})
    EXPECT_NE(files.find(std::string("\\") + name + "\" "), std::string::npos) << files;

  // One source changed: its compile and the link, nothing else.
  std::filesystem::last_write_time(src + "/a.c", std::filesystem::file_time_type::clock::now() +
                                                     std::chrono::seconds(5));
  const std::vector<std::string> again = compilerLines(shellIn(src, "make -n -f real.mak").output);
  ASSERT_EQ(again.size(), 2u) << testing::PrintToString(again);
  EXPECT_EQ(again[0].rfind("gcc -c ./a.c -o ./a.o -MMD -MF ", 0), 0u) << again[0];
  EXPECT_EQ(again[1].rfind("gcc -o prog ", 0), 0u) << again[1];
  for (const char *object : {"./a.o", "./b.o", "./c.o"})
    EXPECT_NE(again[1].find(object), std::string::npos) << again[1];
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

} // namespace
