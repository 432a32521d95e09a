// A breakpoint on a function entry, named by entry number or by function
// name (with module and part names), for every thread or one, planted at the
// function's debug start; it waits while its module or thread is not there.
#pragma once

#include "codec/epdc_return_codes.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"

#include <cstdint>
#include <memory>

class Breakpoint_Condition;
class EPDC_Model;
class Program_Event_Location;
class Program_Thread;
class Step_Filter;

class EPDC_Code_Breakpoint : public EPDC_Breakpoint {
public:
  // The filter, when given, decides whether a hit stops.
  EPDC_Code_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                       EPDC_Breakpoint_Table *table, EPDC_Model *model,
                       std::unique_ptr<Step_Filter> filter);
  // Leaves its location, or the table when it has none.
  ~EPDC_Code_Breakpoint() override;

  Engine_Breakpoint_Request *request() override { return request_.get(); }
  // EPDC_RC_OK bound; EPDC_RC_NO_PART no such part in the module, EPDC_RC_FAILED no such
  // function in it, or the construction's result.
  uint32_t retry_deferred(EPDC_Module *module) override;
  uint32_t retry_deferred_thread(Program_Thread *thread) override;
  // 0 when the location's address names an entry of a part.
  uint32_t bind() override;
  void location_removed() override;
  // The condition's context at the entry's place (the request's view and
  // line, or its source line when the request gives none), else at the
  // current thread's position.
  std::unique_ptr<Evaluated_Expression> resolve_address(uint32_t &return_code,
                                                        IString &error_text) override;

  // EPDC_RC_OK when the breakpoint was made; else the return code and message of why not.
  uint32_t result() const { return result_; }
  const IString &message() const { return message_; }
  Step_Filter *filter() const { return filter_.get(); }
  const std::string &entry_name() const { return entry_name_; }
  // The condition the planted event tests on each hit, or none.
  Breakpoint_Condition *condition() const { return condition_.get(); }

private:
  // 1 when the condition is taken; 0 when it is refused.
  uint32_t resolve_condition();
  // The planted event no longer tests the condition it was given.
  void detach_condition();
  // The module name the host's services make of the request's; empty when
  // it is not usable.
  IString normalised_module_name();
  // The program thread the request names; false when it is gone.
  bool find_thread(Program_Thread *&thread);
  void take_entry(EPDC_Entry *entry);
  // Plants the breakpoint at the entry's debug start; null when it cannot.
  Program_Event_Location *plant_location(Program_Thread *thread);
  // Places the breakpoint at its new location and installs it unless it is
  // disabled.
  void settle(Program_Event_Location *location);
  // ENTRY, then its clones and its copies inlined into others, into PLACES.
  void places_of_function(EPDC_Entry *entry, std::vector<EPDC_Entry *> &places);
  // A breakpoint for each entry after the first, each at that entry (the
  // function's clones and its copies inlined into others).
  void add_copies(const std::vector<EPDC_Entry *> &copies);
  void add_other_matches(const std::vector<EPDC_Entry *> &matches);
  void wait() { set_deferral(0x4000); }
  // The result CODE, with the message of that number naming the entry asked for.
  void refuse(uint32_t code, uint32_t message);

  std::unique_ptr<Engine_Breakpoint_Request> request_;
  std::unique_ptr<Step_Filter> filter_;
  EPDC_Model *model_;
  Program_Event_Location *planted_ = nullptr;
  std::unique_ptr<Breakpoint_Condition> condition_;
  uint32_t result_ = 0;
  IString message_;
  bool under_construction_ = true;
  std::string entry_name_;
};
