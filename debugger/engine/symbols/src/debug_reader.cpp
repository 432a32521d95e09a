/*
 * Maps source lines to code addresses and back, using the line records, address ranges and global
 * symbols that the reader's other methods supply. The indexes are built on first use: one slot per
 * line record, linked into a list for its source file, ordered by line, and one for its address
 * range, ordered by offset. A query picks the group or range, searches its sorted order, and turns
 * the slots found into records or code ranges. Slots refer to each other by index; a negative
 * index ends a list. Procedure symbols are walked separately for entries and prologues.
 */
#include "readers/debug_reader.hpp"

#include "readers/procedure_fields.hpp"
#include "readers/symbol_node.hpp"

#include <algorithm>
#include <cstring>

Language_Handler::~Language_Handler() = default;

namespace {

IString text_of(const char *text) { return text == nullptr ? IString() : IString(text); }

} // namespace

// Brings the supported procedure record layouts to one set of fields. On false, for a null record
// or another kind, out is left as it was, so callers must test the result before reading it.
bool procedure_fields(const void *record, Procedure_Fields &out) {
  if (record == nullptr)
    return false;
  uint32_t kind;
  // The kind is copied out before the record's real type is known; it then decides which cast
  // below is valid.
  std::memcpy(&kind, record, sizeof kind);
  switch (kind) {
  case symbol_procedure:
  case symbol_entry_point: {
    auto *r = static_cast<const Procedure_Record *>(record);
    // The values are assigned by position, so their order here must follow the order of the
    // members in Procedure_Fields.
    out = {r->second_name, r->display_name, r->name,           r->segment,
           r->offset,      r->length,       r->prologue_length};
    return true;
  }
  case symbol_procedure_2: {
    auto *r = static_cast<const Procedure_2_Record *>(record);
    out = {r->second_name, r->display_name, r->name,           r->segment,
           r->offset,      r->length,       r->prologue_length};
    return true;
  }
  case symbol_method: {
    auto *r = static_cast<const Method_Record *>(record);
    out = {r->second_name, r->display_name, r->name,           r->segment,
           r->offset,      r->length,       r->prologue_length};
    return true;
  }
  default:
    return false;
  }
}

Debug_Reader::Debug_Reader(const Language_Handler_List *handlers) : handlers_(handlers) {}

Debug_Reader::~Debug_Reader() = default;

// Matches the number stored in the section, not its place in the list, so gaps or reordering in
// the list do no harm. Gives null when no section carries the number.
Image_Section *Debug_Reader::section_by_number(const Section_List &sections, uint32_t number) {
  for (uint32_t i = 0; i < sections.count(); ++i) {
    Image_Section *section = sections.at(i);
    if (section != nullptr && section->number == number)
      return section;
  }
  return nullptr;
}

// Filled on the first call that finds a procedure and reused afterwards, so the sections passed to
// later calls have no effect. The walk covers the top-level siblings and does not descend into
// their children.
CUL_Pointer_List<Entry_Record> &Debug_Reader::entries(const Section_List &sections) {
  if (entries_.count() != 0)
    return entries_;
  for (Symbol_Node *node = global_symbols(); node != nullptr; node = node->next_sibling()) {
    Procedure_Fields fields;
    if (!procedure_fields(node->record(), fields))
      continue;
    auto entry = std::make_unique<Entry_Record>();
    entry->name = text_of(fields.name);
    entry->display_name = text_of(fields.display_name);
    entry->stored_name = text_of(fields.stored_name);
    entry->offset = fields.offset;
    entry->length = fields.length;
    // May be null when the symbol names a section the list lacks; the entry is kept all the same.
    entry->section = section_by_number(sections, fields.section);
    // entries_ holds plain pointers while entry_store_ owns the objects, so both must live and be
    // emptied together.
    entries_.append(entry.get());
    entry_store_.push_back(std::move(entry));
  }
  return entries_;
}

// Climbs from the first source node to the root of its parent chain. A first node without a parent
// is itself the answer.
const Source_Node *Debug_Reader::primary_source() {
  CUL_Pointer_List<Source_Node> &nodes = source_file_nodes();
  if (nodes.count() == 0 || nodes.at(0) == nullptr)
    return nullptr;
  const Source_Node *node = nodes.at(0);
  while (node->parent != nullptr)
    node = node->parent;
  return node;
}

uint32_t Debug_Reader::publics(CUL_Pointer_List<Entry_Record> &, const Section_List &) { return 0; }

// Indexes.

void Debug_Reader::build_line_slots() {
  if (line_slots_built_)
    return;
  // Set before the records are fetched, so an empty table is not fetched again on each query.
  line_slots_built_ = true;
  CUL_Pointer_List<Line_Record> &items = line_records();
  // Slot numbers equal record positions. A null record keeps its slot, and the builders below pass
  // over it.
  line_slots_.resize(items.count());
  for (uint32_t i = 0; i < items.count(); ++i)
    line_slots_[i].item = items.at(i);
}

void Debug_Reader::build_file_groups() {
  // There is no guard here against a second run, which would append the slots to their groups
  // again; group_for calls this just while groups_ is empty.
  build_line_slots();
  int32_t previous_group = -1;
  for (int32_t s = 0; s < static_cast<int32_t>(line_slots_.size()); ++s) {
    Line_Slot &slot = line_slots_[s];
    if (slot.item == nullptr)
      continue;
    const Source_Node *key = slot.item->source;
    int32_t group_index = -1;
    // Neighbouring records often share a source, so the last group is tried before the search.
    // Sources A, A, B, A give group A the slots 0, 1, 3 and group B the slot 2.
    if (previous_group >= 0 && groups_[previous_group].key == key) {
      group_index = previous_group;
    } else {
      for (size_t g = 0; g < groups_.size(); ++g)
        if (groups_[g].key == key)
          group_index = static_cast<int32_t>(g);
      if (group_index < 0) {
        // Growing the vector can move the groups, which is why the loop carries an index and not a
        // pointer.
        groups_.push_back({key, -1, -1, {}});
        group_index = static_cast<int32_t>(groups_.size() - 1);
      }
    }
    previous_group = group_index;
    groups_[group_index].order.push_back(s);
  }
  for (File_Group &group : groups_)
    link_in_order(group.order, group.first, group.last, &Line_Slot::next_in_file,
                  &Line_Record::line);
}

// The range is half open, and its end is summed in 64 bits. Offset 0xFFFFFFF0 with size 0x10 ends
// at 0x100000000 and holds 0xFFFFFFFF; a 32-bit end would be 0 and hold nothing.
bool Debug_Reader::holds(const Segment_Range &range, const Image_Section *section,
                         uint32_t offset) {
  return range.section == section && offset >= range.offset &&
         uint64_t{offset} < uint64_t{range.offset} + range.size;
}

void Debug_Reader::build_range_slots() {
  if (!range_slots_.empty())
    return;
  build_line_slots();
  CUL_Pointer_List<Segment_Range> &ranges = address_ranges();
  if (ranges.count() == 0)
    return;
  // Sized once, in the order of address_ranges(); a null range keeps an empty slot that matches no
  // address.
  range_slots_.resize(ranges.count());
  for (uint32_t i = 0; i < ranges.count(); ++i)
    range_slots_[i].range = ranges.at(i);
  int32_t previous_range = -1;
  for (int32_t s = 0; s < static_cast<int32_t>(line_slots_.size()); ++s) {
    Line_Slot &slot = line_slots_[s];
    if (slot.item == nullptr)
      continue;
    const Image_Section *section = slot.item->section;
    uint32_t offset = slot.item->offset;
    int32_t range_index = -1;
    if (previous_range >= 0 && range_slots_[previous_range].range != nullptr &&
        holds(*range_slots_[previous_range].range, section, offset)) {
      range_index = previous_range;
    } else {
      for (size_t r = 0; r < range_slots_.size() && range_index < 0; ++r)
        if (range_slots_[r].range != nullptr && holds(*range_slots_[r].range, section, offset))
          range_index = static_cast<int32_t>(r);
    }
    // Also stored when it is -1, so the record after one outside the ranges gets a full search.
    previous_range = range_index;
    if (range_index < 0)
      continue;
    range_slots_[range_index].order.push_back(s);
  }
  for (Range_Slot &range : range_slots_)
    link_in_order(range.order, range.first, range.last, &Line_Slot::next_in_range,
                  &Line_Record::offset);
}

// Stable: slots of equal keys keep their record order.
void Debug_Reader::link_in_order(std::vector<int32_t> &order, int32_t &first, int32_t &last,
                                 int32_t Line_Slot::*next, uint32_t Line_Record::*key) {
  // The comparison reads item without a test, so order may contain just slots whose record is not
  // null; both builders ensure that.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return line_slots_[a].item->*key < line_slots_[b].item->*key;
  });
  first = last = -1;
  // The last slot's link is not written here. The list walks stop at a negative index, so a link
  // must start out negative.
  for (int32_t slot : order) {
    if (last >= 0)
      line_slots_[last].*next = slot;
    else
      first = slot;
    last = slot;
  }
}

Debug_Reader::File_Group *Debug_Reader::group_for(const Source_Node *key) {
  // The pointer handed back points into groups_. It stays usable because the groups grow during
  // this first build and not in later lookups.
  if (groups_.empty())
    build_file_groups();
  for (File_Group &group : groups_)
    if (group.key == key)
      return &group;
  return nullptr;
}

Debug_Reader::Range_Slot *Debug_Reader::range_slot_at(const Image_Section *section,
                                                      uint32_t offset) {
  build_range_slots();
  for (Range_Slot &slot : range_slots_)
    if (slot.range != nullptr && holds(*slot.range, section, offset))
      return &slot;
  return nullptr;
}

// Gives the slots that share one key in an order already sorted by that key. With keys 10, 20, 20,
// 30 and value 25, at_most gives both slots of 20, while an exact search gives none; value 5 gives
// none either way.
std::vector<int32_t> Debug_Reader::slots_keyed(const std::vector<int32_t> &order,
                                               uint32_t Line_Record::*key, uint32_t value,
                                               bool at_most) const {
  auto key_of = [&](int32_t slot) { return line_slots_[slot].item->*key; };
  auto past = std::upper_bound(order.begin(), order.end(), value,
                               [&](uint32_t v, int32_t slot) { return v < key_of(slot); });
  if (past == order.begin() || (!at_most && key_of(*(past - 1)) != value))
    return {};
  // The key found may be below the value asked for, so the start of the run is searched with the
  // found key.
  uint32_t found = key_of(*(past - 1));
  auto first = std::lower_bound(order.begin(), past, found,
                                [&](int32_t slot, uint32_t v) { return key_of(slot) < v; });
  return std::vector<int32_t>(first, past);
}

std::vector<int32_t> Debug_Reader::slots_at_address(const Image_Section *section, uint32_t offset) {
  // Choosing the range first keeps an address beyond the range's end from being credited to its
  // last line.
  Range_Slot *range = range_slot_at(section, offset);
  if (range == nullptr)
    return {};
  return slots_keyed(range->order, &Line_Record::offset, offset, true);
}

std::vector<int32_t> Debug_Reader::slots_for_line(const Source_Node *key, uint32_t line) {
  File_Group *group = group_for(key);
  if (group == nullptr)
    return {};
  return slots_keyed(group->order, &Line_Record::line, line, false);
}

// Measures to the next greater offset in the same range, or to the range's end. Offsets 0x10,
// 0x10, 0x18 in a range ending at 0x20 give 8 for each slot. The range lists must be built before
// the call, as next_in_range is read first.
uint32_t Debug_Reader::line_code_length(int32_t slot) {
  if (slot < 0 || line_slots_[slot].item == nullptr)
    return 0;
  const Line_Record &item = *line_slots_[slot].item;
  int32_t next = line_slots_[slot].next_in_range;
  while (next >= 0 && line_slots_[next].item->offset == item.offset)
    next = line_slots_[next].next_in_range;
  if (next >= 0)
    return line_slots_[next].item->offset - item.offset;
  Range_Slot *range = range_slot_at(item.section, item.offset);
  if (range == nullptr)
    return 0;
  // If the 32-bit sum wraps, the subtraction wraps back: 0xFFFFFFF0 + 0x10 - 0xFFFFFFF8 is 8.
  return range->range->offset + range->range->size - item.offset;
}

uint32_t Debug_Reader::has_lines(const Source_Node *source) {
  File_Group *group = group_for(source);
  return group != nullptr && group->first >= 0 ? 1 : 0;
}

uint32_t Debug_Reader::last_line(const Source_Node *source) {
  File_Group *group = group_for(source);
  if (group == nullptr || group->last < 0)
    return 0;
  // The list is sorted by line, so its tail carries the highest one.
  return line_slots_[group->last].item->line;
}

void Debug_Reader::file_lines(CUL_Pointer_List<Line_Record> &out, const Source_Node *source) {
  File_Group *group = group_for(source);
  if (group == nullptr)
    return;
  for (int32_t s = group->first; s >= 0; s = line_slots_[s].next_in_file)
    out.append(const_cast<Line_Record *>(line_slots_[s].item));
}

void Debug_Reader::range_lines(CUL_Pointer_List<Line_Record> &out, const Segment_Range *range) {
  build_range_slots();
  for (Range_Slot &slot : range_slots_) {
    // The range is recognised by its address, so a copy with equal contents finds nothing.
    if (slot.range != range)
      continue;
    for (int32_t s = slot.first; s >= 0; s = line_slots_[s].next_in_range)
      out.append(const_cast<Line_Record *>(line_slots_[s].item));
    return;
  }
}

void Debug_Reader::line_items(CUL_Pointer_List<Line_Record> &out, const Line_Position &position) {
  for (int32_t s : slots_for_line(position.source, position.line))
    out.append(const_cast<Line_Record *>(line_slots_[s].item));
}

void Debug_Reader::line_code_ranges(std::vector<std::unique_ptr<Code_Range>> &out,
                                    const Line_Position &position) {
  // slots_for_line builds the file groups but not the range lists. Without this call the first
  // length would be read before its slot is linked.
  build_range_slots();
  for (int32_t s : slots_for_line(position.source, position.line)) {
    const Line_Record &item = *line_slots_[s].item;
    out.push_back(
        std::make_unique<Code_Range>(Code_Range{item.section, item.offset, line_code_length(s)}));
  }
}

void Debug_Reader::address_code_ranges(std::vector<std::unique_ptr<Code_Range>> &out,
                                       const Section_Address &address) {
  for (int32_t s : slots_at_address(address.section, address.offset)) {
    const Line_Record &item = *line_slots_[s].item;
    out.push_back(
        std::make_unique<Code_Range>(Code_Range{item.section, item.offset, line_code_length(s)}));
  }
}

void Debug_Reader::address_lines(CUL_Pointer_List<Line_Record> &out,
                                 const Section_Address &address) {
  for (int32_t s : slots_at_address(address.section, address.offset))
    out.append(const_cast<Line_Record *>(line_slots_[s].item));
}

// out is overwritten for each procedure of the section as the walk goes on, so it has meaning just
// when 1 is returned. With a procedure at 0x100 and a prologue of 6 bytes, 0x105 is inside and
// 0x106 is not.
uint32_t Debug_Reader::prologue_range(Code_Range &out, const Section_Address &address) {
  if (address.section == nullptr)
    return 0;
  for (Symbol_Node *node = global_symbols(); node != nullptr; node = node->next_sibling()) {
    Procedure_Fields fields;
    if (!procedure_fields(node->record(), fields) || fields.section != address.section->number)
      continue;
    out = {address.section, fields.offset, fields.prologue_length};
    if (address.offset >= fields.offset &&
        uint64_t{address.offset} < uint64_t{fields.offset} + fields.prologue_length)
      return 1;
  }
  return 0;
}

Language_Handler *Debug_Reader::language_handler() {
  if (handlers_ == nullptr)
    return nullptr;
  if (handler_ != nullptr)
    return handler_;
  uint8_t code = language();
  // The whole list is searched for an exact language match before the flagged fallback is
  // considered, so a fallback placed earlier cannot win over it. The choice is then kept in
  // handler_.
  for (uint32_t i = 0; i < handlers_->count() && handler_ == nullptr; ++i) {
    Language_Handler *handler = handlers_->at(i);
    if (handler != nullptr && handler->language() == code)
      handler_ = handler;
  }
  for (uint32_t i = 0; i < handlers_->count() && handler_ == nullptr; ++i) {
    Language_Handler *handler = handlers_->at(i);
    if (handler != nullptr && handler->flag() != 0)
      handler_ = handler;
  }
  return handler_;
}

uint32_t Debug_Reader::is_internal_name(const char *name) {
  if (name == nullptr)
    return 0;
  if (names_are_programs())
    return name[0] == '.' ? 1 : 0;
  switch (language()) {
  case 2:
  case 3:
    // The function's own name is the language's, not the compiler's: its program reads it.
    for (const char *named : {"__func__", "__FUNCTION__", "__PRETTY_FUNCTION__"})
      if (std::strcmp(name, named) == 0)
        return 0;
    // An empty name fails the first test, so the second character is not read. Here "__x" counts
    // as internal and "_x" does not, while case 6 accepts a single underscore.
    return name[0] == '_' && name[1] == '_' ? 1 : 0;
  case 6:
    return name[0] == '_' ? 1 : 0;
  default:
    return 0;
  }
}
