// A breakpoint that stops when storage at an address changes; the address is
// an expression evaluated at the current stop.
#pragma once

#include "model/breakpoints/event_breakpoint.hpp"

#include <memory>

class EPDC_Thread;
class Location;

class EPDC_Watch_Breakpoint : public Event_Breakpoint {
public:
  EPDC_Watch_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                        EPDC_Breakpoint_Table *table, EPDC_Model *model);
  ~EPDC_Watch_Breakpoint() override;

  // It never waits and never rebinds.
  uint32_t retry_deferred(EPDC_Module *) override { return 0; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 0; }
  // The watched address.
  IString &address_text(IString &text) override;
  // Conditions are not used by storage watches.
  std::unique_ptr<Evaluated_Expression> resolve_address(uint32_t &, IString &) override;

private:
  // The evaluated address text; 0 or the code of why not.
  uint32_t evaluate(IString &text, EPDC_Thread *thread);
};
