// Menus: made by calls or loaded from MENU resources, and their queries.
#include "menu_window.h"
#include "resources/resource_file.h"
#include "windows/window_state.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Keeps menus as lists of items in one table keyed by handle; a pop-up is a menu of its own, and
// the item that opens it holds its handle. locate_locked is the shared search by position or
// command. SetMenu ties a bar to a window, OrxSetMenuBarPlaces records where its items lie, and
// OrxOpenMenuBarItemFrom opens the pull-downs there one after another. track runs the modal menu
// and turns the choice into a command. menus_lock guards all the tables and is let go before
// messages are sent or a menu runs.
struct Item {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU popup = nullptr;
};

// A plain mutex that its holder cannot lock again: functions ending in _locked expect it held,
// while exported ones may take it themselves and must not be called under it.
std::mutex menus_lock;
// std::map keeps a list in place while other menus come and go, so a pointer from menu_locked
// lasts until its own menu is destroyed; a pointer to an item lasts only until that list changes.
std::map<uintptr_t, std::vector<Item>> &menus() {
  static std::map<uintptr_t, std::vector<Item>> list;
  return list;
}

// Handles are odd numbers counted up from 0x60001 (then 0x60003, 0x60005) and not used again, so a
// destroyed menu's handle stays unknown. Indexing the table enters the empty list.
HMENU new_menu_locked() {
  static uintptr_t next = 0x60001;
  uintptr_t handle = next;
  next += 2;
  menus()[handle];
  return reinterpret_cast<HMENU>(handle);
}

// Ids of pop-up menus.
std::map<uintptr_t, UINT> &ids() {
  static std::map<uintptr_t, UINT> list;
  return list;
}

// Default items of menus, by command.
std::map<uintptr_t, UINT> &defaults() {
  static std::map<uintptr_t, UINT> list;
  return list;
}

// Menu bars of windows.
std::map<uintptr_t, HMENU> &bars() {
  static std::map<uintptr_t, HMENU> list;
  return list;
}

UINT id_of_locked(HMENU menu) {
  auto it = ids().find(reinterpret_cast<uintptr_t>(menu));
  return it == ids().end() ? 0 : it->second;
}

std::vector<Item> *menu_locked(HMENU menu) {
  auto it = menus().find(reinterpret_cast<uintptr_t>(menu));
  if (it == menus().end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return &it->second;
}

void destroy_locked(HMENU menu) {
  auto it = menus().find(reinterpret_cast<uintptr_t>(menu));
  if (it == menus().end())
    return;
  // The list is moved out and the menu's entries erased before its pop-ups are destroyed, so a
  // menu met again on the way down is no longer found and the recursion ends there.
  std::vector<Item> items = std::move(it->second);
  menus().erase(it);
  ids().erase(reinterpret_cast<uintptr_t>(menu));
  defaults().erase(reinterpret_cast<uintptr_t>(menu));
  for (const Item &item : items)
    if (item.popup)
      destroy_locked(item.popup);
}

// The item named by ITEM: a position, or a command (an item's or a
// pop-up's id) searched through the pop-ups as well. Sets the list holding it
// and its index.
bool locate_locked(HMENU menu, UINT item, UINT flags, std::vector<Item> **list, size_t *index) {
  std::vector<Item> *items = menu_locked(menu);
  if (!items)
    return false;
  // A position counts only in this menu's own list; pop-ups are not entered.
  if (flags & MF_BYPOSITION) {
    if (item >= items->size())
      return false;
    *list = items;
    *index = item;
    return true;
  }
  // Depth first in item order, a pop-up's own id before the items inside it, so of two equal ids
  // the earlier in that order wins. A pop-up without an id cannot match, as id_of_locked gives 0
  // for it and 0 is refused.
  for (size_t i = 0; i < items->size(); ++i) {
    const Item &entry = (*items)[i];
    const bool match = entry.popup
                           ? item != 0 && id_of_locked(entry.popup) == item
                           // A separator is found by a non-zero id it was given.
                           : entry.id == item && (item != 0 || !(entry.flags & MF_SEPARATOR));
    if (match) {
      *list = items;
      *index = i;
      return true;
    }
    if (entry.popup && locate_locked(entry.popup, item, flags, list, index))
      return true;
  }
  return false;
}

Item *find_locked(HMENU menu, UINT item, UINT flags) {
  std::vector<Item> *list = nullptr;
  size_t index = 0;
  return locate_locked(menu, item, flags, &list, &index) ? &(*list)[index] : nullptr;
}

// Marks the last item of a level in the resource. Win32 gives MF_HILITE the same value, so the bit
// is stripped before the flags are stored.
constexpr WORD kResourceEnd = 0x0080;

// Reads the items of one level of a MENU resource from AT; false when the
// data ends too soon.
bool read_level_locked(const std::string &data, size_t &at, HMENU menu, int depth) {
  if (depth > 32)
    return false;
  for (;;) {
    if (at + 2 > data.size())
      return false;
    // An item is a flags word, an id word unless it is a pop-up, then 16-bit characters up to a
    // zero; a pop-up's own level follows at once. All levels share at, so after the recursive call
    // it stands behind the pop-up's contents.
    const WORD flags = win32::res::le16(data, at);
    at += 2;
    Item item;
    item.flags = flags & ~(kResourceEnd | MF_POPUP);
    if (!(flags & MF_POPUP)) {
      if (at + 2 > data.size())
        return false;
      item.id = win32::res::le16(data, at);
      at += 2;
    }
    for (;;) {
      if (at + 2 > data.size())
        return false;
      const WORD c = win32::res::le16(data, at);
      at += 2;
      if (c == 0)
        break;
      item.text += c < 0x100 ? static_cast<char>(c) : '?';
    }
    if (flags & MF_POPUP) {
      item.flags |= MF_POPUP;
      item.popup = new_menu_locked();
      // "text<TAB>#N": the pop-up's id N.
      const size_t mark = item.text.rfind("\t#");
      // A text of File, a tab and #12 gives the id 12 and the text File. With no digits, or
      // anything else after the mark, the text is kept whole and the pop-up has no id.
      if (mark != std::string::npos && mark + 2 < item.text.size() &&
          item.text.find_first_not_of("0123456789", mark + 2) == std::string::npos) {
        ids()[reinterpret_cast<uintptr_t>(item.popup)] =
            static_cast<UINT>(std::stoul(item.text.substr(mark + 2)));
        item.text.resize(mark);
      }
      if (!read_level_locked(data, at, item.popup, depth + 1))
        return false;
    } else if (item.id == 0 && item.text.empty() && (item.flags & ~MF_SEPARATOR) == 0) {
      // An item with id 0, no text and no other flag counts as a separator even when the resource
      // does not flag it as one.
      item.flags |= MF_SEPARATOR;
    }
    menus()[reinterpret_cast<uintptr_t>(menu)].push_back(std::move(item));
    // Tested on the raw word, since the stored flags have lost the bit.
    if (flags & kResourceEnd)
      return true;
  }
}

} // namespace

extern "C" HMENU WINAPI CreateMenu(void) {
  std::lock_guard lock(menus_lock);
  return new_menu_locked();
}

extern "C" HMENU WINAPI CreatePopupMenu(void) { return CreateMenu(); }

extern "C" BOOL WINAPI DestroyMenu(HMENU menu) {
  std::lock_guard lock(menus_lock);
  if (!menu_locked(menu))
    return FALSE;
  destroy_locked(menu);
  return TRUE;
}

namespace {

// Under the lock: the item AppendMenuA and InsertMenuA add; false for a
// pop-up that does not exist.
bool make_entry_locked(UINT flags, UINT_PTR item, LPCSTR text, Item &entry) {
  // Only state and layout bits are stored; MF_BYPOSITION, which InsertMenuA passes in the same
  // word, is dropped.
  entry.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                         MF_MENUBREAK | MF_SEPARATOR);
  if (text && !(flags & MF_SEPARATOR))
    entry.text = text;
  if (!(flags & MF_POPUP)) {
    entry.id = static_cast<UINT>(item);
    return true;
  }
  // With MF_POPUP the item argument is the pop-up's handle, not an id, and it must be a menu in
  // the table.
  entry.popup = reinterpret_cast<HMENU>(item);
  return menu_locked(entry.popup) != nullptr;
}

} // namespace

extern "C" BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  Item entry;
  if (!items || !make_entry_locked(flags, item, text, entry))
    return FALSE;
  items->push_back(std::move(entry));
  return TRUE;
}

extern "C" HMENU WINAPI LoadMenuA(HINSTANCE module, LPCSTR name) {
  const auto *entry = win32::res::find(module, win32::res::kMenu, name);
  if (!entry)
    return nullptr;
  // A header of version and offset; then the items of the top level.
  if (entry->data.size() < 4 || win32::res::le16(entry->data, 0) != 0) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // The second word says how many further header bytes come before the first item; with 0 the
  // items start at byte 4. Data that ends there gives an empty menu, not a failure.
  size_t at = 4 + win32::res::le16(entry->data, 2);
  std::lock_guard lock(menus_lock);
  HMENU menu = new_menu_locked();
  if (at < entry->data.size() && !read_level_locked(entry->data, at, menu, 0)) {
    destroy_locked(menu);
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return menu;
}

extern "C" int WINAPI GetMenuItemCount(HMENU menu) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  return items ? static_cast<int>(items->size()) : -1;
}

extern "C" UINT WINAPI GetMenuItemID(HMENU menu, int position) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  if (!items || position < 0 || static_cast<size_t>(position) >= items->size())
    return static_cast<UINT>(-1);
  const Item &item = (*items)[static_cast<size_t>(position)];
  return item.popup ? static_cast<UINT>(-1) : item.id;
}

extern "C" HMENU WINAPI GetSubMenu(HMENU menu, int position) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  if (!items || position < 0 || static_cast<size_t>(position) >= items->size())
    return nullptr;
  return (*items)[static_cast<size_t>(position)].popup;
}

extern "C" int WINAPI GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
  std::lock_guard lock(menus_lock);
  const Item *found = find_locked(menu, item, flags);
  if (!found)
    return 0;
  if (!text || size <= 0)
    return static_cast<int>(found->text.size());
  // size counts the terminator: "Close" into 5 bytes copies Clos and answers 4.
  size_t n = std::min(found->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, found->text.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

extern "C" UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(menus_lock);
  const Item *found = find_locked(menu, item, flags);
  if (!found)
    return static_cast<UINT>(-1);
  if (!found->popup)
    return found->flags;
  std::vector<Item> *inner = menu_locked(found->popup);
  // A pop-up's item count goes above its flags: with 3 items and only MF_POPUP set, 0x300 | 0x10 =
  // 0x310.
  return found->flags | (inner ? static_cast<UINT>(inner->size()) << 8 : 0);
}

extern "C" BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  if (!items)
    return FALSE;
  const auto key = reinterpret_cast<uintptr_t>(menu);
  if (item == static_cast<UINT>(-1)) {
    defaults().erase(key);
    return TRUE;
  }
  // The default is kept as a command, not a position, so it still names the same item after others
  // are inserted before it. Pop-ups are refused, and a search by command covers this list only.
  UINT id = item;
  if (byPosition) {
    if (item >= items->size() || (*items)[item].popup) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    id = (*items)[item].id;
  } else {
    const auto found = std::find_if(items->begin(), items->end(), [item](const Item &entry) {
      return !entry.popup && entry.id == item && !(entry.flags & MF_SEPARATOR);
    });
    if (found == items->end()) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
  }
  defaults()[key] = id;
  return TRUE;
}

extern "C" UINT WINAPI GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  auto found = defaults().find(reinterpret_cast<uintptr_t>(menu));
  if (!items || found == defaults().end())
    return static_cast<UINT>(-1);
  if (!byPosition)
    return found->second;
  // The command is looked up again each time: if its item has gone since, this answers -1, though
  // a query by command still gives the stored id.
  for (size_t i = 0; i < items->size(); ++i)
    if (!(*items)[i].popup && (*items)[i].id == found->second)
      return static_cast<UINT>(i);
  return static_cast<UINT>(-1);
}

extern "C" UINT WINAPI OrxGetMenuId(HMENU menu) {
  std::lock_guard lock(menus_lock);
  return menu_locked(menu) ? id_of_locked(menu) : 0;
}

extern "C" BOOL WINAPI OrxSetMenuId(HMENU menu, UINT id) {
  std::lock_guard lock(menus_lock);
  if (!menu_locked(menu))
    return FALSE;
  ids()[reinterpret_cast<uintptr_t>(menu)] = id;
  return TRUE;
}

extern "C" BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item,
                                   LPCSTR text) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  Item entry;
  if (!items || !make_entry_locked(flags, item, text, entry))
    return FALSE;
  std::vector<Item> *list = items;
  size_t index = items->size();
  // By command the new item goes before the one found, which may sit in a pop-up's list instead of
  // this menu's. By position, a place past the end, such as -1, appends.
  if (!locate_locked(menu, position, flags & MF_BYPOSITION, &list, &index)) {
    if (!(flags & MF_BYPOSITION)) {
      SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
      return FALSE;
    }
    list = items;
    index = items->size();
  }
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
  return TRUE;
}

namespace {

BOOL remove_item(HMENU menu, UINT item, UINT flags, bool destroy) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *list = nullptr;
  size_t index = 0;
  if (!locate_locked(menu, item, flags, &list, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Read before the erase, which destroys the item. RemoveMenu leaves the pop-up alive for its
  // caller to use or destroy; DeleteMenu destroys it with its own pop-ups.
  const HMENU popup = (*list)[index].popup;
  list->erase(list->begin() + static_cast<std::ptrdiff_t>(index));
  if (destroy && popup)
    destroy_locked(popup);
  return TRUE;
}

// Sets the MASK bits of the item to VALUE; answers the old ones or -1.
UINT change_flags(HMENU menu, UINT item, UINT flags, UINT mask, UINT value) {
  std::lock_guard lock(menus_lock);
  Item *found = find_locked(menu, item, flags);
  if (!found)
    return static_cast<UINT>(-1);
  // Bits outside mask stay as they are: EnableMenuItem with MF_ENABLED, which is 0, clears
  // MF_GRAYED and MF_DISABLED and leaves a check mark alone.
  const UINT old = found->flags & mask;
  found->flags = (found->flags & ~mask) | (value & mask);
  return old;
}

} // namespace

extern "C" BOOL WINAPI RemoveMenu(HMENU menu, UINT item, UINT flags) {
  return remove_item(menu, item, flags, false);
}

extern "C" BOOL WINAPI DeleteMenu(HMENU menu, UINT item, UINT flags) {
  return remove_item(menu, item, flags, true);
}

extern "C" UINT WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  return change_flags(menu, item, enable & MF_BYPOSITION, MF_GRAYED | MF_DISABLED, enable);
}

extern "C" DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check) {
  return change_flags(menu, item, check & MF_BYPOSITION, MF_CHECKED, check);
}

extern "C" BOOL WINAPI HiliteMenuItem(HWND window, HMENU menu, UINT item, UINT hilite) {
  if (change_flags(menu, item, hilite & MF_BYPOSITION, MF_HILITE, hilite) ==
      static_cast<UINT>(-1)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Only the bar the window has now is redrawn; in another menu just the flag changes. The client
  // is repainted as well, for windows that draw their own bar as they paint.
  if (IsWindow(window) && GetMenu(window) == menu) {
    win32::window::paint_frame(window);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  return TRUE;
}

extern "C" BOOL WINAPI SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window))
    return FALSE;
  {
    std::lock_guard lock(menus_lock);
    if (menu && !menu_locked(menu))
      return FALSE;
    if (menu)
      bars()[reinterpret_cast<uintptr_t>(window)] = menu;
    else
      bars().erase(reinterpret_cast<uintptr_t>(window));
  }
  // A menu bar in the non-client area takes from the client.
  bool resized = false;
  SIZE client{};
  {
    using namespace win32::window;
    std::lock_guard lock(state().mutex);
    auto shown = find_window_locked(window);
    if (!shown)
      return FALSE;
    // The insets are read on both sides of the change to menuBar. Swapping one bar for another
    // leaves it true, so the two agree and no WM_SIZE goes out.
    const RECT before = frame_insets_locked(*shown);
    shown->menuBar = menu != nullptr;
    const RECT after = frame_insets_locked(*shown);
    // Before it is first shown (while it is made) nobody needs to hear.
    resized = before.top != after.top && shown->visible;
    client =
        SIZE{std::max<LONG>(0, shown->rect.right - shown->rect.left - after.left - after.right),
             std::max<LONG>(0, shown->rect.bottom - shown->rect.top - after.top - after.bottom)};
  }
  // Sent after both locks are let go, since the window procedure may call back into menu or window
  // functions.
  if (resized) {
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
    InvalidateRect(window, nullptr, TRUE);
  }
  win32::window::paint_frame(window);
  return TRUE;
}

extern "C" BOOL WINAPI DrawMenuBar(HWND window) {
  if (!IsWindow(window))
    return FALSE;
  // A window that draws its own frame draws its bar as it paints.
  bool ownFrame = false;
  {
    std::lock_guard lock(win32::window::state().mutex);
    auto found = win32::window::find_window_locked(window);
    ownFrame = found && found->windowClass && (found->windowClass->style & ORX_CS_OWNFRAME);
  }
  if (ownFrame)
    InvalidateRect(window, nullptr, FALSE);
  else
    win32::window::paint_frame(window);
  return TRUE;
}

extern "C" HMENU WINAPI GetMenu(HWND window) {
  if (!IsWindow(window))
    return nullptr;
  std::lock_guard lock(menus_lock);
  auto it = bars().find(reinterpret_cast<uintptr_t>(window));
  return it == bars().end() ? nullptr : it->second;
}

namespace {

// Places of the menu bars' items, in their windows' coordinates.
std::map<uintptr_t, std::vector<RECT>> &bar_places() {
  static std::map<uintptr_t, std::vector<RECT>> list;
  return list;
}

// The modal part of a menu the user opens, at X, Y on the screen; POSITION
// is the pop-up's place on its bar (0 for a pop-up menu); FIRST_HIGHLIGHTED
// as run_menu.
BOOL track(HMENU menu, UINT flags, HWND owner, int x, int y, int position,
           win32::window::MenuExit &exit, bool firstHighlighted = false) {
  int chosen = win32::window::run_menu(menu, owner, x, y, flags, position, exit, firstHighlighted);
  // With Left or Right the menu loop is not over: the caller either opens the next pull-down or
  // sends WM_EXITMENULOOP itself.
  if (exit == win32::window::MenuExit::Left || exit == win32::window::MenuExit::Right)
    return FALSE;
  SendMessageA(owner, WM_EXITMENULOOP, 0, 0);
  if (chosen <= 0)
    return FALSE;
  {
    // Looked up only now, because the menu may have changed while it was open or while the owner
    // handled WM_EXITMENULOOP.
    std::lock_guard lock(menus_lock);
    const Item *item = find_locked(menu, static_cast<UINT>(chosen), MF_BYCOMMAND);
    // A pop-up chosen itself stands for its default item, when it has one.
    if (item && item->popup && !(item->flags & (MF_GRAYED | MF_DISABLED))) {
      auto fallback = defaults().find(reinterpret_cast<uintptr_t>(item->popup));
      const Item *standIn = fallback == defaults().end()
                                ? nullptr
                                : find_locked(item->popup, fallback->second, MF_BYCOMMAND);
      // A pop-up with id 40 and default 41 is answered as 41. Without a default, or with one no
      // longer in the pop-up, nothing is chosen.
      if (!standIn || standIn->popup)
        return FALSE;
      chosen = static_cast<int>(standIn->id);
      item = standIn;
    }
    if (!item || item->popup || (item->flags & (MF_GRAYED | MF_DISABLED)))
      return FALSE;
  }
  // The command id itself is answered through BOOL, and nothing is posted.
  if (flags & TPM_RETURNCMD)
    return chosen;
  // Posted, so the owner's handler runs from a message loop and not inside this call.
  return PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
}

} // namespace

extern "C" BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner,
                                      const RECT *) {
  if (!IsWindow(owner) || GetMenuItemCount(menu) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
  win32::window::MenuExit exit;
  const BOOL result = track(menu, flags, owner, x, y, 0, exit);
  // A pop-up outside a bar has no neighbour to move to, so the exit message that track leaves out
  // is sent here.
  if (exit == win32::window::MenuExit::Left || exit == win32::window::MenuExit::Right)
    SendMessageA(owner, WM_EXITMENULOOP, 0, 0);
  return result;
}

extern "C" BOOL WINAPI OrxSetMenuBarPlaces(HWND window, const RECT *places, int count) {
  if (!IsWindow(window) || count < 0 || (count > 0 && !places)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(menus_lock);
  bar_places()[reinterpret_cast<uintptr_t>(window)].assign(places, places + count);
  return TRUE;
}

int win32::window::menu_bar_item_at(HWND window, POINT p) {
  std::lock_guard lock(menus_lock);
  auto it = bar_places().find(reinterpret_cast<uintptr_t>(window));
  if (it == bar_places().end())
    return -1;
  for (size_t i = 0; i < it->second.size(); ++i) {
    const RECT &r = it->second[i];
    // Right and bottom edges are outside, so neighbours do not both match: with items at 0 to 40
    // and 40 to 90, x = 40 hits the second.
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Where the pull-down of bar item POSITION of WINDOW opens, on the screen.
POINT pull_down_place(HWND window, int position) {
  // Stays the client's origin when no place is recorded for the item.
  POINT at{0, 0};
  {
    std::lock_guard lock(menus_lock);
    auto it = bar_places().find(reinterpret_cast<uintptr_t>(window));
    if (it != bar_places().end() && position >= 0 &&
        static_cast<size_t>(position) < it->second.size())
      at = POINT{it->second[static_cast<size_t>(position)].left,
                 it->second[static_cast<size_t>(position)].bottom};
  }
  ClientToScreen(window, &at);
  return at;
}

// The next enabled pull-down of BAR from POSITION in DIRECTION, or -1.
int next_pull_down(HMENU bar, int position, int direction) {
  const int count = GetMenuItemCount(bar);
  for (int tried = 1; tried < count; ++tried) {
    // In C++ % keeps the sign of its left side, so count is added before the second one: from 0
    // leftwards with 4 items, -1 % 4 = -1, then 3. The start itself is not tried, so a lone
    // pull-down gives -1.
    const int at = ((position + direction * tried) % count + count) % count;
    const UINT state = GetMenuState(bar, static_cast<UINT>(at), MF_BYPOSITION);
    if (GetSubMenu(bar, at) && !(state & (MF_GRAYED | MF_DISABLED)))
      return at;
  }
  return -1;
}

} // namespace

extern "C" BOOL WINAPI OrxOpenMenuBarItem(HWND window, int position) {
  return OrxOpenMenuBarItemFrom(window, position, FALSE);
}

extern "C" BOOL WINAPI OrxOpenMenuBarItemFrom(HWND window, int position, BOOL fromKeyboard) {
  HMENU bar = GetMenu(window);
  HMENU popup = bar ? GetSubMenu(bar, position) : nullptr;
  if (!popup) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // FALSE tells the window that the loop belongs to its bar; TrackPopupMenu sends TRUE.
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  // Left and right move along the bar; the open item is drawn highlighted.
  for (;;) {
    const POINT at = pull_down_place(window, position);
    win32::window::MenuExit exit;
    HiliteMenuItem(window, bar, static_cast<UINT>(position), MF_BYPOSITION | MF_HILITE);
    const BOOL result = track(popup, 0, window, at.x, at.y, position, exit, fromKeyboard);
    // A command may have closed the window or replaced its bar.
    if (GetMenu(window) == bar)
      HiliteMenuItem(window, bar, static_cast<UINT>(position), MF_BYPOSITION | MF_UNHILITE);
    if (exit != win32::window::MenuExit::Left && exit != win32::window::MenuExit::Right)
      return result;
    const int next = next_pull_down(bar, position, exit == win32::window::MenuExit::Left ? -1 : 1);
    // No other pull-down can open, so the loop ends here with the message that track left out for
    // Left and Right.
    if (next < 0) {
      SendMessageA(window, WM_EXITMENULOOP, 0, 0);
      return FALSE;
    }
    position = next;
    popup = GetSubMenu(bar, position);
    fromKeyboard = TRUE; // moved along the bar by Left or Right
  }
}
