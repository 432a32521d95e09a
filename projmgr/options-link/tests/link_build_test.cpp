// A real build whose Link action names ORXVLOPT: the engine's fill asks the
// library for the linker's parameters and the makefile script writes them.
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

using namespace orxvlopt;

namespace {

// Runs a whole build in a temporary folder and checks that the values of a link option block
// arrive in the generated makefile. The test writes a solution and a project, stores a block as
// the Link action's options, starts the build program through the shell and searches the makefile
// for the names. The shell helper merges error output into the text it returns, so a failed build
// can show its reason.
std::string shell(const std::string &folder, const std::string &command, int &status) {
  std::string out;
  FILE *pipe = ::popen(("cd '" + folder + "' && " + command + " 2>&1").c_str(), "r");
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    out.append(buffer, n);
  const int raw = ::pclose(pipe);
  // A command ended by a signal has no exit code and is reported as -1.
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// Covers the path from stored bytes to makefile text, and needs ORX_BIN_DIR to find the build
// program.
TEST(LinkBuild, TheMakefileCarriesTheBlocksOutputAndMapNames) {
  // mkdtemp writes the final name over the X characters, so the pattern has to be a modifiable
  // string.
  std::string pattern = (std::filesystem::temp_directory_path() / "orx.linkbuild_XXXXXX").string();
  const std::string root = ::mkdtemp(pattern.data());
  const std::string src = root + "/Src";
  std::filesystem::create_directories(root + "/Config");
  std::filesystem::create_directories(src);
  // The Link action runs echo, so no real linker is needed and its makefile line is easy to find.
  // Its optionsDll entry is what brings the library under test into the build.
  writeBytes(root + "/Config/link.slx", sectionKeyText(minimalSolution({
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
                                              {"program", "echo"},
                                              {"input", "OBJ"},
                                              {"output", "EXE"},
                                              {"optionsDll", "ORXVLOPT"},
                                              {"entryPoint", "link"}}},
                                        })));
  // Set before the project is opened, as the project names its solution file without a folder.
  setConfigPath(root + "/Config");
  const std::string project = root + "/p.pxp";
  writeBytes(project, sectionKeyText({{"ProjectInfo", {{"name", "Linked"}, {"type", "link.slx"}}},
                                      {"BuildInfo", {{"target", "prog"}, {"makefile", "link.mak"}}},
                                      {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
  writeBytes(root + "/p.PXO", "");
  writeBytes(src + "/a.c", "int main(void) { return 0; }\n");

  COBOL_OPTIONS block{};
  // Starting from the defaults gives a complete block; the null owner means there is no window
  // here.
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  std::strcpy(block.szOutFile, "prog");
  std::strcpy(block.szMapFile, "prog.map");
  std::strcpy(block.szLibraries, "pli.lib");
  IPHProject::Ptr opened = IPHProject::find(project.c_str());
  // Passed with its size, because the block is binary and full of NULs that would end a plain
  // string early.
  opened->setOptions("Link", IPHProject::fileScope, IString(&block, sizeof block));
  // Compile comes before Link, which takes the object file as its input.
  opened->setOptions("Build normal", IPHProject::projectScope,
                     "/action \"Compile\" /action \"Link\"");

  int status = -1;
  // Runs in the root folder because the project is given by a relative name.
  const std::string output = shell(root,
                                   std::string(std::getenv("ORX_BIN_DIR")) +
                                       "/qtrwbld1 /project p.pxp /make \"make -f %makefile%\"",
                                   status);
  // Stops here on failure, since the makefile checks would say nothing useful after a failed
  // build.
  ASSERT_EQ(status, 0) << output;
  std::ifstream in(src + "/link.mak");
  std::stringstream makefile;
  makefile << in.rdbuf();
  const std::string text = makefile.str();
  // Keeps the last line containing echo, so the checks below look at the link command and not at
  // the rest of the makefile.
  std::string linkLine;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("echo") != std::string::npos)
      linkLine = line;
  EXPECT_NE(linkLine.find("/OUT:prog"), std::string::npos) << text;
  EXPECT_NE(linkLine.find("/MAP:prog.map"), std::string::npos) << text;
  EXPECT_NE(linkLine.find("pli.lib"), std::string::npos) << text;
  // Expects exactly one line with both switches side by side, which also pins the single space
  // parameterString puts between them.
  EXPECT_EQ(shell(src, "grep -F -c '/OUT:prog /MAP:prog.map' link.mak", status), "1\n") << text;
  if (std::getenv("ORX_SHOW_MAKEFILE") != nullptr)
    std::printf("%s\n%s\n", output.c_str(), text.c_str());
  // Not reached when the ASSERT above fails, so the folder then stays on disk.
  std::filesystem::remove_all(root);
}

} // namespace
