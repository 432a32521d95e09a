// The engine's request queue and the thread that runs its work items.
#pragma once

#include "cul/cul_dispatcher.hpp"
#include "cul/cul_list.hpp"

#include <win32/base.h>
#include <win32/sync.h>

// One unit of work for the queue thread.
class Queue_Work_Item {
public:
  virtual void execute() = 0;
  virtual ~Queue_Work_Item() = default;
};

// Ends the queue thread once every item posted before it has run. The
// thread leaves the item to whoever posted it.
class Queue_Stop_Item : public Queue_Work_Item {
public:
  void execute() override;
};

class Request_Queue : public CUL_Dispatcher {
public:
  Request_Queue();
  // Destroys the items still waiting without running them. The thread must have
  // ended.
  ~Request_Queue() override;

  // Creates the semaphore and the thread; false when either cannot be made.
  bool start();
  // Takes ownership of the item.
  void post(Queue_Work_Item *item);
  // Waits for an item and takes it off the list.
  Queue_Work_Item *next();
  // The same for the queue thread, which then holds the running lock until
  // done_running.
  Queue_Work_Item *next_to_run();
  void done_running();
  // Destroys every waiting item without running it; stop items stay queued.
  void flush();
  // Waits until the queue thread has ended.
  void join();

  void queue_event(Queue_Work_Item *item) override { post(item); }
  // An event item or a request runs on the thread that made it while the
  // queue thread waits with nothing to do: a stop the run control lets go
  // on, or a step, costs no hand-over to the queue thread and back. What the
  // item posts (the reply to a stop) runs after it on the same thread.
  bool run_now(Queue_Work_Item *item) override;
  void flush_queue() override { flush(); }

  // Items waiting to run.
  uint32_t waiting();

  // Identifier of the queue thread (0 before start).
  DWORD thread_id() const { return thread_id_; }

private:
  // The first waiting item off the list, or null.
  Queue_Work_Item *take_first();
  // Runs ITEM, then what it posted before any other thread posted, holding
  // the running lock: the order is the queue's.
  void run_in_place(Queue_Work_Item *item);

  CUL_Pointer_List<Queue_Work_Item> items_;
  HANDLE semaphore_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD thread_id_ = 0;
  CRITICAL_SECTION lock_;
  // Held while an item runs, on whichever thread.
  CRITICAL_SECTION running_;
};

// Runs ITEM and destroys it; false when it was a stop item (then kept).
bool run_work_item(Queue_Work_Item *item);

// Runs the queue's items one at a time until a stop item runs; answers 1.
DWORD WINAPI engine_queue_thread(LPVOID queue);
