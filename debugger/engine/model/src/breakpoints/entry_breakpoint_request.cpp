#include "model/breakpoints/entry_breakpoint_request.hpp"

#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/function_entry.hpp"
#include "model/views/epdc_file.hpp"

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
  // The source file and line of the entry's record, and the file's name.
  auto *function = dynamic_cast<Function_Entry *>(entry);
  if (function == nullptr)
    return;
  const Location_Record record = function->location_record();
  location.file_index = record.file;
  location.line = record.source_line;
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part);
  if (contents == nullptr || record.file == 0)
    return;
  std::vector<EPDC_File *> files = contents->source_files();
  if (record.file <= files.size())
    text_4 = files[record.file - 1]->recorded_name();
}
