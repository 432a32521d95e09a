// The build program: its command line, then IPHBuild.
#include "exit_code.h"

#include <iph_build.hpp>
#include <iph_build_options.hpp>

#include <iexcept.hpp>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <windows.h>

#include "outfile.hpp"

namespace {
// A signal outside make ends the build at once, with what it was writing removed; during make
// the build passes it on to make and what make started, and ends after them.
BOOL WINAPI stopBuild(DWORD event) {
  orx::remove_pending_outputs();
  static const char text[] = "qtrwbld1: the build was stopped by a signal.\n";
  (void)!::write(STDERR_FILENO, text, sizeof text - 1);
  ::_exit(128 + (event == CTRL_C_EVENT       ? SIGINT
                 : event == CTRL_BREAK_EVENT ? SIGQUIT
                 : event == CTRL_CLOSE_EVENT ? SIGHUP
                                             : SIGTERM));
}

constexpr const char *kUsage =
    "usage: qtrwbld1 /project <file> [/toolName <action>] [/make <command>] [build options]\n";
} // namespace

int main(int argc, char **argv) {
  SetConsoleCtrlHandler(stopBuild, TRUE); // before any other thread starts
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
