/*
 * Connects one trigger to the breakpoints that wait on it. The location registers itself as a
 * client of the trigger, which then reports firing, resolving and removal, and each report is
 * passed on to the listed breakpoints. The trigger lives as long as breakpoints use it: when the
 * last one is forgotten, the owning program is asked to delete it.
 */
#include "model/breakpoints/program_event_location.hpp"

#include "idsl/location.hpp"
#include "model/breakpoints/step_filters.hpp"
#include "program/code_event.hpp"
#include "program/debuggee_program.hpp"

#include <algorithm>

Program_Event_Location::Program_Event_Location(Trigger *event, const IString &entry_name,
                                               Step_Filter *filter)
    : event_(event), entry_name_(entry_name), filter_(filter) {
  if (event_ != nullptr)
    event_->clients().append(this);
}

Program_Event_Location::~Program_Event_Location() {
  // Only the registration ends here; deleting the trigger is left to delete_event().
  if (event_ != nullptr)
    event_->remove_client(this);
}

void Program_Event_Location::add_breakpoint(EPDC_Breakpoint *breakpoint) {
  breakpoints_.push_back(breakpoint);
}

void Program_Event_Location::forget_breakpoint(EPDC_Breakpoint *breakpoint) {
  std::erase(breakpoints_, breakpoint);
  if (breakpoints_.empty())
    delete_event();
}

const Location *Program_Event_Location::address() {
  if (event_ == nullptr)
    return nullptr;
  auto *code = dynamic_cast<Code_Event *>(event_->as_code_event());
  if (code == nullptr || code->addresses().empty())
    return nullptr;
  return code->addresses().front().get();
}

void Program_Event_Location::release() {
  // Each breakpoint is destroyed and leaves; the last one takes the event.
  while (!breakpoints_.empty())
    breakpoints_.back()->location_removed();
  delete_event();
}

uint32_t Program_Event_Location::install() { return event_ == nullptr ? 1 : event_->enable(); }

uint32_t Program_Event_Location::remove() { return event_ == nullptr ? 1 : event_->disable(); }

void Program_Event_Location::event_unresolved(Trigger *) {
  lost_ = true;
  // Walking from the end lets a breakpoint take itself off the list without shifting those still
  // to be visited.
  for (size_t i = breakpoints_.size(); i-- > 0;)
    breakpoints_[i]->location_changed(this);
}

void Program_Event_Location::event_fired(Trigger *) {
  // A copy: a hit may delete breakpoints.
  std::vector<EPDC_Breakpoint *> hit = breakpoints_;
  for (EPDC_Breakpoint *breakpoint : hit) {
    // Only the pointer is compared, so an entry deleted by an earlier hit is skipped without being
    // read.
    if (std::find(breakpoints_.begin(), breakpoints_.end(), breakpoint) == breakpoints_.end())
      continue;
    if (filter_ != nullptr && filter_->stop_here(breakpoint) == 0)
      continue;
    breakpoint->hit();
  }
}

void Program_Event_Location::event_resolved(Trigger *) {
  lost_ = false;
  for (size_t i = breakpoints_.size(); i-- > 0;)
    breakpoints_[i]->rebind();
}

void Program_Event_Location::remove(Trigger *event) {
  if (event != event_)
    return;
  // The trigger itself is going away, so the pointer is just dropped, with no remove_client() or
  // delete_event().
  event_ = nullptr;
  lost_ = true;
  for (size_t i = breakpoints_.size(); i-- > 0;)
    breakpoints_[i]->location_changed(this);
}

void Program_Event_Location::delete_event() {
  Trigger *event = event_;
  if (event == nullptr)
    return;
  // The location leaves the client list and clears event_ before the owner deletes the trigger, so
  // a remove() call for that trigger would no longer match and would return at once.
  event_->remove_client(this);
  event_ = nullptr;
  if (Debuggee_Program *owner = event->owner())
    owner->delete_event(event);
}
