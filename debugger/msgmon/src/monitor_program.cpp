#include "monitor_program.hpp"

#include "iapp.hpp"
#include "idll.hpp"
#include "iexcept.hpp"
#include "main_frame.hpp"
#include "monitor_frame.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "orxdunf1.h"

#include <windows.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

int runMonitor() {
  ICurrentApplication &application = IApplication::current();
  // The class library's own texts (those of its standard dialogs) from the
  // file the user names; one that cannot be loaded leaves them in English.
  if (const char *file = get_prefixed_env("ZEBRESFILE")) {
    try {
      application.setResourceFile(file);
    } catch (IException &) {
      std::fprintf(
          stderr,
          "msgmon: cannot load the resource file %s: the standard dialogs stay in English\n", file);
    }
  }
  std::setlocale(LC_ALL, "");
  std::string name = resourceLibraryName(nullptr);
  HMODULE library = LoadLibraryA(name.c_str());
  if (!library) {
    name = resourceLibraryName("en_US");
    library = LoadLibraryA(name.c_str());
    if (!library)
      reportMissingResourceLibrary(name);
  }
  setResourceLibrary(library);
  try {
    application.setUserResourceLibrary((name + ".DLL").c_str());
  } catch (...) {
    reportMissingResourceLibrary(name);
  }
  loadMonitorSettings();
  auto frame = std::make_unique<MonitorMainFrame>(MonitorMainFrame::initialRectangle());
  frame->setFocus();
  frame->show();
  application.run();
  frame.reset();
  // Before the static objects of the help library go.
  resetHelpBinding();
  return 0;
}
