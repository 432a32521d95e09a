/*
 * Looks up entries by name, by identifier or as the full list of a part, and replies with a record
 * for each one found. The constructor fills found_, and build_reply() lays out the records and
 * then their names. A name takes precedence over an identifier, and part 0 widens either search to
 * the whole part table. The offsets are computed before anything is written, so the order and
 * sizes of the writes must match the length sums exactly.
 */
#include "epdc/views/epdc_getentrys_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/views/source_request_support.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/function_entry.hpp"
#include "model/program/epdc_model.hpp"

#include <algorithm>

namespace {

constexpr uint32_t no_part_message = 131;
constexpr uint32_t nothing_found_message = 189;

// View 1 at the source line when the entry has a source file, else view 2
// at its listing line.
EPDC_View_Location place_of(EPDC_Entry *entry) {
  Location_Record record;
  // An entry that is not a function keeps the record as it was constructed, and the file test
  // below then picks its view.
  if (auto *function = dynamic_cast<Function_Entry *>(entry))
    record = function->location_record();
  EPDC_View_Location place;
  place.part_id = entry->part() != nullptr ? entry->part()->identifier() : 0;
  if (record.file != 0) {
    place.view = 1;
    place.file_index = record.file;
    place.line = record.source_line;
  } else {
    place.view = 2;
    place.file_index = 1;
    place.line = record.disassembly_line;
  }
  return place;
}

// The entries found without the clones a compiler made of a function found
// before them (of its part, with its name as a call stack shows it): a
// breakpoint on the function is set at its clones too.
void drop_clones(std::vector<EPDC_Entry *> &found) {
  std::vector<EPDC_Entry *> kept;
  for (EPDC_Entry *entry : found) {
    // Both part and shown name must agree, so functions of the same name in two parts both stay.
    // The first one found is kept and the order does not change.
    const bool clone = std::any_of(kept.begin(), kept.end(), [&](EPDC_Entry *earlier) {
      return earlier->part() == entry->part() && earlier->shown_name() == entry->shown_name();
    });
    if (!clone)
      kept.push_back(entry);
  }
  found = std::move(kept);
}

} // namespace

EPDC_Getentrys_Command::EPDC_Getentrys_Command(EPDC_Stream &request, EPDC_Model *model)
    : Source_Request_Command(model, EPDC_GETENTRYS) {
  request.seek_body();
  const uint32_t part_id = uint16_t(request.get_u16());
  const uint32_t name_offset = request.get_u32();
  entry_id_ = request.get_u32();
  const uint32_t name_flag = request.get_u8();
  const IString name = source_requests::text_at(request, name_offset);
  // A request with neither name nor identifier may come back empty without the nothing-found
  // message. With part 0 it collects no entries.
  all_ = name_offset == 0 && entry_id_ == 0;
  EPDC_Part_Table *table = model->part_table();
  if (part_id != 0) {
    EPDC_Part *part = table->find_part_by_id(part_id);
    if (part == nullptr) {
      set_return_code(EPDC_RC_NO_PART);
    } else if (name_offset != 0) {
      // Clones are dropped after name searches only; an identifier or a full listing can still
      // return a clone.
      part->find_entries(found_, name, name_flag);
      drop_clones(found_);
    } else if (entry_id_ != 0) {
      part->entries();
      if (EPDC_Entry *entry = part->entry_by_id(entry_id_))
        found_.push_back(entry);
    } else {
      found_ = part->entries();
    }
  } else if (name_offset != 0) {
    table->find_entries(found_, name, name_flag);
    drop_clones(found_);
  } else if (entry_id_ != 0) {
    if (EPDC_Entry *entry = table->find_entry(entry_id_))
      found_.push_back(entry);
  }
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Getentrys_Command::build_reply() {
  if (return_code() != 0)
    return message_reply(0, no_part_message);
  const uint32_t n = uint32_t(found_.size());
  // One record follows the count directly at 28; more than one need a table of 4-byte offsets
  // first. For two entries with names of wire length 4 and 6, records start at 36 and names at 36
  // + 56 = 92, and the reply ends at 92 + 2 * 6 + 2 * 8 = 120.
  const uint32_t records = 28 + (n > 1 ? 4 * n : 0);
  uint32_t length = records + 28 * n;
  std::vector<uint32_t> name_lengths;
  for (EPDC_Entry *entry : found_) {
    name_lengths.push_back(2 + text_wire_length(entry->name()));
    length += 2 * name_lengths.back();
  }
  IString text;
  if (n == 0 && !all_) {
    text = source_requests::message(session(), nothing_found_message);
    // With no records and no table the message comes right after the count, at 28.
    set_message_offset(28);
    length += 2 + text_wire_length(text);
  }
  set_reply_length(length);
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(n);
  if (n > 1)
    for (uint32_t k = 0; k < n; ++k)
      reply->put_u32(records + 28 * k);
  uint32_t text_offset = records + 28 * n;
  for (uint32_t k = 0; k < n; ++k) {
    reply->put_u32(found_[k]->identifier());
    reply->put_u32(text_offset);
    reply->put_u32(text_offset + name_lengths[k]);
    reply->put_u32(0);
    reply->put_view_location(place_of(found_[k]));
    // The step covers both copies of the name, so the next record's offsets land on its own pair.
    text_offset += 2 * name_lengths[k];
  }
  // The symbol's two names: the entry keeps one for both.
  for (EPDC_Entry *entry : found_) {
    reply->put_string(entry->name());
    reply->put_string(entry->name());
  }
  if (n == 0 && !all_)
    reply->put_string(text);
  return reply;
}

std::unique_ptr<EPDC_Command> make_getentrys_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Getentrys_Command>(request, model);
}
