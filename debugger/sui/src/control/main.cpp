// dbgui: the debugger's window program.
#include "control/control_object.hpp"
#include "control/session_part_maker.hpp"
#include "services/error_reporting.hpp"
#include "services/session_services.hpp"
#include "services/ui_events.hpp"
#include "session/window_builders.hpp"

#include <iapp.hpp>
#include <iexcept.hpp>
#include <orxdunf1.h>
#include <windows.h>

#include <clocale>
#include <cstdio>
#include <memory>

int main(int argc, char **argv) {
  std::setlocale(LC_ALL, "");
  // The class library's own texts (those of its standard dialogs) from the
  // file the user names; one that cannot be loaded leaves them in English.
  if (const char *file = get_prefixed_env("ZEBRESFILE")) {
    try {
      IApplication::current().setResourceFile(file);
    } catch (IException &) {
      std::fprintf(
          stderr,
          "dbgui: cannot load the resource file %s: the standard dialogs stay in English\n", file);
    }
  }
  IApplication::current().setArgs(argc, argv);
  // Without a display the windows are not shown: a person at a terminal
  // reads there what each box and dialog says, also why the program ended.
  // On a display the terminal is the debugged program's: dbgui writes nothing
  // of its own there.
  const bool shown = OrxScreenPresent() != FALSE;
  OrxEchoModalText(shown ? FALSE : TRUE);
  SessionPartMaker &parts = programSessionParts();
  auto control = std::make_unique<ControlObjectWindow>(argc, argv, parts);
  installWindowBuilders(control->services());
  // Headless, a failed load has nobody to choose another program.
  control->endOnFailedLoad = shown ? 0 : 1;
  // Usage and a refused option end the program before the session starts.
  if (!programEndRequested())
    control->sendEvent(UIEV_START_SESSION, 0, 0);
  IApplication::current().run();
  // The windows that go with the processes below still ask the services:
  // they outlive the control object and answer as a session that has ended.
  const std::shared_ptr<SessionServices> services = control->sharedServices();
  control.reset();
  // The debuggee's processes and their windows go now, while the window
  // core of this thread is still there, not among the exit handlers.
  parts.destroyApplication();
  removeWindowBuilders();
  return programEndRequested() ? programEndCode() : 0;
}
