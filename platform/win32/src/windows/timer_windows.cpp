// Window and thread timers on the drivable clock.
#include "windows/window_state.h"

#include "codepages_time/clock.h"

#include <climits>

using namespace win32::window;

namespace win32::window {

// Timers sit in the queue of the thread that set them, with due times in milliseconds of the
// drivable clock. SetTimer adds or renews an entry, take_timer_locked turns a due one into a
// WM_TIMER message, and KillTimer or drop_timers_locked removes entries. The functions ending in
// _locked take no lock themselves and rely on the caller holding the state mutex.
uint64_t now_ms() { return win32::clock_now_ms(); }

// Each clock advance wakes the waiters of every queue so they can look at their due times again.
// The once flag keeps repeated calls from adding a second listener.
void watch_clock() {
  static std::once_flag once;
  std::call_once(once, [] {
    win32::clock_add_advance_listener([] {
      std::lock_guard lock(state().mutex);
      for (auto &[thread, queue] : state().queues)
        queue->changed.notify_all();
    });
  });
}

// The first due timer in list order that passes the filter wins, even if a later one is more
// overdue. Without remove its due time stays, so the next call finds it again.
bool take_timer_locked(MessageQueue &queue, HWND filter, UINT first, UINT last,
                       bool remove, MSG *message) {
  uint64_t now = now_ms();
  for (auto &timer : queue.timers) {
    if (timer.due > now)
      continue;
    MSG m{};
    m.hwnd = timer.window;
    m.message = WM_TIMER;
    m.wParam = timer.id;
    m.lParam = reinterpret_cast<LPARAM>(timer.procedure);
    m.time = static_cast<DWORD>(now);
    if (!passes_filter(m, filter, first, last))
      continue;
    *message = m;
    // Counting from now merges missed ticks into one: with interval 100 and due 1000, taking it at
    // 1350 sets the next due time to 1450.
    if (remove)
      timer.due = now + timer.interval;
    return true;
  }
  return false;
}

// UINT64_MAX means the queue has no timers.
uint64_t next_due_locked(const MessageQueue &queue) {
  uint64_t due = UINT64_MAX;
  for (const auto &timer : queue.timers)
    due = std::min(due, timer.due);
  return due;
}

void drop_timers_locked(MessageQueue &queue, HWND window) {
  std::erase_if(queue.timers,
                [window](const Timer &t) { return t.window == window; });
}

bool timer_exists_locked(const MessageQueue &queue, HWND window, UINT_PTR id,
                         TIMERPROC proc) {
  for (const auto &timer : queue.timers)
    if (timer.window == window && timer.id == id && timer.procedure == proc)
      return true;
  return false;
}

} // namespace win32::window

extern "C" UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse,
                                    TIMERPROC procedure) {
  static UINT_PTR nextThreadTimer = 1;
  auto queue = current_queue();
  std::lock_guard lock(state().mutex);
  if (window) {
    auto target = find_window_locked(window);
    if (!target)
      return 0;
    if (target->thread != queue->thread) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, INT_MAX);
  Timer *existing = nullptr;
  for (auto &timer : queue->timers)
    if (timer.window == window && timer.id == id && (window || id != 0))
      existing = &timer;
  if (!existing) {
    if (!window) {
      bool used;
      // The counter is shared by all threads under the state mutex. Ids still used by this queue
      // are skipped, and so is 0, which would read as failure.
      do {
        id = nextThreadTimer++;
        used = false;
        for (const auto &timer : queue->timers)
          used |= timer.window == nullptr && timer.id == id;
      } while (used || id == 0);
    }
    queue->timers.push_back(Timer{window, id, 0, 0, nullptr});
    // The pointer is taken after the push, which may move the list's elements.
    existing = &queue->timers.back();
  }
  existing->interval = elapse;
  existing->due = now_ms() + elapse;
  existing->procedure = procedure;
  // A waiting thread may have to wake earlier for the new due time.
  queue->changed.notify_all();
  return id;
}

extern "C" BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
  auto queue = current_queue();
  std::lock_guard lock(state().mutex);
  auto before = queue->timers.size();
  std::erase_if(queue->timers, [window, id](const Timer &t) {
    return t.window == window && t.id == id;
  });
  if (queue->timers.size() == before) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}
