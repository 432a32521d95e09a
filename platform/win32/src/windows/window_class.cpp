// Window classes and registered window messages.
#include "windows/window_state.h"

#include <strings.h>

namespace win32::window {

namespace {

// Window classes and registered messages draw their numbers from this one table of names, while
// the classes themselves are kept in the shared window state. Registration checks the class, gets
// an atom for its name and then lists it; lookup accepts either the name or the atom. The state
// mutex guards both the table and the class list.
struct AtomTable {
  std::vector<std::string> names; // atom 0xC000 + index
};

AtomTable &atoms() {
  static AtomTable table;
  return table;
}

constexpr ATOM firstAtom = 0xC000;
// This leaves 0x4000 atoms, 0xC000 to 0xFFFF, so every atom fits in 16 bits.
constexpr size_t atomCount = 0x10000 - firstAtom;

// A pointer value below 0x10000 is a number and must not be read as a string. Null counts as one
// too, namely atom 0, which no listed class has.
bool is_atom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

std::shared_ptr<WindowClass> find_class_locked(LPCSTR name) {
  for (const auto &cls : state().classes) {
    if (is_atom(name) ? cls->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                      : ::strcasecmp(cls->name.c_str(), name) == 0)
      return cls;
  }
  return nullptr;
}

} // namespace

// The atom follows from the position: the third name added is 0xC002. Names are therefore only
// appended, since removing one would renumber those after it.
ATOM find_atom_locked(const char *name) {
  auto &names = atoms().names;
  for (size_t i = 0; i < names.size(); ++i)
    if (::strcasecmp(names[i].c_str(), name) == 0)
      return static_cast<ATOM>(firstAtom + i);
  return 0;
}

// A name already present, in any letter case, gets its existing atom back, even when the table is
// full.
ATOM add_atom_locked(const char *name) {
  if (ATOM atom = find_atom_locked(name))
    return atom;
  auto &names = atoms().names;
  if (names.size() >= atomCount) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  names.emplace_back(name);
  return static_cast<ATOM>(firstAtom + names.size() - 1);
}

std::shared_ptr<WindowClass> find_class(LPCSTR name) {
  std::lock_guard lock(state().mutex);
  return find_class_locked(name);
}

} // namespace win32::window

using namespace win32::window;

namespace {

ATOM register_class(UINT style, WNDPROC procedure, int windowExtra, HINSTANCE instance,
                    HBRUSH background, LPCSTR name, LPCSTR menu = nullptr) {
  // The atom test comes before the name is dereferenced.
  if (!procedure || !name || is_atom(name) || *name == '\0' || windowExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(state().mutex);
  if (find_class_locked(name)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = name;
  cls->style = style;
  cls->procedure = procedure;
  cls->windowExtra = windowExtra;
  cls->instance = instance;
  cls->background = background;
  // The menu is kept as a number or as a copied name, depending on the pointer value.
  if (menu && is_atom(menu))
    cls->menuId = reinterpret_cast<uintptr_t>(menu);
  else if (menu)
    cls->menuName = menu;
  // The class is listed only once it has an atom, so a full table leaves no half-registered class.
  cls->atom = add_atom_locked(name);
  if (cls->atom == 0)
    return 0;
  state().classes.push_back(cls);
  return cls->atom;
}

} // namespace

extern "C" ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(wc->style, wc->lpfnWndProc, wc->cbWndExtra, wc->hInstance,
                        wc->hbrBackground, wc->lpszClassName, wc->lpszMenuName);
}

extern "C" ATOM WINAPI RegisterClassExA(const WNDCLASSEXA *wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return register_class(wc->style, wc->lpfnWndProc, wc->cbWndExtra, wc->hInstance,
                        wc->hbrBackground, wc->lpszClassName, wc->lpszMenuName);
}

extern "C" BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(state().mutex);
  auto cls = find_class_locked(name);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class still used by a window stays registered, and the call fails.
  for (const auto &[handle, window] : state().windows) {
    if (window->windowClass == cls) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  // The name keeps its atom, so registering the class again yields the same number.
  std::erase(state().classes, cls);
  return TRUE;
}

// Repeated calls with one name give the same message number, which equals the class atom if a
// class shares that name.
extern "C" UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
  if (!name || *name == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard lock(state().mutex);
  return add_atom_locked(name);
}
