// Running the action, or the built-in command, behind a menu id.
#include "ph_dynamic_resource_libraries.hpp"
#include "prjmenu.hpp"

#include <iph_tool.hpp>
#include <iphfsys.hpp>
#include <iphmeta.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

using namespace prj;

namespace {
// Turns a menu id into a running tool or built-in command. PrjLaunchAction tests the two built-in
// ids first, then searches the menu's items here and passes the scope and tool found to
// PlhLaunchAction. That function runs a file action once for each file and a project action once.
// An id that matches nothing gives 0.
bool GetActionFromID(PPRJMENU menu, unsigned short id, unsigned char *scope, void **action) {
  IPHTrace trace("GetActionFromID(PPRJMENU,USHORT,UCHAR*,PVOID*)", 3, kComponent);
  for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next)
    if (item->menuId == id) {
      *scope = item->scope;
      *action = item->action;
      return true;
    }
  return false;
}

// Runs one action; a failed run reports itself and never changes the result.
int PlhLaunchAction(PPRJMENU menu, unsigned char scope, void *action, char **files) {
  const char *name = "PlhLaunchAction(PPRJMENU,UCHAR,PVOID,PCHAR*)";
  IPHTrace trace(name, 3, kComponent);
  auto *tool = static_cast<IPHTool *>(action);
  // An item without a tool has nothing to run and counts as done.
  if (tool == nullptr)
    return 1;
  const IString directory = menu->project->defaultDir();
  // FILES must end with a null pointer. A file action called with no array at all takes the
  // project path below and runs once without sources.
  if (scope == 2 && files != nullptr) {
    for (char **file = files; *file != nullptr; ++file) {
      trace.write("Launching file tool for the file => " + IString(*file));
      LIST_OF_SOURCE sources{1, 1, {{1, *file}}};
      // The try sits inside the loop so that one failing file does not stop the others: if the
      // second of three throws an IException, the third still runs.
      try {
        tool->run(menu->project, IString(*file), &sources, directory, IString());
      } catch (const IException &exception) {
        traceException(trace, name, &exception);
      }
    }
    return 1;
  }
  trace.write("Launching project.");
  try {
    // As a project action runs: without source files.
    LIST_OF_SOURCE noSources{0, 0, {{0, nullptr}}};
    tool->run(menu->project, IString(), &noSources, directory, IString());
  } catch (const IException &exception) {
    traceException(trace, name, &exception);
  }
  return 1;
}
} // namespace

namespace prj {
int returnToProject(const char *projectFile) {
  IPHTrace trace("returnToProject(char*)", 3, kComponent);
  IString program;
  // The helper reports success as 0, so any other value means the program was not found along
  // PATH.
  if (IphGetFullName(kIphProjectManagerProgram, program, const_cast<char *>("PATH")) != 0)
    return 0;
  trace.write("Starting Plexhall => " + program + " " + IString(projectFile));
  return IphStartProgram(IString(), program, IString(projectFile), 4, IString(), 0, 1, nullptr, 1,
                         0, 1) == 0
             ? 1
             : 0;
}
} // namespace prj

extern "C" int PrjLaunchAction(LHANDLE handle, unsigned short menuId, char **files) {
  const char *scope = "PrjLaunchAction(LHANDLE,USHORT,char**)";
  IPHTrace trace(scope, 3, kComponent);
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  // Stays 0 until PlhLaunchAction returns, so an exception that reaches the handlers below yields
  // 0.
  int result = 0;
  try {
    const unsigned short base = baseId(*menu);
    // With a base of 100 the built-in ids are 195 and 196. When Build Kenning is off, the first of
    // them goes through the ordinary item search instead.
    if (menuId == base + 95 && phResourceLibraries().isBuildKenningEnabled()) {
      showBuildKenning(menu->projectFile, menu->frameWindow);
      return 1;
    }
    if (menuId == base + 96)
      return returnToProject(menu->projectFile);
    unsigned char itemScope = 0;
    void *action = nullptr;
    if (!GetActionFromID(menu, menuId, &itemScope, &action))
      return 0;
    trace.write("Found tool for the action ID => " + IString(menuId));
    result = PlhLaunchAction(menu, itemScope, action, files);
  } catch (const IException &exception) {
    traceException(trace, scope, &exception, "While launching an action.");
  } catch (...) {
    traceException(trace, scope, nullptr, "While launching an action.");
  }
  return result;
}
