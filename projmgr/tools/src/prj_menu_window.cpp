// Showing, refreshing, enabling and destroying a project menu: in the menu
// bar of the caller's frame window, or as the data-only list.
#include "menu_wrappers.hpp"
#include "ph_dynamic_resource_libraries.hpp"
#include "prjmenu.hpp"
#include "trw_trace.hpp"

#include <iaccel.hpp>
#include <iphtrace.hpp>
#include <iwindow.hpp>

#include <windows.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

using namespace prj;

namespace {
// The longest wait for a ServiceHandler's lock; after 15 seconds the operation gives up with an
// exception.
constexpr auto kLockWait = std::chrono::milliseconds(15000);

HMENU pulldownOfMenu(PPRJMENU menu) {
  return pulldownOf(frameMenu(menu->frameWindow, menu->menuBar), menu->menuId);
}

// The action accelerators: the frame's table as it was, plus two entries per
// action key.
int UpdateActionAccelKeys(PPRJMENU menu) {
  const char *scope = "UpdateActionAccelKeys(PPRJMENU)";
  IPHTrace trace(scope, 3, kComponent);
  try {
    IWindow *frame = IWindow::windowWithHandle(menu->frameWindow);
    if (frame == nullptr)
      return 0;
    // The table of the previous fill goes before the current one is read, so that its action
    // entries are not copied as if they were the frame's and then added again.
    delete static_cast<IAccelerator *>(menu->actionAccelTable);
    menu->actionAccelTable = nullptr;
    HACCEL saved = IAccelerator::current(frame);
    menu->savedAccelTable = saved;
    std::vector<ACCEL> entries;
    if (saved != nullptr) {
      // Called without a buffer, the function returns the number of entries; the second call
      // copies them. A frame table of 3 entries and 2 actions with keys give 3 + 2 * 2 = 7 entries
      // in the new table.
      entries.resize(static_cast<size_t>(std::max(CopyAcceleratorTableA(saved, nullptr, 0), 0)));
      CopyAcceleratorTableA(saved, entries.data(), static_cast<int>(entries.size()));
    }
    // The keys the language library's text 203 names before the character.
    const BYTE style = FVIRTKEY | FCONTROL | FSHIFT;
    for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next) {
      // An accel of 0 means the action has no key; entryText leaves the key out of the entry's
      // text by the same test.
      if (item->accel == 0)
        continue;
      entries.push_back({style, item->accel, item->menuId});
      entries.push_back({style, static_cast<WORD>(std::tolower(item->accel)), item->menuId});
    }
    HACCEL table = CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
    menu->actionAccelTable = new IAccelerator(table, frame);
    return 1;
  } catch (const IException &exception) {
    traceException(trace, scope, &exception, "While updating accelerator table.");
  } catch (...) {
    traceException(trace, scope, nullptr, "While updating accelerator table.");
  }
  return 0;
}

// Puts the frame's own table back in force.
int RestoreActionAccelKeys(PPRJMENU menu) {
  IPHTrace trace("RestoreActionAccelKeys(PPRJMENU)", 3, kComponent);
  // With neither a table of ours nor a saved one, no accelerators were ever put in place and there
  // is nothing to undo.
  if (menu->actionAccelTable == nullptr && menu->savedAccelTable == nullptr)
    return 0;
  delete static_cast<IAccelerator *>(menu->actionAccelTable);
  menu->actionAccelTable = nullptr;
  return 1;
}

IString entryText(const PRJMENU_ITEM &item) {
  IString text(item.actionTitle);
  if (item.accel != 0)
    text += phResourceLibraries().languageString(203) + IString(static_cast<char>(item.accel));
  return text;
}

// Fills the pulldown in a fixed order: the actions, a separator, the optional build entry and the
// return-to-project entry. CleanUpMenu finds these again by id, so an entry added here needs its
// counterpart there and, if it can be chosen, in enableMenu.
void populatePrjMenu(PPRJMENU menu, HMENU pulldown, unsigned long actionBaseId) {
  IPHTrace trace("populatePrjMenu(PPRJMENU,IMenuBar*,unsigned long,unsigned long)", 3, kComponent);
  // Used only when actionBaseId is 0: the entries are then inserted from the top, one below the
  // other. Otherwise they are appended after what the pulldown already holds.
  UINT position = 0;
  auto add = [&](UINT flags, UINT id, const char *text) {
    if (actionBaseId == 0)
      InsertMenuA(pulldown, position++, flags | MF_BYPOSITION, id, text);
    else
      AppendMenuA(pulldown, flags, id, text);
  };
  bool fileActions = false;
  for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next) {
    // One separator goes before the first item of scope 2. Scopes 1, 1, 2, 2 give two entries, the
    // separator and two more entries; later items of scope 2 add no further one.
    if (item->scope == 2 && !fileActions) {
      fileActions = true;
      // The two separators take the ids just after lastId, so loadPrjData must have run before.
      // They carry ids so that CleanUpMenu can delete them by command.
      add(MF_SEPARATOR, menu->lastId + 1u, nullptr);
    }
    add(MF_STRING, item->menuId, entryText(*item).data());
  }
  if (menu->items != nullptr)
    add(MF_SEPARATOR, menu->lastId + 2u, nullptr);
  const unsigned short base = baseId(*menu);
  if (phResourceLibraries().isBuildKenningEnabled())
    add(MF_STRING, base + 95u, phResourceLibraries().languageString(200).data());
  IString back;
  getReturnToProjectString(menu, back);
  add(MF_STRING, base + 96u, back.data());
}

void CleanUpMenu(PPRJMENU menu, HMENU pulldown) {
  IPHTrace trace("CleanUpMenu(PPRJMENU,IMenuBar*,unsigned long,unsigned long)", 3, kComponent);
  if (pulldown == nullptr)
    return;
  // A submenu of its own holds nothing but our entries and is emptied whole. Deleting position 0
  // moves the rest up, so the loop ends when the count reaches 0, or at once if the count fails
  // with -1.
  if (menu->ownSubmenu == 1) {
    while (GetMenuItemCount(pulldown) > 0)
      DeleteMenu(pulldown, 0, MF_BYPOSITION);
    return;
  }
  // In a pulldown shared with the frame only our own ids may go. They are worked out from lastId,
  // items and the base, so this must run before any of those is reset.
  DeleteMenu(pulldown, menu->lastId + 1u, MF_BYCOMMAND);
  for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next)
    DeleteMenu(pulldown, item->menuId, MF_BYCOMMAND);
  DeleteMenu(pulldown, menu->lastId + 2u, MF_BYCOMMAND);
  const unsigned short base = baseId(*menu);
  // The build entry may not have been added; DeleteMenu then fails without effect.
  DeleteMenu(pulldown, base + 95u, MF_BYCOMMAND);
  DeleteMenu(pulldown, base + 96u, MF_BYCOMMAND);
}

int enableMenu(PPRJMENU menu, bool enable) {
  IPHTrace trace("enableMenu(PPRJMENU,IMenuBar*,Boolean)", 3, kComponent);
  HMENU pulldown = pulldownOfMenu(menu);
  if (pulldown == nullptr)
    return 0;
  // Grayed entries stay visible but cannot be chosen. The separators are left out, as they cannot
  // be chosen anyway.
  const UINT state = enable ? MF_ENABLED : MF_GRAYED;
  for (PPRJMENU_ITEM item = menu->items; item != nullptr; item = item->next)
    EnableMenuItem(pulldown, item->menuId, state);
  const unsigned short base = baseId(*menu);
  if (phResourceLibraries().isBuildKenningEnabled())
    EnableMenuItem(pulldown, base + 95u, state);
  EnableMenuItem(pulldown, base + 96u, state);
  return 1;
}
} // namespace

// One per shown handle: serialises adding and erasing its entries.
class ServiceHandler {
public:
  explicit ServiceHandler(PPRJMENU menu) : menu_(menu) {}
  virtual ~ServiceHandler() = default;

  virtual int loadPrjDataAndUpdate() {
    IPHTrace trace("ServiceHandler::loadPrjDataAndUpdate()", 3, kComponent);
    // The list is loaded before the lock is taken; addPrjMenuItems locks only for the accelerators
    // and the menu entries. The mutex is not recursive, so a caller must not already hold it.
    loadPrjData(menu_);
    addPrjMenuItems();
    return 1;
  }

  virtual int addPrjMenuItems() {
    IPHTrace trace("ServiceHandler::addPrjMenuItems()", 3, kComponent);
    std::unique_lock lock(lock_, std::defer_lock);
    if (!lock.try_lock_for(kLockWait))
      ITHROW(IInvalidRequest("The project menu is busy."));
    // Looked up afresh at each fill, so no menu handle is kept between calls. Without a pulldown
    // nothing is added and the accelerators stay as they are.
    HMENU pulldown = pulldownOfMenu(menu_);
    if (pulldown == nullptr)
      return 0;
    UpdateActionAccelKeys(menu_);
    populatePrjMenu(menu_, pulldown, menu_->actionBaseId);
    return 1;
  }

  // Takes back only the accelerators; the entries themselves are removed by CleanUpMenu and the
  // items by freeItems. A lock that stays busy is traced and gives 0 instead of reaching the
  // caller.
  virtual int deletePrjData() {
    const char *scope = "ServiceHandler::deletePrjData()";
    IPHTrace trace(scope, 3, kComponent);
    try {
      std::unique_lock lock(lock_, std::defer_lock);
      if (!lock.try_lock_for(kLockWait))
        ITHROW(IInvalidRequest("The project menu is busy."));
      RestoreActionAccelKeys(menu_);
      return 1;
    } catch (const IException &exception) {
      traceException(trace, scope, &exception, "While deleting project data.");
    }
    return 0;
  }

private:
  std::timed_mutex lock_;
  PPRJMENU menu_;
};

namespace {
// Takes the entries out of the window (the refresh and the destruction).
void eraseEntries(PPRJMENU menu, const char *scope, IPHTrace &trace) {
  try {
    if (menu->serviceHandler != nullptr)
      menu->serviceHandler->deletePrjData();
    CleanUpMenu(menu, pulldownOfMenu(menu));
  } catch (const IException &exception) {
    traceException(trace, scope, &exception, "While erasing project menu.");
  } catch (...) {
    traceException(trace, scope, nullptr, "While erasing project menu.");
  }
}
} // namespace

extern "C" int PrjShowMenu(LHANDLE handle, char *title, unsigned short position) {
  const char *scope = "PrjShowMenu(LHANDLE,char*,USHORT)";
  IPHTrace trace(scope, 3, kComponent);
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  return guarded(
      trace, scope, kComponent,
      [&] {
        // A data-only handle just gets its list built; title and position are not used.
        if (menu->frameWindow == nullptr) {
          initPrjDataStructure(menu);
          return 1;
        }
        HMENU bar = frameMenu(menu->frameWindow, menu->menuBar);
        if (bar == nullptr)
          return 0;
        if (menu->ownSubmenu != 0) {
          HMENU actions = CreatePopupMenu();
          OrxSetMenuId(actions, menu->menuId);
          const int at = positionOf(bar, position);
          const char *text = title != nullptr ? title : "";
          // A negative result from positionOf puts the submenu at the end of the bar.
          if (at < 0)
            AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(actions), text);
          else
            InsertMenuA(bar, static_cast<UINT>(at), MF_POPUP | MF_BYPOSITION,
                        reinterpret_cast<UINT_PTR>(actions), text);
          // Zero tells populatePrjMenu to insert from the top of the new submenu.
          menu->actionBaseId = 0;
        } else {
          // Without a submenu of its own, position is not a place but the base of the ids. With
          // 500, baseId returns 500 and the built-in entries become 595 and 596.
          menu->lastId = menu->actionBaseId = position;
        }
        // A handle has at most one ServiceHandler, so showing it again replaces the former one.
        delete menu->serviceHandler;
        menu->serviceHandler = new ServiceHandler(menu);
        menu->serviceHandler->loadPrjDataAndUpdate();
        return 1;
      },
      nullptr, 1);
}

extern "C" PPRJMENU_ITEM PrjPopulateMenuData(LHANDLE handle) {
  IPHTrace trace("PrjPopulateMenuData(LHANDLE)", 3, kComponent);
  if (PrjShowMenu(handle, nullptr, 0) != 1)
    return nullptr;
  // The list still belongs to the handle and ends with its next refresh or its destruction.
  return record(handle)->items;
}

extern "C" int PrjRefreshActions(LHANDLE handle, char *fileFilter) {
  const char *scope = "PrjRefreshActions(LHANDLE,char*)";
  IPHTrace trace(scope, 3, kComponent);
  PPRJMENU menu = record(handle);
  if (menu == nullptr)
    return 0;
  return guarded(
      trace, scope, kComponent,
      [&] {
        if (menu->frameWindow != nullptr) {
          if (frameMenu(menu->frameWindow, menu->menuBar) == nullptr)
            return 0;
          // The old entries must leave the window while items and lastId still describe them,
          // because the lines below discard both.
          eraseEntries(menu, scope, trace);
        }
        freeItems(menu);
        // Numbering starts over from the base, so repeated refreshes do not let the ids grow.
        menu->lastId = baseId(*menu);
        trace.write("New file filter passed in => \"" +
                    IString(fileFilter != nullptr ? fileFilter : "") + "\"");
        // Stored before the list is rebuilt. The excluded actions are not touched and stay in
        // force across a refresh.
        copyField(menu->fileFilter, fileFilter);
        if (menu->frameWindow == nullptr)
          initPrjDataStructure(menu);
        else if (menu->serviceHandler != nullptr)
          menu->serviceHandler->loadPrjDataAndUpdate();
        return 1;
      },
      nullptr, 1);
}

extern "C" PPRJMENU_ITEM PrjRefreshData(LHANDLE handle, char *fileFilter) {
  IPHTrace trace("PrjRefreshData(LHANDLE,CHAR*)", 3, kComponent);
  if (PrjRefreshActions(handle, fileFilter) != 1)
    return nullptr;
  return record(handle)->items;
}

namespace {
int switchMenu(LHANDLE handle, bool enable, const char *scope) {
  IPHTrace trace(scope, 3, kComponent);
  PPRJMENU menu = record(handle);
  // Stays 0 for an unknown or data-only handle, a frame without a menu, a missing pulldown or an
  // exception.
  int result = 0;
  try {
    // A data-only handle has no menu to act on.
    if (menu != nullptr && menu->frameWindow != nullptr &&
        frameMenu(menu->frameWindow, menu->menuBar) != nullptr)
      result = enableMenu(menu, enable);
  } catch (const IException &exception) {
    traceException(trace, scope, &exception);
  } catch (...) {
    traceException(trace, scope, nullptr);
  }
  trace.write("return code = " + IString(result));
  return result;
}
} // namespace

extern "C" int PrjEnableMenu(LHANDLE handle) {
  return switchMenu(handle, true, "PrjEnableMenu(LHANDLE)");
}

extern "C" int PrjDisableMenu(LHANDLE handle) {
  return switchMenu(handle, false, "PrjDisableMenu(LHANDLE)");
}

extern "C" void PrjDestroyMenu(LHANDLE handle) {
  const char *scope = "PrjDestroyMenu(LHANDLE)";
  IPHTrace trace(scope, 3, kComponent);
  // The record is owned from here on, so it is deleted on every way out. Its raw lists and
  // handlers are not covered by that and are released one by one below.
  std::unique_ptr<PRJMENU> menu(record(handle));
  if (menu == nullptr)
    return;
  const bool wrapped =
      menu->frameWindow != nullptr && frameMenu(menu->frameWindow, menu->menuBar) != nullptr;
  // Comes first because it needs the service handler and the item list, both of which are released
  // afterwards.
  if (wrapped)
    eraseEntries(menu.get(), scope, trace);
  delete menu->serviceHandler;
  menu->serviceHandler = nullptr;
  delete static_cast<IAccelerator *>(menu->actionAccelTable);
  menu->actionAccelTable = nullptr;
  freeItems(menu.get());
  freeFilters(menu.get());
  // Only a submenu made for this handle is removed from the bar; a pulldown the frame provided
  // stays.
  if (wrapped && menu->ownSubmenu == 1)
    DeleteMenu(reinterpret_cast<HMENU>(menu->menuBar), menu->menuId, MF_BYCOMMAND);
}

extern "C" void PrjDestroyMenuData(LHANDLE handle) {
  IPHTrace trace("PrjDestroyMenuData(LHANDLE)", 3, kComponent);
  PrjDestroyMenu(handle);
}
