// The DezoViru program: its command line, then IPHDezoViru.
#include "exit_code.h"

#include <dezoviru_global.hpp>
#include <mmake_batch.hpp>
#include <mmake_options.hpp>

#include <iexcept.hpp>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <windows.h>

#include "outfile.hpp"

namespace {
// A signal ends the generator at once; the makefile it was writing is dropped and the old one
// stays, and the files it shares with the generator script go.
void removeUnfinishedFiles() {
  orx::remove_pending_outputs();
  _DEZOVIRU_GLOBAL &g = dezoviruGlobal;
  for (const char *name : {g.scriptRecordName, g.scriptMakefileName, g.scriptDependencyName})
    if (*name != '\0')
      ::unlink(name);
}

BOOL WINAPI stopGenerator(DWORD event) {
  removeUnfinishedFiles();
  static const char text[] = "orxwmak1: the makefile generator was stopped by a signal.\n";
  (void)!::write(STDERR_FILENO, text, sizeof text - 1);
  ::_exit(128 + (event == CTRL_C_EVENT       ? SIGINT
                 : event == CTRL_BREAK_EVENT ? SIGQUIT
                 : event == CTRL_CLOSE_EVENT ? SIGHUP
                                             : SIGTERM));
}

// The reader of an output (the makefile, or the messages) went away: the same end, without a
// word, as SIGPIPE's own.
void readerGone(int) {
  removeUnfinishedFiles();
  ::_exit(128 + SIGPIPE);
}

constexpr const char *kUsage =
    "usage: orxwmak1 [/project <file>] [/action <name>]... [/[no]genMakeFile] [/[no]genForce]\n"
    "                [/[no]genDepFile [<extension>]] [/genScript <script>] [/[no]prompt]\n"
    "                [/[no]display]\n";
} // namespace

int main(int argc, char **argv) {
  SetConsoleCtrlHandler(stopGenerator, TRUE); // before any other thread starts
  struct sigaction action {};
  action.sa_handler = readerGone;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  IString project;
  IPHMMakeOptions options = IPHMMakeOptionsMgr::null();
  IPH_BOOLEAN help = 0;
  try {
    IPHMMakeOptionsMgr::parseOptions(argc, argv, project, options, help);
  } catch (const IException &exception) {
    std::fprintf(stderr, "%s\n%s", exception.text() != nullptr ? exception.text() : "", kUsage);
    IPHMMakeOptionsMgr::freeOptions(options);
    return exitStatus(exception.errorId() != 0 ? static_cast<long>(exception.errorId()) : 87);
  }
  if (help) {
    std::fputs(kUsage, stdout);
    IPHMMakeOptionsMgr::freeOptions(options);
    return 0;
  }
  const int32_t rc = IPHDezoViru(project.data(), options);
  IPHMMakeOptionsMgr::freeOptions(options);
  return exitStatus(rc);
}
