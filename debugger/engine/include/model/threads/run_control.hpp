// The run control's hold on the object that handles thread notices, and the
// thread entries of its list.
#pragma once

#include <cstdint>

class Thread;

// Told about a thread that needs attention after another thread's event.
class Thread_Notice_Handler {
public:
  virtual ~Thread_Notice_Handler() = default;
  virtual void thread_notice(Thread *thread) = 0;
};

// One thread of the run control's list.
struct Run_Control_Thread_Entry {
  uint32_t identifier = 0;
  uint32_t state = 0;
  Thread *thread = nullptr;
};

class Run_Control {
public:
  virtual ~Run_Control() = default;
  // None while no handler is set, or after it went.
  Thread_Notice_Handler *handler() const { return handler_; }
  void set_handler(Thread_Notice_Handler *handler) { handler_ = handler; }

private:
  Thread_Notice_Handler *handler_ = nullptr;
};
