#include "program/trigger.hpp"

#include "program/debuggee_program.hpp"
#include "program/program_thread.hpp"

#include <vector>

Trigger::Trigger(Debuggee_Program *owner, Thread *thread, uint32_t maximum, uint32_t from,
                 uint32_t to, uint32_t every)
    : owner_(owner), maximum_(maximum), from_(from), to_(to), every_(every == 0 ? 1 : every) {
  if (thread != nullptr) {
    thread_ = thread;
    condition_ = this;
  } else if (maximum != 0 || from > 1 || to != 0 || every_ > 1) {
    condition_ = this;
  }
}

Trigger::Trigger(Debuggee_Program *owner, Trigger *condition)
    : owner_(owner), condition_(condition) {}

Trigger::~Trigger() = default;

uint32_t Trigger::condition_holds(Thread *) { return 1; }

uint32_t Trigger::hit(Thread *thread) {
  if (finished_ != 0)
    return 0;
  if (thread_ != nullptr && thread_ != thread)
    return 0;
  ++hits_;
  if (to_ != 0 && hits_ >= to_)
    finished_ = 1;
  if (hits_ < from_ || (hits_ - from_) % every_ != 0)
    return 0;
  if (condition_holds(thread) == 0)
    return 0;
  if (maximum_ != 0 && ++fired_ >= maximum_)
    finished_ = 1;
  return 1;
}

void Trigger::remove_client(Program_Event_Listener *listener) {
  for (uint32_t i = clients_.count(); i > 0; --i)
    if (clients_.at(i - 1) == listener) {
      clients_.remove_at(i - 1);
      return;
    }
}

void Trigger::tell_unresolved() {
  for (uint32_t i = 0; i < clients_.count(); ++i)
    clients_.at(i)->event_unresolved(this);
}

void Trigger::tell_fired() {
  for (uint32_t i = 0; i < clients_.count(); ++i)
    clients_.at(i)->event_fired(this);
}

void Trigger::tell_resolved() {
  for (uint32_t i = 0; i < clients_.count(); ++i)
    clients_.at(i)->event_resolved(this);
}

// A client told of the removal is no longer one: it forgets the event and is not told again.
void Trigger::tell_remove() {
  std::vector<Program_Event_Listener *> told;
  for (uint32_t i = 0; i < clients_.count(); ++i)
    told.push_back(clients_.at(i));
  while (clients_.count() != 0)
    clients_.remove_at(clients_.count() - 1);
  for (Program_Event_Listener *client : told)
    client->remove(this);
}

void Trigger::fire_for(Thread *thread) {
  tell_fired();
  if (owner_ == nullptr)
    return;
  // Whichever of them the engine core listens to reports the stop as this
  // event's.
  for (Program_Thread *program_thread : owner_->program_threads_of(thread))
    program_thread->add_pending(this);
}
