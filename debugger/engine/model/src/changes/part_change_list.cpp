/*
 * Queues changed parts and writes each as a header, three blocks of view entries and a run of
 * texts. Parts flagged as gone are copied into records when added, while the others stay pointers
 * and are read afresh for each item. Both forms are first brought into one Part_Layout, which the
 * measuring and the writing code share. Live parts take the lower item indexes and gone ones
 * follow. Measure an item before writing it, because writing resets the part's flags, and these
 * decide whether its files are listed.
 */
#include "model/changes/part_change_list.hpp"

#include "codec/epdc_stream.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/views/epdc_file.hpp"

namespace {

// One 16-bit word, two bytes and five 32-bit words: 2 + 2 + 20.
constexpr uint32_t header_bytes = 24;
constexpr uint32_t block_header = 6;
constexpr uint32_t file_entry = 22;
constexpr uint8_t source_kind = 5;
constexpr uint8_t listing_kind = 10;

// What a part item shows; a gone part shows its name only.
struct Part_Layout {
  uint32_t identifier = 0;
  uint8_t flags = 0;
  uint8_t language = 0;
  uint32_t module = 0;
  IString name;
  IString unit_first, unit_second;
  bool live = false;
  bool loaded = false;
  std::vector<EPDC_File *> files;
  std::vector<EPDC_View *> views;
  uint32_t listing_lines = 0;

  // Gives 0 for a removed part, for one without debug info and for a loaded one that has no files.
  // A part with debug info that is not loaded keeps the bit, since its file list is not filled in
  // before loading.
  uint8_t block_flags() const {
    if (!live || (flags & EPDC_Part::has_debug_info) == 0 || (loaded && files.empty()))
      return 0;
    return 0x80;
  }
};

IString text_or_empty(const IString *text) { return text != nullptr ? *text : IString(); }

Part_Layout live_layout(EPDC_Part *part) {
  Part_Layout out;
  out.live = true;
  out.identifier = part->identifier();
  out.flags = part->flags();
  out.module = part->module() != nullptr ? part->module()->identifier() : 0;
  out.name = part->name();
  out.loaded = (out.flags & EPDC_Part::loaded) != 0;
  // The language, unit names, files and views come from this derived type; another part keeps the
  // empty defaults. The files and views are asked for only once the part is loaded.
  auto *contents = dynamic_cast<EPDC_Part_Contents *>(part);
  if (contents == nullptr)
    return out;
  out.language = contents->language();
  out.unit_first = text_or_empty(contents->unit_name(0));
  out.unit_second = text_or_empty(contents->unit_name(1));
  if (out.loaded) {
    out.files = contents->source_files();
    out.views = contents->mixed_views();
    out.listing_lines = contents->listing_line_count();
  }
  return out;
}

// Leaves live and loaded false even if the saved flags carry the loaded bit, so the blocks come
// out empty.
Part_Layout removed_layout(const Removed_Part &part) {
  Part_Layout out;
  out.identifier = part.identifier;
  out.flags = part.flags;
  out.module = part.module_identifier;
  out.name = part.name;
  return out;
}

} // namespace

EPDC_Part_Change_List::EPDC_Part_Change_List(EPDC_Stream_Factory *session)
    : Part_Change_List(session) {
  live_.reserve(250);
}

EPDC_Part_Change_List::~EPDC_Part_Change_List() { clear_items(); }

void EPDC_Part_Change_List::add(EPDC_Part *part) {
  if ((part->flags() & EPDC_Part::gone) != 0)
    removed_.push_back({part->name(), part->identifier(),
                        part->module() != nullptr ? part->module()->identifier() : 0,
                        part->flags()});
  else
    live_.push_back(part);
  count_item();
}

void EPDC_Part_Change_List::forget(const EPDC_Part *part) {
  // Going backwards keeps the indexes still to be checked valid after an erase. Records of gone
  // parts stay.
  for (size_t i = live_.size(); i-- > 0;)
    if (live_[i] == part) {
      live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
      uncount_item();
    }
}

void EPDC_Part_Change_List::note_change(uint32_t count) { live_.reserve(live_.size() + count); }

uint32_t EPDC_Part_Change_List::item_size(uint32_t index) {
  if (index >= item_count())
    return 0;
  Part_Layout p = index < live_.size() ? live_layout(live_[index])
                                       : removed_layout(removed_[index - live_.size()]);
  uint32_t n = uint32_t(p.files.size());
  uint32_t size =
      header_bytes + 3 * block_header + 3 * file_entry + 2 * (2 + wire_text_length(p.name));
  for (const IString *unit : {&p.unit_first, &p.unit_second})
    if (unit->length() != 0)
      size += 2 + wire_text_length(*unit);
  // The first and the last block hold an entry for each file, but at least one. Three files give 3
  // * 22 + 2 * 22 * 2 = 154 bytes, the seven entries write_item reckons with.
  if (n > 0)
    size += 2 * file_entry * (n - 1);
  // Path and recorded name are counted twice, since both blocks point to their own copies.
  for (EPDC_File *file : p.files)
    size += 2 * (2 + wire_text_length(file->path()) + 2 + wire_text_length(file->recorded_name()));
  return size;
}

void EPDC_Part_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count())
    return;
  EPDC_Part *part = index < live_.size() ? live_[index] : nullptr;
  Part_Layout p =
      part != nullptr ? live_layout(part) : removed_layout(removed_[index - live_.size()]);
  uint32_t n = uint32_t(p.files.size());
  uint32_t entries = n > 0 ? n : 1;

  // The texts' offsets, in the order of their fields.
  uint32_t at =
      stream.position() + header_bytes + 3 * block_header + (2 * entries + 1) * file_entry;
  // Hands out the next free text offset and moves on by the text's wire size. The calls below must
  // run in the same order as the put_string calls at the end, or the offsets point to the wrong
  // texts.
  auto place = [&](const IString &text) {
    uint32_t offset = at;
    at += 2 + wire_text_length(text);
    return offset;
  };
  // An empty unit name takes no bytes and gets offset 0.
  auto place_if = [&](const IString &text) { return text.length() != 0 ? place(text) : 0; };
  uint32_t name_at = place(p.name);
  uint32_t first_at = place_if(p.unit_first);
  uint32_t second_at = place_if(p.unit_second);
  std::vector<uint32_t> file_texts;
  for (EPDC_File *file : p.files) {
    file_texts.push_back(place(file->path()));
    file_texts.push_back(place(file->recorded_name()));
  }
  uint32_t listing_name_at = place(p.name);
  std::vector<uint32_t> view_texts;
  for (EPDC_File *file : p.files) {
    view_texts.push_back(place(file->path()));
    view_texts.push_back(place(file->recorded_name()));
  }

  stream.put_u16(uint16_t(p.identifier));
  stream.put_u8(p.flags);
  stream.put_u8(p.language);
  stream.put_u32(3);
  stream.put_u32(name_at);
  stream.put_u32(first_at);
  stream.put_u32(second_at);
  stream.put_u32(p.module);

  auto put_block_header = [&](uint32_t count, uint8_t kind, uint8_t flags) {
    stream.put_u16(uint16_t(count));
    stream.put_u8(kind);
    stream.put_u8(0);
    stream.put_u8(flags);
    stream.put_u8(0);
  };
  auto put_entry = [&](uint32_t width, uint32_t first, uint32_t last, uint32_t path_at,
                       uint32_t name_offset, uint8_t flags) {
    stream.put_u32(width);
    stream.put_u32(first);
    stream.put_u32(last);
    stream.put_u32(path_at);
    stream.put_u32(name_offset);
    stream.put_u8(flags);
    stream.put_u8(0);
  };
  auto put_empty_entry = [&]() { put_entry(0, 0, 0, 0, 0, 0); };

  put_block_header(n, source_kind, p.block_flags());
  for (uint32_t i = 0; i < n; ++i) {
    EPDC_File *file = p.files[i];
    put_entry(file->line_width(), file->first_line(), file->first_line() + file->line_count() - 1,
              file_texts[2 * i], file_texts[2 * i + 1], uint8_t(file->flags() | 0x20));
  }
  if (n == 0)
    put_empty_entry();

  // A part that is not loaded reports a count of 0 but still gets an entry, so the block is as
  // long as item_size reckoned.
  put_block_header(p.loaded ? 1 : 0, listing_kind, 0x80);
  if (p.loaded)
    put_entry(90, 1, p.listing_lines, listing_name_at, 0, 0xC0);
  else
    put_entry(0, 0, 0, listing_name_at, 0, 0);

  put_block_header(n, listing_kind, p.block_flags());
  for (uint32_t i = 0; i < n; ++i) {
    // There may be fewer views than files; a file without one gets zeros but keeps its text
    // offsets.
    EPDC_View *view = i < p.views.size() ? p.views[i] : nullptr;
    if (view != nullptr)
      put_entry(view->line_width(), view->first_line(), view->first_line() + view->line_count() - 1,
                view_texts[2 * i], view_texts[2 * i + 1], uint8_t(view->flags() | 0x20));
    else
      put_entry(0, 0, 0, view_texts[2 * i], view_texts[2 * i + 1], 0);
  }
  if (n == 0)
    put_empty_entry();

  stream.put_string(p.name);
  for (const IString *unit : {&p.unit_first, &p.unit_second})
    if (unit->length() != 0)
      stream.put_string(*unit);
  for (EPDC_File *file : p.files) {
    stream.put_string(file->path());
    stream.put_string(file->recorded_name());
  }
  stream.put_string(p.name);
  for (EPDC_File *file : p.files) {
    stream.put_string(file->path());
    stream.put_string(file->recorded_name());
  }
  if (part != nullptr)
    part->set_flags(0);
}

void EPDC_Part_Change_List::clear_items() {
  live_.clear();
  removed_.clear();
}
