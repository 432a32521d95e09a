// The data-only list of a project menu handle, handed to the caller.
#include "ph_dynamic_resource_libraries.hpp"
#include "prjmenu.hpp"

#include <iphtrace.hpp>

#include <cstdlib>

using namespace prj;

namespace {
PPRJMENU_ITEM builtInItem(unsigned short id, const IString &text) {
  auto *item = static_cast<PPRJMENU_ITEM>(std::calloc(1, sizeof(PRJMENU_ITEM)));
  // Throws instead of returning null, so initPrjDataStructure can link the result without a test.
  if (item == nullptr)
    ITHROW(IOutOfMemory("Error allocating a project menu item.", 0));
  item->menuId = id;
  item->accel = 1;
  copyField(item->actionName, text.data());
  copyField(item->actionTitle, text.data());
  return item;
}

} // namespace

namespace prj {
void freeFilters(PPRJMENU menu) {
  PRJ_FILTER *node = menu->excludedActions;
  while (node != nullptr) {
    // The successor is read first, since the node's memory is gone after the free.
    PRJ_FILTER *next = node->next;
    std::free(node);
    node = next;
  }
  // Leaves an empty list behind, so a second call does nothing.
  menu->excludedActions = nullptr;
}

void getReturnToProjectString(PPRJMENU menu, IString &text) {
  IPHTrace trace("getReturnToProjectString(PPRJMENU,IString&)", 3, kComponent);
  if (menu->projectTitle[0] != '\0') {
    text = menu->projectTitle;
    return;
  }
  const IString file(menu->projectFile);
  const unsigned backslash = file.lastIndexOf('\\');
  // Positions count from 1 and 0 means not found. In C:\work\app.prj the last backslash is at 8,
  // so the text starts at 9 and is app.prj; a name without a backslash is used whole.
  text = backslash == 0 ? file : file.subString(backslash + 1);
}

void initPrjDataStructure(PPRJMENU menu) {
  IPHTrace trace("initPrjDataStructure(PPRJMENU)", 3, kComponent);
  loadPrjData(menu);
  PPRJMENU_ITEM *link = &menu->items;
  // The built-in entries go behind the loaded actions, or become the whole list when there are
  // none.
  while (*link != nullptr)
    link = &(*link)->next;
  // The offsets 95 and 96 must match those in populatePrjMenu, enableMenu and CleanUpMenu, so that
  // an entry has the same id in both kinds of menu.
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
