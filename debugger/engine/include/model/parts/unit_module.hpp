// A module over a program module's debug model: one part per unit with code,
// numbered on from the part table's count, and the parts added later.
#pragma once

#include "model/parts/epdc_module.hpp"
#include "model/parts/module_part_list.hpp"

#include <memory>
#include <vector>

class Debug_Module;
class Module_Code_Service;
class Unit_Part;

class Unit_Module : public EPDC_Module {
public:
  Unit_Module(uint32_t identifier, Module_Debug_Model *image, Module *load_word,
              EPDC_Part_Table *table, std::unique_ptr<Module_Code_Service> code);
  ~Unit_Module() override;

  uint32_t identifier() override { return identifier_; }
  uint8_t flags() override { return flags_; }
  void set_flags(uint8_t flags) override { flags_ = flags; }
  uint8_t kind() override { return kind_; }
  void set_kind(uint8_t kind) override { kind_ = kind; }
  // The parts made for the units.
  std::vector<EPDC_Part *> &parts() override { return unit_parts_; }
  // The image's path and base name.
  const IString &name() override;
  const IString &second_name() override;
  Module_Debug_Model *image() override { return image_; }
  Module *load_word() override { return load_word_; }
  // Every part forgets its code.
  void reload(Module *load_word) override;
  EPDC_Entry *find_dmle_entry() override;
  // The address space of the process module it stands for; none without one.
  Address_Space *address_space_source() override;
  const Time_Stamp *time_stamp() override;
  bool find_runtime_hooks(Runtime_Hooks &hooks) override;
  std::vector<EPDC_Part *> &all_parts() override { return list_->parts(); }
  EPDC_Part *find_part_by_id(uint32_t identifier) override;
  void add_part_without_debug_info(std::unique_ptr<EPDC_Part> part) override;
  EPDC_Part *find_part_for_unit(const Module_Address &address) override;
  EPDC_Part *find_part_by_object(const Unit_Debug_Model *unit) override;
  bool program_entry(bool start_candidates_only, Unsigned_Bits &address) override;

  Module_Code_Service &code() { return *code_; }
  EPDC_Part_Table *table() const { return table_; }
  // 1 when no part made for the units has debug information.
  uint32_t without_debug_info() const { return list_->without_debug_info(); }
  // The base name as the host names modules, upper case.
  IString upper_base_name();
  // Parts for units the image reported since it was last looked at.
  void refresh_parts();

private:
  std::vector<Module_Part_List::Unit_Facts> unit_facts();
  std::unique_ptr<EPDC_Part> make_part(size_t unit, uint32_t identifier);
  EPDC_Part *find_for_model(const Unit_Debug_Model *unit);
  // The part's four hook variables, each placed when it has one address;
  // false, with none kept, when a name is missing.
  bool hook_variables(Unit_Part &part, Runtime_Hooks &hooks);

  uint32_t identifier_;
  Module_Debug_Model *image_;
  Module *load_word_;
  EPDC_Part_Table *table_;
  std::unique_ptr<Module_Code_Service> code_;
  std::vector<Debug_Module *> units_;
  std::unique_ptr<Module_Part_List> list_;
  std::vector<EPDC_Part *> unit_parts_;
  uint8_t flags_ = 0;
  uint8_t kind_ = 0;
};
