/*
 * Decodes the body of a breakpoint request from the stream into the request's fields. The fixed
 * words are read strictly in order, since each read moves the stream on; the texts are reached
 * through offsets, which are collected first and followed only after the fixed words are done.
 * Form 35 has a layout of its own and returns early.
 */
#include "model/breakpoints/breakpoint_request.hpp"

namespace {

// Reads the text at OFFSET; the stream stays where it is when the offset
// lies past the end.
IString text_at(EPDC_Stream &request, uint32_t offset) {
  IString text;
  request.seek(offset);
  request.get_text(text);
  return text;
}

IString stripped_at(EPDC_Stream &request, uint32_t offset) {
  IString text = text_at(request, offset);
  text.strip();
  return text;
}

} // namespace

Breakpoint_Request::Breakpoint_Request(EPDC_Stream &request, uint32_t form)
    : attributes(0), hit_every(0), hit_from(0), reserved_1(0) {
  request.seek_body();
  set_kind = uint16_t(request.get_u16());
  bkpt_type = uint16_t(request.get_u16());
  attributes = uint16_t(request.get_u16());
  hit_every = request.get_u32();
  hit_to = request.get_u32();
  hit_from = request.get_u32();
  uint32_t offsets[5];
  for (uint32_t &offset : offsets)
    offset = request.get_u32();
  if (form == 35) {
    extra_word = request.get_u32();
    request.get_view_location(location);
    thread_id = request.get_u32();
    target_id = request.get_u32();
    uint32_t text_5_offset = request.get_u32();
    // An offset of 0 means that the text is absent, and the field is left as it was.
    if (offsets[0] != 0)
      text_1 = stripped_at(request, offsets[0]);
    // This text keeps its surrounding blanks, unlike the one before it.
    if (text_5_offset != 0)
      text_5 = text_at(request, text_5_offset);
    return;
  }
  thread_id = request.get_u32();
  target_id = request.get_u32();
  entry_id = request.get_u32();
  request.get_u32(); // a further text's offset, not used
  request.get_view_location(location);
  IString *texts[4] = {&text_1, &text_2, &text_3, &text_4};
  for (int i = 0; i < 4; ++i)
    if (offsets[i] != 0)
      *texts[i] = stripped_at(request, offsets[i]);
  if (offsets[4] == 0)
    return;
  // The nested block starts with two offsets and two words. The words are kept in any case, the
  // location and text only when both offsets are set.
  request.seek(offsets[4]);
  uint32_t location_offset = request.get_u32();
  uint32_t text_offset = request.get_u32();
  inner_word_1 = request.get_u32();
  inner_word_2 = request.get_u32();
  if (location_offset == 0 || text_offset == 0)
    return;
  request.seek(location_offset);
  request.get_view_location(inner_location);
  inner_text = stripped_at(request, text_offset);
}
