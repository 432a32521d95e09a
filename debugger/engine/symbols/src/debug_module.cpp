#include "readers/debug_module.hpp"

#include "images/executable_image.hpp"
#include "readers/debug_reader.hpp"
#include "readers/symbol_node.hpp"

Debug_Module::Debug_Module(Executable_Image *image, const Language_Handler_List *handlers)
    : handlers_(handlers), image_(image), file_(image == nullptr ? nullptr : image->image_file()) {}

Debug_Module::~Debug_Module() { free_public_nodes(); }

void Debug_Module::free_public_nodes() {
  Public_Symbol_Node::free_chain(public_nodes_);
  public_nodes_ = nullptr;
}

void Debug_Module::forget_reader_records() {
  free_public_nodes();
  code_publics_ = CUL_Pointer_List<Entry_Record>();
  ++reader_generation_;
}

uint32_t Debug_Module::release_reader() { return 1; }

Language_Handler *Debug_Module::evaluator() { return nullptr; }

CUL_Pointer_List<Entry_Record> &Debug_Module::entries() {
  if (Debug_Reader *reader = choose_reader()) {
    CUL_Pointer_List<Entry_Record> &found = reader->entries(image_->sections());
    if (found.count() != 0)
      return found;
  }
  if (code_publics_.count() == 0)
    publics_of_kind(code_publics_, Image_Section::code);
  return code_publics_;
}

Symbol_Node *Debug_Module::first_public_node() {
  if (public_nodes_ != nullptr)
    return public_nodes_;
  CUL_Pointer_List<Entry_Record> &list = publics();
  Public_Symbol_Node *last = nullptr;
  for (uint32_t i = 0; i < list.count(); ++i) {
    Entry_Record *entry = list.at(i);
    if (entry == nullptr)
      continue;
    Public_Symbol_Record record;
    record.name = entry->name.data();
    record.section = entry->section == nullptr ? 0 : entry->section->number;
    record.offset = entry->offset;
    record.display_name = entry->display_name.data();
    record.stored_name = entry->stored_name.data();
    // The chain owns its nodes; free_public_nodes releases them.
    auto *node = std::make_unique<Public_Symbol_Node>(record).release();
    if (last == nullptr)
      public_nodes_ = node;
    else
      Public_Symbol_Node::link(last, node);
    last = node;
  }
  return public_nodes_;
}

const Segment_Range *Debug_Module::find_range(uint32_t section_number, uint32_t offset) {
  CUL_Pointer_List<Segment_Range> &ranges = segment_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *range = ranges.at(i);
    if (range != nullptr && range->section != nullptr && range->section->number == section_number &&
        offset >= range->offset && uint64_t{offset} < uint64_t{range->offset} + range->size)
      return range;
  }
  return nullptr;
}

const Segment_Range *Debug_Module::range_holding(const Image_Section *section, uint32_t offset) {
  CUL_Pointer_List<Segment_Range> &ranges = segment_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *range = ranges.at(i);
    if (range != nullptr && range->section == section && offset >= range->offset &&
        uint64_t{offset} < uint64_t{range->offset} + range->size)
      return range;
  }
  return nullptr;
}

void Debug_Module::publics_named(CUL_Pointer_List<Entry_Record> &out, const IString &name) {
  CUL_Pointer_List<Entry_Record> &list = publics();
  for (uint32_t i = 0; i < list.count(); ++i)
    if (list.at(i) != nullptr && list.at(i)->name.str() == name.str())
      out.append(list.at(i));
}

Entry_Record *Debug_Module::public_at(uint32_t section_number, uint32_t offset) {
  CUL_Pointer_List<Entry_Record> &list = publics();
  for (uint32_t i = 0; i < list.count(); ++i) {
    Entry_Record *entry = list.at(i);
    if (entry != nullptr && entry->section != nullptr && entry->section->number == section_number &&
        entry->offset == offset)
      return entry;
  }
  return nullptr;
}

void Debug_Module::publics_of_kind(CUL_Pointer_List<Entry_Record> &out, uint8_t mask) {
  ::publics_of_kind(*this, out, mask);
}

namespace {

bool entry_holds(const Entry_Record &entry, uint32_t offset) {
  return entry.offset == offset ||
         (entry.offset < offset && uint64_t{offset} < uint64_t{entry.offset} + entry.length);
}

} // namespace

Entry_Record *Debug_Module::find_symbol_at(uint32_t section_number, uint32_t offset) {
  CUL_Pointer_List<Entry_Record> &list = entries();
  for (uint32_t i = 0; i < list.count(); ++i) {
    Entry_Record *entry = list.at(i);
    if (entry != nullptr && entry->section != nullptr && entry->section->number == section_number &&
        entry_holds(*entry, offset))
      return entry;
  }
  return nullptr;
}

Entry_Record *Debug_Module::entry_holding(const Image_Section *section, uint32_t offset) {
  CUL_Pointer_List<Entry_Record> &list = entries();
  for (uint32_t i = 0; i < list.count(); ++i) {
    Entry_Record *entry = list.at(i);
    if (entry != nullptr && entry->section == section && entry_holds(*entry, offset))
      return entry;
  }
  return nullptr;
}

Entry_Record *Debug_Module::nearest_entry(uint32_t section_number, uint32_t offset) {
  CUL_Pointer_List<Entry_Record> &list = entries();
  Entry_Record *best = nullptr;
  for (uint32_t i = 0; i < list.count(); ++i) {
    Entry_Record *entry = list.at(i);
    if (entry == nullptr || entry->section == nullptr || entry->section->number != section_number ||
        entry->offset > offset)
      continue;
    if (best == nullptr || entry->offset >= best->offset)
      best = entry;
  }
  return best;
}

Entry_Record *Debug_Module::entry_past_prologue(const Entry_Record &entry, Code_Range &extent) {
  Debug_Reader *reader = choose_reader();
  if (reader == nullptr || reader->prologue_range(extent, {entry.section, entry.offset}) == 0)
    return nullptr;
  uint32_t end = extent.offset + extent.length;
  Entry_Record *holder = entry_holding(entry.section, end);
  if (holder == nullptr)
    holder = nearest_entry(entry.section == nullptr ? 0 : entry.section->number, end);
  return holder;
}

Code_Gap_Module::Code_Gap_Module(Executable_Image *image, const IString &name,
                                 std::vector<std::unique_ptr<Segment_Range>> ranges)
    : Debug_Module(image, image == nullptr ? nullptr : image->language_handlers()), name_(name),
      range_store_(std::move(ranges)) {
  for (auto &range : range_store_)
    ranges_.append(range.get());
}

Code_Gap_Module::~Code_Gap_Module() = default;

CUL_Pointer_List<Entry_Record> &Code_Gap_Module::publics() {
  if (built_)
    return publics_;
  built_ = true;
  CUL_Pointer_List<Debug_Module> &modules = image()->modules();
  CUL_Pointer_List<Entry_Record> &all = image()->publics();
  if (modules.count() == 1) {
    publics_.append_list(all);
    return publics_;
  }
  for (uint32_t i = 0; i < all.count(); ++i) {
    Entry_Record *entry = all.at(i);
    if (entry != nullptr && entry->section != nullptr &&
        range_holding(entry->section, entry->offset) != nullptr)
      publics_.append(entry);
  }
  return publics_;
}
