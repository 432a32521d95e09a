#include "transport/request_queue.hpp"

#include "cul/cul_exception.hpp"

#include <win32/process.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <string>

namespace {

// Thrown by the stop item, caught by the queue loop: no thread exit through C++
// frames.
struct Queue_Stop_Signal {};

// A failed release would lose a wake-up, so the count may grow as far as it
// can.
constexpr LONG semaphore_maximum = 0x7FFFFFFF;

// The items posted on this thread while it runs an item of QUEUE in place:
// they run after it, on this thread, without waking the queue thread.
struct In_Place_Posts {
  Request_Queue *queue = nullptr;
  std::deque<Queue_Work_Item *> *items = nullptr;
};
thread_local In_Place_Posts in_place_posts;

} // namespace

void Queue_Stop_Item::execute() { throw Queue_Stop_Signal{}; }

Request_Queue::Request_Queue() {
  InitializeCriticalSection(&lock_);
  InitializeCriticalSection(&running_);
}

Request_Queue::~Request_Queue() {
  if (semaphore_ != nullptr)
    flush();
  for (uint32_t i = 0; i < items_.count(); ++i)
    if (dynamic_cast<Queue_Stop_Item *>(items_.at(i)) == nullptr)
      delete items_.at(i);
  if (thread_ != nullptr)
    CloseHandle(thread_);
  if (semaphore_ != nullptr)
    CloseHandle(semaphore_);
  DeleteCriticalSection(&running_);
  DeleteCriticalSection(&lock_);
}

bool Request_Queue::start() {
  std::string name = "READ_WRITE_QUEUE" + std::to_string(GetCurrentProcessId());
  semaphore_ = CreateSemaphoreA(nullptr, 0, semaphore_maximum, name.c_str());
  if (semaphore_ == nullptr)
    return false;
  // The requested size is a minimum; the platform gives at least its default
  // stack.
  thread_ = CreateThread(nullptr, 4096, engine_queue_thread, this, 0, &thread_id_);
  return thread_ != nullptr;
}

void Request_Queue::post(Queue_Work_Item *item) {
  // Once another thread has posted, what follows waits behind its items.
  if (in_place_posts.queue == this && waiting() == 0) {
    in_place_posts.items->push_back(item);
    return;
  }
  EnterCriticalSection(&lock_);
  items_.append(item);
  LeaveCriticalSection(&lock_);
  ReleaseSemaphore(semaphore_, 1, nullptr);
}

Queue_Work_Item *Request_Queue::take_first() {
  EnterCriticalSection(&lock_);
  Queue_Work_Item *item = nullptr;
  if (items_.count() != 0) {
    item = items_.at(0);
    items_.remove_at(0);
  }
  LeaveCriticalSection(&lock_);
  return item;
}

Queue_Work_Item *Request_Queue::next() {
  WaitForSingleObject(semaphore_, INFINITE);
  return take_first();
}

Queue_Work_Item *Request_Queue::next_to_run() {
  WaitForSingleObject(semaphore_, INFINITE);
  // Taken before the item leaves the list, so run_now never sees an empty
  // list while an item is on its way to run.
  EnterCriticalSection(&running_);
  return take_first();
}

void Request_Queue::done_running() { LeaveCriticalSection(&running_); }

bool Request_Queue::run_now(Queue_Work_Item *item) {
  if (thread_ == nullptr || TryEnterCriticalSection(&running_) == FALSE)
    return false;
  if (waiting() != 0) {
    LeaveCriticalSection(&running_);
    return false;
  }
  run_in_place(item);
  LeaveCriticalSection(&running_);
  return true;
}

void Request_Queue::run_in_place(Queue_Work_Item *first) {
  std::deque<Queue_Work_Item *> items{first};
  while (!items.empty()) {
    Queue_Work_Item *item = items.front();
    items.pop_front();
    const In_Place_Posts outer = in_place_posts;
    in_place_posts = {this, &items};
    const bool ran = run_work_item(item);
    in_place_posts = outer;
    // A stop item ends the queue thread, after what waits before it.
    if (!ran) {
      post(item);
      for (Queue_Work_Item *later : items)
        post(later);
      return;
    }
  }
}

void Request_Queue::flush() {
  EnterCriticalSection(&lock_);
  uint32_t n = items_.count();
  LeaveCriticalSection(&lock_);
  for (uint32_t i = 0; i < n; ++i) {
    Queue_Work_Item *item = next();
    // A stop item is its poster's, and the thread must still end.
    if (dynamic_cast<Queue_Stop_Item *>(item) != nullptr)
      post(item);
    else
      delete item;
  }
}

uint32_t Request_Queue::waiting() {
  EnterCriticalSection(&lock_);
  uint32_t n = items_.count();
  LeaveCriticalSection(&lock_);
  return n;
}

void Request_Queue::join() {
  if (thread_ != nullptr)
    WaitForSingleObject(thread_, INFINITE);
}

bool run_work_item(Queue_Work_Item *item) {
  try {
    item->execute();
  } catch (const Queue_Stop_Signal &) {
    return false;
  } catch (const CUL_Exception &e) {
    std::fprintf(stderr, "engine: work item failed: code %u at %s:%u\n", e.code(), e.file().c_str(),
                 e.line());
  } catch (const std::exception &e) {
    std::fprintf(stderr, "engine: work item failed: %s\n", e.what());
  }
  delete item;
  return true;
}

DWORD WINAPI engine_queue_thread(LPVOID argument) {
  auto *queue = static_cast<Request_Queue *>(argument);
  for (;;) {
    Queue_Work_Item *item = queue->next_to_run();
    const bool go_on = item == nullptr || run_work_item(item);
    queue->done_running();
    if (!go_on)
      return 1;
  }
}
