// Whether an accelerator's command is enabled in the window's menu.
#include "accelerator_menu_state.h"

namespace win32::window {

namespace {

// The pop-up of MENU (searched depth first) that holds COMMAND, and its
// position in its parent; null when none does.
HMENU popup_holding(HMENU menu, UINT command, int &position) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    if (!sub)
      continue;
    const int items = GetMenuItemCount(sub);
    for (int j = 0; j < items; ++j)
      if (!GetSubMenu(sub, j) && GetMenuItemID(sub, j) == command) {
        position = i;
        return sub;
      }
    int inner = 0;
    if (HMENU deeper = popup_holding(sub, command, inner)) {
      position = inner;
      return deeper;
    }
  }
  return nullptr;
}

} // namespace

bool accelerator_command_enabled(HWND window, UINT command) {
  HMENU bar = GetMenu(window);
  if (!bar)
    return true;
  int position = 0;
  HMENU popup = popup_holding(bar, command, position);
  if (!popup)
    return true;
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
  const UINT state = GetMenuState(popup, command, MF_BYCOMMAND);
  return state == static_cast<UINT>(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

} // namespace win32::window
