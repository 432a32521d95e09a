// Tests only: a breakpoint at a code address given as hexadecimal text (the
// request's first text), over a code event of the model's program. The set
// request makes it for location type 1 once it is registered.
#pragma once

#include "model/breakpoints/epdc_breakpoint.hpp"

#include <memory>

class Breakpoint_Request;
class EPDC_Breakpoint_Table;
class Program_Event_Location;

class Test_Address_Breakpoint : public EPDC_Breakpoint {
public:
  Test_Address_Breakpoint(const Breakpoint_Request &request, uint32_t identifier,
                          EPDC_Breakpoint_Table *table);
  // Leaves its location, or the table when it has none.
  ~Test_Address_Breakpoint() override;

  Engine_Breakpoint_Request *request() override { return request_.get(); }
  uint32_t retry_deferred(EPDC_Module *) override { return 1; }
  uint32_t retry_deferred_thread(Program_Thread *) override { return 1; }
  void location_removed() override;
  // 0 when the breakpoint was made.
  uint32_t result() const { return result_; }

private:
  std::unique_ptr<Engine_Breakpoint_Request> request_;
  Program_Event_Location *planted_ = nullptr;
  uint32_t result_ = 0;
};

// Registers the maker of location type 1 with the set request, or takes it
// away again.
void register_test_address_breakpoints();
void unregister_test_address_breakpoints();
