/*
 * Plants one patch trigger in an address space, accepts a single hit and tells its listeners of
 * it. The object serves as the trigger's condition, through passes, and as its listener, through
 * the trigger callbacks.
 */
#include "planted_breakpoint.hpp"

#include "cul/unsigned_bits.hpp"
#include "idsl/address_space.hpp"
#include "idsl/location.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_thread.hpp"

Planted_Breakpoint::Planted_Breakpoint(Address_Space *space, const Unsigned_Bits &address,
                                       Thread *only, Program_Process *owner)
    : space_(space), only_(only), owner_(owner) {
  if (space_ == nullptr)
    return;
  trigger_ = space_->plant_trigger(address, this);
  if (trigger_ != nullptr)
    trigger_->add_listener(this);
}

Planted_Breakpoint::~Planted_Breakpoint() {
  if (trigger_ == nullptr)
    return;
  // The member is cleared before the trigger is taken out, so a trigger_deleted call arriving
  // meanwhile finds nothing to match.
  Patch_Trigger *trigger = trigger_;
  trigger_ = nullptr;
  trigger->remove_listener(this);
  space_->remove_patch_trigger(trigger);
}

void Planted_Breakpoint::add_listener(Temporary_Breakpoint_Listener *listener) {
  listeners_.push_back(listener);
}

uint32_t Planted_Breakpoint::address() const {
  const Location *at = trigger_ == nullptr ? nullptr : trigger_->location();
  return at == nullptr ? 0 : at->address().low_word();
}

// A hit by another thread leaves the breakpoint unused, so the wanted thread can still use it up
// later.
uint32_t Planted_Breakpoint::passes(Thread *thread) {
  if (used_up_ != 0 || (only_ != nullptr && thread != only_))
    return 0;
  used_up_ = 1;
  return 1;
}

// Forgetting the trigger keeps the destructor from removing it a second time.
void Planted_Breakpoint::trigger_deleted(Debuggee_Trigger *trigger) {
  if (trigger == trigger_)
    trigger_ = nullptr;
}

void Planted_Breakpoint::trigger_fired(Debuggee_Trigger *, Thread *thread) {
  if (Debuggee_Program *program = owner_ != nullptr ? owner_->program() : nullptr)
    for (Program_Thread *stopped : program->program_threads_of(thread))
      stopped->note_temporary_stop();
  // A listener may add another while it is told.
  for (size_t i = 0; i < listeners_.size(); ++i)
    listeners_[i]->breakpoint_hit(this);
}
