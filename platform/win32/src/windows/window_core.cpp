// Headless windows: creation, destruction and window data.
#include "window_input_script.h"
#include "windows/window_remote.h"
#include "windows/window_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unistd.h>

using namespace win32::window;

namespace {

LRESULT call(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return procedure ? procedure(window, message, wparam, lparam) : 0;
}

WNDPROC procedure_of(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window ? window->procedure : nullptr;
}

// Removes the window and everything queued for it.
void remove_window(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto it = state().windows.find(key(handle));
  if (it == state().windows.end())
    return;
  if (auto queue = queue_of_locked(it->second->thread)) {
    std::erase_if(queue->posted, [handle](const MSG &m) { return m.hwnd == handle; });
    std::erase_if(queue->input, [handle](const MSG &m) { return m.hwnd == handle; });
    fail_sent_locked(*queue, handle);
    drop_timers_locked(*queue, handle);
  }
  state().windows.erase(it);
  unpublish_window(handle);
}

} // namespace

namespace {

int default_extent(int value, int fallback) { return value == CW_USEDEFAULT ? fallback : value; }

} // namespace

extern "C" HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  ensure_drawing();
  if (!class_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto cls = find_class(class_name);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  auto queue = current_queue();
  auto window = std::make_shared<Window>();
  const bool child = (style & WS_CHILD) != 0 && parent != HWND_MESSAGE;
  window->windowClass = cls;
  window->procedure = cls->procedure;
  // A top-level window given a parent is owned by it.
  window->parent = child ? parent : nullptr;
  window->owner = !child && parent != HWND_MESSAGE ? parent : nullptr;
  window->messageOnly = parent == HWND_MESSAGE;
  window->thread = queue->thread;
  window->instance = instance;
  window->id = child ? static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menu)) : 0;
  window->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
  window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  window->exStyle = ex_style;
  window->text = window_name ? window_name : "";
  window->enabled = (style & WS_DISABLED) == 0;
  x = default_extent(x, 0);
  y = default_extent(y, 0);
  width = std::max(0, default_extent(width, child ? 0 : 400));
  height = std::max(0, default_extent(height, child ? 0 : 300));
  window->rect = RECT{x, y, x + width, y + height};
  window->handle = new_window_handle();
  {
    std::lock_guard lock(state().mutex);
    if (parent && parent != HWND_MESSAGE && !find_window_locked(parent))
      return nullptr;
    window->serial = state().nextSerial++;
    state().windows[key(window->handle)] = window;
  }
  HWND handle = window->handle;
  if (!window->messageOnly) {
    // Listen first: another process may post to the window as soon as it is listed.
    remote_listen_process();
    publish_window(handle, window->parent, window->thread, cls->name);
  }
  // A top-level window gets its class menu before it hears of its creation.
  if (!child && !window->messageOnly && !menu && (cls->menuId || !cls->menuName.empty())) {
    menu = LoadMenuA(cls->instance,
                     cls->menuId ? MAKEINTRESOURCEA(cls->menuId) : cls->menuName.c_str());
    if (menu)
      SetMenu(handle, menu);
  } else if (!child && !window->messageOnly && menu) {
    SetMenu(handle, menu);
  }
  CREATESTRUCTA create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = window_name;
  create.lpszClass = class_name;
  create.dwExStyle = ex_style;
  if (!call(window->procedure, handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    call(procedure_of(handle), handle, WM_NCDESTROY, 0, 0);
    remove_window(handle);
    SetLastError(ERROR_CANNOT_MAKE);
    return nullptr;
  }
  if (call(procedure_of(handle), handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    SetLastError(ERROR_CANNOT_MAKE);
    return nullptr;
  }
  if (style & WS_VISIBLE)
    ShowWindow(handle, SW_SHOW);
  // Message-only windows are the ones other processes send requests to.
  if (parent == HWND_MESSAGE)
    remote_listen(handle);
  return handle;
}

extern "C" BOOL WINAPI DestroyWindow(HWND handle) {
  std::vector<HWND> dependents;
  HWND heir;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return FALSE;
    if (window->thread != current_thread_id()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (window->destroying)
      return TRUE;
    window->destroying = true;
    for (const auto &[k, other] : state().windows)
      if (other->owner == handle && !other->destroying)
        dependents.push_back(other->handle);
    heir = owner_taking_activation_locked(handle);
    forget_window_locked(handle);
  }
  // Owned windows go first, children after their parent's WM_DESTROY.
  for (HWND owned : dependents)
    DestroyWindow(owned);
  call(procedure_of(handle), handle, WM_DESTROY, 0, 0);
  std::vector<std::shared_ptr<Window>> children;
  {
    std::lock_guard lock(state().mutex);
    children = children_locked(handle);
  }
  for (const auto &child : children)
    DestroyWindow(child->handle);
  call(procedure_of(handle), handle, WM_NCDESTROY, 0, 0);
  remove_window(handle);
  remote_stop(handle);
  notify_changed(handle);
  // The active window gone, its owner is active (as on Windows), and takes
  // the keys: a dialog's end gives them back to the window it asked for.
  if (heir && IsWindow(heir) && !GetActiveWindow())
    SetActiveWindow(heir);
  return TRUE;
}

extern "C" BOOL WINAPI IsWindow(HWND handle) {
  std::lock_guard lock(state().mutex);
  return state().windows.count(key(handle)) ? TRUE : FALSE;
}

// A child's parent, or a pop-up's owner.
extern "C" HWND WINAPI GetParent(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return nullptr;
  if (window->parent)
    return window->parent;
  return (window->style & WS_POPUP) ? window->owner : nullptr;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND handle, LPDWORD process_id) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return published_thread_process(handle, process_id);
  if (process_id)
    *process_id = static_cast<DWORD>(::getpid());
  return window->thread;
}

namespace {

LRESULT set_text(HWND handle, LPCSTR text) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  window->text = text ? text : "";
  note_input_script_change_locked(window->thread);
  return TRUE;
}

LRESULT set_text_and_notify(HWND handle, LPCSTR text) {
  const LRESULT done = set_text(handle, text);
  if (done) {
    paint_frame(handle);
    notify_changed(handle);
  }
  return done;
}

// Copies at most SIZE - 1 characters; answers the number copied.
LRESULT get_text(HWND handle, WPARAM size, LPSTR buffer) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window || !buffer || size == 0)
    return 0;
  size_t n = std::min<size_t>(window->text.size(), size - 1);
  std::memcpy(buffer, window->text.data(), n);
  buffer[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT text_length(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window ? static_cast<LRESULT>(window->text.size()) : 0;
}

// The top-level window holding HANDLE.
HWND top_level_of(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto top = top_level_locked(find_window_locked(handle));
  return top ? top->handle : nullptr;
}

// The part of the non-client area the last press went to, for the buttons
// that act when the release comes on the same part.
thread_local UINT pressedPart = HTNOWHERE;

// A press on the menu bar opens the pull-down of the item under it; one on
// the title bar moves the window, one on a sizing border sizes it.
void press_frame(HWND window, UINT part, LPARAM where) {
  pressedPart = part;
  if (part == HTCAPTION) {
    SendMessageA(window, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, where);
    return;
  }
  if (part >= HTLEFT && part <= HTBOTTOMRIGHT) {
    SendMessageA(window, WM_SYSCOMMAND, SC_SIZE + (part - HTLEFT + WMSZ_LEFT), where);
    return;
  }
  if (part != HTMENU)
    return;
  POINT p{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  ScreenToClient(window, &p);
  const int item = menu_bar_item_at(window, p);
  if (item >= 0 && GetSubMenu(GetMenu(window), item))
    OrxOpenMenuBarItem(window, item);
}

void release_frame(HWND window, UINT part, LPARAM where) {
  const UINT pressed = pressedPart;
  pressedPart = HTNOWHERE;
  if (pressed != part)
    return;
  const WPARAM command = part == HTCLOSE       ? SC_CLOSE
                         : part == HTMINBUTTON ? SC_MINIMIZE
                         : part == HTMAXBUTTON ? (IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE)
                                               : 0;
  if (command)
    SendMessageA(window, WM_SYSCOMMAND, command, where);
}

// A double click on the title bar of a window with a maximise button
// maximises or restores it; elsewhere it is a press.
void double_click_frame(HWND window, UINT part, LPARAM where) {
  if (part != HTCAPTION) {
    press_frame(window, part, where);
    return;
  }
  pressedPart = HTNOWHERE;
  if (GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZEBOX)
    SendMessageA(window, WM_SYSCOMMAND, IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE, where);
}

// SC_KEYMENU: the pull-down of the bar item whose mnemonic is KEY, the
// first one for 0 (F10).
void key_menu(HWND window, LPARAM key) {
  HMENU bar = GetMenu(window);
  if (!bar || !has_frame(window))
    return;
  const int item = key ? menu_mnemonic(bar, static_cast<char>(key)) : 0;
  if (item >= 0 && GetSubMenu(bar, item))
    OrxOpenMenuBarItemFrom(window, item, TRUE);
}

LRESULT system_command(HWND window, WPARAM command, LPARAM lparam) {
  switch (command & 0xFFF0) {
  case SC_CLOSE:
    SendMessageA(window, WM_CLOSE, 0, 0);
    break;
  case SC_MINIMIZE:
    ShowWindow(window, SW_MINIMIZE);
    minimize_on_screen(window);
    break;
  case SC_MAXIMIZE:
    if (IsZoomed(window))
      restore_window(window);
    else
      maximize_window(window);
    break;
  case SC_RESTORE:
    restore_window(window);
    break;
  case SC_MOVE:
  case SC_SIZE:
    track_move_size(window, command, lparam);
    break;
  case SC_KEYMENU:
    key_menu(window, lparam);
    break;
  default:
    break;
  }
  return 0;
}

// Alt with a letter and F10 go to the top-level window's menu bar.
void menu_key(HWND window, LPARAM key) {
  HWND top = top_level_of(window);
  if (top && GetMenu(top) && has_frame(top))
    SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, key);
}

} // namespace

extern "C" LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
  case WM_NCCREATE:
    return TRUE;
  case WM_CLOSE:
    DestroyWindow(window);
    return 0;
  case WM_SETTEXT:
    return set_text_and_notify(window, reinterpret_cast<LPCSTR>(lparam));
  case WM_GETTEXT:
    return get_text(window, wparam, reinterpret_cast<LPSTR>(lparam));
  case WM_GETTEXTLENGTH:
    return text_length(window);
  case WM_PAINT:
    default_paint(window);
    return 0;
  case WM_ERASEBKGND:
    return erase_background(window, wparam);
  case WM_KEYDOWN:
    if (wparam == VK_F1)
      send_help(window);
    return 0;
  case WM_NCHITTEST:
    return frame_hit(window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
  case WM_NCLBUTTONDOWN:
    press_frame(window, static_cast<UINT>(wparam), lparam);
    return 0;
  case WM_NCLBUTTONUP:
    release_frame(window, static_cast<UINT>(wparam), lparam);
    return 0;
  case WM_NCLBUTTONDBLCLK:
    double_click_frame(window, static_cast<UINT>(wparam), lparam);
    return 0;
  case WM_SYSCOMMAND:
    return system_command(window, wparam, lparam);
  case WM_SYSCHAR:
    if (std::isalnum(static_cast<unsigned char>(wparam)))
      menu_key(window, static_cast<LPARAM>(wparam));
    return 0;
  case WM_SYSKEYDOWN:
    // Alt+F4 closes the top-level window, as its close box does.
    if (wparam == VK_F4 && (lparam & (1L << 29)) != 0)
      if (HWND top = top_level_of(window))
        SendMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
  case WM_SYSKEYUP:
    if (wparam == VK_F10)
      menu_key(window, 0);
    return 0;
  case WM_MOUSEACTIVATE: {
    // A child lets its parent answer first.
    HWND parent = GetParent(window);
    if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
      if (LRESULT answer = SendMessageA(parent, WM_MOUSEACTIVATE, wparam, lparam))
        return answer;
    return MA_ACTIVATE;
  }
  case WM_HELP: {
    // A child hands help on to its parent.
    HWND parent = GetParent(window);
    if (parent && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
      return SendMessageA(parent, WM_HELP, wparam, lparam);
    return 0;
  }
  default:
    return 0;
  }
}

extern "C" LRESULT WINAPI CallWindowProcA(WNDPROC procedure, HWND window, UINT message,
                                          WPARAM wparam, LPARAM lparam) {
  return call(procedure, window, message, wparam, lparam);
}

namespace {

template <class T> bool extra_range(const Window &window, int index) {
  return index >= 0 && static_cast<size_t>(index) + sizeof(T) <= window.extra.size();
}

// A top-level window's new owner (as on the desktop, GWLP_HWNDPARENT of a
// top-level window names its owner): the top-level window of VALUE, or none
// for 0. A window that does not exist, or an owner the window itself owns
// (the chain would never end), changes nothing. Answers the old owner.
LONG_PTR set_owner_locked(Window &window, LONG_PTR value) {
  const LONG_PTR old = reinterpret_cast<LONG_PTR>(window.owner);
  HWND owner = reinterpret_cast<HWND>(value);
  if (owner) {
    auto found = find_window_locked(owner);
    while (found && found->parent)
      found = find_window_locked(found->parent);
    if (!found) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    for (auto up = found; up; up = up->owner ? find_window_locked(up->owner) : nullptr)
      if (up->handle == window.handle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
    owner = found->handle;
  }
  window.owner = owner;
  SetLastError(0);
  return old;
}

// Reads (and with SET, replaces) a window value; answers the old one.
// OWNER_CHANGED tells whether a top-level window was given another owner.
template <class T>
T access_long(HWND handle, int index, const T *set, bool *ownerChanged = nullptr) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return 0;
  if (index >= 0) {
    if (!extra_range<T>(*window, index)) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    T old;
    std::memcpy(&old, window->extra.data() + index, sizeof old);
    if (set)
      std::memcpy(window->extra.data() + index, set, sizeof *set);
    return old;
  }
  LONG_PTR *field = nullptr;
  LONG_PTR readOnly = 0;
  switch (index) {
  case GWLP_USERDATA:
    field = &window->userData;
    break;
  case GWLP_ID:
    field = &window->id;
    break;
  case GWLP_WNDPROC: {
    LONG_PTR old = reinterpret_cast<LONG_PTR>(window->procedure);
    if (set)
      window->procedure = reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(*set));
    return static_cast<T>(old);
  }
  case GWLP_HINSTANCE:
    readOnly = reinterpret_cast<LONG_PTR>(window->instance);
    break;
  case GWLP_HWNDPARENT:
    if (set && !window->parent) {
      const HWND before = window->owner;
      const LONG_PTR old = set_owner_locked(*window, static_cast<LONG_PTR>(*set));
      if (ownerChanged)
        *ownerChanged = window->owner != before;
      return static_cast<T>(old);
    }
    readOnly = reinterpret_cast<LONG_PTR>(window->parent ? window->parent : window->owner);
    break;
  case GWL_STYLE: {
    LONG_PTR old = static_cast<LONG_PTR>(window->style | (window->visible ? WS_VISIBLE : 0) |
                                         (window->enabled ? 0 : WS_DISABLED));
    if (set)
      window->style = static_cast<DWORD>(*set) & ~static_cast<DWORD>(WS_VISIBLE | WS_DISABLED);
    return static_cast<T>(old);
  }
  case GWL_EXSTYLE: {
    LONG_PTR old = static_cast<LONG_PTR>(window->exStyle);
    if (set)
      window->exStyle = static_cast<DWORD>(*set);
    return static_cast<T>(old);
  }
  default:
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  if (!field) {
    if (set) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    return static_cast<T>(readOnly);
  }
  T old = static_cast<T>(*field);
  if (set)
    *field = static_cast<LONG_PTR>(*set);
  return old;
}

// Replaces a window value; a new owner reaches the screen, as a new title
// or place does, once the lock is let go.
template <class T> T replace_long(HWND handle, int index, T value) {
  bool ownerChanged = false;
  const T old = access_long<T>(handle, index, &value, &ownerChanged);
  if (ownerChanged)
    notify_changed(handle);
  return old;
}

} // namespace

extern "C" LONG_PTR WINAPI GetWindowLongPtrA(HWND window, int index) {
  return access_long<LONG_PTR>(window, index, nullptr);
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return replace_long<LONG_PTR>(window, index, value);
}

extern "C" LONG WINAPI GetWindowLongA(HWND window, int index) {
  return access_long<LONG>(window, index, nullptr);
}

extern "C" LONG WINAPI SetWindowLongA(HWND window, int index, LONG value) {
  return replace_long<LONG>(window, index, value);
}
