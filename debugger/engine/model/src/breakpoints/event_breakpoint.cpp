/*
 * Holds what event breakpoints share: the request, the optional condition and the link to a
 * planted location. A derived constructor makes a trigger and passes it to settle(), which wraps
 * it in a Program_Event_Location kept by the table. From then on event() and the condition code
 * reach the trigger through planted_, which is null before planting and after removal.
 */
#include "model/breakpoints/event_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "host/cul_os_services.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/breakpoints/epdc_breakpoint_table.hpp"
#include "model/breakpoints/program_event_location.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/program/model_session.hpp"
#include "model/threads/epdc_thread.hpp"
#include "model/views/epdc_file.hpp"
#include "program/code_event.hpp"

Event_Breakpoint::Event_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request,
                                   uint32_t identifier, EPDC_Breakpoint_Table *table,
                                   EPDC_Model *model, uint16_t type)
    : EPDC_Breakpoint(identifier, table), request_(std::move(request)), model_(model) {
  set_type(type);
  location_record().owner = request_->thread_word();
  // settle() reads this bit to choose between install() and remove(), so it has to be set before
  // the event is planted.
  if ((request_->attributes & Breakpoint_Request::create_disabled) != 0)
    set_state(state() | disabled);
}

Event_Breakpoint::~Event_Breakpoint() {
  // The event is reached through planted_, and forget_breakpoint() deletes it when the last
  // breakpoint leaves, so the condition must be detached first.
  detach_condition();
  if (planted_ != nullptr) {
    planted_->forget_breakpoint(this);
    return;
  }
  if (table() != nullptr)
    table()->forget(this);
}

void Event_Breakpoint::location_removed() {
  // The location forgets the breakpoint itself.
  detach_condition();
  if (planted_ != nullptr)
    planted_->forget_breakpoint(this);
  // With planted_ null, a later destructor does not touch the location again.
  planted_ = nullptr;
  EPDC_Breakpoint::location_removed();
}

Trigger *Event_Breakpoint::event() const {
  return planted_ != nullptr ? planted_->event() : nullptr;
}

bool Event_Breakpoint::find_thread(uint32_t identifier, Program_Thread *&thread) {
  thread = nullptr;
  // Identifier 0 names no thread and succeeds with a null thread, so callers must test the return
  // value, not the pointer, to notice an unknown identifier.
  if (identifier == 0)
    return true;
  EPDC_Thread *found = model_->program()->find_thread(identifier);
  if (found == nullptr)
    return false;
  thread = found->controller();
  return true;
}

void Event_Breakpoint::settle(Trigger *event) {
  auto made = std::make_unique<Program_Event_Location>(event, request_->text_1, nullptr);
  // The table takes ownership, and the pointer it returns must be a Program_Event_Location for
  // this cast to hold. The entry name comes from text_1, which must be final by now.
  planted_ = static_cast<Program_Event_Location *>(table()->keep_location(std::move(made)));
  set_location(planted_);
  set_deferral(0);
  if ((state() & disabled) == 0)
    planted_->install();
  else
    planted_->remove();
  // Until this call the location does not list the breakpoint, so its notifications do not reach
  // it while the event is being enabled or disabled.
  planted_->add_breakpoint(this);
}

void Event_Breakpoint::take_names(EPDC_Part *part) {
  request_->text_3 = part->name();
  if (part->module() != nullptr)
    request_->text_2 = part->module()->name();
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part);
  // File numbers start at 1 and 0 means none: with three source files, number 3 reads files[2] and
  // number 4 is ignored.
  const uint32_t file = location_record().file;
  if (contents == nullptr || file == 0)
    return;
  std::vector<EPDC_File *> files = contents->source_files();
  if (file <= files.size() && !files[file - 1]->recorded_name().isEmpty())
    request_->text_4 = files[file - 1]->recorded_name();
}

bool Event_Breakpoint::take_condition(std::unique_ptr<Evaluated_Expression> context) {
  if (context == nullptr)
    return false;
  // The old condition is destroyed by the assignment below, so the event must let go of it first.
  // A null context has already returned and leaves the old condition in place.
  detach_condition();
  condition_ = std::make_unique<Breakpoint_Condition>(std::move(context));
  return true;
}

void Event_Breakpoint::drop_condition() {
  detach_condition();
  condition_.reset();
}

void Event_Breakpoint::detach_condition() {
  if (condition_ == nullptr || planted_ == nullptr || planted_->event() == nullptr)
    return;
  if (auto *code = dynamic_cast<Code_Event *>(planted_->event()->as_code_event()))
    code->set_condition(nullptr);
}

IString Event_Breakpoint::normalised_module_name() {
  // The leading :: is needed, because the member hides the free function of the same name.
  return ::normalised_module_name(model_->session()->os_services(), request_->text_2);
}

IString Event_Breakpoint::address_digits(const IString &text) {
  const std::string &all = text.str();
  // "0x1F" becomes "1F", while a bare "0x" has no digits to keep and is returned unchanged.
  if (all.size() > 2 && all[0] == '0' && (all[1] == 'x' || all[1] == 'X'))
    return IString(all.substr(2));
  return text;
}
