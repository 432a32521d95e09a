// The window core's process-wide state and the per-thread queues.
#include "windows/window_state.h"

#include <unistd.h>

namespace win32::window {

namespace {

// Retires the thread's queue when the thread ends: pending sends to it are
// answered with 0 and its windows go away.
// Set once the thread's holder is gone (at thread end, or at exit for the
// first thread, before the objects with static storage go).
thread_local bool queue_retired = false;

struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    queue_retired = true;
    if (!queue)
      return;
    State &s = state();
    std::lock_guard lock(s.mutex);
    queue->alive = false;
    fail_sent_locked(*queue, nullptr);
    s.queues.erase(queue->thread);
    for (auto it = s.windows.begin(); it != s.windows.end();) {
      if (it->second->thread == queue->thread)
        it = s.windows.erase(it);
      else
        ++it;
    }
  }
};

thread_local QueueHolder holder;

} // namespace

State &state() {
  static State instance;
  return instance;
}

DWORD current_thread_id() { return static_cast<DWORD>(::gettid()); }

std::shared_ptr<MessageQueue> current_queue() {
  if (queue_retired) {
    // Late callers (destructors run by exit) get a queue of their own that
    // no window or sender knows.
    auto late = std::make_shared<MessageQueue>();
    late->thread = current_thread_id();
    late->alive = false;
    return late;
  }
  if (holder.queue)
    return holder.queue;
  watch_clock();
  auto queue = std::make_shared<MessageQueue>();
  queue->thread = current_thread_id();
  State &s = state();
  {
    std::lock_guard lock(s.mutex);
    s.queues[queue->thread] = queue;
  }
  holder.queue = queue;
  return queue;
}

std::shared_ptr<MessageQueue> queue_of_locked(DWORD thread) {
  auto it = state().queues.find(thread);
  return it == state().queues.end() ? nullptr : it->second;
}

std::shared_ptr<Window> find_window_locked(HWND handle) {
  auto it = state().windows.find(key(handle));
  if (it == state().windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return it->second;
}

void complete_sent_locked(SentMessage &message, LRESULT result) {
  message.result = result;
  message.done = true;
  if (auto sender = message.sender.lock())
    sender->changed.notify_all();
}

void fail_sent_locked(MessageQueue &queue, HWND window) {
  for (auto it = queue.sent.begin(); it != queue.sent.end();) {
    if (window == nullptr || (*it)->window == window) {
      complete_sent_locked(**it, 0);
      it = queue.sent.erase(it);
    } else {
      ++it;
    }
  }
}

bool passes_filter(const MSG &message, HWND filter, UINT first, UINT last) {
  if (filter == reinterpret_cast<HWND>(intptr_t{-1})) {
    if (message.hwnd != nullptr)
      return false;
  } else if (filter != nullptr && message.hwnd != filter) {
    return false;
  }
  if (first == 0 && last == 0)
    return true;
  return message.message >= first && message.message <= last;
}

} // namespace win32::window
