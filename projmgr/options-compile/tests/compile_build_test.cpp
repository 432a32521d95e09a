// A build whose Compile action names ORXVCOPT: the engine's fill asks the
// library which sources it takes, their objects and the compiler's parameters.
#include "ph_act_options_util.hpp"
#include "project_files.h"

#include <iph_project.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace orxvcopt;

namespace {

// Runs a whole build in a temporary folder and compares what the compiler was handed with the
// string PhActOptionsUtil makes from the same block.
TEST(CompileBuild, TheCompilerGetsTheNotebooksOptionsThroughItsResponseFile) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "orx.compilebuild_XXXXXX").string();
  // mkdtemp writes the folder's final name into the pattern, which is why the pattern is a
  // changeable string.
  const std::string root = ::mkdtemp(pattern.data());
  const std::string src = root + "/Src";
  std::filesystem::create_directories(root + "/Config");
  std::filesystem::create_directories(src);
  // The compiler stands in: it keeps what its response file says.
  const std::string compiler = root + "/compiler";
  const std::string received = root + "/received";
  // The script looks for an argument that begins with "@", takes the rest as a file name and
  // copies that file to "received". A second such argument would overwrite the first.
  writeBytes(compiler, "#!/bin/sh\nfor a; do case \"$a\" in @*) cat \"${a#@}\" > '" + received +
                           "';; esac; done\n");
  // Without the execute permission the build could not start the script as its compiler.
  std::filesystem::permissions(compiler, std::filesystem::perms::owner_all);
  writeBytes(root + "/Config/pli.slx", sectionKeyText(minimalSolution({
                                           {"Types::PLI", {{"mask", "*.pli"}}},
                                           {"Types::OBJ", {{"mask", "*.obj"}}},
                                           {"FileTools::Compile",
                                            {{"title", "Compile"},
                                             {"program", compiler},
                                             {"input", "PLI"},
                                             {"output", "OBJ"},
                                             {"optionsDll", "ORXVCOPT"},
                                             {"entryPoint", "compile"}}},
                                       })));
  // The project's type names pli.slx, which lies in this folder, so the path is set before the
  // project is opened.
  setConfigPath(root + "/Config");
  const std::string project = root + "/p.pxp";
  writeBytes(project, sectionKeyText({{"ProjectInfo", {{"name", "Pli"}, {"type", "pli.slx"}}},
                                      {"BuildInfo", {{"target", "A.obj"}, {"makefile", "pli.mak"}}},
                                      {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
  writeBytes(root + "/p.PXO", "");
  writeBytes(src + "/A.pli", "A: PROC; END;\n");

  COBOL_OPTIONS block{};
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  // Two fields must differ from their defaults: a block of defaults alone gives a string without
  // markers, and the comparison below relies on them.
  std::strcpy(block.szOptimize, "OPTIMIZE(2)");
  std::strcpy(block.szNot, "X'5F'");
  IPHProject::Ptr opened = IPHProject::find(project.c_str());
  // The block is stored as raw bytes with its length given, because it holds NULs at which a plain
  // C string would end.
  opened->setOptions("Compile", IPHProject::fileScope, IString(&block, sizeof block));
  opened->setOptions("Build normal", IPHProject::projectScope, "/action \"Compile\"");

  // The project is named relative to the folder, hence the cd. Error output joins the normal
  // output so that a failed build shows its messages in the assertion.
  const std::string command = "cd '" + root + "' && " + std::getenv("ORX_BIN_DIR") +
                              "/qtrwbld1 /project p.pxp /make \"make -f %makefile%\" 2>&1";
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  // The pipe is read to its end before pclose, so the build can't block on a full pipe or lose its
  // reader.
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  // The makefile is read before the status is checked, so a failure can print it beside the
  // output.
  std::ifstream in(src + "/pli.mak");
  std::stringstream makefile;
  makefile << in.rdbuf();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output << makefile.str();

  // The notebook's command line: the response file's text between its two
  // markers, the source's name in place of its source list.
  ASSERT_TRUE(loadResourceLibrary());
  PhActOptionsUtil util;
  util.bFileScope = 1;
  const std::string line = util.parameterString(block);
  const size_t open = line.find("\xFF\x02"), close = line.rfind("\xFF\x02");
  // Without markers both searches give npos, and with a single marker both give its place; either
  // way open is not less than close and the test stops.
  ASSERT_LT(open, close) << line;
  // The marker is two bytes long, so the text begins at open + 2 and its length is close - open -
  // 2.
  std::string expected = line.substr(open + 2, close - open - 2);
  const size_t list = expected.find("%a %z");
  ASSERT_NE(list, std::string::npos) << expected;
  // The list mark "%a %z" is five characters; the build has one source, so one path replaces it.
  expected.replace(list, 5, src + "/A.pli");
  // Checks the expected text itself, so that two strings lacking the options could not pass as
  // equal.
  for (const char *option : {"( ", "OPTIMIZE(2) ", "NOT(X'5F') "})
    EXPECT_NE(expected.find(option), std::string::npos) << expected;
  std::ifstream got(received, std::ios::binary);
  std::stringstream text;
  text << got.rdbuf();
  // The response file ends its one line with a newline, which the parameter string doesn't have.
  EXPECT_EQ(text.str(), expected + "\n") << makefile.str();
  std::filesystem::remove_all(root);
}

} // namespace
