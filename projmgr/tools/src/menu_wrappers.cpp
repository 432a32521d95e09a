// Reaching the menu bar and pulldowns of a caller's frame window.
#include "menu_wrappers.hpp"

// Looks up menus under a frame window: frameMenu returns a cached bar without testing the window
// again, pulldownOf searches nested levels depth first, and positionOf stays on one level.
HMENU frameMenu(HWND frame, HWND &menuBar) {
  if (menuBar != nullptr)
    return reinterpret_cast<HMENU>(menuBar);
  if (frame == nullptr || !IsWindow(frame))
    return nullptr;
  HMENU menu = GetMenu(frame);
  menuBar = reinterpret_cast<HWND>(menu);
  return menu;
}

HMENU pulldownOf(HMENU menu, UINT id) {
  if (menu == nullptr)
    return nullptr;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (sub == nullptr)
      continue;
    if (OrxGetMenuId(sub) == id)
      return sub;
    if (HMENU deeper = pulldownOf(sub, id))
      return deeper;
  }
  return nullptr;
}

int positionOf(HMENU menu, UINT id) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    // An entry that opens a pulldown is matched by the pulldown's own id, because GetMenuItemID
    // gives -1 for such entries.
    const UINT itemId = sub != nullptr ? OrxGetMenuId(sub) : GetMenuItemID(menu, i);
    if (itemId == id)
      return i;
  }
  return -1;
}
