#include "entry_breakpoint_request.hpp"

#include "epdc_module.hpp"
#include "epdc_part.hpp"

Entry_Breakpoint_Request::Entry_Breakpoint_Request(EPDC_Entry *entry) : entry_(entry) {
  bkpt_type = 2;
  // The engine's own breakpoints must be installed: the default request's
  // create-disabled bit would leave them out.
  attributes &= uint16_t(~create_disabled);
  reserved_1 = 1;
  location.view = 1;
  if (entry == nullptr)
    return;
  text_1 = entry->name();
  entry_id = entry->identifier();
  EPDC_Part *part = entry->part();
  if (part == nullptr)
    return;
  location.part_id = part->identifier();
  text_3 = part->name();
  if (part->module() != nullptr)
    text_2 = part->module()->name();
}
