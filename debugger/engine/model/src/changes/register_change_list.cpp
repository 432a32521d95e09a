/*
 * Gathers changed register rows and writes each as seven 32-bit words, followed by name and value
 * texts for rows that still exist. A removed row is reduced to a copied record on being added, so
 * only live rows are read again when an item is measured or written. Item indexes cover the live
 * rows first, then the removed ones.
 */
#include "model/changes/register_change_list.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "model/registers/register_item.hpp"
#include "model/threads/epdc_thread.hpp"

namespace {

constexpr uint32_t fixed_bytes = 28;

uint32_t thread_identifier(const Register_Item *row) {
  return row->thread() != nullptr ? row->thread()->identifier() : 0;
}

} // namespace

Register_Change_List::Register_Change_List(EPDC_Stream_Factory *session)
    : EPDC_Change_List(session, EPDC_LIST_REGISTERS) {}

Register_Change_List::~Register_Change_List() { clear_items(); }

void Register_Change_List::add(Register_Item *row) {
  if (row->state_word() == Register_Item::row_removed) {
    // Earlier live entries of the row must go first, or the packet would show it both as changed
    // and as removed.
    forget(row);
    removed_.push_back(
        {row->row_number(), row->group_number(), thread_identifier(row), row->attribute_word()});
  } else {
    live_.push_back(row);
  }
  count_item();
}

void Register_Change_List::forget(const Register_Item *row) {
  // A row can be listed several times, so the search goes on after a match; running backwards
  // keeps the remaining indexes valid.
  for (size_t i = live_.size(); i-- > 0;) {
    if (live_[i] != row)
      continue;
    live_.erase(live_.begin() + long(i));
    uncount_item();
  }
}

void Register_Change_List::note_change(uint32_t count) {
  live_.reserve(live_.size() + count);
  removed_.reserve(removed_.size() + count);
}

uint32_t Register_Change_List::item_size(uint32_t index) {
  if (index >= item_count())
    return 0;
  if (index >= live_.size())
    return fixed_bytes;
  Register_Item *row = live_[index];
  IString name;
  // Measured also for one-bit rows: a value text other than one digit must not
  // make the item longer than its size.
  return fixed_bytes + 2 + wire_text_length(row->name_text(name)) + 2 +
         wire_text_length(row->value_text());
}

void Register_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count())
    return;
  if (index >= live_.size()) {
    const Removed_Register &row = removed_[index - live_.size()];
    stream.put_u32(row.thread_identifier);
    stream.put_u32(row.group_number);
    stream.put_u32(row.row_number);
    // No texts follow a removed row, so both offsets are 0.
    stream.put_u32(0);
    stream.put_u32(0);
    stream.put_u32(Register_Item::row_removed);
    stream.put_u32(row.attribute_word);
    return;
  }
  Register_Item *row = live_[index];
  IString name;
  row->name_text(name);
  uint32_t start = stream.position();
  // With start 200 and a name of wire length 3, the name lies at 228 and the value at 233.
  uint32_t name_at = start + fixed_bytes;
  uint32_t value_at = name_at + 2 + wire_text_length(name);
  stream.put_u32(thread_identifier(row));
  stream.put_u32(row->group_number());
  stream.put_u32(row->row_number());
  stream.put_u32(name_at);
  stream.put_u32(value_at);
  stream.put_u32(row->state_word());
  stream.put_u32(row->attribute_word());
  stream.put_string(name);
  stream.put_string(row->value_text());
}

void Register_Change_List::clear_items() {
  live_.clear();
  removed_.clear();
}
