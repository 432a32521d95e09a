#include "phprep.hpp"

#include <iapp.hpp>
#include <iexcept.hpp>
#include <iphplat.hpp>
#include <iphsem.hpp>
#include <iphtrace.hpp>
#include <orxwenv.h>
#include <phobjw.hpp>

#include <win32/console.h>
#include <windows.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<DWORD> mainThread{0};
std::atomic<int> endingSignal{0};
// How long the manager's end waits for what its consoles run to stop.
constexpr DWORD kConsolesEndMs = 5000;

// A signal that ends the manager (a terminal's close, Ctrl+C, kill) ends its message loop, so
// that it ends as its last window ends it: its shared memory and named objects go with it.
BOOL WINAPI endManager(DWORD event) {
  endingSignal.store(event == CTRL_C_EVENT       ? SIGINT
                     : event == CTRL_BREAK_EVENT ? SIGQUIT
                     : event == CTRL_CLOSE_EVENT ? SIGHUP
                                                 : SIGTERM);
  PostThreadMessageA(mainThread.load(), WM_QUIT, 0, 0);
  return TRUE;
}

// The consoles of this manager's actions open the file of a compiler's
// message at its line when a person chooses the message: the program that
// does it is the one beside this one.
void chooseLinesWithTheEditor() {
  char self[4096];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0)
    return;
  std::string program(self, static_cast<size_t>(length));
  program = program.substr(0, program.rfind('/') + 1) + "orxgoto";
  if (::access(program.c_str(), X_OK) == 0)
    SetEnvironmentVariableA("ORX_CONSOLE_LINE_PROGRAM", program.c_str());
}

// The manager's own folder becomes the root; the programs it starts (the
// project guide) still begin where the person started it: PWD names that
// folder, as the shell gave it when it names this one, else as it is.
void keepTheStartFolder() {
  struct stat named {
  }, here{};
  const char *pwd = std::getenv("PWD");
  if (pwd != nullptr && pwd[0] == '/' && ::stat(pwd, &named) == 0 && ::stat(".", &here) == 0 &&
      named.st_dev == here.st_dev && named.st_ino == here.st_ino)
    return;
  char folder[4096];
  if (::getcwd(folder, sizeof folder) != nullptr)
    SetEnvironmentVariableA("PWD", folder);
}
// The language library SOLUTION_LANG_SUPPORT names (ORXWRENG without it), as the utilities
// form its name.
std::string wantedLanguageLibrary() {
  const char *value = readenv("SOLUTION_LANG_SUPPORT", "Plexhall");
  std::string code = value != nullptr ? value : "";
  if (const size_t semicolon = code.find(';'); semicolon != std::string::npos)
    code = code.substr(semicolon + 1);
  if (code.empty())
    code = "ENG";
  char name[64];
  std::snprintf(name, sizeof name, "ORXWR%3.40s", code.c_str());
  return name;
}
} // namespace

int main(int argc, char **argv) {
  mainThread.store(GetCurrentThreadId());
  SetConsoleCtrlHandler(endManager, TRUE); // before any other thread starts
  IPHTrace trace("main(int,char**)", 2, "");
  std::setlocale(LC_ALL, "");
  chooseLinesWithTheEditor();
  keepTheStartFolder();
  try {
    trace.traceExceptions();
    IApplication::current().setArgs(argc, argv);
    // Loaded by the name the language code gives, so that a missing one is named.
    const char *library = resourceFileName();
    IApplication::current().setUserResourceLibrary(
        *library != '\0' ? library : wantedLanguageLibrary().c_str());
  } catch (const IException &error) {
    IPHTrace("main(int,char**)", 1, "IPH3Main")
        .write("Initialisation of the user interface of the class library failed.");
    // Its texts are in the language library: without it only this line can tell why.
    std::fprintf(stderr, "phprep: %s\n", error.text() != nullptr ? error.text() : "");
    return 1;
  } catch (...) {
    IPHTrace("main(int,char**)", 1, "IPH3Main")
        .write("Initialisation of the user interface of the class library failed.");
    return 1;
  }
  const int result = phprep(argc, argv);
  if (result == 0) {
    IApplication::current().run();
    // Ended by a signal, the manager stops the builds and programs of its consoles as their
    // stop does; a console that shows how its program ended still closes on its key.
    OrxEndConsoles(endingSignal.load() != 0, kConsolesEndMs);
    // A signal ended the loop with the windows open (the object window, which the last close
    // destroys, is still there): they close as Close all projects closes them, and with no loop
    // running no dialog of theirs is open to refuse it.
    if (endingSignal.load() != 0 && hwndPHObject != nullptr)
      phprepState().objectWindow->closeEverything();
    phprepReleaseRequestArea();
    delete phprepState().objectWindow;
  }
  delete phprepState().activeRecord;
  delete phprepState().launchLock;
  // The exit status is phprep's result (255 for -1), but a shell's: 0 for a help request and
  // 2 for a refused command line, and a signal's as a shell tells it.
  if (const int signo = endingSignal.load(); signo != 0)
    return 128 + signo;
  return phprepState().commandLineStatus.value_or(result);
}
