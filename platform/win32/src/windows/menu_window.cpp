// Open menus as windows: their rows, the highlight, keys and the item chosen.
#include "menu_window.h"

#include "windows/window_state.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win32::window {

namespace {

struct OpenMenu {
  HMENU menu;
  HWND owner;
  UINT flags;
  int highlighted = -1;
  int chosen = 0;
  MenuExit exit = MenuExit::Cancelled;
  bool leftward = false; // placed on the left of its parent menu
};

std::mutex open_lock;
std::map<HWND, OpenMenu *> &open_menus() {
  static std::map<HWND, OpenMenu *> list;
  return list;
}

OpenMenu *open_menu(HWND window) {
  std::lock_guard lock(open_lock);
  auto it = open_menus().find(window);
  return it == open_menus().end() ? nullptr : it->second;
}

UINT item_state(HMENU menu, int position) {
  return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

bool separator(HMENU menu, int position) {
  const UINT state = item_state(menu, position);
  return state != static_cast<UINT>(-1) && (state & MF_SEPARATOR) && !GetSubMenu(menu, position);
}

bool enabled(HMENU menu, int position) {
  const UINT state = item_state(menu, position);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

// The row under Y in the menu window, or -1.
int row_at(HMENU menu, int y) {
  int top = 2;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const int height = separator(menu, i) ? menu_separator_height() : menu_item_height();
    if (y >= top && y < top + height)
      return separator(menu, i) ? -1 : i;
    top += height;
  }
  return -1;
}

// The top of row POSITION in the menu window.
int row_top(HMENU menu, int position) {
  int top = 2;
  for (int i = 0; i < position; ++i)
    top += separator(menu, i) ? menu_separator_height() : menu_item_height();
  return top;
}

// The mnemonic of the item's text ("&x"), upper case, or 0.
char mnemonic(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  for (const char *p = text; *p; ++p)
    if (*p == '&' && p[1] && p[1] != '&')
      return static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    else if (*p == '&' && p[1] == '&')
      ++p;
  return 0;
}

void end(HWND window, OpenMenu &open, MenuExit exit) {
  open.exit = exit;
  OrxEndModal(window, exit == MenuExit::Chosen ? open.chosen : 0);
}

void highlight(HWND window, OpenMenu &open, int position) {
  if (open.highlighted == position)
    return;
  open.highlighted = position;
  InvalidateRect(window, nullptr, TRUE);
  const UINT id = position < 0 ? 0 : GetMenuItemID(open.menu, position);
  SendMessageA(open.owner, WM_MENUSELECT, MAKEWPARAM(id == static_cast<UINT>(-1) ? 0 : id, 0),
               reinterpret_cast<LPARAM>(open.menu));
}

// Moves the highlight by STEP rows, past the separators.
void step(HWND window, OpenMenu &open, int direction) {
  const int count = GetMenuItemCount(open.menu);
  if (count <= 0)
    return;
  int at = open.highlighted;
  for (int tried = 0; tried < count; ++tried) {
    at = at < 0 ? (direction > 0 ? 0 : count - 1) : (at + direction + count) % count;
    if (!separator(open.menu, at)) {
      highlight(window, open, at);
      return;
    }
  }
}

// Chooses the item at POSITION: a command ends the menu, a cascade opens
// (with its first item highlighted when chosen from the keyboard).
void choose(HWND window, OpenMenu &open, int position, bool fromKeyboard) {
  if (position < 0 || separator(open.menu, position) || !enabled(open.menu, position))
    return;
  HMENU cascade = GetSubMenu(open.menu, position);
  if (!cascade) {
    open.chosen = static_cast<int>(GetMenuItemID(open.menu, position));
    end(window, open, MenuExit::Chosen);
    return;
  }
  RECT r{};
  GetWindowRect(window, &r);
  MenuExit exit = MenuExit::Cancelled;
  const int chosen =
      run_menu(cascade, open.owner, r.right - 2, r.top + row_top(open.menu, position), open.flags,
               position, exit, fromKeyboard, r.left + 2, open.leftward);
  if (exit == MenuExit::Chosen) {
    open.chosen = chosen;
    end(window, open, MenuExit::Chosen);
  } else if (exit == MenuExit::Outside || exit == MenuExit::Right) {
    end(window, open, exit);
  }
}

bool inside(HWND window, LPARAM where) {
  RECT r{};
  GetClientRect(window, &r);
  const int x = static_cast<short>(LOWORD(where)), y = static_cast<short>(HIWORD(where));
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void key(HWND window, OpenMenu &open, WPARAM key) {
  switch (key) {
  case VK_UP:
    step(window, open, -1);
    return;
  case VK_DOWN:
    step(window, open, 1);
    return;
  case VK_RETURN:
    // A pull-down opened by a click has no highlight yet: Enter shows where
    // the keys are, on its first item, as Down does; the next Enter chooses.
    if (open.highlighted < 0)
      step(window, open, 1);
    else
      choose(window, open, open.highlighted, true);
    return;
  case VK_ESCAPE:
    end(window, open, MenuExit::Cancelled);
    return;
  case VK_LEFT:
    end(window, open, MenuExit::Left);
    return;
  case VK_RIGHT:
    if (open.highlighted >= 0 && GetSubMenu(open.menu, open.highlighted))
      choose(window, open, open.highlighted, true);
    else
      end(window, open, MenuExit::Right);
    return;
  case VK_MENU:
  case VK_F10:
    end(window, open, MenuExit::Outside);
    return;
  default:
    break;
  }
  const int count = GetMenuItemCount(open.menu);
  for (int i = 0; i < count; ++i)
    if (mnemonic(open.menu, i) == static_cast<char>(key) && key != 0) {
      highlight(window, open, i);
      choose(window, open, i, true);
      return;
    }
}

LRESULT CALLBACK menu_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  OpenMenu *open = open_menu(window);
  if (!open)
    return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
  case WM_PAINT:
    if (!paint_menu(window, open->menu, open->highlighted))
      return DefWindowProcA(window, message, wparam, lparam);
    return 0;
  case WM_MOUSEMOVE:
    if (inside(window, lparam))
      highlight(window, *open, row_at(open->menu, static_cast<short>(HIWORD(lparam))));
    return 0;
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK:
    // A press outside the menu leaves it.
    if (!inside(window, lparam))
      end(window, *open, MenuExit::Outside);
    return 0;
  case WM_LBUTTONUP:
  case WM_RBUTTONUP:
    if (inside(window, lparam))
      choose(window, *open, row_at(open->menu, static_cast<short>(HIWORD(lparam))), false);
    return 0;
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    key(window, *open, wparam);
    return 0;
  case WM_CHAR:
  case WM_SYSCHAR:
  case WM_KEYUP:
  case WM_SYSKEYUP:
    return 0;
  default:
    return DefWindowProcA(window, message, wparam, lparam);
  }
}

const char *menu_class() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSA menu{};
    menu.lpfnWndProc = menu_procedure;
    menu.lpszClassName = "OrxMenu";
    RegisterClassA(&menu);
  });
  return "OrxMenu";
}

// The items of MENU as "id<TAB>text" lines, for the modal script and log.
std::string item_lines(HMENU menu) {
  std::string lines;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (separator(menu, i))
      continue;
    HMENU popup = GetSubMenu(menu, i);
    char text[256] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    lines +=
        std::to_string(popup ? OrxGetMenuId(popup) : GetMenuItemID(menu, i)) + "\t" + text + "\n";
  }
  return lines;
}

// Sets the thread's open menu window (taking the keys) and mouse capture;
// answers the ones before. Keys still queued for LEFT, a menu that closes,
// go to the new menu, or to the focus when no menu stays open.
std::pair<HWND, HWND> take_input(HWND menu, HWND capture, HWND left = nullptr) {
  std::lock_guard lock(state().mutex);
  auto queue = current_queue();
  const std::pair<HWND, HWND> before{queue->menu, queue->capture};
  queue->menu = menu;
  queue->capture = capture;
  const HWND heir = menu ? menu : queue->focus ? queue->focus : queue->active;
  if (left)
    for (MSG &input : queue->input)
      if (input.hwnd == left && input.message >= WM_KEYDOWN && input.message <= WM_SYSKEYUP)
        input.hwnd = heir;
  return before;
}

} // namespace

int menu_item_height() { return metric(SM_CYMENU); }
int menu_separator_height() { return 9; }

int run_menu(HMENU menu, HWND owner, int x, int y, UINT flags, int position, MenuExit &exit,
             bool firstHighlighted, int leftOf, bool preferLeft) {
  SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0));
  const SIZE size = measure_menu(menu);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  bool leftward = false;
  if (leftOf >= 0 && ((preferLeft && leftOf - size.cx >= 0) || x + size.cx > screenWidth)) {
    x = leftOf - size.cx;
    leftward = true;
  }
  x = std::max(0, std::min(x, screenWidth - static_cast<int>(size.cx)));
  y = std::max(0, std::min(y, screenHeight - static_cast<int>(size.cy)));
  HWND window = CreateWindowExA(WS_EX_NOACTIVATE, menu_class(), "", WS_POPUP, x, y, size.cx,
                                size.cy, owner, nullptr, nullptr, nullptr);
  OpenMenu open{menu, owner, flags};
  open.leftward = leftward;
  std::pair<HWND, HWND> before{};
  if (window) {
    {
      std::lock_guard lock(open_lock);
      open_menus()[window] = &open;
    }
    if (firstHighlighted)
      for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i)
        if (!separator(menu, i) && enabled(menu, i)) {
          highlight(window, open, i);
          break;
        }
    ShowWindow(window, SW_SHOWNOACTIVATE);
    before = take_input(window, window);
  }
  const std::string lines = item_lines(menu);
  ORX_MODAL_INFO info{};
  info.kind = ORX_MODAL_MENU;
  info.window = window ? window : owner;
  info.owner = owner;
  info.style = flags;
  info.text = lines.c_str();
  info.caption = "";
  // On a screen the person answers; headless, an unscripted menu closes.
  const int chosen = OrxRunModalLoop(&info, screen_present() && window ? ORX_MODAL_PENDING : 0);
  exit = window ? open.exit : MenuExit::Cancelled;
  // Answered by the script, not by the window.
  if (chosen > 0 && exit != MenuExit::Chosen)
    exit = MenuExit::Chosen;
  if (window) {
    take_input(before.first, before.second, window);
    {
      std::lock_guard lock(open_lock);
      open_menus().erase(window);
    }
    DestroyWindow(window);
  }
  SendMessageA(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  return chosen;
}

} // namespace win32::window
