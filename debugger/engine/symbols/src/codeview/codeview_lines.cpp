// Source files and line numbers of a CodeView module (sstSrcModule), its
// function entries and its publics.
#include "byte_reader.hpp"
#include "codeview_reader.hpp"
#include "images/file_region.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "readers/codeview_globals.hpp"
#include "readers/debug_info.hpp"
#include "readers/procedure_fields.hpp"
#include "readers/symbol_node.hpp"
#include "source_names.hpp"

namespace {

// A count of the line tables is a signed 16-bit value; 0 and negative ones give nothing.
uint32_t table_count(uint16_t count) { return count >= 0x8000 ? 0 : count; }

constexpr uint16_t version_11 = 0x3131;

// A cursor at the segment count of file entry i, or a failed one when its
// offset does not lie in the table.
CV_Cursor file_entry(const uint8_t *bytes, uint32_t length, uint32_t i) {
  uint64_t slot = 4 + 4 * uint64_t{i};
  if (slot + 4 > length)
    return CV_Cursor{bytes, 0, 0, true};
  return CV_Cursor{bytes, bytes::u32(bytes, length, slot), length};
}

} // namespace

void CodeView_Reader::read_source_files(bool all) {
  flags_ |= first_file_read;
  if (all)
    flags_ |= all_files_read;
  if (!reads_lines())
    return;
  Bytes_View view = bytes_of(lines_);
  if (view.bytes == nullptr)
    return;
  uint32_t files = table_count(bytes::u16(view.bytes, view.length, 0));
  if (!all && files > 1)
    files = 1;
  CUL_OS_Services *os = file_ == nullptr ? nullptr : file_->owner();
  for (uint32_t i = 0; i < files; ++i) {
    CV_Cursor cursor = file_entry(view.bytes, view.length, i);
    uint32_t segments = table_count(cursor.u16());
    cursor.skip(2 + 12 * uint64_t{segments});
    std::string name = cursor.name();
    if (cursor.failed)
      break;
    if (i == 0 && files_.count() != 0)
      continue;
    if (i < files_.count())
      continue;
    auto file = std::make_unique<Source_File>();
    split_source_name(os, IString(name), *file);
    files_.append(file.get());
    file_store_.push_back(std::move(file));
  }
  give_back(lines_);
}

void CodeView_Reader::build_source_nodes() {
  if (files_.count() <= nodes_.count())
    return;
  if (nodes_.count() == 0) {
    auto root = std::make_unique<Source_Node>();
    root->file = files_.at(0);
    nodes_.append(root.get());
    node_store_.push_back(std::move(root));
  }
  const Source_Node *root = nodes_.at(0);
  for (uint32_t i = nodes_.count(); i < files_.count(); ++i) {
    auto node = std::make_unique<Source_Node>();
    node->file = files_.at(i);
    node->parent = root;
    node->depth = 1;
    nodes_.append(node.get());
    node_store_.push_back(std::move(node));
  }
}

CUL_Pointer_List<Source_File> &CodeView_Reader::source_files() {
  if (!has(all_files_read))
    read_source_files(true);
  return files_;
}

const Source_Node *CodeView_Reader::primary_source() {
  if (!has(primary_built)) {
    flags_ |= primary_built;
    if (!has(all_files_read))
      read_source_files(false);
    build_source_nodes();
  }
  return nodes_.count() == 0 ? nullptr : nodes_.at(0);
}

CUL_Pointer_List<Source_Node> &CodeView_Reader::source_file_nodes() {
  if (!has(all_nodes_built)) {
    flags_ |= all_nodes_built;
    source_files();
    build_source_nodes();
  }
  return nodes_;
}

CUL_Pointer_List<Line_Record> &CodeView_Reader::line_records() {
  if (!has(lines_built)) {
    flags_ |= lines_built;
    read_line_blocks();
  }
  return lines_list_;
}

void CodeView_Reader::read_line_blocks() {
  source_file_nodes();
  if (!reads_lines())
    return;
  Bytes_View view = bytes_of(lines_);
  if (view.bytes == nullptr)
    return;
  uint32_t files = table_count(bytes::u16(view.bytes, view.length, 0));
  for (uint32_t i = 0; i < files && i < nodes_.count(); ++i) {
    CV_Cursor cursor = file_entry(view.bytes, view.length, i);
    uint32_t segments = table_count(cursor.u16());
    cursor.skip(2);
    if (cursor.failed)
      break;
    for (uint32_t s = 0; s < segments && !cursor.failed; ++s) {
      uint32_t block = cursor.u32();
      if (!cursor.failed)
        read_line_block(view, block, i);
    }
  }
  give_back(lines_);
}

void CodeView_Reader::read_line_block(const Bytes_View &view, uint64_t at, uint32_t file_index) {
  CV_Cursor cursor{view.bytes, at, view.length};
  uint16_t segment = cursor.u16();
  uint32_t pairs = table_count(cursor.u16());
  if (cursor.failed || pairs == 0 || !cursor.fits(6 * uint64_t{pairs}))
    return;
  const Image_Section *section = nullptr;
  CUL_Pointer_List<Segment_Range> &ranges = address_ranges();
  for (uint32_t i = 0; i < ranges.count() && section == nullptr; ++i)
    if (ranges.at(i)->section != nullptr && ranges.at(i)->section->number == segment)
      section = ranges.at(i)->section;
  if (section == nullptr)
    return;
  const Source_Node *node = nodes_.at(file_index);
  uint64_t offsets = cursor.position;
  uint64_t numbers = offsets + 4 * uint64_t{pairs};
  std::vector<Line_Record> block;
  block.reserve(pairs);
  for (uint32_t p = 0; p < pairs; ++p) {
    uint32_t line = bytes::u16(view.bytes, view.length, numbers + 2 * uint64_t{p});
    if (line == 0)
      continue;
    Line_Record record{node, line, section,
                       bytes::u32(view.bytes, view.length, offsets + 4 * uint64_t{p})};
    // An absolute address inside a section at the preferred base is made relative to it.
    if (image_ != nullptr) {
      Section_List &sections = image_->sections();
      for (uint32_t i = 0; i < sections.count(); ++i) {
        const Image_Section *s = sections.at(i);
        if (s->address != 0 && record.offset >= s->address &&
            uint64_t{record.offset} < uint64_t{s->address} + s->size) {
          record.section = s;
          record.offset -= s->address;
          break;
        }
      }
    }
    block.push_back(record);
  }
  line_blocks_.push_back(std::move(block));
  for (Line_Record &record : line_blocks_.back())
    lines_list_.append(&record);
}

CUL_Pointer_List<Entry_Record> &CodeView_Reader::entries(const Section_List &sections) {
  if (has(entries_built))
    return entries_;
  flags_ |= entries_built;
  uint32_t count = 0;
  for (Symbol_Node *node = global_symbols(); node != nullptr; node = node->next_sibling()) {
    Procedure_Fields fields;
    count += procedure_fields(node->record(), fields) ? 1 : 0;
  }
  entry_store_.reserve(count);
  for (Symbol_Node *node = global_symbols(); node != nullptr; node = node->next_sibling()) {
    Procedure_Fields fields;
    if (!procedure_fields(node->record(), fields))
      continue;
    auto entry = std::make_unique<Entry_Record>();
    entry->stored_name = IString(fields.stored_name == nullptr ? "" : fields.stored_name);
    entry->display_name = IString(fields.display_name == nullptr ? "" : fields.display_name);
    entry->name = IString(fields.name == nullptr ? "" : fields.name);
    entry->offset = fields.offset;
    entry->section = section_by_number(sections, fields.section);
    entry->length = fields.length;
    entries_.append(entry.get());
    entry_store_.push_back(std::move(entry));
  }
  return entries_;
}

void CodeView_Reader::add_public(const std::string &name, uint32_t offset, uint16_t segment,
                                 const Section_List &sections, bool drop_underscore) {
  Name_Forms forms = name_forms(name);
  if (drop_underscore && forms.first.str() == name && forms.third.str() == name && !name.empty() &&
      name[0] == '_') {
    for (IString *form : {&forms.first, &forms.second, &forms.third})
      if (!form->str().empty() && form->str()[0] == '_')
        *form = IString(form->str().substr(1));
  }
  auto entry = std::make_unique<Entry_Record>();
  entry->stored_name = forms.first;
  entry->display_name = forms.second;
  entry->name = forms.third;
  entry->offset = offset;
  entry->section = sections.at(segment - 1u);
  publics_.append(entry.get());
  public_store_.push_back(std::move(entry));
}

void CodeView_Reader::read_publics_nb00(const Section_List &sections) {
  Bytes_View view = bytes_of(publics_region_);
  CV_Cursor cursor{view.bytes, 0, view.length};
  while (view.bytes != nullptr && cursor.position < cursor.end) {
    uint32_t offset = cursor.u32();
    uint16_t segment = cursor.u16();
    cursor.skip(2);
    std::string name = cursor.name();
    if (cursor.failed)
      break;
    if (!name.empty() && (name[0] == '_' || name[0] == '?'))
      name.erase(0, 1);
    name = name.substr(0, name.find('@'));
    if (segment == 0 || segment > sections.count())
      continue;
    add_public(name, offset, segment, sections, false);
  }
  give_back(publics_region_);
}

void CodeView_Reader::read_global_publics(const Section_List &sections) {
  if (globals_ == nullptr || globals_->global_publics == nullptr)
    return;
  File_Region *region = globals_->global_publics.get();
  Bytes_View view = bytes_of(region);
  uint64_t limit = 16 + uint64_t{bytes::u32(view.bytes, view.length, 4)};
  if (limit > view.length)
    limit = view.length;
  bool wide = version_ == version_11;
  uint64_t position = 16;
  while (view.bytes != nullptr && position + 4 <= limit) {
    uint64_t end = position + 2 + bytes::u16(view.bytes, view.length, position);
    if (end > limit)
      break;
    CV_Cursor cursor{view.bytes, position + (wide ? 8 : 4), end};
    uint32_t offset = cursor.u32();
    uint16_t segment = cursor.u16();
    cursor.skip(wide ? 0 : 2);
    std::string name = cursor.name();
    if (!cursor.failed && segment != 0 && segment <= sections.count() &&
        in_unit_ranges(segment, offset))
      add_public(name, offset, segment, sections, true);
    position = end;
  }
  give_back(region);
}
