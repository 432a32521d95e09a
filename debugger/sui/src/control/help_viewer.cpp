// The tutorial: the help viewer started as a program of its own on the
// engine's tutorial file.
#include "control/session_parts.hpp"

#include "bindings/engine_tk.hpp"
#include "control/control_object.hpp"
#include "services/error_reporting.hpp"
#include "the_control_object.hpp"

#include <win32/command_line.h>
#include <windows.h>

#include <cstdlib>

namespace {

constexpr const char *kViewer = "NUVIEW.EXE";
constexpr int kViewerNotStarted = 16511;

// NAME's full path along the folder list FOLDERS (null: the default
// order), or empty.
std::string searched(const char *folders, const std::string &name) {
  char found[MAX_PATH] = {};
  const DWORD length = SearchPathA(folders, name.c_str(), nullptr, sizeof found, found, nullptr);
  if (length == 0 || length >= sizeof found)
    return {};
  return std::string(found, length);
}

} // namespace

int launchHelpViewer(DialogManager *) {
  std::string tutorial;
  {
    EngineTK engine(theControlObject->services());
    engine.tutorialFileName(tutorial);
  }
  // The viewer only along PATH: not from the working folder.
  const char *path = std::getenv("PATH");
  const std::string viewer = path != nullptr ? searched(path, kViewer) : std::string();
  if (viewer.empty() || tutorial.empty())
    return 1;
  const std::string tutorialPath = searched(std::getenv("HELP"), tutorial);
  if (tutorialPath.empty())
    return 1;
  std::string commandLine = win32::command_line_of({viewer, tutorialPath});
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 1;
  }
  if (theControlObject == nullptr || !theControlObject->isRequestPending())
    showErrorMessage(kViewerNotStarted, IWindow::desktopWindow(), false);
  return 0;
}
