// User input: mouse and key events become queued messages; key state,
// double clicks and the characters of keys.
#include "windows/window_state.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>

using namespace win32::window;

namespace {

// Key state of the process: bit 0x80 down, bit 0x01 toggled. The sent state
// changes as events are sent; the taken state as their messages are taken
// from the queue (what GetKeyState answers).
std::mutex keys_lock;
std::array<BYTE, 256> &keys() {
  static std::array<BYTE, 256> state{};
  return state;
}
std::array<BYTE, 256> &taken_keys() {
  static std::array<BYTE, 256> state{};
  return state;
}

void change(std::array<BYTE, 256> &table, UINT key, bool down) {
  BYTE &k = table[static_cast<BYTE>(key)];
  if (down && !(k & 0x80))
    k ^= 0x01;
  k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

std::atomic<UINT> double_click_time{500};

// Under the window core's mutex: the top-level window each key went down in.
std::array<HWND, 256> &pressed_in() {
  static std::array<HWND, 256> windows{};
  return windows;
}

bool key_down(int key) {
  std::lock_guard lock(keys_lock);
  return (keys()[static_cast<BYTE>(key)] & 0x80) != 0;
}

void set_key(UINT key, bool down) {
  std::lock_guard lock(keys_lock);
  change(keys(), key, down);
}

WPARAM mouse_flags() {
  WPARAM flags = 0;
  if (key_down(VK_LBUTTON))
    flags |= MK_LBUTTON;
  if (key_down(VK_RBUTTON))
    flags |= MK_RBUTTON;
  if (key_down(VK_SHIFT))
    flags |= MK_SHIFT;
  if (key_down(VK_CONTROL))
    flags |= MK_CONTROL;
  return flags;
}

// Where the pointer was last, on the screen: each input message carries it
// (MSG::pt).
POINT lastPointer{0, 0};

void post_locked(const std::shared_ptr<Window> &window, UINT message, WPARAM wparam,
                 LPARAM lparam, DWORD character = 0) {
  auto queue = queue_of_locked(window->thread);
  if (!queue || !queue->alive)
    return;
  MSG m{};
  m.hwnd = window->handle;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(now_ms());
  m.pt = lastPointer;
  m.lPrivate = character;
  queue->input.push_back(m);
  queue->changed.notify_all();
}

bool inside(const RECT &r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The deepest visible child of WINDOW under P (P in WINDOW's client
// coordinates, moved into the found window's).
std::shared_ptr<Window> hit_locked(std::shared_ptr<Window> window, POINT &p) {
  for (;;) {
    auto children = children_locked(window->handle);
    std::shared_ptr<Window> hit;
    // The newest child lies on top; a transparent one (a group box) beneath
    // all the others.
    for (bool transparent : {false, true}) {
      for (auto it = children.rbegin(); it != children.rend() && !hit; ++it)
        if ((*it)->visible && (((*it)->exStyle & WS_EX_TRANSPARENT) != 0) == transparent &&
            inside((*it)->rect, p))
          hit = *it;
      if (hit)
        break;
    }
    if (!hit)
      return window;
    p.x -= hit->rect.left;
    p.y -= hit->rect.top;
    window = hit;
  }
}

// Whether the top-level window OWNER owns TOP, itself or through others.
bool owns_locked(const std::shared_ptr<Window> &owner, std::shared_ptr<Window> top) {
  for (int depth = 0; top && depth < 64; ++depth) {
    if (top == owner)
      return true;
    top = top->owner ? top_level_locked(find_window_locked(top->owner)) : nullptr;
  }
  return false;
}

// The window an event names and the queue of its thread; false when either
// is gone.
bool event_window_locked(const ORX_INPUT &input, std::shared_ptr<Window> &given,
                         std::shared_ptr<MessageQueue> &queue) {
  given = find_window_locked(input.window);
  queue = given ? queue_of_locked(given->thread) : nullptr;
  return queue != nullptr;
}

// A press or release outside the client of a window with a non-client area:
// WM_NCLBUTTONDOWN (WM_NCLBUTTONDBLCLK for a second press) or WM_NCLBUTTONUP
// with the part under it. False when P is in the client.
bool frame_button_locked(const ORX_INPUT &input, const std::shared_ptr<Window> &given,
                         MessageQueue &queue, POINT p) {
  const RECT insets = frame_insets_locked(*given);
  const LONG width = given->rect.right - given->rect.left - insets.left - insets.right;
  const LONG height = given->rect.bottom - given->rect.top - insets.top - insets.bottom;
  if (insets.left == 0 && insets.top == 0 && insets.right == 0 && insets.bottom == 0)
    return false;
  if (p.x >= 0 && p.y >= 0 && p.x < width && p.y < height)
    return false;
  const POINT origin = client_origin_locked(*given);
  const POINT screen{origin.x + p.x, origin.y + p.y};
  const UINT part = frame_hit_locked(*given, screen);
  if (part == HTNOWHERE || input.button != ORX_BUTTON_LEFT)
    return true;
  const bool down = input.type == ORX_INPUT_BUTTON_DOWN;
  set_key(VK_LBUTTON, down);
  UINT message = WM_NCLBUTTONUP;
  if (down) {
    // A second press soon on the same spot is a double click, whatever the
    // class style.
    const uint64_t now = now_ms();
    const bool twice = !queue.lastWasDouble && queue.lastButton == VK_LBUTTON &&
                       queue.lastClickWindow == given->handle &&
                       now - queue.lastClickTime <= double_click_time.load() &&
                       std::abs(screen.x - queue.lastClickPoint.x) <= metric(SM_CXDOUBLECLK) / 2 &&
                       std::abs(screen.y - queue.lastClickPoint.y) <= metric(SM_CYDOUBLECLK) / 2;
    queue.lastButton = VK_LBUTTON;
    queue.lastClickWindow = given->handle;
    queue.lastClickPoint = screen;
    queue.lastClickTime = now;
    queue.lastWasDouble = twice;
    message = twice ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN;
  }
  post_locked(given, message, part, MAKELPARAM(screen.x, screen.y));
  return true;
}

bool mouse_event_locked(const ORX_INPUT &input) {
  std::shared_ptr<Window> given;
  std::shared_ptr<MessageQueue> queue;
  if (!event_window_locked(input, given, queue))
    return false;
  POINT p{input.x, input.y};
  const POINT origin = client_origin_locked(*given);
  lastPointer = POINT{origin.x + p.x, origin.y + p.y};
  const bool wheel = input.type == ORX_INPUT_WHEEL || input.type == ORX_INPUT_HWHEEL;
  const bool pointerOnly = input.type == ORX_INPUT_MOUSE_MOVE || wheel;
  if (!queue->capture && !pointerOnly && frame_button_locked(input, given, *queue, p))
    return true;
  std::shared_ptr<Window> target;
  if (queue->capture) {
    target = find_window_locked(queue->capture);
    if (!target)
      return false;
    POINT screen = client_origin_locked(*given);
    POINT origin = client_origin_locked(*target);
    p.x += screen.x - origin.x;
    p.y += screen.y - origin.y;
  } else {
    target = hit_locked(given, p);
    // The pointer moving over a disabled child is told to its nearest
    // enabled parent (as on Windows), which can tell what it is over: the
    // fly-over help of a disabled tool-bar button.
    while (pointerOnly && !target->enabled && target->parent && (target->style & WS_CHILD))
      if (auto parent = find_window_locked(target->parent)) {
        p.x += target->rect.left;
        p.y += target->rect.top;
        target = parent;
      } else {
        break;
      }
    if (!enabled_chain_locked(target))
      return false;
  }
  const LPARAM where = MAKELPARAM(p.x, p.y);
  if (input.type == ORX_INPUT_MOUSE_MOVE) {
    post_locked(target, WM_MOUSEMOVE, mouse_flags(), where);
    return true;
  }
  if (wheel) {
    const POINT origin = client_origin_locked(*target);
    post_locked(target, input.type == ORX_INPUT_WHEEL ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL,
                MAKEWPARAM(mouse_flags(), static_cast<WORD>(static_cast<short>(input.key))),
                MAKELPARAM(origin.x + p.x, origin.y + p.y));
    return true;
  }
  const bool right = input.button == ORX_BUTTON_RIGHT;
  const UINT vk = right ? VK_RBUTTON : VK_LBUTTON;
  if (input.type == ORX_INPUT_BUTTON_UP) {
    set_key(vk, false);
    post_locked(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, mouse_flags(), where);
    return true;
  }
  set_key(vk, true);
  const uint64_t now = now_ms();
  const POINT screen{client_origin_locked(*target).x + p.x, client_origin_locked(*target).y + p.y};
  const bool twice = (target->windowClass && (target->windowClass->style & CS_DBLCLKS)) &&
                     !queue->lastWasDouble && queue->lastButton == vk &&
                     queue->lastClickWindow == target->handle &&
                     now - queue->lastClickTime <= double_click_time.load() &&
                     std::abs(screen.x - queue->lastClickPoint.x) <= metric(SM_CXDOUBLECLK) / 2 &&
                     std::abs(screen.y - queue->lastClickPoint.y) <= metric(SM_CYDOUBLECLK) / 2;
  queue->lastButton = vk;
  queue->lastClickWindow = target->handle;
  queue->lastClickPoint = screen;
  queue->lastClickTime = now;
  queue->lastWasDouble = twice;
  UINT message = right ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN)
                       : (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
  post_locked(target, message, mouse_flags(), where);
  return true;
}

bool key_event_locked(const ORX_INPUT &input) {
  std::shared_ptr<Window> given;
  std::shared_ptr<MessageQueue> queue;
  if (!event_window_locked(input, given, queue)) {
    // A key let go over a window that went is up all the same.
    if (input.type == ORX_INPUT_KEY_UP)
      set_key(input.key, false);
    return false;
  }
  HWND to = queue->menu     ? queue->menu
            : queue->focus  ? queue->focus
            : queue->active ? queue->active
                            : given->handle;
  auto target = find_window_locked(to);
  // While an activation the screen asked for waits in the queue, the focus it
  // moves is not known yet (a box over a dialog the user has just seen go):
  // the key waits behind it, and goes where the keys go when it is taken.
  const bool activating = std::any_of(queue->input.begin(), queue->input.end(),
                                      [](const MSG &m) { return m.message == kActivateInput; });
  if (activating)
    target = given;
  else if (!target || !enabled_chain_locked(target))
    return false;
  // A key pressed in a box belongs to the box: a focus left in the window the
  // box stands over (its owner, or one of theirs) does not take it. A focus the
  // program moved to any other window takes it, as the screen's focus may lag.
  if (!activating && !queue->menu && keys_elsewhere_locked(given->handle, target->handle))
    target = keys_within_locked(top_level_locked(given));
  const bool down = input.type == ORX_INPUT_KEY_DOWN;
  set_key(input.key, down);
  // A held key repeats only in the top-level window it went down in: the
  // key that closed a box does not go on acting in the window after it.
  HWND &pressedIn = pressed_in()[static_cast<BYTE>(input.key)];
  const auto top = top_level_locked(target);
  const bool repeat = down && (input.button & ORX_KEY_REPEAT) != 0;
  if (repeat && (!top || top->handle != pressedIn))
    return false;
  if (down && !repeat)
    pressedIn = top ? top->handle : nullptr;
  const bool alt = key_down(VK_MENU);
  // Alt combinations and F10 are system keys (but not with Ctrl).
  const bool system = (alt || input.key == VK_F10 || input.key == VK_MENU) && !key_down(VK_CONTROL);
  LPARAM lparam = 1;
  if (alt)
    lparam |= LPARAM{1} << 29;
  // The key was down before only for a repeat: a press the screen calls new
  // follows a release, though the core never saw it (its window had gone).
  if (repeat)
    lparam |= LPARAM{1} << 30;
  if (!down)
    lparam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  const DWORD character = input.button & (ORX_KEY_CHARACTER | ORX_KEY_NO_BYTE | 0xFF000000u);
  post_locked(target, message, input.key, lparam, down ? character : 0);
  return true;
}

// The keys of the signs on a US layout, with their plain and shifted
// characters.
struct SignKey {
  UINT key;
  char plain, shifted;
};
constexpr SignKey kSignKeys[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},
                                 {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
                                 {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
                                 {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
constexpr const char *kShiftedDigits = ")!@#$%^&*(";

// The character a key gives with the shift and control state of the
// messages taken (a US layout); 0 when none.
char key_character(WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (key >= 'A' && key <= 'Z') {
    if (control)
      return static_cast<char>(key - 'A' + 1);
    const bool upper = shift != ((GetKeyState(0x14) & 1) != 0); // caps lock
    return static_cast<char>(upper ? key : key - 'A' + 'a');
  }
  // Ctrl with Space still types the blank, as the system's layouts do.
  if (control)
    return key == VK_SPACE ? ' ' : 0;
  if (key >= '0' && key <= '9')
    return shift ? kShiftedDigits[key - '0'] : static_cast<char>(key);
  switch (key) {
  case VK_SPACE:
  case VK_RETURN:
  case VK_BACK:
  case VK_TAB:
  case VK_ESCAPE:
    return static_cast<char>(key);
  default:
    for (const SignKey &sign : kSignKeys)
      if (sign.key == key)
        return shift ? sign.shifted : sign.plain;
    return 0;
  }
}

} // namespace

namespace win32::window {

bool key_of_character(char character, UINT &key, bool &shift) {
  const auto c = static_cast<unsigned char>(character);
  shift = false;
  if (std::isdigit(c) || c == ' ') {
    key = c;
    return true;
  }
  if (std::isalpha(c)) {
    key = static_cast<UINT>(std::toupper(c));
    shift = std::isupper(c) != 0;
    return true;
  }
  for (int digit = 0; digit < 10; ++digit)
    if (kShiftedDigits[digit] == character) {
      key = static_cast<UINT>('0' + digit);
      shift = true;
      return true;
    }
  for (const SignKey &sign : kSignKeys)
    if (sign.plain == character || sign.shifted == character) {
      key = sign.key;
      shift = sign.shifted == character;
      return true;
    }
  return false;
}

bool keys_elsewhere_locked(HWND aimed, HWND keys) {
  auto top = top_level_locked(find_window_locked(aimed));
  if (!top || !visible_locked(*top) || !enabled_chain_locked(top))
    return false;
  auto other = top_level_locked(find_window_locked(keys));
  return other && other != top && owns_locked(other, top);
}

bool crosses_top_level_locked(HWND aimed, HWND keys) {
  return top_level_locked(find_window_locked(aimed)) != top_level_locked(find_window_locked(keys));
}

void note_input(const MSG &message) {
  UINT key;
  bool down;
  switch (message.message) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
  case WM_KEYUP:
  case WM_SYSKEYUP:
    key = static_cast<UINT>(message.wParam);
    down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    break;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_LBUTTONUP:
    key = VK_LBUTTON;
    down = message.message != WM_LBUTTONUP;
    break;
  case WM_RBUTTONDOWN:
  case WM_RBUTTONDBLCLK:
  case WM_RBUTTONUP:
    key = VK_RBUTTON;
    down = message.message != WM_RBUTTONUP;
    break;
  default:
    return;
  }
  std::lock_guard lock(keys_lock);
  change(taken_keys(), key, down);
}

} // namespace win32::window

extern "C" SHORT WINAPI GetKeyState(int key) {
  std::lock_guard lock(keys_lock);
  BYTE k = taken_keys()[static_cast<BYTE>(key)];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

extern "C" UINT WINAPI GetDoubleClickTime(void) { return double_click_time.load(); }

extern "C" BOOL WINAPI SetDoubleClickTime(UINT milliseconds) {
  double_click_time.store(milliseconds ? milliseconds : 500);
  return TRUE;
}

extern "C" UINT WINAPI OrxSendInput(UINT count, const ORX_INPUT *inputs) {
  if (!inputs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT delivered = 0;
  std::lock_guard lock(state().mutex);
  for (UINT i = 0; i < count; ++i) {
    const ORX_INPUT &input = inputs[i];
    bool done = false;
    switch (input.type) {
    case ORX_INPUT_MOUSE_MOVE:
    case ORX_INPUT_BUTTON_DOWN:
    case ORX_INPUT_BUTTON_UP:
    case ORX_INPUT_WHEEL:
    case ORX_INPUT_HWHEEL:
      done = mouse_event_locked(input);
      break;
    case ORX_INPUT_KEY_DOWN:
    case ORX_INPUT_KEY_UP:
      done = key_event_locked(input);
      break;
    case ORX_INPUT_MODIFIERS:
      // A modifier held down here that the screen has up was let go where
      // no window heard it (over a window that went): it is let go now.
      for (const auto [vk, bit] : {std::pair{VK_SHIFT, 1u}, {VK_CONTROL, 2u}, {VK_MENU, 4u}})
        if (key_down(vk) && (input.key & bit) == 0) {
          const ORX_INPUT up{ORX_INPUT_KEY_UP, input.window, 0, 0, 0, static_cast<UINT>(vk)};
          key_event_locked(up);
        }
      done = true;
      break;
    case ORX_INPUT_ACTIVATE:
      if (auto window = find_window_locked(input.window)) {
        // The thread's active window as the focus came: one the program
        // makes active before the request is taken stands.
        auto queue = queue_of_locked(window->thread);
        post_locked(window, kActivateInput,
                    reinterpret_cast<WPARAM>(queue ? queue->active : nullptr), 0);
        done = true;
      }
      break;
    case ORX_INPUT_CLOSE:
      if (auto window = find_window_locked(input.window); window && window->enabled) {
        post_locked(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        done = true;
      }
      break;

    default:
      break;
    }
    delivered += done ? 1 : 0;
  }
  return delivered;
}

extern "C" BOOL WINAPI OrxScreenPlaced(HWND handle, const RECT *rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto both = [](LONG low, LONG high) {
    return static_cast<uint64_t>(static_cast<uint32_t>(low)) |
           (static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
  };
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  post_locked(window, kPlaceInput,
              static_cast<WPARAM>(both(rect->right - rect->left, rect->bottom - rect->top)),
              static_cast<LPARAM>(both(rect->left, rect->top)));
  return TRUE;
}

extern "C" BOOL WINAPI TranslateMessage(const MSG *message) {
  if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
    return FALSE;
  // What the screen's keyboard typed; a character the texts cannot hold is
  // refused aloud.
  if (message->lPrivate & ORX_KEY_NO_BYTE) {
    MessageBeep(MB_OK);
    return FALSE;
  }
  char character = (message->lPrivate & ORX_KEY_CHARACTER)
                       ? static_cast<char>(message->lPrivate >> 24)
                       : key_character(message->wParam);
  if (!character)
    return FALSE;
  return PostMessageA(message->hwnd, message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                      static_cast<WPARAM>(static_cast<unsigned char>(character)), message->lParam);
}
