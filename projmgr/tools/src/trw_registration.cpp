// The process's resource-library object and the entries this library gives
// the project manager library. The object is made on first use, not while
// the library loads: its trace would attach the process to the trace memory
// before the program has set up its environment.
#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"

#include "trw_entries.hpp"

#include <iphtrwreg.hpp>

PhDynamicResourceLibraries &phResourceLibraries() {
  static PhDynamicResourceLibraries libraries;
  return libraries;
}

namespace {
IPH_BOOLEAN kenningEnabled() { return isBuildKenningEnabled() != 0 ? 1 : 0; }
char *kenningOptions(char *projectName) {
  return static_cast<char *>(getBuildKenningBuildOptions(projectName));
}
void kenningShow(const char *projectFile, IPH_HANDLE owner) {
  showBuildKenning(const_cast<char *>(projectFile), static_cast<HWND__ *>(owner));
}

void productInformation(const char *, const char *, const char *, int startUp, IPH_HANDLE owner) {
  ProductInformation(nullptr, nullptr, nullptr, static_cast<short>(startUp),
                     static_cast<HWND__ *>(owner));
}

IPH_HANDLE helpCreate(IPH_HANDLE frame, IPH_ULONG menuId, int ownSubmenu, char *title) {
  return HelpCreateMenu(static_cast<HWND__ *>(frame), menuId, ownSubmenu, title);
}
void helpShow(IPH_HANDLE menu, IPH_ULONG firstId, IPH_ULONG secondId) {
  HelpShowMenu(menu, firstId, secondId);
}
void helpDestroy(IPH_HANDLE menu) { HelpDestroyMenu(menu); }
IPH_BOOLEAN helpLaunch(IPH_HANDLE menu, IPH_ULONG command) {
  return LaunchHelp(menu, command) != 0 ? 1 : 0;
}

const IPHTrwEntries entries{&kenningEnabled, &kenningOptions, &kenningShow, &productInformation,
                            &helpCreate,     &helpShow,       &helpDestroy, &helpLaunch};

} // namespace

// The table this library registers (the tests install it again).
const IPHTrwEntries *orxwtrwEntries() { return &entries; }

namespace {
struct Registration {
  Registration() { iphRegisterTrwEntries(&entries); }
  ~Registration() { iphRegisterTrwEntries(nullptr); }
} registration;
} // namespace
