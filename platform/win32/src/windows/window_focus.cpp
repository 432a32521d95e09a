// Keyboard focus, activation, mouse capture and help.
#include "windows/window_state.h"

using namespace win32::window;

namespace win32::window {

// Clears the window from the queues of all threads, not just the caller's, so that none goes on
// naming it. It sends no WM_KILLFOCUS, WM_ACTIVATE or WM_CAPTURECHANGED, so it can run with the
// mutex held, as ShowWindow does when it hides a window.
void forget_window_locked(HWND window) {
  for (auto &[thread, queue] : state().queues) {
    if (queue->focus == window)
      queue->focus = nullptr;
    if (queue->active == window)
      queue->active = nullptr;
    if (queue->capture == window)
      queue->capture = nullptr;
    if (queue->lastClickWindow == window)
      queue->lastClickWindow = nullptr;
  }
}

// Picks the window to activate when HANDLE goes away, or null. HANDLE must be an owned window
// without a parent and the calling thread's active one, so this has to be asked before
// forget_window_locked clears queue->active.
HWND owner_taking_activation_locked(HWND handle) {
  auto window = find_window_locked(handle);
  if (!window || window->parent || !window->owner || current_queue()->active != handle)
    return nullptr;
  auto owner = find_window_locked(window->owner);
  // An owner that is still disabled, as under a modal dialog, is passed over, so the dialog must
  // enable it again before hiding to hand the activation back.
  if (!owner || owner->destroying || owner->messageOnly || !owner->visible || !owner->enabled ||
      owner->thread != window->thread)
    return nullptr;
  return owner->handle;
}

void send_help(HWND handle) {
  HELPINFO info{};
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return;
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    // Only a child has a control id to report; a window without a parent sends 0.
    info.iCtrlId = window->parent ? static_cast<int>(window->id) : 0;
    info.hItemHandle = handle;
    info.dwContextId = window->helpId;
    RECT r = window->rect;
    POINT origin = client_origin_locked(*window);
    // The rectangle is relative to the parent, so only its extent is used: a client origin of
    // 100,50 and a 40 by 20 window give 120,60.
    info.MousePos = POINT{origin.x + (r.right - r.left) / 2, origin.y + (r.bottom - r.top) / 2};
  }
  SendMessageA(handle, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace win32::window

namespace {

// The window of HANDLE if the calling thread owns it.
std::shared_ptr<Window> own_window_locked(HWND handle) {
  // Another thread's window sets ERROR_ACCESS_DENIED, while an unknown handle just passes on the
  // null of the lookup.
  auto window = find_window_locked(handle);
  if (window && window->thread != current_thread_id()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return window;
}

} // namespace

namespace {

// Makes the top-level window of HANDLE the thread's active one, or none for null; HOW becomes the
// WM_ACTIVATE code. Null comes back both for a refusal and when no window was active before, so a
// caller that must know has to look at the queue again, as focus_into_active does.
HWND set_active(HWND handle, WPARAM how) {
  auto queue = current_queue();
  HWND old;
  {
    std::lock_guard lock(state().mutex);
    if (handle) {
      auto window = own_window_locked(handle);
      if (!window)
        return nullptr;
      window = top_level_locked(window);
      if (window->messageOnly || !window->enabled)
        return nullptr;
      handle = window->handle;
    }
    old = queue->active;
    // No messages go out when nothing changes, which also stops the recursion when a WM_ACTIVATE
    // handler activates or focuses the same window.
    if (old == handle)
      return old;
    queue->active = handle;
  }
  // The queue already names the new window and the mutex is free here, so handlers may call back
  // into these functions. They may also destroy the old window, hence the repeated IsWindow.
  if (old && IsWindow(old))
    SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
  if (handle)
    SendMessageA(handle, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
  // The title bars show which window is active; a display brings it to the
  // front.
  if (old && IsWindow(old)) {
    paint_frame(old);
    notify_changed(old);
  }
  if (handle) {
    paint_frame(handle);
    notify_changed(handle);
  }
  return old;
}

// The focus into the top-level window of HANDLE once it is active (to its
// window that last had the focus), unless it is within it already (moved
// there by WM_ACTIVATE).
void focus_into_active(HWND handle) {
  HWND focus, top;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(handle);
    if (!window)
      return;
    window = top_level_locked(window);
    focus = top = window->handle;
    // The activation may have been refused, or a handler may have moved it on; the focus then
    // stays where it is.
    if (current_queue()->active != top)
      return;
    for (auto w = find_window_locked(current_queue()->focus); w;
         w = w->parent ? find_window_locked(w->parent) : nullptr)
      if (w->handle == top)
        return;
    focus = keys_within_locked(window)->handle;
  }
  if (!SetFocus(focus) && focus != top)
    SetFocus(top);
}

} // namespace

namespace win32::window {

// Returns true only when the press itself is to be swallowed, that is for the two answers that eat
// it; every early refusal returns false. A BUTTON_MESSAGE of 0 means no mouse press:
// WM_MOUSEACTIVATE is skipped and the activation counts as WA_ACTIVE.
bool activate_by_user(HWND handle, UINT button_message) {
  HWND top;
  {
    std::lock_guard lock(state().mutex);
    auto queue = current_queue();
    // An open menu keeps the input (a press outside it closes it), as does
    // a window that holds the mouse.
    if (queue->menu || queue->capture)
      return false;
    auto window = own_window_locked(handle);
    if (!window)
      return false;
    window = top_level_locked(window);
    if (window->handle == queue->active || window->messageOnly || !window->enabled ||
        !window->visible || (window->exStyle & WS_EX_NOACTIVATE))
      return false;
    top = window->handle;
  }
  LRESULT answer = MA_ACTIVATE;
  // The window pressed, perhaps a child, is asked, with its top-level window in wParam. Any answer
  // but the two that refuse activates.
  if (button_message)
    answer = SendMessageA(handle, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                          MAKELPARAM(HTCLIENT, button_message));
  const bool eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
  if (answer == MA_NOACTIVATE || answer == MA_NOACTIVATEANDEAT)
    return eat;
  // The handler of WM_MOUSEACTIVATE may have destroyed the window.
  if (!IsWindow(top))
    return eat;
  set_active(top, button_message ? WA_CLICKACTIVE : WA_ACTIVE);
  focus_into_active(top);
  return eat;
}

} // namespace win32::window

// The keys follow the window made active, by the program as by the user.
extern "C" HWND WINAPI SetActiveWindow(HWND handle) {
  const HWND old = set_active(handle, WA_ACTIVE);
  if (handle)
    focus_into_active(handle);
  return old;
}

extern "C" HWND WINAPI GetActiveWindow(void) {
  auto queue = current_queue();
  std::lock_guard lock(state().mutex);
  return queue->active;
}

// Activates the top-level window first, so WM_ACTIVATE comes before WM_KILLFOCUS and WM_SETFOCUS.
// A null HANDLE takes the focus away and leaves the activation alone.
extern "C" HWND WINAPI SetFocus(HWND handle) {
  auto queue = current_queue();
  HWND top = nullptr;
  if (handle) {
    std::lock_guard lock(state().mutex);
    auto window = own_window_locked(handle);
    if (!window)
      return nullptr;
    // A disabled window, or one under a disabled parent, takes no focus.
    if (!enabled_chain_locked(window))
      return nullptr;
    top = top_level_locked(window)->handle;
  }
  HWND old;
  {
    std::lock_guard lock(state().mutex);
    old = queue->focus;
  }
  if (top && GetActiveWindow() != top)
    set_active(top, WA_ACTIVE);
  {
    std::lock_guard lock(state().mutex);
    // The focus is read again because a WM_ACTIVATE handler may have moved it. If it is on HANDLE
    // by now, the messages were sent by that inner call and the holder from before the activation
    // is returned.
    if (queue->focus == handle)
      return old;
    old = queue->focus;
    queue->focus = handle;
    // keys_within_locked reads this to bring the focus back at the next activation. Clearing the
    // focus leaves it as it was.
    if (handle)
      if (auto window = find_window_locked(handle))
        top_level_locked(window)->lastFocus = handle;
  }
  if (old && IsWindow(old))
    SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
  if (handle && IsWindow(handle))
    SendMessageA(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

extern "C" HWND WINAPI GetFocus(void) {
  auto queue = current_queue();
  std::lock_guard lock(state().mutex);
  return queue->focus;
}

extern "C" HWND WINAPI SetCapture(HWND handle) {
  auto queue = current_queue();
  HWND old;
  {
    std::lock_guard lock(state().mutex);
    if (!own_window_locked(handle))
      return nullptr;
    old = queue->capture;
    queue->capture = handle;
  }
  // Capturing again for the same window is silent; only a window that loses the mouse to another
  // is told.
  if (old && old != handle && IsWindow(old))
    SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
  return old;
}

extern "C" BOOL WINAPI ReleaseCapture(void) {
  auto queue = current_queue();
  HWND old;
  {
    std::lock_guard lock(state().mutex);
    // Succeeds without a capture too; the old holder gets an lParam of 0, as no window takes over.
    old = queue->capture;
    queue->capture = nullptr;
  }
  if (old && IsWindow(old))
    SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

extern "C" HWND WINAPI GetCapture(void) {
  auto queue = current_queue();
  std::lock_guard lock(state().mutex);
  return queue->capture;
}

extern "C" BOOL WINAPI SetWindowContextHelpId(HWND handle, DWORD id) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  if (!window)
    return FALSE;
  window->helpId = id;
  return TRUE;
}

extern "C" DWORD WINAPI GetWindowContextHelpId(HWND handle) {
  std::lock_guard lock(state().mutex);
  auto window = find_window_locked(handle);
  return window ? window->helpId : 0;
}
