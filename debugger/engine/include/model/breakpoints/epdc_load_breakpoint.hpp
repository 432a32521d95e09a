// A breakpoint that stops when a module of a given name is loaded.
#pragma once

#include "model/breakpoints/event_breakpoint.hpp"

#include <memory>

class EPDC_Load_Breakpoint : public Event_Breakpoint {
public:
  EPDC_Load_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                       EPDC_Breakpoint_Table *table, EPDC_Model *model);
  ~EPDC_Load_Breakpoint() override;

  // It is an armed load watch from the start: nothing waits or rebinds.
  uint32_t retry_deferred(EPDC_Module *) override { return 0; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 0; }
  // Conditions are not used by load watches.
  std::unique_ptr<Evaluated_Expression> resolve_address(uint32_t &, IString &) override;
};
