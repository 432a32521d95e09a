#include "model/parts/part_entries.hpp"

void Part_Entries::make(const std::vector<Function_Facts> &functions, const Maker &make,
                        uint32_t &counter) {
  if (made_)
    return;
  made_ = true;
  owned_.reserve(functions.size());
  for (size_t i = 0; i < functions.size(); ++i) {
    std::unique_ptr<Function_Entry> entry = make(i, counter + static_cast<uint32_t>(i) + 1);
    if (entry == nullptr)
      continue;
    names_.push_back(functions[i].names);
    extents_.push_back(functions[i].extent);
    for (const part_rules::Entry_Extent &piece : functions[i].pieces)
      pieces_.emplace_back(piece, owned_.size());
    view_.push_back(entry.get());
    owned_.push_back(std::move(entry));
  }
  counter += static_cast<uint32_t>(functions.size());
}

Function_Entry *Part_Entries::by_id(uint32_t identifier) const {
  if (owned_.empty())
    return nullptr;
  const uint32_t first = owned_.front()->identifier();
  if (identifier < first || identifier > owned_.back()->identifier())
    return nullptr;
  const uint32_t index = identifier - first;
  if (index < owned_.size() && owned_[index]->identifier() == identifier)
    return owned_[index].get();
  // Numbers are consecutive unless the maker skipped a function.
  for (const std::unique_ptr<Function_Entry> &e : owned_)
    if (e->identifier() == identifier)
      return e.get();
  return nullptr;
}

void Part_Entries::find(std::vector<EPDC_Entry *> &out, const IString &name,
                        bool case_sensitive) const {
  for (size_t i : part_rules::entries_named(names_, name, case_sensitive))
    out.push_back(owned_[i].get());
}

Function_Entry *Part_Entries::at(uint32_t section, uint32_t offset) const {
  size_t i = part_rules::entry_holding(extents_, section, offset);
  if (i != part_rules::no_entry)
    return owned_[i].get();
  for (const auto &[piece, entry] : pieces_)
    if (piece.section == section && offset >= piece.start &&
        uint64_t{offset} < uint64_t{piece.start} + piece.size)
      return owned_[entry].get();
  return nullptr;
}

void Part_Entries::release_units() {
  for (const std::unique_ptr<Function_Entry> &entry : owned_)
    entry->release_unit();
}
