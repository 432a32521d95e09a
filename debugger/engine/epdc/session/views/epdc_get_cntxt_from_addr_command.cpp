/*
 * Turns an address into its context: the entry that holds it and its source place in view 1. The
 * constructor assumes failure and resolve() sets the return code to 0 as its last lookup succeeds,
 * so an early return anywhere leaves a failed reply. build_reply() writes from entry_id_,
 * entry_name_ and place_, which resolve() fills on the way.
 */
#include "epdc/views/epdc_get_cntxt_from_addr_command.hpp"

#include "codec/epdc_constants.hpp"
#include "idsl/location.hpp"
#include "idsl/module_address.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "program/program_location.hpp"
#include "program/program_process.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"

#include <string>

EPDC_Get_Cntxt_From_Addr_Command::EPDC_Get_Cntxt_From_Addr_Command(EPDC_Stream &request,
                                                                   EPDC_Model *model)
    : EPDC_Command(model, EPDC_GET_CNTXT_FROM_ADDR) {
  set_return_code(EPDC_RC_FAILED);
  // This is the failed length, 24 bytes of header and three words; resolve() adds the rest on
  // success.
  set_reply_length(36);
  request.seek_body();
  resolve(request.get_u32());
  finish();
}

void EPDC_Get_Cntxt_From_Addr_Command::resolve(uint32_t address) {
  std::unique_ptr<Location> where = model()->query_debuggee(IString(std::to_string(address)), 1);
  Program_Process *debuggee = model()->debuggee();
  if (where == nullptr || debuggee == nullptr)
    return;
  const Unsigned_Bits value = where->address();
  EPDC_Part *part = model()->part_table()->find_part_by_address(value);
  if (part == nullptr)
    return;
  std::vector<Module_Address> forms;
  debuggee->to_module_address(forms, value);
  // The address must have exactly one module form; with none or several there is no single entry
  // to report.
  if (forms.size() != 1)
    return;
  auto *unit_part = dynamic_cast<Unit_Part *>(part);
  EPDC_Entry *entry =
      unit_part != nullptr ? unit_part->entry_at(forms.front()) : part->entry_at_address(value);
  if (entry == nullptr)
    return;
  // Set before the line lookup, so a failure further down still sends the entry's identifier, with
  // both offsets 0.
  entry_id_ = entry->identifier();
  entry_name_ = entry->name();
  Unit_Debug_Model *unit = unit_part != nullptr ? unit_part->debug_module() : nullptr;
  if (unit == nullptr)
    return;
  Location_List found;
  unit->locations_at(found, forms.front());
  if (found.size() != 1)
    return;
  place_.part_id = part->identifier();
  place_.view = 1;
  place_.file_index = part->file_number_of(found.front()->source());
  place_.line = found.front()->line();
  set_return_code(0);
  // The view location takes 12 bytes and the name's length prefix 2. A name of wire length 5 makes
  // the reply 36 + 14 + 5 = 55 bytes, with the location at 36 and the name at 48.
  add_reply_length(14 + text_wire_length(entry_name_));
}

std::unique_ptr<EPDC_Stream> EPDC_Get_Cntxt_From_Addr_Command::build_reply() {
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(entry_id_);
  if (return_code() != 0) {
    reply->put_u32(0);
    reply->put_u32(0);
    return reply;
  }
  reply->put_u32(36);
  reply->put_u32(48);
  reply->put_view_location(place_);
  reply->put_string(entry_name_);
  return reply;
}

std::unique_ptr<EPDC_Command> make_get_cntxt_from_addr_command(EPDC_Stream &request,
                                                               EPDC_Model *model) {
  return std::make_unique<EPDC_Get_Cntxt_From_Addr_Command>(request, model);
}
