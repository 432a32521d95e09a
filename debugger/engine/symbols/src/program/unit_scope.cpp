#include "program/unit_scope.hpp"

#include "eval/evaluation_context.hpp"
#include "eval/evaluator_manager.hpp"
#include "eval/type_entry_roots.hpp"
#include "idsl/module_address.hpp"
#include "program/program_location.hpp"
#include "program/source_position.hpp"
#include "readers/debug_module.hpp"
#include "readers/debug_reader.hpp"

Unit_Scope::Unit_Scope(Evaluator_Manager *code_source, Unit_Scope_Owner *owner, Debug_Module *unit)
    : code_source_(code_source), unit_(unit), owner_(owner) {}

Unit_Scope::~Unit_Scope() = default;

Debug_Reader *Unit_Scope::unit_record() {
  // Asked each time: the unit keeps its reader, and a released one is not used.
  return unit_ == nullptr ? nullptr : unit_->choose_reader();
}

Source_File_Node *Unit_Scope::empty_node() {
  if (empty_ == nullptr)
    empty_ = std::make_unique<Source_File_Node>(this, nullptr, nullptr, 0, nullptr);
  return empty_.get();
}

void Unit_Scope::load_scopes(int mode) {
  Debug_Reader *reader = unit_record();
  if (reader == nullptr)
    return;
  if (root_ == nullptr) {
    const Source_Node *top = reader->primary_source();
    if (top == nullptr)
      return;
    node_store_.push_back(std::make_unique<Source_File_Node>(this, top->file, nullptr, 0, top));
    root_ = node_store_.back().get();
    nodes_.push_back(root_);
  }
  flags_ |= root_made;
  if (mode == 2 && (flags_ & tree_complete) == 0) {
    add_scope_children(root_, reader->source_file_nodes());
    flags_ |= tree_complete;
  }
}

void Unit_Scope::add_scope_children(Source_File_Node *node,
                                    CUL_Pointer_List<Source_Node> &records) {
  for (uint32_t i = 0; i < records.count(); ++i) {
    const Source_Node *record = records.at(i);
    if (record == nullptr || record->parent != node->record() || record == node->record())
      continue;
    node_store_.push_back(
        std::make_unique<Source_File_Node>(this, record->file, node, record->depth, record));
    Source_File_Node *child = node_store_.back().get();
    nodes_.push_back(child);
    add_scope_children(child, records);
  }
}

const std::vector<Source_File_Node *> &Unit_Scope::scope_nodes() {
  if ((flags_ & tree_complete) == 0)
    load_scopes(2);
  return nodes_;
}

Source_File_Node *Unit_Scope::root_node() {
  if ((flags_ & root_made) == 0)
    load_scopes(1);
  return root_;
}

Source_File_Node *Unit_Scope::node_for(const Source_Node *record) {
  for (Source_File_Node *node : scope_nodes())
    if (node->record() == record)
      return node;
  return nullptr;
}

Source_File_Node *Unit_Scope::file_node(uint32_t number) {
  Debug_Reader *reader = unit_record();
  if (reader == nullptr || number == 0 || number > reader->source_file_nodes().count())
    return nullptr;
  return node_for(reader->source_file_nodes().at(number - 1));
}

uint8_t Unit_Scope::unit_code() {
  Debug_Reader *reader = unit_record();
  return reader == nullptr ? 0 : reader->language();
}

uint32_t Unit_Scope::unit_word() {
  Debug_Reader *reader = unit_record();
  return reader == nullptr ? 0 : reader->reserved_query_19();
}

uint32_t Unit_Scope::reader_flag() {
  Debug_Reader *reader = unit_record();
  return reader == nullptr ? 0 : reader->reserved_query_4();
}

uint32_t Unit_Scope::reader_has_entry(const Source_Node *key) {
  Debug_Reader *reader = unit_record();
  return reader == nullptr ? 0 : reader->has_lines(key);
}

Entry_Record *Unit_Scope::symbol_at(const Module_Address &address) {
  return unit_ == nullptr ? nullptr
                          : unit_->find_symbol_at(address.section(), address.offset().low_word());
}

void Unit_Scope::scope_values(std::vector<uint32_t> &out, const Source_File_Node &node) {
  Debug_Reader *reader = unit_record();
  if (reader == nullptr)
    return;
  if (reader != lines_reader_ || unit_->reader_generation() != lines_generation_) {
    scope_lines_.clear();
    lines_reader_ = reader;
    lines_generation_ = unit_->reader_generation();
  }
  auto [kept, made] = scope_lines_.try_emplace(node.record());
  if (made) {
    CUL_Pointer_List<Line_Record> lines;
    reader->file_lines(lines, node.record());
    for (uint32_t i = 0; i < lines.count(); ++i) {
      uint32_t line = lines.at(i)->line;
      if (i == 0 || line != lines.at(i - 1)->line)
        kept->second.push_back(line);
    }
  }
  out.insert(out.end(), kept->second.begin(), kept->second.end());
}

std::vector<Code_Range> Unit_Scope::line_code(const Program_Location &location, bool ranges) {
  std::vector<Code_Range> codes;
  Debug_Reader *reader = unit_record();
  if (reader == nullptr || location.source() == nullptr)
    return codes;
  Line_Position position{location.source()->record(), location.line()};
  if (ranges) {
    std::vector<std::unique_ptr<Code_Range>> found;
    reader->line_code_ranges(found, position);
    for (const std::unique_ptr<Code_Range> &range : found)
      codes.push_back(*range);
  } else {
    CUL_Pointer_List<Line_Record> items;
    reader->line_items(items, position);
    for (uint32_t i = 0; i < items.count(); ++i)
      codes.push_back({items.at(i)->section, items.at(i)->offset, 0});
  }
  if (location.fixed() == nullptr)
    return codes;
  const Entry_Record *symbol = symbol_at(*location.fixed());
  std::vector<Code_Range> kept;
  if (symbol == nullptr)
    return kept;
  for (const Code_Range &code : codes)
    if (code.section == symbol->section && code.offset >= symbol->offset &&
        uint64_t{code.offset} < uint64_t{symbol->offset} + symbol->length)
      kept.push_back(code);
  return kept;
}

static uint32_t number_of(const Image_Section *section) {
  return section == nullptr ? 0 : section->number;
}

void Unit_Scope::line_addresses(Address_List &out, const Program_Location &location) {
  for (const Code_Range &code : line_code(location, false))
    out.push_back(std::make_unique<Module_Address>(owner_->module_name(), number_of(code.section),
                                                   code.offset));
}

void Unit_Scope::ranges_of_location(Range_List &out, const Program_Location &location) {
  for (const Code_Range &code : line_code(location, true))
    out.push_back(std::make_unique<Module_Range>(owner_->module_name(), number_of(code.section),
                                                 code.offset, code.length));
}

std::unique_ptr<Module_Address> Unit_Scope::line_address(Program_Location &location) {
  if (location.is_ambiguous() != 0)
    return nullptr;
  std::vector<Code_Range> codes = line_code(location, false);
  if (codes.empty())
    return nullptr;
  std::vector<std::unique_ptr<Module_Address>> adjusted;
  auto address = std::make_unique<Module_Address>(
      owner_->module_name(), number_of(codes.front().section), codes.front().offset);
  const Entry_Record *entry = symbol_at(*address);
  if (entry != nullptr && entry->offset == codes.front().offset) {
    // A function all on one line (its last instruction's line the first's): the line's code
    // after the function's entry code, where its frame and this can be read.
    Location_List last;
    if (entry->length > 1)
      locations_at(last, Module_Address(owner_->module_name(), number_of(codes.front().section),
                                        entry->offset + entry->length - 1));
    if (!last.empty() && last.front()->line() == location.line()) {
      location.code_addresses(adjusted, true);
      Location_List past;
      if (!adjusted.empty() && adjusted.front() != nullptr)
        locations_at(past, *adjusted.front());
      if (!past.empty() && past.front()->line() == location.line() &&
          adjusted.front()->offset().low_word() != codes.front().offset)
        return std::move(adjusted.front());
    }
    Location_List found;
    locations_at(found, *address);
    if (!found.empty())
      location.set(found.front()->line(), found.front()->fixed());
  }
  return address;
}

void Unit_Scope::collect_locations(Location_List &out, const Source_Position &position) {
  IString name;
  position.copy_file_name(name);
  owner_->normalise_name(name);
  for (Source_File_Node *node : scope_nodes()) {
    IString node_name = node->name();
    owner_->normalise_name(node_name);
    if (node_name.str() == name.str())
      out.push_back(std::make_unique<Program_Location>(this, node, position.line(), nullptr));
  }
}

void Unit_Scope::ranges_of_scopes(Range_List &out, const Source_Position &position) {
  Location_List locations;
  collect_locations(locations, position);
  for (const std::unique_ptr<Program_Location> &location : locations)
    ranges_of_location(out, *location);
}

void Unit_Scope::locations_at(Location_List &out, const Module_Address &address) {
  const Image_Section *section = owner_->find_section(address.section());
  Debug_Reader *reader = unit_record();
  if (section == nullptr || reader == nullptr)
    return;
  CUL_Pointer_List<Line_Record> records;
  reader->address_lines(records, {section, address.offset().low_word()});
  for (uint32_t i = 0; i < records.count(); ++i) {
    Source_File_Node *node = node_for(records.at(i)->source);
    if (node == nullptr)
      continue;
    auto location = std::make_unique<Program_Location>(this, node, records.at(i)->line, nullptr);
    if (location->is_ambiguous() != 0)
      location->set(location->line(), &address);
    out.push_back(std::move(location));
  }
}

bool Unit_Scope::row_span_at(const Module_Address &address, Row_Span &out) {
  const Image_Section *section = owner_->find_section(address.section());
  Debug_Reader *reader = unit_record();
  Line_Span span;
  if (section == nullptr || reader == nullptr ||
      !reader->line_span_at({section, address.offset().low_word()}, span))
    return false;
  out.source = span.record == nullptr ? nullptr : node_for(span.record->source);
  out.line = out.source == nullptr ? 0 : span.record->line;
  out.statement = span.statement;
  out.code = std::make_unique<Module_Range>(owner_->module_name(), address.section(),
                                            Unsigned_Bits(span.start),
                                            Unsigned_Bits(span.end - span.start));
  return true;
}

Evaluation_Context *Unit_Scope::default_context() {
  Evaluation_Context_Source *source = owner_->context_source();
  return source == nullptr ? nullptr : source->unit_context(*this);
}

Evaluation_Context *Unit_Scope::owner_lookup(const Module_Address &address) {
  Evaluation_Context_Source *source = owner_->context_source();
  return source == nullptr ? nullptr : source->context_at(*this, address);
}

Evaluator_Proxy *Unit_Scope::code_object() {
  Debug_Reader *reader = unit_record();
  return reader == nullptr || code_source_ == nullptr
             ? nullptr
             : code_source_->load_evaluator(reader->language());
}

Evaluation_Support *Unit_Scope::evaluation_support() {
  if ((flags_ & support_made) == 0) {
    Evaluation_Context_Source *source = owner_->context_source();
    if (source != nullptr)
      support_ = source->make_support(*this, *owner_);
    flags_ |= support_made;
  }
  return support_.get();
}

CUL_Pointer_List<Source_File> &Unit_Scope::reader_list() {
  static CUL_Pointer_List<Source_File> none;
  Debug_Reader *reader = unit_record();
  return reader == nullptr ? none : reader->source_files();
}

void Unit_Scope::add_item(std::unique_ptr<Unit_Item> item) { items_.push_back(std::move(item)); }

bool Unit_Scope::knows_unit(Debug_Module &unit) {
  return unit_record() != nullptr && unit_->module_name().str() == unit.module_name().str();
}

const std::vector<std::unique_ptr<Child_Unit>> &Unit_Scope::children() {
  if (children_ != nullptr)
    return *children_;
  children_ = std::make_unique<std::vector<std::unique_ptr<Child_Unit>>>();
  for (Evaluation_Support *node = evaluation_support(); node != nullptr; node = node->next())
    for (const Support_Entry &entry : node->entries()) {
      if (entry.type_code != Evaluation_Support::unit_type_code)
        continue;
      Debug_Module *unit = node->resolve_unit(entry.type_record);
      if (unit == nullptr || knows_unit(*unit))
        continue;
      if (std::unique_ptr<Child_Unit> child = node->make_child(*this, unit, entry.type_record))
        children_->push_back(std::move(child));
    }
  return *children_;
}

const std::vector<Child_Unit *> &Unit_Scope::flattened_children() {
  if (flattened_ != nullptr)
    return *flattened_;
  flattened_ = std::make_unique<std::vector<Child_Unit *>>();
  for (const std::unique_ptr<Child_Unit> &child : children())
    flattened_->push_back(child.get());
  for (const std::unique_ptr<Child_Unit> &child : children()) {
    const std::vector<Child_Unit *> &below = child->flattened_children();
    flattened_->insert(flattened_->end(), below.begin(), below.end());
  }
  return *flattened_;
}

Child_Unit *Unit_Scope::find_child_by_keys(uint32_t first, uint32_t second) {
  for (Child_Unit *child : flattened_children())
    if (child->first_key() == first && child->second_key() == second)
      return child;
  return nullptr;
}

Unit_Item *Unit_Scope::find_item_in(Evaluation_Support *node, uint16_t key, size_t &searched) {
  // Only the items added since the last visit are new to the search.
  for (size_t i = searched; i < items_.size(); ++i)
    if (items_[i]->key() == key)
      return items_[i].get();
  searched = items_.size();
  for (Evaluation_Support *child = node->first_child(); child != nullptr; child = child->next())
    if (Unit_Item *found = find_item_in(child, key, searched))
      return found;
  return nullptr;
}

Unit_Item *Unit_Scope::find_item(uint16_t key) {
  Evaluation_Support *support = evaluation_support();
  size_t searched = 0;
  return support == nullptr ? nullptr : find_item_in(support, key, searched);
}
