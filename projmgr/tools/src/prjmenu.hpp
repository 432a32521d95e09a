// The record behind a project menu handle and the helpers of the Prj functions.
#pragma once

#include "orxwtrw.h"

#include <iph_project.hpp>

#include <iexcept.hpp>
#include <istring.hpp>

class IPHTrace;
class ServiceHandler;
class IAccelerator;

// One excluded action name.
struct PRJ_FILTER {
  char actionName[128];
  PRJ_FILTER *next;
};
typedef PRJ_FILTER *PPRJ_FILTER;

struct PRJMENU {
  unsigned short menuId = 0;
  unsigned short lastId = 0;
  unsigned short actionBaseId = 0;
  HWND__ *frameWindow = nullptr;
  HWND__ *menuBar = nullptr;
  ServiceHandler *serviceHandler = nullptr;
  int ownSubmenu = 0;
  char projectFile[128] = {};
  char projectTitle[128] = {};
  IPHProject::Ptr project;
  char fileFilter[512] = {};
  PRJMENU_ITEM *items = nullptr;
  PRJ_FILTER *excludedActions = nullptr;
  void *savedAccelTable = nullptr;
  void *actionAccelTable = nullptr;
};
typedef PRJMENU *PPRJMENU;

namespace prj {
constexpr const char *kComponent = "IPHPRJMN";

// Copies TEXT into the fixed field FIELD, cut to fit.
template <size_t N> void copyField(char (&field)[N], const char *text) {
  size_t i = 0;
  if (text != nullptr)
    for (; i + 1 < N && text[i] != '\0'; ++i)
      field[i] = text[i];
  field[i] = '\0';
}

// The base from which a menu's built-in ids are counted. A data-only list
// always counts from its menu id, so its built-in items and the launch agree.
inline unsigned short baseId(const PRJMENU &menu) {
  return menu.ownSubmenu != 0 || menu.frameWindow == nullptr ? menu.menuId : menu.actionBaseId;
}

// The usual lines for an exception caught at an export's boundary.
void traceException(IPHTrace &trace, const char *scope, const IException *exception,
                    const char *context = nullptr);

// A heap copy of TEXT for the caller (freed with PrjFreeMemory); null when
// memory ran out.
char *heapCopy(const IString &text);

// The value of a process environment variable; empty when not set.
IString environmentValue(const char *name);

// Builds, numbers and attaches the action list; 1 when it is not empty.
int loadPrjData(PPRJMENU menu);
// Releases the list and sets items to null.
void freeItems(PPRJMENU menu);
// The text of the return-to-project entry.
void getReturnToProjectString(PPRJMENU menu, IString &text);
// The data-only list: the actions and the built-in entries.
void initPrjDataStructure(PPRJMENU menu);
// Starts the project manager on PROJECTFILE; 1 when started.
int returnToProject(const char *projectFile);
// Releases the excluded-action list.
void freeFilters(PPRJMENU menu);
// The record of a handle, or null.
PPRJMENU record(LHANDLE handle);
} // namespace prj
