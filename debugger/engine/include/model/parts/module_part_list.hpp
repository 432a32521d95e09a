// The parts a module owns: one per unit with code, numbered on from the part
// table's count, followed by parts added later.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EPDC_Module;
class EPDC_Part;
class EPDC_Part_Table;

class Module_Part_List {
public:
  // Module flag bits.
  enum : uint8_t { created = 0x40, has_parts = 0x04, has_debug_parts = 0x08 };

  struct Unit_Facts {
    bool has_code = false;
    bool has_debug_info = false;
  };
  // Makes the part of the unit at the position with the identifier.
  using Maker = std::function<std::unique_ptr<EPDC_Part>(size_t unit, uint32_t identifier)>;

  Module_Part_List(EPDC_Part_Table *table, EPDC_Module *module,
                   const std::vector<Unit_Facts> &units, const Maker &make);
  Module_Part_List(const Module_Part_List &) = delete;
  Module_Part_List &operator=(const Module_Part_List &) = delete;
  ~Module_Part_List();

  // The module's flags as its units left them.
  uint8_t flags() const { return flags_; }
  // 1 when no part made for the first units has debug information.
  uint32_t without_debug_info() const { return without_debug_info_; }
  // How many units were looked at.
  size_t unit_count() const { return unit_count_; }

  // Every part, the first units' parts first.
  std::vector<EPDC_Part *> &parts() { return parts_; }
  // The parts added later.
  std::vector<EPDC_Part *> &later_parts() { return later_; }
  EPDC_Part *find_by_id(uint32_t identifier) const;
  // The part of the last lookup when it matches, else the first part that
  // does, which is remembered; null when none does.
  EPDC_Part *find_remembered(const std::function<bool(EPDC_Part *)> &matches);

  // Takes a part whose identifier the table gave; a module already reported
  // (kind 1) has the table record itself and then the part.
  void add(std::unique_ptr<EPDC_Part> part, uint8_t module_kind);
  // The same for a part added later.
  void add_later(std::unique_ptr<EPDC_Part> part, uint8_t module_kind);
  // Parts for the units past those looked at, added later.
  void add_units(const std::vector<Unit_Facts> &units, const Maker &make, uint8_t module_kind);

private:
  // The part of the unit, numbered by the table, when the unit has code.
  std::unique_ptr<EPDC_Part> make_part(const Unit_Facts &unit, size_t position, const Maker &make);

  EPDC_Part_Table *table_;
  EPDC_Module *module_;
  std::vector<std::unique_ptr<EPDC_Part>> owned_;
  std::vector<EPDC_Part *> parts_;
  std::vector<EPDC_Part *> later_;
  EPDC_Part *last_found_ = nullptr;
  size_t unit_count_ = 0;
  uint8_t flags_ = created;
  uint32_t without_debug_info_ = 0;
};
