// The build program: its command line, then IPHBuild.
#include "exit_code.h"

#include <iphbldopt.hpp>
#include <iphbuild.hpp>

#include <iexcept.hpp>

#include <cstdio>
#include <cstring>

namespace {
constexpr const char *kUsage =
    "usage: qtrwbld1 /project <file> [/toolName <action>] [/make <command>] [build options]\n";
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  IString project, toolName;
  IPHBuildOptions options = IPHBuildOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  try {
    IPHBuildOptionsMgr::parseOptions(argc, argv, project, toolName, options, help);
  } catch (const IException &exception) {
    std::fprintf(stderr, "%s\n%s", exception.text() != nullptr ? exception.text() : "", kUsage);
    IPHBuildOptionsMgr::freeOptions(options);
    return exitStatus(exception.errorId() != 0 ? static_cast<long>(exception.errorId()) : 87);
  }
  if (help) {
    std::fputs(kUsage, stdout);
    IPHBuildOptionsMgr::freeOptions(options);
    return 0;
  }
  if (project.length() == 0)
    std::fputs(kUsage, stderr);
  const int rc = IPHBuild(project.length() != 0 ? project.data() : nullptr,
                          toolName.length() != 0 ? toolName.data() : nullptr, options);
  IPHBuildOptionsMgr::freeOptions(options);
  return exitStatus(rc);
}
