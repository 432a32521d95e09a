// Window properties: named values a window carries.
#include "win32/window_controls.h"

#include <cctype>
#include <map>
#include <mutex>
#include <string>

namespace {

// Holds the values in one process-wide map, keyed by window and name and guarded by a single
// mutex. Setting, reading and removing build the key the same way, so a value set under one
// spelling is found under another that differs only in case.
std::mutex props_lock;
std::map<std::pair<HWND, std::string>, HANDLE> &props() {
  static std::map<std::pair<HWND, std::string>, HANDLE> list;
  return list;
}

// Names compare without case; an atom is its number.
std::string prop_key(LPCSTR name) {
  const auto number = reinterpret_cast<uintptr_t>(name);
  // A value below 0x10000 is an atom and not an address, so it must not be read as a string; atom
  // 49152 becomes "#49152".
  if (number < 0x10000)
    return "#" + std::to_string(number);
  std::string key;
  for (const char *p = name; *p; ++p)
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return key;
}

} // namespace

extern "C" BOOL WINAPI SetPropA(HWND window, LPCSTR name, HANDLE value) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(props_lock);
  // Setting a name again replaces its value.
  props()[{window, prop_key(name)}] = value;
  return TRUE;
}

extern "C" HANDLE WINAPI GetPropA(HWND window, LPCSTR name) {
  if (!name || !IsWindow(window))
    return nullptr;
  std::lock_guard lock(props_lock);
  auto it = props().find({window, prop_key(name)});
  return it == props().end() ? nullptr : it->second;
}

extern "C" HANDLE WINAPI RemovePropA(HWND window, LPCSTR name) {
  if (!name)
    return nullptr;
  // The window is not checked here, so a property can still be taken off after its window is gone.
  std::lock_guard lock(props_lock);
  auto it = props().find({window, prop_key(name)});
  if (it == props().end())
    return nullptr;
  HANDLE value = it->second;
  props().erase(it);
  return value;
}
