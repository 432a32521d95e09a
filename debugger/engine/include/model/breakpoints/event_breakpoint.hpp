// What the line and address breakpoints share: the request they were made
// from, the program event that stops at their code, and their result.
#pragma once

#include "codec/epdc_return_codes.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"

#include <istring.hpp>

#include <cstdint>
#include <memory>

class Breakpoint_Condition;
class EPDC_Model;
class EPDC_Part;
class Program_Event_Location;
class Program_Thread;
class Trigger;

class Event_Breakpoint : public EPDC_Breakpoint {
public:
  // TYPE is the type the breakpoint reports.
  Event_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request, uint32_t identifier,
                   EPDC_Breakpoint_Table *table, EPDC_Model *model, uint16_t type);
  // Leaves its location, or the table when it has none.
  ~Event_Breakpoint() override;

  Engine_Breakpoint_Request *request() override { return request_.get(); }
  void location_removed() override;

  // EPDC_RC_OK when the breakpoint was made; else the return code of why not.
  uint32_t result() const { return result_; }
  const IString &message() const { return message_; }
  // The program event the breakpoint stops at, or none.
  Trigger *event() const;
  // The condition the event tests on each hit, or none.
  Breakpoint_Condition *condition() const { return condition_.get(); }

protected:
  EPDC_Model *model() const { return model_; }
  void set_result(uint32_t result) { result_ = result; }
  // Where a refusal leaves its message.
  IString &message_text() { return message_; }
  // The program thread of the request's thread; false when that thread is
  // not there (yet). Thread 0 gives none and true.
  bool find_thread(uint32_t identifier, Program_Thread *&thread);
  // Keeps EVENT as the breakpoint's location, installed unless the
  // breakpoint is disabled.
  void settle(Trigger *event);
  // The part's and module's names, and the name of the record's file.
  void take_names(EPDC_Part *part);
  // Keeps CONTEXT as the condition, detached from the event first; false
  // (and nothing kept) without a context.
  bool take_condition(std::unique_ptr<Evaluated_Expression> context);
  // The planted event no longer tests the condition.
  void detach_condition();
  // Detaches the condition and lets it go.
  void drop_condition();
  // The module file name the host makes of the request's module name;
  // empty when it is not usable.
  IString normalised_module_name();
  // The digits of an address text, without a leading "0x".
  static IString address_digits(const IString &text);

private:
  std::unique_ptr<Engine_Breakpoint_Request> request_;
  EPDC_Model *model_;
  Program_Event_Location *planted_ = nullptr;
  uint32_t result_ = 0;
  IString message_;
  std::unique_ptr<Breakpoint_Condition> condition_;
};
