// Accelerator tables: made from entries or loaded from resources, and the
// translation of key messages into commands.
#include "accelerator_menu_state.h"
#include "resources/resource_file.h"
#include "windows/window_state.h"

#include <map>

using namespace win32::window;

namespace {

// Holds accelerator tables in a map from handle to entries, guarded by its own mutex. Tables come
// from a caller's array or from resource data, and both ways end in add_table.
// TranslateAcceleratorA copies a table, looks for the first entry matching the key message, and
// sends that entry's command to the window.
std::mutex tables_lock;
std::map<uintptr_t, std::vector<ACCEL>> &tables() {
  static std::map<uintptr_t, std::vector<ACCEL>> list;
  return list;
}

// Handles run 0x30001, 0x30003 and so on, and are not reused after a table is destroyed.
HACCEL add_table(std::vector<ACCEL> entries) {
  static uintptr_t next = 0x30001;
  std::lock_guard lock(tables_lock);
  uintptr_t handle = next;
  next += 2;
  tables()[handle] = std::move(entries);
  return reinterpret_cast<HACCEL>(handle);
}

// Hands out a copy, so the caller can walk the entries without the lock even if the table is
// destroyed meanwhile.
bool table_of(HACCEL handle, std::vector<ACCEL> &entries) {
  std::lock_guard lock(tables_lock);
  auto it = tables().find(reinterpret_cast<uintptr_t>(handle));
  if (it == tables().end()) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return false;
  }
  entries = it->second;
  return true;
}

bool matches(const ACCEL &entry, const MSG &message) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (entry.fVirt & FVIRTKEY) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
      return false;
    // Modifiers must agree exactly: an entry with only FCONTROL matches Ctrl+S but not
    // Ctrl+Shift+S.
    return message.wParam == entry.key && shift == ((entry.fVirt & FSHIFT) != 0) &&
           control == ((entry.fVirt & FCONTROL) != 0) && alt == ((entry.fVirt & FALT) != 0);
  }
  // A character entry matches the character, with Alt as given.
  if (message.message != WM_CHAR && message.message != WM_SYSCHAR)
    return false;
  // Shift and Control are not compared for a character entry.
  return message.wParam == entry.key && alt == ((entry.fVirt & FALT) != 0);
}

} // namespace

extern "C" HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add_table(std::vector<ACCEL>(entries, entries + count));
}

extern "C" BOOL WINAPI DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard lock(tables_lock);
  if (tables().erase(reinterpret_cast<uintptr_t>(table)) == 0) {
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" int WINAPI CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count) {
  std::vector<ACCEL> held;
  if (!table_of(table, held))
    return 0;
  // A null buffer asks for the table's size, whatever the count.
  if (!entries)
    return static_cast<int>(held.size());
  int n = std::min(count, static_cast<int>(held.size()));
  for (int i = 0; i < n; ++i)
    entries[i] = held[static_cast<size_t>(i)];
  // A negative count makes n negative, so the loop copies nothing and the answer becomes 0.
  return std::max(n, 0);
}

extern "C" HACCEL WINAPI LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
  const auto *entry = win32::res::find(module, win32::res::kAccelerator, name);
  if (!entry)
    return nullptr;
  // Eight bytes an entry: flags (0x80 on the last), key, command, padding.
  std::vector<ACCEL> entries;
  // An incomplete record at the end is ignored: 20 bytes give at most the entries at 0 and 8.
  for (size_t at = 0; at + 8 <= entry->data.size(); at += 8) {
    const uint16_t flags = win32::res::le16(entry->data, at);
    // The mask strips the end marker, so flags 0x89 are stored as 0x09 and end the loop below.
    entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7F), win32::res::le16(entry->data, at + 2),
                            win32::res::le16(entry->data, at + 4)});
    if (flags & 0x80)
      break;
  }
  if (entries.empty()) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return add_table(std::move(entries));
}

extern "C" int WINAPI TranslateAcceleratorA(HWND window, HACCEL table, LPMSG message) {
  if (!message || !window) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<ACCEL> entries;
  if (!table_of(table, entries))
    return 0;
  {
    // The lock ends with this block, so it is not held while SendMessageA runs the window
    // procedure.
    std::lock_guard lock(state().mutex);
    auto target = find_window_locked(window);
    if (!target || target->messageOnly)
      return 0;
  }
  // The first match decides, and later entries with the same key are not tried. The 1 in the high
  // word of wParam tells the window that the command came from an accelerator.
  for (const ACCEL &entry : entries) {
    if (!matches(entry, *message))
      continue;
    // A shortcut of a disabled menu item is taken and does nothing.
    if (win32::window::accelerator_command_enabled(window, entry.cmd))
      SendMessageA(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
    return 1;
  }
  return 0;
}
