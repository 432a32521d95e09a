#include "monitor_program.hpp"

#include "iapp.hpp"
#include "idll.hpp"
#include "main_frame.hpp"
#include "monitor_frame.hpp"
#include "monitor_startup.hpp"
#include "msg_shared.hpp"
#include "orxdunf1.h"

#include <windows.h>

#include <clocale>
#include <memory>
#include <string>

int runMonitor() {
  ICurrentApplication &application = IApplication::current();
  // The class library takes its resource-file override from the
  // environment itself; the monitor only reads the switch.
  (void)get_prefixed_env("ZEBRESFILE");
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
