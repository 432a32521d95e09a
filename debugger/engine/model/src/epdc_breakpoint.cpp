#include "epdc_breakpoint.hpp"

bool EPDC_Breakpoint::enable() {
  if ((state() & disabled) == 0)
    return false;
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
