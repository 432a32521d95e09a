// The exported solution-library functions, on the process's one object.
#include "orxwtrw.h"
#include "ph_dynamic_resource_libraries.hpp"
#include "trw_trace.hpp"

#include <iphtrace.hpp>

namespace {
// Forwards plain C calls to the object phResourceLibraries() returns. Two of the functions only
// pass on or ask for its state; the other two call an entry point of the solution library by name,
// and do so only while that object reports the feature as enabled. Exceptions from looking up or
// calling an entry are traced and end there.
constexpr const char *kComponent = "IPHCSTNF";

} // namespace

extern "C" void setSolutionSupport(char *solution) {
  IPHTrace trace("setSolutionSupport(char*)", 3, kComponent);
  // Only the traced text replaces null with an empty string; the call below gets the pointer as it
  // came.
  trace.write("Solution string => \"" + IString(solution != nullptr ? solution : "") + "\"");
  phResourceLibraries().setSolutionSupport(solution, true);
}

extern "C" int isBuildKenningEnabled() {
  IPHTrace trace("isBuildKenningEnabled()", 3, kComponent);
  return phResourceLibraries().isBuildKenningEnabled() ? 1 : 0;
}

extern "C" void showBuildKenning(char *projectFile, HWND__ *owner) {
  const char *scope = "showBuildKenning(char*,HWND)";
  IPHTrace trace(scope, 3, kComponent);
  PhDynamicResourceLibraries &libraries = phResourceLibraries();
  // Checked before solutionDLL() is used, whose result is dereferenced below.
  if (!libraries.isBuildKenningEnabled())
    return;
  try {
    // Looked up again in a second hold of the library, so that the call
    // keeps it loaded.
    IDynamicLinkLibrary copy(libraries.solutionDLL()->name().data());
    auto entry = reinterpret_cast<PhDynamicResourceLibraries::ShowEntry>(
        copy.procAddress("showBuildKenning"));
    entry(projectFile, owner);
  } catch (const IException &exception) {
    traceCaught(trace, scope, kComponent, &exception);
  } catch (...) {
    traceCaught(trace, scope, kComponent, nullptr);
  }
}

extern "C" void *getBuildKenningBuildOptions(char *projectFile) {
  const char *scope = "getBuildKenningBuildOptions(char*)";
  IPHTrace trace(scope, 3, kComponent);
  PhDynamicResourceLibraries &libraries = phResourceLibraries();
  if (!libraries.isBuildKenningEnabled())
    return nullptr;
  try {
    IDynamicLinkLibrary copy(libraries.solutionDLL()->name().data());
    auto entry = reinterpret_cast<PhDynamicResourceLibraries::OptionsEntry>(
        copy.procAddress("getBuildKenningBuildOptions"));
    // The call runs while copy still holds the library.
    return entry(projectFile);
  } catch (const IException &exception) {
    traceCaught(trace, scope, kComponent, &exception);
  } catch (...) {
    traceCaught(trace, scope, kComponent, nullptr);
  }
  // Reached only after an exception, so callers see the same null as when the feature is off.
  return nullptr;
}
