// Base of the engine's event queue.
#pragma once

class Queue_Work_Item;

// Every base operation is unsupported and reports an assertion failure.
class CUL_Dispatcher {
public:
  CUL_Dispatcher() = default;
  CUL_Dispatcher(const CUL_Dispatcher &) = delete;
  CUL_Dispatcher &operator=(const CUL_Dispatcher &) = delete;

  virtual void deregister_for_sigchld();
  virtual void flush_queue();
  virtual void queue_event(Queue_Work_Item *item);
  // Runs ITEM at once on the calling thread, and destroys it, when nothing
  // queued or running comes before it; false (ITEM untouched) otherwise.
  virtual bool run_now(Queue_Work_Item *item);
  virtual void register_for_sigchld();
  virtual ~CUL_Dispatcher();
};
