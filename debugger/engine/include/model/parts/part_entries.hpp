// A part's function entries: made once, numbered on from a counter shared by
// every part, and looked up by number, name and address.
#pragma once

#include "model/parts/function_entry.hpp"
#include "model/parts/part_rules.hpp"

#include <functional>
#include <memory>
#include <vector>

class Part_Entries {
public:
  struct Function_Facts {
    part_rules::Entry_Names names;
    part_rules::Entry_Extent extent;
    // Further pieces of its code in the same section (its cold code).
    std::vector<part_rules::Entry_Extent> pieces;
  };
  // Makes the entry of the function at the position with the number.
  using Maker = std::function<std::unique_ptr<Function_Entry>(size_t function, uint32_t number)>;

  // Once: one entry per function, numbered COUNTER + 1 on; COUNTER grows by
  // their count. Later calls change nothing.
  void make(const std::vector<Function_Facts> &functions, const Maker &make, uint32_t &counter);
  bool made() const { return made_; }
  const std::vector<EPDC_Entry *> &entries() const { return view_; }
  // Among the entries made; null outside their numbers.
  Function_Entry *by_id(uint32_t identifier) const;
  // By short name, else by full name or name and parameters.
  void find(std::vector<EPDC_Entry *> &out, const IString &name, bool case_sensitive) const;
  // The first entry of the section that starts at the offset or holds it.
  Function_Entry *at(uint32_t section, uint32_t offset) const;
  // Every entry looks its code unit up again on next use.
  void release_units();

private:
  std::vector<std::unique_ptr<Function_Entry>> owned_;
  std::vector<EPDC_Entry *> view_;
  std::vector<part_rules::Entry_Names> names_;
  std::vector<part_rules::Entry_Extent> extents_;
  // The further pieces of the entries' code, each with its entry's position.
  std::vector<std::pair<part_rules::Entry_Extent, size_t>> pieces_;
  bool made_ = false;
};
