// What a thread's listeners hear.
#pragma once

#include <cstdint>

// Stop events and register changes go through two separate interfaces, and all callbacks are pure
// virtual, so a listener must implement every one of its interface.
class HSL_Register;
class Thread;

class Thread_Stop_Listener {
public:
  virtual ~Thread_Stop_Listener() = default;
  virtual void stopped_with(Thread *thread, uint32_t word) = 0;
  virtual void stopped(Thread *thread) = 0;
  virtual void signaled(Thread *thread, uint32_t first, uint32_t second) = 0;
  virtual void process_stopped(Thread *thread) = 0;
  virtual void stopped_for_report(Thread *thread) = 0;
};

class Thread_Context_Listener {
public:
  virtual ~Thread_Context_Listener() = default;
  // Thread::set_register leads here after a successful register write.
  virtual void context_changed(Thread *thread, const HSL_Register *reg) = 0;
};
