/*
 * Answers with the types of one language, the representations each can be shown in, and the
 * default among them. The constructor collects rows from the evaluator manager and works out the
 * exact reply length; build_reply then writes the same rows at offsets it computes itself. The two
 * must agree on the layout, so a change to one needs the same change in the other.
 */
#include "epdc/monitors/epdc_get_types_command.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "cul/cul_list.hpp"
#include "epdc/monitors/epdc_set_types_command.hpp"
#include "epdc/session/epdc_language_table.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/type_rep_entry.hpp"

#include <algorithm>

namespace {

// Index of CODE in LIST, or 0 when it is not there.
uint32_t index_of(const std::vector<uint8_t> &list, uint8_t code) {
  auto found = std::find(list.begin(), list.end(), code);
  return found == list.end() ? 0 : uint32_t(found - list.begin());
}

} // namespace

EPDC_Get_Types_Command::EPDC_Get_Types_Command(EPDC_Stream &request, EPDC_Model *model)
    : EPDC_Command(model, EPDC_GET_TYPES) {
  request.seek_body();
  const auto language = uint8_t(engine_language_from_epdc(request.get_u32() & 0xFF));
  if (Evaluator_Manager *manager = session_evaluator_manager(session())) {
    CUL_Pointer_List<Type_Rep_Entry> list;
    manager->types_for_language(list, language);
    const std::vector<uint8_t> &all = manager->representation_codes();
    for (uint32_t i = 0; i < list.count(); ++i) {
      const Type_Rep_Entry *entry = list.at(i);
      if (entry == nullptr)
        continue;
      Type_Row row;
      manager->type_name(entry->type_code(), row.name);
      // This index counts from 0 within the entry's own list, whereas the positions below count
      // from 1 within the manager's full list and keep 0 for a code not found there.
      row.default_index = index_of(entry->representations(), entry->default_rep());
      for (uint8_t code : entry->representations()) {
        auto found = std::find(all.begin(), all.end(), code);
        // A code the manager does not list has no position.
        row.positions.push_back(found == all.end() ? 0 : uint32_t(found - all.begin()) + 1);
      }
      types_.push_back(std::move(row));
    }
  }
  // The 28 bytes are the 24-byte header and the type count. A table of row offsets follows only
  // when there are two or more types.
  uint32_t length = 28;
  if (types_.size() > 1)
    length += 4 * uint32_t(types_.size());
  for (const Type_Row &row : types_)
    length += 20 + 2 + text_wire_length(row.name) + 4 * uint32_t(row.positions.size());
  set_reply_length(length);
  if (types_.empty())
    set_return_code(EPDC_RC_NO_TYPES);
  finish();
}

std::unique_ptr<EPDC_Stream> EPDC_Get_Types_Command::build_reply() {
  const auto n = uint32_t(types_.size());
  auto reply = make_reply_stream();
  write_reply_header(*reply);
  reply->put_u32(n);
  // With one type its row starts right at 28. With two, the offset table fills 28 to 35 and the
  // first row starts at 36.
  uint32_t at = n > 1 ? 28 + 4 * n : 28;
  for (uint32_t i = 0; i < n; ++i) {
    const Type_Row &row = types_[i];
    if (n > 1) {
      reply->seek(28 + 4 * i);
      reply->put_u32(at);
    }
    // A row is five words, the counted name, then the positions. For a row at 28 whose name takes
    // 3 bytes and which has two positions, the name is at 48, the list at 53 and the next row at
    // 61.
    const uint32_t name_at = at + 20;
    const uint32_t list_at = name_at + 2 + text_wire_length(row.name);
    reply->seek(at);
    reply->put_u32(i);
    reply->put_u32(name_at);
    reply->put_u32(uint32_t(row.positions.size()));
    reply->put_u32(row.default_index);
    reply->put_u32(list_at);
    reply->put_string(row.name);
    for (uint32_t position : row.positions)
      reply->put_u32(position);
    // The next row starts where this one ended, which is the value the offset table gets on the
    // next turn.
    at = reply->position();
  }
  return reply;
}

std::unique_ptr<EPDC_Command> make_get_types_command(EPDC_Stream &request, EPDC_Model *model) {
  return std::make_unique<EPDC_Get_Types_Command>(request, model);
}
