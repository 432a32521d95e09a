/*
 * Keeps a breakpoint's state in step with its location: it installs or removes the location,
 * reacts when the location changes, is lost or goes away, and passes hits and changes to the
 * table.
 */
#include "epdc_breakpoint.hpp"

#include "epdc_breakpoint_table.hpp"
#include "location.hpp"

bool EPDC_Breakpoint::enable() {
  if ((state() & disabled) == 0)
    return false;
  // The state changes even when the install fails, and false then tells the caller. Without a
  // location there is nothing to install, which counts as done.
  bool done = location() == nullptr || location()->install() == 0;
  set_state(enabled);
  return done;
}

bool EPDC_Breakpoint::disable() {
  if ((state() & disabled) != 0)
    return false;
  bool done = location() == nullptr || location()->remove() == 0;
  set_state(enabled | disabled);
  return done;
}

void EPDC_Breakpoint::location_changed(Breakpoint_Location *location) {
  set_state((state() & disabled) != 0 ? enabled | disabled : enabled);
  if (location != nullptr && location->lost()) {
    bind_to(nullptr, nullptr);
    set_deferral(0x4000);
  }
  set_changed();
}

void EPDC_Breakpoint::hit() {
  if (table_ != nullptr)
    table_->breakpoint_hit(this);
}

void EPDC_Breakpoint::rebind() {
  bind();
  set_state((state() & disabled) != 0 ? enabled | disabled : enabled);
  set_deferral(0);
  set_changed();
}

void EPDC_Breakpoint::location_removed() {
  location_record_.part = 0;
  location_record_.module_word = 0;
  set_state(deleted | enabled);
  set_location(nullptr);
  if (table_ == nullptr)
    return;
  table_->note_change(this);
  // This destroys the breakpoint, so no member may be touched after it, and the change has to be
  // noted before it.
  table_->discard(this);
}

IString &EPDC_Breakpoint::address_text(IString &text) {
  Breakpoint_Location *where = location();
  // The text is left as it came in when there is no address to show.
  if (where == nullptr || where->lost())
    return text;
  if (const Location *address = where->address())
    address->to_text(text);
  return text;
}
