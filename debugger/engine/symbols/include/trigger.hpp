// Base of the breakpoint triggers: the hit-count rules and the breakpoints
// that use the trigger.
#pragma once

#include "cul_list.hpp"
#include "cul_object.hpp"

#include <cstdint>

class Debuggee_Program;
class EPDC_Breakpoint;
class Thread;

class Trigger : public CUL_Object {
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
  // The object itself in the family that implements it.
  virtual Trigger *as_load_event() { return nullptr; }
  virtual Trigger *as_code_event() { return nullptr; }
  virtual Trigger *as_watch_event() { return nullptr; }
  // 0 on success.
  virtual uint16_t disable() = 0;
  virtual uint16_t enable() = 0;
  virtual bool operator==(const Trigger &other) const = 0;
  virtual uint32_t condition_holds(Thread *thread);

  // Removes the last entry equal to the breakpoint.
  void remove_client(EPDC_Breakpoint *breakpoint);
  CUL_Pointer_List<EPDC_Breakpoint> &clients() { return clients_; }

  Debuggee_Program *owner() const { return owner_; }
  Trigger *condition_trigger() const { return condition_; }
  Thread *thread() const { return thread_; }
  uint32_t hit_count() const { return hits_; }
  uint32_t fired_count() const { return fired_; }
  bool is_active() const { return not_active_ == 0; }

protected:
  void set_active(bool active) { not_active_ = active ? 0 : 1; }
  uint8_t second_state() const { return second_state_; }
  void set_second_state(uint8_t value) { second_state_ = value; }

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
  CUL_Pointer_List<EPDC_Breakpoint> clients_{1};
};
