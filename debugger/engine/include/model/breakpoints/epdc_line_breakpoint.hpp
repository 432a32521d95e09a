// A breakpoint on a line of a part: a line of one of its source files, of
// its disassembly or of a mixed view. It waits while its module or its
// thread is not there; a line whose code lies in several functions is
// refused, or split into one breakpoint per function once its module loads.
#pragma once

#include "model/breakpoints/event_breakpoint.hpp"
#include "model/locations/epdc_location.hpp"

#include <memory>
#include <vector>

class EPDC_File;
class Module_Address;
class Program_Location;
class Unit_Part;

class EPDC_Line_Breakpoint : public Event_Breakpoint {
public:
  EPDC_Line_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                       EPDC_Breakpoint_Table *table, EPDC_Model *model);

  // Binds a waiting breakpoint in a module that has just loaded (or, while
  // it is made, one that was loaded before); 0 when bound.
  uint32_t retry_deferred(EPDC_Module *module) override;
  uint32_t retry_deferred_thread(Program_Thread *thread) override;
  // Takes the event's current first address; 0 when rebound.
  uint32_t bind() override;

private:
  // The request's source file in the part: by number, else by name.
  EPDC_File *request_file(Unit_Part &part);
  // The module the request names, loaded; its name made the found file's.
  EPDC_Module *named_module();
  // A line of a view other than the source view.
  void make_at_view_line(Unit_Part &part, Program_Thread *thread, bool waiting);
  // The event at the line's single code address, which goes to AT; null
  // without one.
  Trigger *add_event(Program_Location &location, Program_Thread *thread, Module_Address &at);
  // One more breakpoint for every further candidate that lies in an entry.
  void split(Unit_Part &part, const std::vector<std::unique_ptr<Module_Address>> &candidates);
  void wait_for_line();
  // The condition's context at PLACE for the condition's thread (else the
  // current one), narrowed to ENTRY when not 0; none when refused.
  std::unique_ptr<Evaluated_Expression> condition_at(EPDC_Location place, uint32_t entry);
  // At the request's condition place with the part and file of the record.
  std::unique_ptr<Evaluated_Expression> condition_at_record(uint32_t entry);

  bool constructing_ = true;
};
