// A breakpoint at a code address given as an expression, evaluated at the
// current stop; it reports itself at its line of the disassembly view.
#pragma once

#include "model/breakpoints/event_breakpoint.hpp"

#include <memory>

class EPDC_Thread;
class Location;

class EPDC_Address_Breakpoint : public Event_Breakpoint {
public:
  EPDC_Address_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                          EPDC_Breakpoint_Table *table, EPDC_Model *model);
  ~EPDC_Address_Breakpoint() override;

  // It never waits.
  uint32_t retry_deferred(EPDC_Module *) override { return 0; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 0; }
  // Takes the event's current first address; 0 when rebound.
  uint32_t bind() override;
  const Location *address() const { return address_.get(); }
  // The condition's context at the address's first mixed-view line, or at
  // its disassembly line when the part has no mixed views.
  std::unique_ptr<Evaluated_Expression> resolve_address(uint32_t &return_code,
                                                        IString &error_text) override;

private:
  // The evaluated address text; 0 or the code of why not.
  uint32_t evaluate(IString &text, EPDC_Thread *thread);

  std::unique_ptr<Location> address_;
};
