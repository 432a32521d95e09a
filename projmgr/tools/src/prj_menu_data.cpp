// Showing, refreshing and destroying a project menu handle: the data-only
// list handed to the caller, and the record's release.
#include "ph_dynamic_resource_libraries.hpp"
#include "prjmenu.hpp"

#include <iphtrace.hpp>

#include <cstdlib>

using namespace prj;

namespace {
PPRJMENU_ITEM builtInItem(unsigned short id, const IString &text) {
  auto *item = static_cast<PPRJMENU_ITEM>(std::calloc(1, sizeof(PRJMENU_ITEM)));
  if (item == nullptr)
    ITHROW(IOutOfMemory("Error allocating a project menu item.", 0));
  item->menuId = id;
  item->accel = 1;
  copyField(item->actionName, text.data());
  copyField(item->actionTitle, text.data());
  return item;
}

void freeFilters(PPRJMENU menu) {
  PRJ_FILTER *node = menu->excludedActions;
  while (node != nullptr) {
    PRJ_FILTER *next = node->next;
    std::free(node);
    node = next;
  }
  menu->excludedActions = nullptr;
}
} // namespace

namespace prj {
void getReturnToProjectString(PPRJMENU menu, IString &text) {
  IPHTrace trace("getReturnToProjectString(PPRJMENU,IString&)", 3, kComponent);
  if (menu->projectTitle[0] != '\0') {
    text = menu->projectTitle;
    return;
  }
  const IString file(menu->projectFile);
  const unsigned backslash = file.lastIndexOf('\\');
  text = backslash == 0 ? file : file.subString(backslash + 1);
}

void initPrjDataStructure(PPRJMENU menu) {
  IPHTrace trace("initPrjDataStructure(PPRJMENU)", 3, kComponent);
  loadPrjData(menu);
  PPRJMENU_ITEM *link = &menu->items;
  while (*link != nullptr)
    link = &(*link)->next;
  const unsigned short base = baseId(*menu);
  if (phResourceLibraries().isBuildKenningEnabled()) {
    *link = builtInItem(static_cast<unsigned short>(base + 95),
                        phResourceLibraries().languageString(200));
    link = &(*link)->next;
  }
  IString back;
  getReturnToProjectString(menu, back);
  *link = builtInItem(static_cast<unsigned short>(base + 96), back);
}
} // namespace prj

extern "C" int PrjShowMenu(LHANDLE handle, char *title, unsigned short position) {
  const char *scope = "PrjShowMenu(LHANDLE,char*,USHORT)";
  IPHTrace trace(scope, 3, kComponent);
  (void)title;
  (void)position;
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  try {
    if (menu->frameWindow == nullptr) {
      initPrjDataStructure(menu);
      return 1;
    }
    trace.write("Menus in a window are not available.");
  } catch (const IException &exception) {
    traceException(trace, scope, &exception);
  } catch (...) {
    traceException(trace, scope, nullptr);
  }
  return 0;
}

extern "C" PPRJMENU_ITEM PrjPopulateMenuData(LHANDLE handle) {
  IPHTrace trace("PrjPopulateMenuData(LHANDLE)", 3, kComponent);
  if (PrjShowMenu(handle, nullptr, 0) != 1)
    return nullptr;
  return record(handle)->items;
}

extern "C" int PrjRefreshActions(LHANDLE handle, char *fileFilter) {
  const char *scope = "PrjRefreshActions(LHANDLE,char*)";
  IPHTrace trace(scope, 3, kComponent);
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  if (menu->frameWindow != nullptr) {
    trace.write("Menus in a window are not available.");
    return 0;
  }
  try {
    freeItems(menu);
    menu->lastId = baseId(*menu);
    trace.write("New file filter passed in => \"" +
                IString(fileFilter != nullptr ? fileFilter : "") + "\"");
    copyField(menu->fileFilter, fileFilter);
    initPrjDataStructure(menu);
  } catch (const IException &exception) {
    traceException(trace, scope, &exception);
  } catch (...) {
    traceException(trace, scope, nullptr);
  }
  return 1;
}

extern "C" PPRJMENU_ITEM PrjRefreshData(LHANDLE handle, char *fileFilter) {
  IPHTrace trace("PrjRefreshData(LHANDLE,CHAR*)", 3, kComponent);
  if (PrjRefreshActions(handle, fileFilter) != 1)
    return nullptr;
  return record(handle)->items;
}

extern "C" void PrjDestroyMenu(LHANDLE handle) {
  IPHTrace trace("PrjDestroyMenu(LHANDLE)", 3, kComponent);
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return;
  freeItems(menu);
  freeFilters(menu);
  delete menu;
}

extern "C" void PrjDestroyMenuData(LHANDLE handle) {
  IPHTrace trace("PrjDestroyMenuData(LHANDLE)", 3, kComponent);
  PrjDestroyMenu(handle);
}

extern "C" int PrjEnableMenu(LHANDLE handle) {
  IPHTrace trace("PrjEnableMenu(LHANDLE)", 3, kComponent);
  (void)handle;
  trace.write("return code = 0");
  return 0;
}

extern "C" int PrjDisableMenu(LHANDLE handle) {
  IPHTrace trace("PrjDisableMenu(LHANDLE)", 3, kComponent);
  (void)handle;
  trace.write("return code = 0");
  return 0;
}
