// The program model's object for one unit of a program module: its compile
// unit, its machine part and one symbol address per function entry.
#pragma once

#include "program/program_model_bases.hpp"
#include "program/symbol_address.hpp"
#include "program/unit_scope.hpp"

class Evaluator_Manager;

class Unit_Debug_Model : public Unit_Model_Base, private Unit_Scope_Owner {
public:
  Unit_Debug_Model(Module_Debug_Model *module, Evaluator_Manager *manager, Debug_Module *unit,
                   Compile_Unit *compile_unit);
  ~Unit_Debug_Model() override;

  void addresses_of(Address_List &out, const Source_Position &position) override;
  const std::vector<Source_File_Node *> &source_files() override;
  void symbols_named(std::vector<Symbol_Address *> &out, const IString &name) override;
  // The first function whose extent holds the address, in its section.
  Symbol_Address *symbol_at(const Module_Address &address) override;
  const std::vector<std::unique_ptr<Symbol_Address>> &symbols() override;
  void code_ranges_of(Range_List &out, const Source_Position &position) override;
  void location_code_ranges(Range_List &out, const Program_Location &location) override;
  void locations_at(Location_List &out, const Module_Address &address) override;
  void locations_of(Location_List &out, const Source_Position &position) override;
  Unit_Scope *machine() override { return &machine_; }
  uint32_t is_machine(const void *object) const override { return object == &machine_ ? 1 : 0; }

  // The image's path.
  const IString &module_name() override;

private:
  const Image_Section *find_section(uint32_t number) override;
  void normalise_name(IString &name) override;
  Evaluation_Context_Source *context_source() override;

  Unit_Scope machine_;
  // Built on first use; a unit without entries builds again.
  std::vector<std::unique_ptr<Symbol_Address>> symbols_;
};
