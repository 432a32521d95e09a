/*
 * Collects breakpoint changes and writes them to a stream as items. Live breakpoints are held by
 * pointer and read when written, while deleted ones are copied into small records at once. Item
 * indexes run over the live entries first and then the removed ones. item_size() and write_item()
 * must agree byte for byte, because both work from the same fixed size and the same texts.
 */
#include "model/changes/breakpoint_change_list.hpp"

#include "codec/epdc_stream.hpp"
#include "model/breakpoints/epdc_breakpoint.hpp"
#include "model/parts/epdc_part.hpp"
#include "record_views.hpp"

#include <algorithm>

namespace {

// Both forms of an item fill these bytes exactly. The removed form adds up as 26 bytes up to
// hit_from, then 20, 4, 20, 4, 8, 2 and 36.
constexpr uint32_t fixed_bytes = 120;
// Four words, a 12-byte view location and the 2-byte length in front of the text.
constexpr uint32_t condition_fixed = 30;

const Breakpoint_Request &request_of(EPDC_Breakpoint *breakpoint) {
  // A breakpoint without a request reads as a default one. It is static so that the returned
  // reference stays valid.
  static const Breakpoint_Request none;
  Breakpoint_Request *request = breakpoint->request();
  return request != nullptr ? *request : none;
}

uint16_t attribute_word(EPDC_Breakpoint *breakpoint) {
  return uint16_t(breakpoint->deferral() | (request_of(breakpoint).reserved_1 != 0 ? 0x400 : 0));
}

uint32_t location_word(EPDC_Breakpoint *breakpoint) {
  Breakpoint_Location *location = breakpoint->location();
  return location != nullptr ? location->location_word() : 0;
}

// The texts a live item carries, in their order; empty ones are left out.
struct Item_Texts {
  IString function, module, part, file, condition, address;
};

Item_Texts texts_of(EPDC_Breakpoint *breakpoint) {
  const Breakpoint_Request &request = request_of(breakpoint);
  Item_Texts texts;
  texts.function = request.text_1;
  // Type 5 carries only the function text and type 6 adds the address; the other types carry all
  // that are filled.
  if (breakpoint->type() == 5)
    return texts;
  breakpoint->address_text(texts.address);
  if (breakpoint->type() == 6)
    return texts;
  texts.module = request.text_2;
  texts.part = request.text_3;
  texts.file = request.text_4;
  texts.condition = request.inner_text;
  return texts;
}

void put_zeros(EPDC_Stream &stream, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    stream.put_u8(0);
}

} // namespace

EPDC_Breakpoint_Change_List::EPDC_Breakpoint_Change_List(EPDC_Stream_Factory *session)
    : Breakpoint_Change_List(session) {}

EPDC_Breakpoint_Change_List::~EPDC_Breakpoint_Change_List() { clear_items(); }

void EPDC_Breakpoint_Change_List::add(EPDC_Breakpoint *breakpoint) {
  if ((breakpoint->state() & EPDC_Breakpoint::deleted) == 0) {
    live_.push_back(breakpoint);
    count_item();
    return;
  }
  // A deleted breakpoint that still waits in the live list is only taken out, and no removed item
  // is made for it.
  auto live = std::find(live_.begin(), live_.end(), breakpoint);
  if (live != live_.end()) {
    live_.erase(live);
    uncount_item();
    return;
  }
  const Breakpoint_Request &request = request_of(breakpoint);
  // The values are copied because the breakpoint may be gone when the list is written.
  removed_.push_back({request.hit_from, request.hit_to, request.hit_every,
                      location_word(breakpoint), breakpoint->identifier(), request.thread_id,
                      attribute_word(breakpoint), breakpoint->state(), breakpoint->type()});
  count_item();
}

void EPDC_Breakpoint_Change_List::forget(const EPDC_Breakpoint *breakpoint) {
  // live_ does not own its breakpoints, so one must be forgotten before it is destroyed. The whole
  // list is searched because add() does not keep out duplicates.
  for (size_t i = live_.size(); i-- > 0;)
    if (live_[i] == breakpoint) {
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      uncount_item();
    }
}

uint32_t EPDC_Breakpoint_Change_List::item_size(uint32_t index) {
  if (index >= item_count())
    return 0;
  if (index >= live_.size())
    return fixed_bytes;
  Item_Texts t = texts_of(live_[index]);
  // A type 5 breakpoint whose function text has a wire length of 8 takes 120 + 2 + 8 = 130 bytes.
  uint32_t size = fixed_bytes;
  for (const IString *text : {&t.function, &t.module, &t.part, &t.file, &t.address})
    if (text->length() != 0)
      size += 2 + wire_text_length(*text);
  if (t.condition.length() != 0)
    size += condition_fixed + wire_text_length(t.condition);
  return size;
}

void EPDC_Breakpoint_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count())
    return;
  if (index >= live_.size()) {
    const Removed_Breakpoint &b = removed_[index - live_.size()];
    stream.put_u32(b.identifier);
    stream.put_u16(b.state);
    stream.put_u16(b.type);
    stream.put_u32(0);
    stream.put_u16(b.attributes);
    stream.put_u32(b.hit_every);
    stream.put_u32(b.hit_to);
    stream.put_u32(b.hit_from);
    // Zeros stand where a live item has its five text offsets, which marks all the texts as
    // absent.
    put_zeros(stream, 20);
    stream.put_u32(b.location_word);
    put_zeros(stream, 20);
    stream.put_u32(b.thread_id);
    put_zeros(stream, 8);
    stream.put_u16(3);
    put_zeros(stream, 36);
    return;
  }
  EPDC_Breakpoint *breakpoint = live_[index];
  const Breakpoint_Request &request = request_of(breakpoint);
  Item_Texts t = texts_of(breakpoint);
  // Text offsets, in the order the texts follow the fixed part.
  uint32_t at = stream.position() + fixed_bytes;
  auto place = [&](const IString &text, uint32_t fixed) {
    if (text.length() == 0)
      return uint32_t(0);
    uint32_t offset = at;
    at += fixed + wire_text_length(text);
    return offset;
  };
  // These calls must keep the order in which the texts are written below, since each one moves the
  // offset for the next.
  uint32_t function_at = place(t.function, 2);
  uint32_t module_at = place(t.module, 2);
  uint32_t part_at = place(t.part, 2);
  uint32_t file_at = place(t.file, 2);
  uint32_t condition_at = place(t.condition, condition_fixed);
  uint32_t address_at = place(t.address, 2);
  EPDC_Entry *entry = breakpoint->entry();
  const Location_Record &record = breakpoint->location_record();

  stream.put_u32(breakpoint->identifier());
  stream.put_u16(breakpoint->state());
  stream.put_u16(breakpoint->type());
  stream.put_u32(0);
  stream.put_u16(attribute_word(breakpoint));
  stream.put_u32(request.hit_every);
  stream.put_u32(request.hit_to);
  stream.put_u32(request.hit_from);
  stream.put_u32(function_at);
  stream.put_u32(module_at);
  stream.put_u32(part_at);
  stream.put_u32(file_at);
  stream.put_u32(condition_at);
  stream.put_u32(breakpoint->type() == 6 ? location_word(breakpoint) : 0);
  stream.put_u32(0);
  stream.put_u32(entry != nullptr ? entry->identifier() : 0);
  put_record_views(stream, record, 1);
  stream.put_u32(request.thread_id);
  stream.put_u32(address_at);
  stream.put_u32(0);
  stream.put_u16(3);
  put_record_views(stream, record, 3);

  for (const IString *text : {&t.function, &t.module, &t.part, &t.file})
    if (text->length() != 0)
      stream.put_string(*text);
  if (condition_at != 0) {
    // The two offsets point into this block: 16 skips the four words to the view location, and 28
    // skips that as well to reach the text.
    stream.put_u32(condition_at + 16);
    stream.put_u32(condition_at + 28);
    stream.put_u32(request.inner_word_1);
    stream.put_u32(request.inner_word_2);
    stream.put_view_location(request.inner_location);
    stream.put_string(t.condition);
  }
  if (address_at != 0)
    stream.put_string(t.address);
  // Writing changes the breakpoint: the bit and the changed mark are cleared only after the state
  // with the bit has gone into the stream.
  breakpoint->set_state(uint16_t(breakpoint->state() & ~EPDC_Breakpoint::announced));
  breakpoint->clear_changed();
}

void EPDC_Breakpoint_Change_List::clear_items() {
  live_.clear();
  removed_.clear();
}
