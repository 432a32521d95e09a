// Per-thread message queues: post, send, get, peek and dispatch.
#include "message_capture.h"
#include "window_input_script.h"
#include "windows/window_remote.h"
#include "windows/window_state.h"

#include "codepages_time/clock.h"
#include "debug/debug_target.h"

#include <chrono>

#include <unistd.h>

using namespace win32::window;

namespace {

MSG make_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  m.time = static_cast<DWORD>(now_ms());
  return m;
}

bool post_to_locked(MessageQueue &queue, const MSG &message) {
  if (!queue.alive)
    return false;
  queue.posted.push_back(message);
  queue.changed.notify_all();
  return true;
}

// Runs one message sent by another thread, if any. Releases the lock while
// the window procedure runs. Answers whether it ran one.
bool run_one_sent(std::unique_lock<std::mutex> &lock, MessageQueue &queue) {
  if (queue.sent.empty())
    return false;
  auto sent = queue.sent.front();
  queue.sent.pop_front();
  auto window = find_window_locked(sent->window);
  WNDPROC procedure = window ? window->procedure : nullptr;
  LRESULT result = 0;
  if (procedure) {
    lock.unlock();
    result = procedure(sent->window, sent->message, sent->wparam, sent->lparam);
    lock.lock();
  }
  complete_sent_locked(*sent, result);
  return true;
}

// No message number is excluded.
constexpr int64_t kNoneExcluded = -1;

bool take_from_locked(std::deque<MSG> &list, HWND filter, UINT first, UINT last, int64_t excluded,
                      bool remove, MSG *message) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!passes_filter(*it, filter, first, last) || it->message == excluded ||
        screen_input(it->message))
      continue;
    *message = *it;
    if (remove) {
      list.erase(it);
      note_input(*message);
    }
    return true;
  }
  return false;
}

// Posted messages come before input, so a character that TranslateMessage
// posts comes before the next key.
bool take_posted_locked(MessageQueue &queue, HWND filter, UINT first, UINT last, int64_t excluded,
                        bool remove, MSG *message, bool &input) {
  input = false;
  if (take_from_locked(queue.posted, filter, first, last, excluded, remove, message))
    return true;
  input = true;
  // Keys go to the window that takes the keys when they are taken, not when
  // they were given: the open menu (one a cascade left passes to the menu it
  // came from), else the focus, else the active window. A key typed ahead
  // reaches the control the keys before it moved the focus to.
  // A key pressed in a box stays in it while it takes input, though the focus
  // went to the window beneath; one whose window went goes on, but a held key's
  // repeats do not: a key that closed a box does not act again in the window
  // after it.
  const HWND keys = queue.menu ? queue.menu : queue.focus ? queue.focus : queue.active;
  if (keys)
    for (auto it = queue.input.begin(); it != queue.input.end();) {
      MSG &input = *it;
      if (input.message < WM_KEYDOWN || input.message > WM_SYSKEYUP || input.hwnd == keys) {
        ++it;
        continue;
      }
      if (!queue.menu && keys_elsewhere_locked(input.hwnd, keys)) {
        ++it;
        continue;
      }
      const bool down = input.message == WM_KEYDOWN || input.message == WM_SYSKEYDOWN;
      const bool repeat = down && (input.lParam & (LPARAM{1} << 30)) != 0;
      if (repeat && crosses_top_level_locked(input.hwnd, keys)) {
        it = queue.input.erase(it);
        continue;
      }
      input.hwnd = keys;
      ++it;
    }
  return take_from_locked(queue.input, filter, first, last, excluded, remove, message);
}

bool take_quit_locked(MessageQueue &queue, bool remove, MSG *message) {
  if (!queue.quit)
    return false;
  *message = make_message(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
  if (remove)
    queue.quit = false;
  return true;
}

bool valid_filter(HWND filter) {
  if (filter == nullptr || filter == reinterpret_cast<HWND>(intptr_t{-1}))
    return true;
  std::lock_guard lock(state().mutex);
  return find_window_locked(filter) != nullptr;
}

// The common loop of GetMessageA and PeekMessageA. Answers false when
// nothing matched and WAIT is false. A message numbered EXCLUDED is left
// queued; with KEEP_QUIT, WM_QUIT is answered but stays.
bool retrieve(MSG *message, HWND filter, UINT first, UINT last, bool remove, bool wait,
              int64_t excluded = kNoneExcluded, bool keep_quit = false) {
  auto queue = current_queue();
  std::unique_lock lock(state().mutex);
  bool scriptTried = false;
  for (;;) {
    if (run_one_sent(lock, *queue))
      continue;
    // The screen's focus given to a window activates it, in the order of
    // the input around it; but not when the program has made another window
    // active since the focus came: a window manager hands the focus on to
    // another window as one goes, before it hears of the window the program
    // shows next with the keys.
    if (!queue->input.empty() && queue->input.front().message == kActivateInput) {
      const HWND window = queue->input.front().hwnd;
      const bool stale = reinterpret_cast<HWND>(queue->input.front().wParam) != queue->active;
      queue->input.pop_front();
      if (stale)
        continue;
      const HWND before = queue->active;
      lock.unlock();
      activate_by_user(window, 0);
      lock.lock();
      // Focus the screen gave next, while this one waited, came after it: it
      // stands against this activation as against the window before.
      for (MSG &waiting : queue->input)
        if (waiting.message == kActivateInput && reinterpret_cast<HWND>(waiting.wParam) == before)
          waiting.wParam = reinterpret_cast<WPARAM>(queue->active);
      continue;
    }
    // The window manager moved or sized the screen window: the window goes
    // there as the program would move it.
    if (!queue->input.empty() && queue->input.front().message == kPlaceInput) {
      const MSG place = queue->input.front();
      queue->input.pop_front();
      lock.unlock();
      const auto low = [](uint64_t both) { return static_cast<int>(static_cast<int32_t>(both)); };
      const auto high = [](uint64_t both) {
        return static_cast<int>(static_cast<int32_t>(both >> 32));
      };
      SetWindowPos(place.hwnd, nullptr, low(place.lParam), high(place.lParam), low(place.wParam),
                   high(place.wParam), SWP_NOZORDER | SWP_NOACTIVATE);
      lock.lock();
      continue;
    }
    bool input = false;
    if (take_posted_locked(*queue, filter, first, last, excluded, remove, message, input)) {
      // A press taken activates its inactive top-level window; it may be
      // dropped then.
      const UINT m = message->message;
      if (input && remove &&
          (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
           m == WM_RBUTTONDBLCLK || m == WM_NCLBUTTONDOWN)) {
        lock.unlock();
        const bool eaten = activate_by_user(message->hwnd, m);
        lock.lock();
        if (eaten)
          continue;
      }
      return true;
    }
    if (take_quit_locked(*queue, remove && !keep_quit, message))
      return true;
    if (excluded != WM_PAINT && take_paint_locked(*queue, filter, first, last, message))
      return true;
    if (excluded != WM_TIMER && take_timer_locked(*queue, filter, first, last, remove, message))
      return true;
    if (!wait)
      return false;
    // Nothing left to do: the user's next scripted step. The queue is looked
    // at again before waiting, since messages may have come while unlocked.
    if (!scriptTried) {
      lock.unlock();
      // A step that was played may have left nothing to do: the next then.
      scriptTried = !play_input_script_step(queue->thread);
      lock.lock();
      continue;
    }
    scriptTried = false;
    uint64_t due = next_due_locked(*queue);
    if (input_script_waits()) {
      // The script waits for a window: look again soon.
      queue->changed.wait_for(lock, std::chrono::milliseconds(20));
    } else if (due == UINT64_MAX || win32::clock_is_driven()) {
      queue->changed.wait(lock);
    } else {
      uint64_t now = now_ms();
      auto delay = std::chrono::milliseconds(due > now ? due - now : 0);
      queue->changed.wait_for(lock, delay);
    }
  }
}

// Posts to every top-level window; windows being destroyed and message-only
// windows get nothing.
BOOL broadcast(UINT message, WPARAM wparam, LPARAM lparam) {
  {
    std::lock_guard lock(state().mutex);
    for (const auto &[handle, window] : state().windows) {
      if (window->parent || window->messageOnly || window->destroying)
        continue;
      if (auto queue = queue_of_locked(window->thread))
        post_to_locked(*queue, make_message(window->handle, message, wparam, lparam));
    }
  }
  SetLastError(ERROR_SUCCESS);
  win32::debug::log_call("PostMessageA", {{"message", win32::debug::log_decimal(message)}}, TRUE);
  return TRUE;
}

// Sends to every top-level window the same way, one after the other.
LRESULT send_broadcast(UINT message, WPARAM wparam, LPARAM lparam) {
  std::vector<HWND> targets;
  {
    std::lock_guard lock(state().mutex);
    for (const auto &[handle, window] : state().windows)
      if (!window->parent && !window->messageOnly && !window->destroying)
        targets.push_back(window->handle);
  }
  for (HWND target : targets)
    SendMessageA(target, message, wparam, lparam);
  SetLastError(ERROR_SUCCESS);
  return 0;
}

} // namespace

namespace win32::window {
bool post_here_locked(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto target = find_window_locked(window);
  auto queue = target ? queue_of_locked(target->thread) : nullptr;
  if (!queue || !post_to_locked(*queue, make_message(window, message, wparam, lparam))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  return true;
}
} // namespace win32::window

extern "C" BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window == HWND_BROADCAST)
    return broadcast(message, wparam, lparam);
  if (window == nullptr)
    return PostThreadMessageA(current_queue()->thread, message, wparam, lparam);
  std::unique_lock lock(state().mutex);
  if (!find_window_locked(window)) {
    // A window of another process on this window core.
    lock.unlock();
    return remote_post(window, message, wparam, lparam);
  }
  return post_here_locked(window, message, wparam, lparam) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI PostThreadMessageA(DWORD thread, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
  std::lock_guard lock(state().mutex);
  auto queue = queue_of_locked(thread);
  if (!queue || !post_to_locked(*queue, make_message(nullptr, message, wparam, lparam))) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return TRUE;
}

namespace {

LRESULT send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD &window_pid) {
  auto own = current_queue();
  std::unique_lock lock(state().mutex);
  auto target = find_window_locked(window);
  if (!target) {
    lock.unlock();
    window_pid = 0;
    return remote_send(window, message, wparam, lparam);
  }
  if (target->thread == own->thread) {
    WNDPROC procedure = target->procedure;
    lock.unlock();
    return procedure ? procedure(window, message, wparam, lparam) : 0;
  }
  auto queue = queue_of_locked(target->thread);
  if (!queue || !queue->alive)
    return 0;
  auto sent = std::make_shared<SentMessage>();
  sent->window = window;
  sent->message = message;
  sent->wparam = wparam;
  sent->lparam = lparam;
  sent->sender = own;
  queue->sent.push_back(sent);
  queue->changed.notify_all();
  // While waiting, take messages sent to this thread, so two threads that
  // send to each other do not dead-lock.
  while (!sent->done) {
    if (!run_one_sent(lock, *own))
      own->changed.wait(lock);
  }
  return sent->result;
}

} // namespace

namespace win32::window {

LRESULT send_uncaptured(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD window_pid = 0;
  return send_message(window, message, wparam, lparam, window_pid);
}

} // namespace win32::window

extern "C" LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (window == HWND_BROADCAST)
    return send_broadcast(message, wparam, lparam);
  DWORD window_pid = static_cast<DWORD>(::getpid());
  LRESULT result = send_message(window, message, wparam, lparam, window_pid);
  capture_sent(window, message, wparam, lparam, result, window_pid);
  return result;
}

extern "C" BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!valid_filter(window))
    return -1;
  retrieve(message, window, first, last, true, true);
  capture_retrieved(*message);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI OrxGetMessageExcept(LPMSG message, HWND window, UINT excluded) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!valid_filter(window))
    return -1;
  retrieve(message, window, 0, 0, true, true, excluded, true);
  capture_retrieved(*message);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last,
                                    UINT remove) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!valid_filter(window))
    return FALSE;
  bool removing = (remove & PM_REMOVE) != 0;
  if (!retrieve(message, window, first, last, removing, false))
    return FALSE;
  if (removing)
    capture_retrieved(*message);
  return TRUE;
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG *message) {
  if (!message) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (message->message == WM_TIMER && message->lParam != 0) {
    auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
    {
      // Only a timer that still exists may call its procedure.
      auto queue = current_queue();
      std::lock_guard lock(state().mutex);
      if (!timer_exists_locked(*queue, message->hwnd, message->wParam, procedure))
        return 0;
    }
    procedure(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(now_ms()));
    return 0;
  }
  if (!message->hwnd)
    return 0;
  WNDPROC procedure;
  {
    std::lock_guard lock(state().mutex);
    auto window = find_window_locked(message->hwnd);
    if (!window)
      return 0;
    if (window->thread != current_thread_id()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
    procedure = window->procedure;
  }
  return procedure ? procedure(message->hwnd, message->message, message->wParam, message->lParam)
                   : 0;
}

extern "C" void WINAPI PostQuitMessage(int exit_code) {
  auto queue = current_queue();
  std::lock_guard lock(state().mutex);
  queue->quit = true;
  queue->quitCode = exit_code;
  queue->changed.notify_all();
}
