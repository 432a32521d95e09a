// The monitor's side of capture: a queue per handle, and a thread that posts
// the indicator message to the display window while records wait.
#include "orxdqmq1.h"

#include "win32/message_capture.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Queue {
  int slot = -1;
  std::mutex mutex;
  std::condition_variable drained;
  HWND display = nullptr;
  bool indicated = false; // an indicator is posted and not yet drained
  bool stopping = false;
  std::thread watcher;
};

std::mutex queues_mutex;
std::map<int, std::shared_ptr<Queue>> &queues() {
  static auto *all = new std::map<int, std::shared_ptr<Queue>>;
  return *all;
}

std::shared_ptr<Queue> queue_of(int handle) {
  std::lock_guard lock(queues_mutex);
  auto found = queues().find(handle);
  return found == queues().end() ? nullptr : found->second;
}

// Waits for records and posts one indicator at a time: the window drains
// the queue until it is empty before the next one goes. Without a display
// window there is no one to tell.
void watch(Queue *queue) {
  for (;;) {
    {
      std::unique_lock lock(queue->mutex);
      queue->drained.wait(lock,
                          [&] { return queue->stopping || (queue->display && !queue->indicated); });
      if (queue->stopping)
        return;
    }
    if (!OrxCaptureWait(queue->slot, 250))
      continue;
    std::lock_guard lock(queue->mutex);
    if (queue->stopping)
      return;
    if (queue->display && PostMessageA(queue->display, MSGQUE_INDICATOR, 0, 0))
      queue->indicated = true;
  }
}

int set_flag(int handle, uint32_t mask, int flag) {
  auto queue = queue_of(handle);
  return queue && OrxCaptureSetFlags(queue->slot, mask, flag != 0) ? 1 : 0;
}

MsgQueRecord record_of(const OrxCapturedMessage &m) {
  MsgQueRecord r{};
  if (m.kind != 0) {
    msgque_set_word(r, MSGQUE_KIND, 1);
    uint32_t msg[7] = {m.window,
                       m.message,
                       m.wparam,
                       m.lparam,
                       m.time,
                       static_cast<uint32_t>(m.x),
                       static_cast<uint32_t>(m.y)};
    for (unsigned i = 0; i < 7; ++i)
      msgque_set_word(r, MSGQUE_MSG + 4 * i, msg[i]);
  } else {
    uint32_t cwp[4] = {m.lparam, m.wparam, m.message, m.window};
    for (unsigned i = 0; i < 4; ++i)
      msgque_set_word(r, MSGQUE_CWP + 4 * i, cwp[i]);
    msgque_set_word(r, MSGQUE_SENT_HEX, m.result);
    msgque_set_word(r, MSGQUE_SENT_DEC1, m.window_pid);
    msgque_set_word(r, MSGQUE_SENT_DEC2, m.time);
  }
  msgque_set_word(r, MSGQUE_DEC1, m.pid);
  msgque_set_word(r, MSGQUE_DEC2, m.thread);
  msgque_set_word(r, MSGQUE_FLAG1, m.to_app);
  msgque_set_word(r, MSGQUE_FLAG2, m.from_app);
  return r;
}

} // namespace

extern "C" int VjdVjdbgInitialize(void) {
  int slot = OrxCaptureOpen();
  if (slot < 0)
    return -1;
  auto queue = std::make_shared<Queue>();
  queue->slot = slot;
  queue->watcher = std::thread(watch, queue.get());
  std::lock_guard lock(queues_mutex);
  queues()[slot] = std::move(queue);
  return slot;
}

extern "C" int VjdVjdbgRegisterPID(int handle, DWORD pid) {
  auto queue = queue_of(handle);
  return queue && OrxCaptureRegister(queue->slot, pid) ? 1 : 0;
}

extern "C" int VjdVjdbgSetMsgDspHwnd(int handle, HWND window) {
  auto queue = queue_of(handle);
  if (!queue)
    return 0;
  std::lock_guard lock(queue->mutex);
  queue->display = window;
  queue->indicated = false;
  queue->drained.notify_all();
  return 1;
}

extern "C" int VjdVjdbgSetMonitorMsgToApp(int handle, int flag) {
  return set_flag(handle, ORX_CAPTURE_TO_APP, flag);
}

extern "C" int VjdVjdbgSetMonitorMsgFromApp(int handle, int flag) {
  return set_flag(handle, ORX_CAPTURE_FROM_APP, flag);
}

extern "C" int VjdVjdbgSetMonitorSendMsg(int handle, int flag) {
  return set_flag(handle, ORX_CAPTURE_SEND, flag);
}

extern "C" int VjdVjdbgSetMonitorPostMsg(int handle, int flag) {
  return set_flag(handle, ORX_CAPTURE_POST, flag);
}

extern "C" int VjdVjdbgSetMonitorMsg(int handle, int flag) {
  return set_flag(handle, ORX_CAPTURE_ON, flag);
}

extern "C" int VjdVjdbgRemoveMsg(int handle, MsgQueRecord *record) {
  auto queue = queue_of(handle);
  if (!queue || !record)
    return 0;
  OrxCapturedMessage captured{};
  if (!OrxCaptureTake(queue->slot, &captured)) {
    std::lock_guard lock(queue->mutex);
    queue->indicated = false;
    queue->drained.notify_all();
    return 0;
  }
  *record = record_of(captured);
  return 1;
}

extern "C" int VjdVjdbgMsgClose(int handle) {
  std::shared_ptr<Queue> queue;
  {
    std::lock_guard lock(queues_mutex);
    auto found = queues().find(handle);
    if (found == queues().end())
      return 0;
    queue = found->second;
    queues().erase(found);
  }
  {
    std::lock_guard lock(queue->mutex);
    queue->stopping = true;
    queue->drained.notify_all();
  }
  OrxCaptureWake(queue->slot);
  queue->watcher.join();
  OrxCaptureClose(queue->slot);
  return 1;
}
