// The build program: its command line, then IPHBuild.
#include "exit_code.h"

#include <iphbldopt.hpp>
#include <iphbuild.hpp>

#include <iexcept.hpp>

#include <cstdio>

int main(int argc, char **argv) {
  IString project, toolName;
  IPHBuildOptions options = IPHBuildOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  try {
    IPHBuildOptionsMgr::parseOptions(argc, argv, project, toolName, options, help);
  } catch (const IException &exception) {
    std::fprintf(stderr, "%s\n", exception.text() != nullptr ? exception.text() : "");
    IPHBuildOptionsMgr::freeOptions(options);
    return exitStatus(exception.errorId() != 0 ? static_cast<long>(exception.errorId()) : 87);
  }
  if (help) {
    std::puts("qtrwbld1 /project <file> [/toolName <action>] [/make <command>] [build options]");
    IPHBuildOptionsMgr::freeOptions(options);
    return 0;
  }
  const int rc = IPHBuild(project.length() != 0 ? project.data() : nullptr,
                          toolName.length() != 0 ? toolName.data() : nullptr, options);
  IPHBuildOptionsMgr::freeOptions(options);
  return exitStatus(rc);
}
