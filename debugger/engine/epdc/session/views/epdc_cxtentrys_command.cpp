/*
 * Finds the function entries that belong to a line of a part and replies with their identifiers.
 * The constructor does the work: find() reads the request and turns the line into module addresses
 * by one of three routes, and add_entries() keeps the entries the part has at those addresses.
 * build_reply() then writes what was gathered, relying on the return code and entries_ left by the
 * constructor. A line with no code is a success with a count of 0, while a missing part or file is
 * a failure with a message.
 */
#include "epdc/views/epdc_cxtentrys_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"
#include "idsl/module_address.hpp"
#include "model/parts/function_entry.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/epdc_file.hpp"
#include "model/views/node_source_facts.hpp"
#include "model/views/part_listing.hpp"
#include "program/program_location.hpp"
#include "program/program_process.hpp"
#include "program/unit_debug_model.hpp"
#include "program/unit_scope.hpp"

namespace {

constexpr uint32_t failure_message = 131;

// The code addresses of a location's line.
std::vector<Module_Address> addresses_of(Unit_Part &part, const Program_Location &location) {
  std::vector<Module_Address> out;
  Unit_Debug_Model *unit = part.debug_module();
  if (unit == nullptr)
    return out;
  Address_List found;
  unit->machine()->line_addresses(found, location);
  // Address_List owns the addresses through unique_ptr and goes away on return, so the values are
  // copied out.
  for (const std::unique_ptr<Module_Address> &address : found)
    out.push_back(*address);
  return out;
}

} // namespace

EPDC_Cxtentrys_Command::EPDC_Cxtentrys_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_CXTENTRYS) {
  set_return_code(find(request));
  // The failure message goes at the fixed offset 32, where identifiers would start, so a failed
  // reply must carry none.
  if (return_code() != 0)
    entries_.clear();
  finish();
}

uint32_t EPDC_Cxtentrys_Command::find(EPDC_Stream &request) {
  request.seek_body();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint32_t kind = uint16_t(request.get_u16());
  const uint32_t number = request.get_u32();
  const uint32_t line = request.get_u32();
  Unit_Part *part = source_requests::find_unit_part(model(), part_id);
  if (part == nullptr)
    return EPDC_RC_NO_PART;
  if (kind == 1) {
    EPDC_File *file = part->file(number);
    if (file == nullptr)
      return EPDC_RC_NO_FILE;
    auto *facts = dynamic_cast<Node_Source_Facts *>(file->source());
    Unit_Debug_Model *unit = part->debug_module();
    // Without source facts or a debug module the line cannot be mapped; that is an empty result,
    // not a failure.
    if (facts == nullptr || unit == nullptr)
      return 0;
    add_entries(*part, addresses_of(
                           *part, Program_Location(unit->machine(), facts->node(), line, nullptr)));
    return 0;
  }
  if (kind == 3) {
    if (part->view(number) == nullptr)
      return EPDC_RC_NO_FILE;
    // A line the view gives no location for holds no entries.
    if (std::unique_ptr<Program_Location> location = part->address_of_line(number, line))
      add_entries(*part, addresses_of(*part, *location));
    return 0;
  }
  // Other kinds take the line as one of the part's loaded listing, which gives a single address.
  // The process may turn that into several module addresses or none, and number plays no part.
  uint32_t address = 0;
  Program_Process *debuggee = model()->debuggee();
  if (!part->loaded_contents()->address_of_line(line, address) || debuggee == nullptr)
    return 0;
  std::vector<Module_Address> forms;
  debuggee->to_module_address(forms, Unsigned_Bits(address));
  add_entries(*part, forms);
  return 0;
}

void EPDC_Cxtentrys_Command::add_entries(Unit_Part &part,
                                         const std::vector<Module_Address> &addresses) {
  for (const Module_Address &address : addresses)
    if (Function_Entry *entry = part.entry_at(address))
      entries_.push_back(entry->identifier());
}

std::unique_ptr<EPDC_Stream> EPDC_Cxtentrys_Command::build_reply() {
  const uint32_t n = uint32_t(entries_.size());
  IString text;
  // The header's 24 bytes, the count and the list offset make 32, then each identifier takes 4:
  // three entries give 44.
  set_reply_length(32 + 4 * n);
  if (return_code() != 0) {
    text = source_requests::message(session(), failure_message);
    set_message_offset(32);
    add_reply_length(2 + text_wire_length(text));
  }
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(n);
  reply->put_u32(n > 0 ? 32 : 0);
  for (uint32_t identifier : entries_)
    reply->put_u32(identifier);
  if (return_code() != 0)
    reply->put_string(text);
  return reply;
}

std::unique_ptr<EPDC_Command> make_cxtentrys_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Cxtentrys_Command>(request, model);
}
