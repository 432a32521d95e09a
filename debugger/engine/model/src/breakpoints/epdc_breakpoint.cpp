/*
 * Holds the behaviour that breakpoints share: switching on and off at their location, answering
 * the location's notices of change, hit and removal, and resolving a condition at the place its
 * request names. The table receives the hits and changes, and a removed location ends the
 * breakpoint through the table's discard. The free functions at the end find modules by name,
 * which the table needs to bind deferred breakpoints.
 */
#include "model/breakpoints/epdc_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "idsl/location.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"

EPDC_Breakpoint::~EPDC_Breakpoint() {
  // The dispatcher may still hold a note of this breakpoint, so the table withdraws it before the
  // object is gone.
  if (table_ != nullptr)
    table_->drop_notes(this);
}

bool EPDC_Breakpoint::enable() {
  if ((state() & disabled) == 0)
    return false;
  // A breakpoint without a location has nothing to install; only its state changes, and that
  // counts as done.
  bool done = location() == nullptr || location()->install() == 0;
  set_state(enabled);
  return done;
}

bool EPDC_Breakpoint::disable() {
  if ((state() & disabled) != 0)
    return false;
  bool done = location() == nullptr || location()->remove() == 0;
  // The enabled bit stays set beside the disabled one, so only the disabled bit tells whether a
  // breakpoint is switched off.
  set_state(enabled | disabled);
  return done;
}

void EPDC_Breakpoint::location_changed(Breakpoint_Location *location) {
  set_state((state() & disabled) != 0 ? enabled | disabled : enabled);
  // A lost location does not end the breakpoint: it is parted from its part and entry and marked
  // as deferred.
  if (location != nullptr && location->lost()) {
    bind_to(nullptr, nullptr);
    set_deferral(0x4000);
  }
  set_changed();
}

void EPDC_Breakpoint::hit() {
  if (table_ != nullptr)
    table_->breakpoint_hit(this);
}

void EPDC_Breakpoint::rebind() {
  bind();
  set_state((state() & disabled) != 0 ? enabled | disabled : enabled);
  // Takes back the deferral mark that location_changed sets for a lost location.
  set_deferral(0);
  set_changed();
}

void EPDC_Breakpoint::location_removed() {
  location_record_.part = 0;
  location_record_.module_word = 0;
  set_state(deleted | enabled);
  set_location(nullptr);
  if (table_ == nullptr)
    return;
  table_->note_change(this);
  // This may destroy the object at once, so it must stay the last step, with no member used after
  // it.
  table_->discard(this);
}

IString &EPDC_Breakpoint::address_text(IString &text) {
  Breakpoint_Location *where = location();
  // The text comes back as it was passed in when there is no address to show.
  if (where == nullptr || where->lost())
    return text;
  if (const Location *address = where->address())
    address->to_text(text);
  return text;
}

std::unique_ptr<Evaluated_Expression> EPDC_Breakpoint::resolve_address(uint32_t &return_code,
                                                                       IString &error_text) {
  Engine_Breakpoint_Request *condition = request();
  if (condition == nullptr || condition->inner_text.isEmpty() || table_ == nullptr ||
      table_->model() == nullptr)
    return nullptr;
  EPDC_Model *model = table_->model();
  uint32_t thread = condition->inner_word_2;
  if (thread == 0 && model->program()->current_thread() != nullptr)
    thread = model->program()->current_thread()->identifier();
  uint32_t context_word = condition->inner_word_1;
  const EPDC_View_Location &at = condition->inner_location;
  EPDC_Location place{at.view, at.part_id, at.file_index, at.line};
  return model->monitor_table()->resolve_location(return_code, place, thread, condition->inner_text,
                                                  context_word, error_text, nullptr);
}

bool names_module(EPDC_Module &module, const IString &wanted, bool fold) {
  // An empty name matches nothing; without this test it would match a module whose second name is
  // empty.
  if (wanted.isEmpty())
    return false;
  // ASCII case rules, whatever the process locale.
  auto form = [fold](const IString &name) { return fold ? IString::upperCase(name) : name; };
  const IString asked = form(wanted);
  return asked == form(module.name()) || asked == form(module.second_name());
}

EPDC_Module *module_named(EPDC_Part_Table &parts, const IString &wanted, bool fold) {
  for (const std::unique_ptr<EPDC_Module> &module : parts.modules())
    if (names_module(*module, wanted, fold))
      return module.get();
  return nullptr;
}

IString normalised_module_name(CUL_OS_Services *os, const IString &module) {
  if (os == nullptr || module.isEmpty())
    return IString();
  // Only the file name is passed on, so a directory in the request has no effect. An empty result
  // matches no module in names_module.
  IString base;
  os->file_name(base, module);
  if (base.isEmpty())
    return IString();
  IString full;
  os->library_file_name(full, base);
  return full;
}
