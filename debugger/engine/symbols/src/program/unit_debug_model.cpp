#include "program/unit_debug_model.hpp"

#include "host/cul_os_services.hpp"
#include "idsl/module_address.hpp"
#include "images/executable_image.hpp"
#include "images/image_file.hpp"
#include "program/module_debug_model.hpp"
#include "program/program_location.hpp"
#include "readers/debug_module.hpp"

Unit_Debug_Model::Unit_Debug_Model(Module_Debug_Model *module, Evaluator_Manager *manager,
                                   Debug_Module *unit, Compile_Unit *compile_unit)
    : Unit_Model_Base(module, unit, compile_unit), machine_(manager, this, unit) {}

Unit_Debug_Model::~Unit_Debug_Model() = default;

const IString &Unit_Debug_Model::module_name() { return module()->image_file()->name(); }

const Image_Section *Unit_Debug_Model::find_section(uint32_t number) {
  Module_Section *section = module()->unit_table().section_by_number(number);
  return section == nullptr ? nullptr : section->section();
}

void Unit_Debug_Model::normalise_name(IString &name) {
  CUL_OS_Services *services = module()->image_file()->owner();
  if (services != nullptr)
    services->make_canonical(name);
}

Evaluation_Context_Source *Unit_Debug_Model::context_source() { return module()->context_source(); }

const std::vector<Source_File_Node *> &Unit_Debug_Model::source_files() {
  return machine_.scope_nodes();
}

const std::vector<std::unique_ptr<Symbol_Address>> &Unit_Debug_Model::symbols() {
  if (!symbols_.empty())
    return symbols_;
  CUL_Pointer_List<Entry_Record> &entries = unit()->entries();
  symbols_.reserve(entries.count());
  for (uint32_t i = 0; i < entries.count(); ++i)
    if (entries.at(i) != nullptr)
      symbols_.push_back(std::make_unique<Symbol_Address>(this, entries.at(i)));
  return symbols_;
}

void Unit_Debug_Model::symbols_named(std::vector<Symbol_Address *> &out, const IString &name) {
  for (const std::unique_ptr<Symbol_Address> &symbol : symbols())
    if (symbol->entry()->name == name)
      out.push_back(symbol.get());
}

Symbol_Address *Unit_Debug_Model::symbol_at(const Module_Address &address) {
  uint32_t offset = address.offset().low_word();
  if (unit()->find_range(address.section(), offset) == nullptr)
    return nullptr;
  for (const std::unique_ptr<Symbol_Address> &symbol : symbols()) {
    const Entry_Record *entry = symbol->entry();
    if (entry->holds(offset) && symbol->address().section() == address.section())
      return symbol.get();
  }
  return nullptr;
}

void Unit_Debug_Model::addresses_of(Address_List &out, const Source_Position &position) {
  Location_List locations;
  machine_.collect_locations(locations, position);
  for (const std::unique_ptr<Program_Location> &location : locations)
    machine_.line_addresses(out, *location);
}

void Unit_Debug_Model::code_ranges_of(Range_List &out, const Source_Position &position) {
  Location_List locations;
  machine_.collect_locations(locations, position);
  for (const std::unique_ptr<Program_Location> &location : locations)
    machine_.ranges_of_location(out, *location);
}

void Unit_Debug_Model::location_code_ranges(Range_List &out, const Program_Location &location) {
  machine_.ranges_of_location(out, location);
}

void Unit_Debug_Model::locations_at(Location_List &out, const Module_Address &address) {
  machine_.locations_at(out, address);
}

void Unit_Debug_Model::locations_of(Location_List &out, const Source_Position &position) {
  machine_.collect_locations(out, position);
}
