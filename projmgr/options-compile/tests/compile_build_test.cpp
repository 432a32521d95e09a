// A build whose Compile action names ORXVCOPT: the engine's fill asks the
// library which sources it takes, their objects and the compiler's parameters.
#include "ph_act_options_util.hpp"
#include "project_files.h"

#include <iphprj.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace orxvcopt;

namespace {

TEST(CompileBuild, TheFillTakesTheLibrarysParametersAndObjects) {
  char pattern[] = "/tmp/orx.compilebuild_XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  const std::string src = root + "/Src";
  std::filesystem::create_directories(root + "/Config");
  std::filesystem::create_directories(src);
  writeBytes(root + "/Config/pli.slx", sectionKeyText(minimalSolution({
                                           {"Types::PLI", {{"mask", "*.pli"}}},
                                           {"Types::OBJ", {{"mask", "*.obj"}}},
                                           {"FileTools::Compile",
                                            {{"title", "Compile"},
                                             {"program", "echo"},
                                             {"input", "PLI"},
                                             {"output", "OBJ"},
                                             {"optionsDll", "ORXVCOPT"},
                                             {"entryPoint", "compile"}}},
                                       })));
  setConfigPath(root + "/Config");
  const std::string project = root + "/p.pxp";
  writeBytes(project, sectionKeyText({{"ProjectInfo", {{"name", "Pli"}, {"type", "pli.slx"}}},
                                      {"BuildInfo", {{"target", "A.obj"}, {"makefile", "pli.mak"}}},
                                      {"LocationInfo", {{"defaultDir", src}, {"dirs", src}}}}));
  writeBytes(root + "/p.PXO", "");
  writeBytes(src + "/A.pli", "A: PROC; END;\n");

  COBOL_OPTIONS block{};
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  std::strcpy(block.szOptimize, "OPTIMIZE(2)");
  IPHProject::Ptr opened = IPHProject::find(project.c_str());
  opened->setOptions("Compile", IPHProject::fileScope, IString(&block, sizeof block));
  opened->setOptions("Build normal", IPHProject::projectScope, "/action \"Compile\"");

  const std::string command = "cd '" + root + "' && " + std::getenv("ORX_BIN_DIR") +
                              "/qtrwbld1 /project p.pxp /make \"make -f %makefile%\" 2>&1";
  std::string output;
  FILE *pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  (void)status; // the makefile's inline response file is for the target's make, not GNU make
  std::ifstream in(src + "/pli.mak");
  std::stringstream makefile;
  makefile << in.rdbuf();
  const std::string text = makefile.str();
  // The object the library named is the source's target; the options sit in
  // the response file behind "@", the source's name in front of them.
  EXPECT_NE(text.find("./A.obj: " + src + "/A.pli"), std::string::npos) << text;
  EXPECT_NE(text.find("\techo @<<\n\t " + src + "/A.pli ( OPTIMIZE(2) \n\t<<"), std::string::npos)
      << text;
  std::filesystem::remove_all(root);
}

} // namespace
