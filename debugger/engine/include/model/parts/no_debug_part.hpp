// A part for code that no unit of its module describes: one readable stretch
// of the page at an address, listed without source files or entries.
#pragma once

#include "model/parts/unit_part.hpp"

class No_Debug_Part : public Unit_Part {
public:
  // Over UNIT, the unit of a part of the module without debug information
  // (or null), whose module scope its expressions see. Named after the
  // module and its part count; the table's count of such parts grows while
  // it lives.
  No_Debug_Part(Debug_Module *unit, Unit_Module *module, uint32_t identifier,
                EPDC_Part_Table *table, uint32_t address);
  ~No_Debug_Part() override;

  EPDC_Part *as_no_debug_part() override { return this; }
  bool holds_address(const Unsigned_Bits &address) override;
  const IString &name() override { return name_; }
  const IString &base_name() override { return name_; }
  void load() override;
  // It belongs to no unit.
  uint32_t unit_ranges_at(const IString &, uint32_t) override { return 0; }
  bool is_for(const Unit_Debug_Model *) override { return false; }

  uint32_t start() const { return start_; }
  uint32_t length() const { return length_; }

private:
  IString name_;
  uint32_t address_;
  uint32_t start_ = 0;
  uint32_t length_ = 1;
};
