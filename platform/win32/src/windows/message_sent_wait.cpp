// Test support: waiting until a cross-thread send has reached its queue.
#include "windows/window_state.h"

#include <algorithm>

using namespace win32::window;

// Blocks the caller until the sent list of the window's thread holds a message for that window,
// and answers FALSE if the window or its queue is missing or goes away first.
extern "C" BOOL WINAPI OrxWaitForSentMessage(HWND window) {
  std::unique_lock lock(state().mutex);
  auto target = find_window_locked(window);
  if (!target)
    return FALSE;
  auto queue = queue_of_locked(target->thread);
  if (!queue)
    return FALSE;
  auto pending = [&] {
    return std::any_of(
        queue->sent.begin(), queue->sent.end(),
        [window](const auto &sent) { return sent->window == window; });
  };
  while (!pending()) {
    if (!queue->alive || !find_window_locked(window))
      return FALSE;
    // Waiting releases the state mutex, so the queue and window are checked again after each
    // wake-up.
    queue->changed.wait(lock);
  }
  return TRUE;
}
