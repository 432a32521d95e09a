// A temporary breakpoint of the program model: a trigger on a code patch of
// one address space, used up by its first hit.
#pragma once

#include "idsl/cul_object.hpp"
#include "idsl/debuggee_triggers.hpp"
#include "program/program_process.hpp"

#include <vector>

class Address_Space;
class Patch_Trigger;
class Thread;
class Unsigned_Bits;

class Planted_Breakpoint : public Temporary_Breakpoint,
                           public CUL_Object,
                           public Trigger_Condition,
                           public Trigger_Listener {
public:
  // Plants the trigger; planted() tells whether the space took it. Given a
  // thread, only that thread's hit counts; others run on through it.
  // The threads of OWNER's program that stand for the thread that hits it
  // are told that they stopped at it.
  Planted_Breakpoint(Address_Space *space, const Unsigned_Bits &address, Thread *only = nullptr,
                     Program_Process *owner = nullptr);
  Planted_Breakpoint(const Planted_Breakpoint &) = delete;
  Planted_Breakpoint &operator=(const Planted_Breakpoint &) = delete;
  // A trigger still planted leaves its patch.
  ~Planted_Breakpoint() override;

  void add_listener(Temporary_Breakpoint_Listener *listener) override;
  bool planted() const { return trigger_ != nullptr; }
  // Where the trigger stands; 0 once it is gone.
  uint32_t address() const;

  // The first hit counts and uses the breakpoint up: the patch manager then
  // takes the trigger out of memory.
  uint32_t passes(Thread *thread) override;
  uint32_t is_finished() const override { return used_up_; }
  void trigger_deleted(Debuggee_Trigger *trigger) override;
  void trigger_fired(Debuggee_Trigger *trigger, Thread *thread) override;

private:
  Address_Space *space_;
  Patch_Trigger *trigger_ = nullptr;
  Thread *only_;
  Program_Process *owner_;
  uint32_t used_up_ = 0;
  std::vector<Temporary_Breakpoint_Listener *> listeners_;
};
