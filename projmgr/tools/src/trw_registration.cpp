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

const IPHTrwEntries entries{&kenningEnabled, &kenningOptions, &kenningShow, nullptr,
                            nullptr,         nullptr,         nullptr,      nullptr};

} // namespace

// The table this library registers (the tests install it again).
const IPHTrwEntries *orxwtrwEntries() { return &entries; }

namespace {
struct Registration {
  Registration() { iphRegisterTrwEntries(&entries); }
  ~Registration() { iphRegisterTrwEntries(nullptr); }
} registration;
} // namespace
