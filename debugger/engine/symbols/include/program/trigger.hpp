// Base of the breakpoint triggers: the hit-count rules and the breakpoints
// that use the trigger.
#pragma once

#include "cul/cul_list.hpp"
#include "idsl/cul_object.hpp"
#include "idsl/debuggee_triggers.hpp"

#include <cstdint>

class Debuggee_Program;
class Thread;
class Trigger;

// What the breakpoints that use a program event hear of it.
class Program_Event_Listener {
public:
  virtual ~Program_Event_Listener() = default;
  // The event was disabled or lost its addresses.
  virtual void event_unresolved(Trigger *event) = 0;
  virtual void event_fired(Trigger *event) = 0;
  virtual void event_resolved(Trigger *event) = 0;
  // The event is going away.
  virtual void remove(Trigger *event) = 0;
};

// The installed breakpoints and watches ask the event (its filter) whether a
// hit counts.
class Trigger : public CUL_Object, public Trigger_Condition {
public:
  // Counts only hits of the thread when one is given; every 0 counts as 1.
  Trigger(Debuggee_Program *owner, Thread *thread, uint32_t maximum, uint32_t from, uint32_t to,
          uint32_t every);
  // Every hit fires; the condition trigger's counts decide.
  Trigger(Debuggee_Program *owner, Trigger *condition);
  Trigger(const Trigger &) = delete;
  Trigger &operator=(const Trigger &) = delete;
  ~Trigger() override;

  uint32_t is_finished() const override { return finished_; }
  // 1 when this hit fires.
  virtual uint32_t hit(Thread *thread);
  uint32_t passes(Thread *thread) override { return hit(thread); }
  // The object itself in the family that implements it.
  virtual Trigger *as_load_event() { return nullptr; }
  virtual Trigger *as_code_event() { return nullptr; }
  virtual Trigger *as_watch_event() { return nullptr; }
  // 0 on success.
  virtual uint16_t disable() = 0;
  virtual uint16_t enable() = 0;
  virtual bool operator==(const Trigger &other) const = 0;
  virtual uint32_t condition_holds(Thread *thread);

  // Removes the last entry equal to the listener.
  void remove_client(Program_Event_Listener *listener);
  CUL_Pointer_List<Program_Event_Listener> &clients() { return clients_; }

  Debuggee_Program *owner() const { return owner_; }
  Trigger *condition_trigger() const { return condition_; }
  Thread *thread() const { return thread_; }
  uint32_t hit_count() const { return hits_; }
  uint32_t fired_count() const { return fired_; }
  bool is_active() const { return not_active_ == 0; }
  // Waiting for its module; switched off.
  bool not_installed() const { return not_active_ != 0; }
  bool disabled() const { return second_state_ != 0; }

protected:
  void set_active(bool active) { not_active_ = active ? 0 : 1; }
  uint8_t second_state() const { return second_state_; }
  void set_second_state(uint8_t value) { second_state_ = value; }
  void bind_thread(Thread *thread) { thread_ = thread; }
  void set_filter(Trigger *filter) { condition_ = filter; }
  void set_not_installed(bool value) { not_active_ = value ? 1 : 0; }
  void set_disabled(bool value) { second_state_ = value ? 1 : 0; }
  // A hit of the thread counted: the listeners are told and the event is
  // queued on the thread's Program_Thread, when there is one.
  void fire_for(Thread *thread);
  // Tells every listener, in list order.
  void tell_unresolved();
  void tell_fired();
  void tell_resolved();
  void tell_remove();
  // The filter as the debuggee's triggers take it.
  Trigger_Condition *filter() const { return condition_; }

private:
  Debuggee_Program *owner_;
  Trigger *condition_ = nullptr;
  Thread *thread_ = nullptr;
  uint32_t maximum_ = 0;
  uint32_t from_ = 1;
  uint32_t to_ = 0;
  uint32_t every_ = 1;
  uint32_t hits_ = 0;
  uint32_t fired_ = 0;
  uint32_t finished_ = 0;
  uint8_t not_active_ = 1;
  uint8_t second_state_ = 1;
  CUL_Pointer_List<Program_Event_Listener> clients_{1};
};
