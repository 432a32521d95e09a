// A breakpoint location over a program event of the program model: the
// event plants and removes the breakpoint in the debuggee, and what happens
// to it reaches the breakpoints placed there.
#pragma once

#include "model/breakpoints/epdc_breakpoint.hpp"
#include "program/trigger.hpp"

#include <istring.hpp>

#include <vector>

class Step_Filter;

class Program_Event_Location : public Breakpoint_Location, public Program_Event_Listener {
public:
  // Listens to EVENT, which the event's owner keeps; FILTER (not owned,
  // may be null) decides whether a hit stops.
  Program_Event_Location(Trigger *event, const IString &entry_name, Step_Filter *filter);
  Program_Event_Location(const Program_Event_Location &) = delete;
  Program_Event_Location &operator=(const Program_Event_Location &) = delete;
  ~Program_Event_Location() override;

  void add_breakpoint(EPDC_Breakpoint *breakpoint);
  // The last breakpoint to leave takes the event out of the debuggee.
  void forget_breakpoint(EPDC_Breakpoint *breakpoint);
  const std::vector<EPDC_Breakpoint *> &breakpoints() const { return breakpoints_; }
  Trigger *event() const { return event_; }

  const Location *address() override;
  void release() override;
  const IString *entry_name() override { return &entry_name_; }
  const IString *position_name() override { return nullptr; }
  uint32_t install() override;
  uint32_t remove() override;
  bool lost() override { return lost_; }

  void event_unresolved(Trigger *event) override;
  void event_fired(Trigger *event) override;
  void event_resolved(Trigger *event) override;
  void remove(Trigger *event) override;

private:
  void delete_event();

  Trigger *event_;
  IString entry_name_;
  Step_Filter *filter_;
  std::vector<EPDC_Breakpoint *> breakpoints_;
  bool lost_ = false;
};
