/*
 * Sets a breakpoint on an address given as an expression. The constructor evaluates the text,
 * finds the part that holds the address, resolves the optional condition and has the debuggee
 * program make a code event. A failing step stores a result code and returns early, so the result
 * has to be checked before the object is used. Later, bind takes the address from the event again
 * and looks up part and entry anew, while resolve_address finds the place in which the condition
 * is read.
 */
#include "model/breakpoints/epdc_address_breakpoint.hpp"

#include "eval/evaluated_expression.hpp"
#include "idsl/location.hpp"
#include "idsl/module.hpp"
#include "idsl/module_address.hpp"
#include "idsl/section.hpp"
#include "images/image_file.hpp"
#include "model/breakpoints/breakpoint_condition.hpp"
#include "model/locations/epdc_location.hpp"
#include "model/monitors/epdc_monitor_table.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/program/epdc_program.hpp"
#include "model/threads/epdc_thread.hpp"
#include "program/code_event.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"

namespace {

// The address relative to its module, so that the event follows the module when it is loaded
// again at another base; none outside every module.
std::unique_ptr<Module_Address> module_relative(Location &address) {
  // Each link from address to section, module and image can be missing. Without an image there is
  // no name to tie the address to, and null makes the caller use the absolute address.
  Section *segment = address.section();
  Module *module = segment != nullptr ? segment->module() : nullptr;
  Image_File *image = module != nullptr ? module->image() : nullptr;
  if (image == nullptr)
    return nullptr;
  // The offset counts from the start of the section: address 0x1040 in a section that starts at
  // 0x1000 is kept as 0x40 with the section's number.
  return std::make_unique<Module_Address>(image->name(), segment->number(),
                                          address.address() - segment->start().address());
}

} // namespace

EPDC_Address_Breakpoint::EPDC_Address_Breakpoint(std::unique_ptr<Engine_Breakpoint_Request> request,
                                                 uint32_t identifier, EPDC_Breakpoint_Table *table,
                                                 EPDC_Model *model)
    : Event_Breakpoint(std::move(request), identifier, table, model, 1) {
  Engine_Breakpoint_Request &r = *this->request();
  EPDC_Program *program = model->program();
  EPDC_Thread *found = r.thread_id != 0 ? program->find_thread(r.thread_id) : nullptr;
  // An unknown thread id becomes 0, which leaves the event bound to no thread; the expression is
  // then evaluated in the current thread.
  if (found == nullptr)
    r.thread_id = 0;
  location_record().owner = r.thread_id;
  EPDC_Thread *evaluating = found != nullptr ? found : program->current_thread();
  IString text;
  if (evaluate(text, evaluating) != 0) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  // The evaluated text replaces the expression, and gives way to the entry's name further down
  // when the address belongs to an entry.
  r.text_1 = text;
  address_ = model->query_debuggee(address_digits(text), 0);
  if (address_ == nullptr) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  auto *part =
      dynamic_cast<Unit_Part *>(model->part_table()->find_part_by_address(address_->address()));
  if (part == nullptr) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  // The address must be set by now, as resolve_address returns null without it.
  if (!r.inner_text.isEmpty()) {
    uint32_t code = 0;
    if (!take_condition(resolve_address(code, message_text()))) {
      set_result(EPDC_RC_REFUSED);
      return;
    }
  }
  const uint32_t line = part->disassembly_line(address_->address());
  Program_Process *debuggee = model->debuggee();
  Debuggee_Program *owner = debuggee != nullptr ? debuggee->program() : nullptr;
  Trigger *made = nullptr;
  Program_Thread *bound = found != nullptr ? found->controller() : nullptr;
  if (line != 0 && owner != nullptr) {
    if (std::unique_ptr<Module_Address> relative = module_relative(*address_)) {
      Address_List addresses;
      addresses.push_back(std::move(relative));
      made = owner->add_code_event(addresses, nullptr, debuggee, bound, condition(), r.reserved_2,
                                   r.hit_from, r.hit_to, r.hit_every);
    } else {
      made = owner->add_code_event_at(address_.get(), debuggee, bound, condition(), r.reserved_2,
                                      r.hit_from, r.hit_to, r.hit_every);
    }
  }
  if (made == nullptr) {
    set_result(EPDC_RC_NOT_EVALUATED);
    return;
  }
  location_record() = part->location_record(2, 1, line);
  // The assignment above replaces the whole record, so the owner set near the start has to be
  // written again.
  location_record().owner = r.thread_id;
  EPDC_Entry *entry = part->entry_at_address(address_->address());
  if (entry != nullptr)
    r.text_1 = entry->name();
  bind_to(part, entry);
  take_names(part);
  settle(made);
}

EPDC_Address_Breakpoint::~EPDC_Address_Breakpoint() = default;

uint32_t EPDC_Address_Breakpoint::evaluate(IString &text, EPDC_Thread *thread) {
  EPDC_Monitor_Table *monitors = model()->monitor_table();
  if (monitors == nullptr)
    return EPDC_RC_NOT_EVALUATED;
  // Names in the expression are looked up where the current thread stopped; without one, only the
  // view is set.
  EPDC_Location place{1, 0, 0, 0};
  if (EPDC_Thread *current = model()->program()->current_thread()) {
    const Location_Record &stop = current->location();
    place = EPDC_Location{1, stop.part, stop.file, stop.source_line};
  }
  std::unique_ptr<Evaluated_Expression> context;
  IString error;
  const uint32_t code =
      monitors->evaluate_address(text, request()->text_1, place, context, thread, error, nullptr);
  // A code of 0 with an empty text still counts as failure, since there would be no digits to turn
  // into an address.
  return code != 0 || text.isEmpty() ? EPDC_RC_NOT_EVALUATED : EPDC_RC_OK;
}

uint32_t EPDC_Address_Breakpoint::bind() {
  // Answers 0 once part and entry are set, and 1 when there is no code event with an address, no
  // debuggee or no part.
  auto *code = dynamic_cast<Code_Event *>(event());
  if (code == nullptr || code->addresses().empty())
    return 1;
  Program_Process *debuggee = model()->debuggee();
  if (debuggee == nullptr)
    return 1;
  address_ = debuggee->storage_location(code->addresses().front()->address());
  auto *part =
      dynamic_cast<Unit_Part *>(model()->part_table()->find_part_by_address(address_->address()));
  if (part == nullptr)
    return 1;
  location_record() = part->location_record(2, 1, part->disassembly_line(address_->address()));
  bind_to(part, part->entry_at_address(address_->address()));
  return 0;
}

std::unique_ptr<Evaluated_Expression>
EPDC_Address_Breakpoint::resolve_address(uint32_t &return_code, IString &error_text) {
  Engine_Breakpoint_Request &r = *request();
  if (r.inner_text.isEmpty() || address_ == nullptr)
    return nullptr;
  auto *part =
      dynamic_cast<Unit_Part *>(model()->part_table()->find_part_by_address(address_->address()));
  if (part == nullptr)
    return nullptr;
  // The first mixed view with a line at the address, else the disassembly.
  EPDC_Location place;
  const auto views = uint32_t(part->mixed_views().size());
  // Views are numbered from 1, and the loop ends once place is filled. With three views of which
  // only the second has a line there, place becomes {3, part, 2, line} and the third is not asked.
  for (uint32_t n = 1; n <= views && place.view_kind == 0; ++n) {
    const uint32_t line = part->mixed_line(n, address_->address());
    if (line == 0)
      return_code = EPDC_RC_NOT_EVALUATED;
    else
      place = EPDC_Location{3, part->identifier(), n, line};
  }
  // Only a part with no mixed views gets here. One that has such views but no line in them ends at
  // the null below.
  if (views == 0) {
    const uint32_t line = part->disassembly_line(address_->address());
    if (line == 0) {
      return_code = EPDC_RC_NOT_EVALUATED;
      return nullptr;
    }
    place = EPDC_Location{2, part->identifier(), 1, line};
  }
  if (place.view_kind == 0)
    return nullptr;
  EPDC_Program *program = model()->program();
  // A thread word of 0 selects the current thread, and stays 0 when there is none.
  uint32_t thread = r.inner_word_2;
  if (thread == 0 && program->current_thread() != nullptr)
    thread = program->current_thread()->identifier();
  uint32_t entry = 0;
  return model()->monitor_table()->resolve_location(return_code, place, thread, r.inner_text, entry,
                                                    error_text, nullptr);
}
