// The program model's debug view of one image: which unit, function and
// source lines lie at an address, the code of a source line, the program's
// entry and the offset of a named public.
#pragma once

#include "program/program_model_bases.hpp"
#include "program/unit_debug_model.hpp"

class Evaluation_Context_Source;
class Evaluator_Manager;

class Module_Debug_Model : public Module_Model_Base {
public:
  // Takes the image file, whose image is given; the manager and the
  // context source stay the caller's.
  Module_Debug_Model(std::unique_ptr<Image_File> file, Executable_Image *image,
                     Program_Model *model, Debuggee_Program *program, Evaluator_Manager *manager,
                     Evaluation_Context_Source *contexts = nullptr);
  ~Module_Debug_Model() override;

  CUL_Pointer_List<Debug_Module> &units() override { return *units_; }
  // Every unit model made.
  const std::vector<std::unique_ptr<Unit_Debug_Model>> &all_units() override;
  uint32_t owns_machine(const Unit_Scope &machine) override;
  Unit_Debug_Model *unit_with_file(const IString &name) override;
  Unit_Debug_Model *unit_at(const Module_Address &address) override;
  Unit_Debug_Model *unit_of_machine(const Unit_Scope &machine) override;
  Unit_Debug_Model *unit_for(Debug_Module *unit) override;
  // Asks the unit models made so far, then the model of the unit at the address.
  Symbol_Address *symbol_at(const Module_Address &address) override;
  uint32_t symbol_offset(const IString &unit_name, const IString &symbol_name) override;
  std::unique_ptr<Module_Address> entry_address(uint32_t past_prologue) override;
  Section *data_section() override;
  void addresses_of(Address_List &out, const Source_Position &position) override;
  void addresses_named(Address_List &out, const IString &name) override;
  void code_ranges_of(Range_List &out, const Source_Position &position) override;
  void location_code_ranges(Range_List &out, const Program_Location &location) override;
  void locations_at(Location_List &out, const Module_Address &address) override;
  void locations_of(Location_List &out, const Source_Position &position) override;
  uint32_t matches(Module *process_module) override;

  void fill_unit_slots();
  // Attaching and detaching are told to the program, which indexes them.
  void attach(Module *process_module);
  // Removes the last entry equal to it; 0 when there is none.
  uint32_t detach(Module *process_module);
  size_t attached_count() const { return attached_.size(); }
  Evaluation_Context_Source *context_source() const { return contexts_; }
  Unit_Debug_Model *last_found() const { return last_found_; }
  // One slot per unit; empty until that unit model is made.
  const std::vector<std::unique_ptr<Unit_Debug_Model>> &unit_slots() const { return unit_models_; }

private:
  Unit_Debug_Model *make_unit_model(uint32_t index);
  bool is_this_image(const Module_Address &address);

  CUL_Pointer_List<Debug_Module> *units_;
  std::vector<std::unique_ptr<Unit_Debug_Model>> unit_models_;
  std::vector<Module *> attached_;
  Unit_Debug_Model *last_found_ = nullptr;
  Evaluator_Manager *manager_;
  Evaluation_Context_Source *contexts_;
};
