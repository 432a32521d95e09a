// The action list of a project menu: chosen from the solution's second
// project menu, joined across the two scopes and numbered.
#include "prjmenu.hpp"

#include <iph_menu_cfg.hpp>
#include <iph_solution.hpp>
#include <iph_tool.hpp>
#include <iphtrace.hpp>

#include <cstdlib>
#include <cstring>

using namespace prj;

namespace {
// The last id an action may take: the two separators must stay below the
// built-in ids (base + 95 and base + 96).
constexpr unsigned kMostActions = 92;

// Tells whether the exclusion list covers an action. An entry whose name is a single blank matches
// every action, so one such entry removes them all, while a null list excludes nothing.
bool AFilterableAction(PPRJ_FILTER filter, const char *name) {
  IPHTrace trace("AFilterableAction(PPRJ_FILTER,CHAR*)", 3, kComponent);
  for (; filter != nullptr; filter = filter->next)
    if (std::strcmp(filter->actionName, " ") == 0 || std::strcmp(filter->actionName, name) == 0)
      return true;
  return false;
}

// The link is read before the free because it lives in the block being released. A null chain is
// accepted.
void freeChain(PPRJMENU_ITEM item) {
  while (item != nullptr) {
    PPRJMENU_ITEM next = item->next;
    std::free(item);
    item = next;
  }
}

// Builds a chain of one scope's actions in the order of the menu configuration. Null means either
// no configuration or no action left after filtering; otherwise the caller owns the chain.
PPRJMENU_ITEM getScopedActions(PPRJMENU menu, bool projectScoped) {
  IPHTrace trace("getScopedActions(PPRJMENU,IPH_BOOL)", 3, kComponent);
  trace.write("ProjectScoped == " + IString(projectScoped ? 1 : 0));
  if (!menu->project || menu->project->solution() == nullptr ||
      menu->project->solution()->corvaneMenuCfg() == nullptr)
    return nullptr;
  PPRJMENU_ITEM head = nullptr;
  // Points at the field that receives the next item, at first head itself, so appending needs no
  // special case for an empty chain.
  PPRJMENU_ITEM *link = &head;
  const IString filter(menu->fileFilter);
  for (IPHTool *tool : menu->project->solution()->corvaneMenuCfg()->entries()) {
    const bool isProjectAction = tool->type() == IPHTool::projectTool;
    if (isProjectAction != projectScoped)
      continue;
    if (AFilterableAction(menu->excludedActions, tool->name().data()))
      continue;
    // Only file actions depend on the file filter; project actions are listed whatever it holds.
    if (!isProjectAction && !tool->supports(filter))
      continue;
    // Zeroed memory leaves next null, which ends the chain if no further item follows.
    auto *item = static_cast<PPRJMENU_ITEM>(std::calloc(1, sizeof(PRJMENU_ITEM)));
    if (item == nullptr) {
      // The throw leaves the function, so the items linked so far must be released first.
      freeChain(head);
      ITHROW(IOutOfMemory("Error allocating a project menu item.", 0));
    }
    // The item only refers to the tool and freeChain does not release it, so the tool must live as
    // long as the item is used.
    item->action = tool;
    copyField(item->actionName, tool->name().data());
    copyField(item->actionTitle, tool->title().data());
    copyField(item->helpCommand, tool->helpCmd().data());
    copyField(item->helpTopic, tool->topic().data());
    // PlhLaunchAction relies on these values: 2 lets an action run once for each file.
    item->scope = isProjectAction ? 1 : 2;
    item->accel = tool->accelerator() == ' ' ? 0 : static_cast<unsigned char>(tool->accelerator());
    *link = item;
    link = &item->next;
  }
  return head;
}

bool inActionList(PPRJMENU_ITEM item, PPRJMENU_ITEM list) {
  IPHTrace trace("inActionList(PPRJMENU_ITEM,PPRJMENU_ITEM)", 3, kComponent);
  for (; list != nullptr; list = list->next)
    if (std::strcmp(item->actionName, list->actionName) == 0)
      return true;
  return false;
}

// The project actions without those a file action of the same name
// replaces, then the file actions.
PPRJMENU_ITEM combineActions(PPRJMENU_ITEM projectActions, PPRJMENU_ITEM fileActions) {
  IPHTrace trace("combineActions(PPRJMENU_ITEM,PPRJMENU_ITEM)", 3, kComponent);
  PPRJMENU_ITEM head = nullptr;
  PPRJMENU_ITEM *link = &head;
  while (projectActions != nullptr) {
    PPRJMENU_ITEM next = projectActions->next;
    // With project actions Build and Make and file actions Make and Edit, the result is Build,
    // then the file action Make, then Edit. Both input chains are used up.
    if (inActionList(projectActions, fileActions)) {
      std::free(projectActions);
    } else {
      projectActions->next = nullptr;
      *link = projectActions;
      link = &projectActions->next;
    }
    projectActions = next;
  }
  *link = fileActions;
  // When no project action was kept, link still points at head, so this is the file chain itself,
  // or null if that is empty too.
  return head;
}

// Takes the last id in use and leaves the new last one there: from 100, three items get 101, 102
// and 103.
void assignIDs(PPRJMENU_ITEM item, unsigned short *lastId) {
  IPHTrace trace("assignIDs(PPRJMENU_ITEM,USHORT*)", 3, kComponent);
  for (; item != nullptr; item = item->next)
    item->menuId = ++*lastId;
}
} // namespace

namespace prj {
void freeItems(PPRJMENU menu) {
  freeChain(menu->items);
  menu->items = nullptr;
}

// Returns 1 when items were attached and 0 when there are none. The chain pointer is simply
// overwritten, so earlier items have to go through freeItems first.
int loadPrjData(PPRJMENU menu) {
  IPHTrace trace("loadPrjData(PPRJMENU)", 3, kComponent);
  PPRJMENU_ITEM projectActions = getScopedActions(menu, true);
  PPRJMENU_ITEM fileActions = nullptr;
  if (menu->fileFilter[0] != '\0') {
    try {
      fileActions = getScopedActions(menu, false);
    } catch (...) {
      // The menu does not hold this chain yet, so nobody else could free it after the rethrow.
      freeChain(projectActions);
      throw;
    }
  }
  PPRJMENU_ITEM chain = combineActions(projectActions, fileActions);
  if (chain == nullptr)
    return 0;
  // Actions past the last free id are left out rather than clash with the
  // built-in entries.
  unsigned count = 1;
  // The count equals the position of item. With 95 actions the loop stops at item 92 and frees the
  // last three; with exactly 92 there is no next item and nothing is cut.
  for (PPRJMENU_ITEM item = chain; item->next != nullptr; item = item->next, ++count)
    if (count == kMostActions) {
      trace.write("Too many actions; the rest are not listed.");
      freeChain(item->next);
      item->next = nullptr;
      break;
    }
  assignIDs(chain, &menu->lastId);
  menu->items = chain;
  return 1;
}
} // namespace prj
