// Creating a project menu handle and its list of excluded actions.
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iphtrace.hpp>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace prj;

namespace {
IString quoted(const char *text) { return "\"" + IString(text != nullptr ? text : "") + "\""; }

bool fileExists(const char *name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

// Looks the project up by projectFile unless the menu already holds one, and keeps it in the menu.
// An empty name leaves projectTitle empty, in which case getReturnToProjectString falls back on
// the file name.
void fetchProjectTitle(PRJMENU &menu, IPHTrace &trace) {
  if (!menu.project)
    menu.project = IPHProject::find(IString(menu.projectFile));
  const IString &name = menu.project->name();
  if (!name.isEmpty()) {
    copyField(menu.projectTitle, name.data());
    // The field is traced rather than the name, so a title cut to 127 characters shows up as it
    // was stored.
    trace.write("Project Title => " + IString(menu.projectTitle));
  }
}

// Frees a menu that never became a handle. One filter node at most can hang on it then:
// finishCreation attaches the head just before releasing the menu, and appendFilter only works on
// finished handles.
struct MenuDeleter {
  void operator()(PRJMENU *menu) const {
    if (menu != nullptr)
      std::free(menu->excludedActions);
    delete menu;
  }
};
using MenuHold = std::unique_ptr<PRJMENU, MenuDeleter>;

// Steps common to both variants once the project file is known: the title,
// the ids, the filter and the head of the excluded actions.
LHANDLE finishCreation(MenuHold menu, IPHTrace &trace, HWND__ *frame, unsigned short menuId,
                       const char *fileFilter, int ownSubmenu, const char *actionName) {
  // The project is looked up by projectFile, so the callers must have filled that field before
  // they come here.
  fetchProjectTitle(*menu, trace);
  menu->menuId = menuId;
  // Numbering starts at menuId. PrjShowMenu replaces this start when the entries go into a
  // pulldown the frame already has.
  menu->lastId = menuId;
  menu->frameWindow = frame;
  menu->items = nullptr;
  trace.write("File filter passed in => " + quoted(fileFilter));
  copyField(menu->fileFilter, fileFilter);
  // Filter nodes come from calloc because freeFilters and MenuDeleter give them back with
  // std::free. If this fails, the return destroys the menu through its hold.
  auto *head = static_cast<PRJ_FILTER *>(std::calloc(1, sizeof(PRJ_FILTER)));
  if (head == nullptr)
    return nullptr;
  // A null or empty action name is stored as one space, so the list starts with a node whose text
  // is not empty.
  copyField(head->actionName, actionName != nullptr && *actionName != '\0' ? actionName : " ");
  trace.write("Action Name passed in => " + quoted(actionName));
  head->next = nullptr;
  menu->excludedActions = head;
  // Any non-zero flag becomes 1, for example 5 is stored as 1, because CleanUpMenu and
  // PrjDestroyMenu compare with exactly 1.
  menu->ownSubmenu = ownSubmenu != 0 ? 1 : 0;
  // From here the handle owns the record, until PrjDestroyMenu takes it back.
  return menu.release();
}

LHANDLE creationFailed(IPHTrace &trace) {
  trace.write("Error occured during project menu creation.");
  return nullptr;
}
} // namespace

extern "C" LHANDLE PrjCreateMenu(HWND__ *frame, unsigned short menuId, char *fileFilter,
                                 int ownSubmenu) {
  const char *scope = "PrjCreateMenu(HWND,USHORT,char*,BOOL)";
  IPHTrace trace(scope, 3, kComponent);
  const LHANDLE handle = guarded(trace, scope, kComponent, [&]() -> LHANDLE {
    MenuHold menu(new PRJMENU{});
    const IString project = environmentValue("IPH.PROJECT");
    if (project.isEmpty())
      return nullptr;
    if (!fileExists(project.data())) {
      trace.write("Project file passed in => " + quoted(project.data()) + " does not exist.");
      return nullptr;
    }
    trace.write("Project file passed in => " + quoted(project.data()));
    copyField(menu->projectFile, project.data());
    const IString action = environmentValue("IPH.ACTION");
    return finishCreation(std::move(menu), trace, frame, menuId, fileFilter, ownSubmenu,
                          action.data());
  });
  // The early null returns above end here too, so they leave the same closing line in the trace.
  return handle != nullptr ? handle : creationFailed(trace);
}

extern "C" LHANDLE PrjCreateTesselMenu(HWND__ *frame, unsigned short menuId, char *fileFilter,
                                       int ownSubmenu, PPRJENV_DATA data) {
  const char *scope = "PrjCreateTesselMenu(HWND,USHORT,char*,BOOL,PPRJENV_DATA)";
  IPHTrace trace(scope, 3, kComponent);
  // Tested before the guarded part, which reads the record's fields.
  if (data == nullptr)
    return creationFailed(trace);
  const LHANDLE handle = guarded(trace, scope, kComponent, [&]() -> LHANDLE {
    MenuHold menu(new PRJMENU{});
    // The record's texts need not be terminated: take at most their field.
    const IString project(data->projectFile,
                          static_cast<unsigned>(strnlen(data->projectFile, 127)));
    const IString action(data->actionName, static_cast<unsigned>(strnlen(data->actionName, 127)));
    trace.write("Project file passed in => " + quoted(project.data()));
    if (project.isEmpty() || !fileExists(project.data()))
      return nullptr;
    // The text has at most 127 characters, so it fits the 128-byte field with its terminator and
    // nothing is cut.
    copyField(menu->projectFile, project.data());
    // The editor on the default project has no project menu to offer.
    const IString defaultProject = environmentValue("IPH.DEFAULT_PRJ");
    // The paths are compared as text, so the variable has to spell the project just as the record
    // does.
    if (!defaultProject.isEmpty() && defaultProject == project) {
      trace.write("Project is the default project.");
      return nullptr;
    }
    return finishCreation(std::move(menu), trace, frame, menuId, fileFilter, ownSubmenu,
                          action.data());
  });
  return handle != nullptr ? handle : creationFailed(trace);
}

extern "C" LHANDLE PrjCreateMenuData(char *fileFilter) {
  IPHTrace trace("PrjCreateMenuData(CHAR*)", 3, kComponent);
  // Without a frame the handle is data-only and baseId yields the menu id 10, so the built-in
  // entries get 10 + 95 = 105 and 10 + 96 = 106.
  return PrjCreateMenu(nullptr, 10, fileFilter, 1);
}

namespace {
int appendFilter(LHANDLE handle, const char *actionName, IPHTrace &trace) {
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  auto *node = static_cast<PRJ_FILTER *>(std::calloc(1, sizeof(PRJ_FILTER)));
  if (node == nullptr)
    return 0;
  copyField(node->actionName, actionName);
  // Walks the links rather than the nodes, so an empty list needs no special case. The new node
  // goes last, and a name already in the list is simply added again.
  PRJ_FILTER **link = &menu->excludedActions;
  while (*link != nullptr)
    link = &(*link)->next;
  *link = node;
  trace.write("Filtering action => " + quoted(actionName));
  return 1;
}
} // namespace

extern "C" int PrjFilterAction(LHANDLE handle, char *actionName) {
  IPHTrace trace("PrjFilterAction(LHANDLE,char*)", 3, kComponent);
  return appendFilter(handle, actionName, trace);
}

extern "C" int PrjFilterDataAction(LHANDLE handle, char *actionName) {
  IPHTrace trace("PrjFilterDataAction(LHANDLE,CHAR*)", 3, kComponent);
  return appendFilter(handle, actionName, trace);
}
