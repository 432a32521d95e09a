#include "model/parts/module_part_list.hpp"

#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"

Module_Part_List::Module_Part_List(EPDC_Part_Table *table, EPDC_Module *module,
                                   const std::vector<Unit_Facts> &units, const Maker &make)
    : table_(table), module_(module), unit_count_(units.size()) {
  parts_.reserve(units.size());
  bool debug = false;
  for (size_t i = 0; i < units.size(); ++i) {
    std::unique_ptr<EPDC_Part> part = make_part(units[i], i, make);
    if (part == nullptr)
      continue;
    debug = debug || units[i].has_debug_info;
    parts_.push_back(part.get());
    owned_.push_back(std::move(part));
  }
  if (!parts_.empty())
    flags_ |= has_parts;
  if (debug)
    flags_ |= has_debug_parts;
  else
    without_debug_info_ = 1;
}

Module_Part_List::~Module_Part_List() {
  while (!owned_.empty())
    owned_.pop_back();
}

std::unique_ptr<EPDC_Part> Module_Part_List::make_part(const Unit_Facts &unit, size_t position,
                                                       const Maker &make) {
  if (!unit.has_code)
    return nullptr;
  std::unique_ptr<EPDC_Part> part = make(position, table_->take_part_identifier());
  if (part != nullptr && unit.has_debug_info)
    part->set_flags(EPDC_Part::has_debug_info);
  return part;
}

EPDC_Part *Module_Part_List::find_by_id(uint32_t identifier) const {
  const size_t first_count = parts_.size() - later_.size();
  if (first_count != 0) {
    const uint32_t first = parts_.front()->identifier();
    const uint32_t last = parts_[first_count - 1]->identifier();
    if (identifier >= first && identifier <= last) {
      const size_t at = identifier - first;
      if (at < first_count && parts_[at]->identifier() == identifier)
        return parts_[at];
    }
  }
  for (EPDC_Part *part : parts_)
    if (part->identifier() == identifier)
      return part;
  return nullptr;
}

EPDC_Part *Module_Part_List::find_remembered(const std::function<bool(EPDC_Part *)> &matches) {
  if (last_found_ != nullptr && matches(last_found_))
    return last_found_;
  for (EPDC_Part *part : parts_)
    if (matches(part)) {
      last_found_ = part;
      return part;
    }
  return nullptr;
}

void Module_Part_List::add(std::unique_ptr<EPDC_Part> part, uint8_t module_kind) {
  if (part == nullptr)
    return;
  EPDC_Part *added = part.get();
  parts_.push_back(added);
  owned_.push_back(std::move(part));
  if (module_kind == EPDC_Module::reported) {
    table_->note_changed_module(module_);
    table_->note_changed_part(added);
  }
}

void Module_Part_List::add_later(std::unique_ptr<EPDC_Part> part, uint8_t module_kind) {
  if (part == nullptr)
    return;
  later_.push_back(part.get());
  add(std::move(part), module_kind);
}

void Module_Part_List::add_units(const std::vector<Unit_Facts> &units, const Maker &make,
                                 uint8_t module_kind) {
  for (size_t i = unit_count_; i < units.size(); ++i) {
    std::unique_ptr<EPDC_Part> part = make_part(units[i], i, make);
    if (part == nullptr)
      continue;
    if (units[i].has_debug_info)
      flags_ |= has_debug_parts;
    flags_ |= has_parts;
    add_later(std::move(part), module_kind);
  }
  if (units.size() > unit_count_)
    unit_count_ = units.size();
}
