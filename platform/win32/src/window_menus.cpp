// Menus: made by calls or loaded from MENU resources, and their queries.
#include "resource_file.h"
#include "window_state.h"

#include <cstring>
#include <map>

namespace {

// Keeps menus as lists of items in one process-wide table keyed by handle and answers the Win32
// menu calls from it. AppendMenuA and LoadMenuA fill the lists, the latter by walking a resource
// level by level. A pop-up is a menu of its own, which its parent's item names by handle; searches
// by command and destruction follow those handles down, while queries by position look at one
// level. The exported calls hold menus_lock while they work, and the functions ending in _locked
// need it held already.
struct Item {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU popup = nullptr;
};

// Not recursive, so code that holds it must not call an exported menu function. Pointers into the
// table are good only while it is held.
std::mutex menus_lock;
std::map<uintptr_t, std::vector<Item>> &menus() {
  static std::map<uintptr_t, std::vector<Item>> list;
  return list;
}

// Handles run 0x60001, 0x60003 and so on and are not given out again, so a stale one cannot name a
// newer menu.
HMENU new_menu_locked() {
  static uintptr_t next = 0x60001;
  uintptr_t handle = next;
  next += 2;
  // The lookup inserts an empty list, which is what makes the handle known to menu_locked.
  menus()[handle];
  return reinterpret_cast<HMENU>(handle);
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
  std::vector<Item> items = std::move(it->second);
  // Erased before the pop-ups are visited, so a menu reached a second time is already gone and the
  // recursion stops there.
  menus().erase(it);
  for (const Item &item : items)
    if (item.popup)
      destroy_locked(item.popup);
}

// The item named by ITEM: a position, or a command searched through the
// pop-ups as well.
const Item *find_locked(HMENU menu, UINT item, UINT flags) {
  std::vector<Item> *items = menu_locked(menu);
  if (!items)
    return nullptr;
  if (flags & MF_BYPOSITION)
    return item < items->size() ? &(*items)[item] : nullptr;
  for (const Item &entry : *items) {
    // A pop-up entry is only descended into; a search by command does not return the entry itself.
    if (entry.popup) {
      if (const Item *inner = find_locked(entry.popup, item, flags))
        return inner;
    } else if (entry.id == item && !(entry.flags & MF_SEPARATOR)) {
      return &entry;
    }
  }
  return nullptr;
}

constexpr WORD kResourceEnd = 0x0080;

// Reads the items of one level of a MENU resource from AT; false when the
// data ends too soon.
bool read_level_locked(const std::string &data, size_t &at, HMENU menu, int depth) {
  // Bounds the recursion that the data can cause; the top level is depth 0.
  if (depth > 32)
    return false;
  for (;;) {
    if (at + 2 > data.size())
      return false;
    const WORD flags = win32::res::le16(data, at);
    at += 2;
    Item item;
    item.flags = flags & ~(kResourceEnd | MF_POPUP);
    // Only a command carries an id word; a pop-up's text follows its flags directly. The words
    // 0x0080, 101, 'E', 'x', 0 read as the last item of a level, with id 101 and text "Ex".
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
      // The pop-up's items follow its text, so AT has to move past them before this level's next
      // item is read.
      if (!read_level_locked(data, at, item.popup, depth + 1))
        return false;
    } else if (item.id == 0 && item.text.empty() && (item.flags & ~MF_SEPARATOR) == 0) {
      // The end bit was stripped above, so a separator that closes its level is recognised too.
      item.flags |= MF_SEPARATOR;
    }
    menus()[reinterpret_cast<uintptr_t>(menu)].push_back(std::move(item));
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

extern "C" BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  std::lock_guard lock(menus_lock);
  std::vector<Item> *items = menu_locked(menu);
  if (!items)
    return FALSE;
  Item entry;
  entry.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                         MF_MENUBREAK | MF_SEPARATOR);
  if (flags & MF_POPUP) {
    entry.popup = reinterpret_cast<HMENU>(item);
    // An unknown pop-up is refused before anything is appended. The item keeps the handle alone,
    // so entries added to the pop-up later show through this menu.
    if (!menu_locked(entry.popup))
      return FALSE;
  } else {
    entry.id = static_cast<UINT>(item);
  }
  if (text && !(flags & MF_SEPARATOR))
    entry.text = text;
  menu_locked(menu)->push_back(std::move(entry));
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
  // The second word counts further header bytes: 0 puts the first item at byte 4. Data with
  // nothing from there on gives an empty menu, not an error.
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
  // One byte is kept for the terminator: with size 4, "Exit" is copied as "Exi" and 3 is returned.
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
  // The item count sits above the low byte: MF_POPUP (0x10) with 3 items gives 0x310. A pop-up
  // destroyed on its own leaves its handle in this item and counts as 0.
  return found->flags | (inner ? static_cast<UINT>(inner->size()) << 8 : 0);
}
