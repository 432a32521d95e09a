/*
 * Plants a code event at an address given as text and ties a breakpoint to it, through a maker
 * that the set request calls for location type 1. The constructor does all the work and leaves its
 * outcome in result_, which the maker copies out. From then on planted_ decides the cleanup: set,
 * the breakpoint leaves its location; null, it leaves the table.
 */
#include "test_address_breakpoint.hpp"

#include "codec/epdc_return_codes.hpp"
#include "epdc/breakpoints/epdc_bkpt_set_command.hpp"
#include "idsl/location.hpp"
#include "model/breakpoints/breakpoint_request.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/program_event_location.hpp"
#include "model/program/epdc_model.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"

namespace {

// The address text without a leading "0x".
IString address_digits(const IString &text) {
  const std::string &all = text.str();
  // "0x1F" gives "1F", while a bare "0x" has no digits after it and comes back unchanged.
  if (all.size() > 2 && all[0] == '0' && (all[1] == 'x' || all[1] == 'X'))
    return IString(all.substr(2));
  return text;
}

} // namespace

Test_Address_Breakpoint::Test_Address_Breakpoint(const Breakpoint_Request &request,
                                                 uint32_t identifier, EPDC_Breakpoint_Table *table)
    : EPDC_Breakpoint(identifier, table), request_(std::make_unique<Front_End_Request>(request)) {
  set_type(1);
  // Must come before the install decision below, which reads this state bit.
  if ((request_->attributes & Breakpoint_Request::create_disabled) != 0)
    set_state(state() | disabled);
  EPDC_Model *model = table->model();
  Program_Process *debuggee = model->debuggee();
  Debuggee_Program *program = model->process();
  std::unique_ptr<Location> address = model->query_debuggee(address_digits(request_->text_1), 0);
  Trigger *event = nullptr;
  if (address != nullptr && program != nullptr)
    event = program->add_code_event_at(address.get(), debuggee, nullptr, nullptr, 0,
                                       request_->hit_from, request_->hit_to, request_->hit_every);
  // Reached when the text gives no address, there is no program, or the program adds no event;
  // planted_ stays null.
  if (event == nullptr) {
    result_ = EPDC_RC_NOT_EVALUATED;
    return;
  }
  // The unique_ptr hands the location over to the table, so planted_ is only a borrowed pointer.
  planted_ = static_cast<Program_Event_Location *>(
      table->keep_location(std::make_unique<Program_Event_Location>(event, IString(), nullptr)));
  set_location(planted_);
  set_changed();
  if ((state() & disabled) == 0)
    planted_->install();
  else
    planted_->remove();
  planted_->add_breakpoint(this);
}

Test_Address_Breakpoint::~Test_Address_Breakpoint() {
  if (planted_ != nullptr) {
    planted_->forget_breakpoint(this);
    return;
  }
  if (table() != nullptr)
    table()->forget(this);
}

void Test_Address_Breakpoint::location_removed() {
  if (planted_ != nullptr)
    planted_->forget_breakpoint(this);
  // Cleared so that the destructor does not use the removed location and goes to the table
  // instead.
  planted_ = nullptr;
  EPDC_Breakpoint::location_removed();
}

void register_test_address_breakpoints() {
  EPDC_Bkpt_Set_Command::set_breakpoint_maker(
      1,
      [](const Breakpoint_Request &request, uint32_t identifier, EPDC_Breakpoint_Table *table,
         uint32_t &result, IString &) -> std::unique_ptr<EPDC_Breakpoint> {
        auto made = std::make_unique<Test_Address_Breakpoint>(request, identifier, table);
        // A failed breakpoint is still returned, so only this code tells the caller of the
        // failure.
        result = made->result();
        return made;
      });
}

void unregister_test_address_breakpoints() {
  EPDC_Bkpt_Set_Command::set_breakpoint_maker(1, nullptr);
}
