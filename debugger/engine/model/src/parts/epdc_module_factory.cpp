// Modules over the program model's images, placed in the debuggee through
// its process, and parts without debug information made over them.
#include "model/program/engine_model_factories.hpp"

#include "cul/unsigned_bits.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/no_debug_part.hpp"
#include "model/parts/process_code_service.hpp"
#include "model/parts/unit_module.hpp"

std::unique_ptr<EPDC_Module> make_epdc_module(uint32_t identifier, Module_Debug_Model *image,
                                              Program_Process *process, Module *load_word,
                                              EPDC_Part_Table *table) {
  if (image == nullptr || table == nullptr)
    return nullptr;
  return std::make_unique<Unit_Module>(
      identifier, image, load_word, table,
      std::make_unique<Process_Code_Service>(process, table->model()));
}

std::unique_ptr<EPDC_Part> make_no_debug_part(EPDC_Part *pattern, EPDC_Module *module,
                                              uint32_t identifier, EPDC_Part_Table *table,
                                              const Unsigned_Bits &address) {
  auto *unit_module = dynamic_cast<Unit_Module *>(module);
  if (unit_module == nullptr)
    return nullptr;
  auto *like = dynamic_cast<Unit_Part *>(pattern);
  return std::make_unique<No_Debug_Part>(like != nullptr ? like->unit() : nullptr, unit_module,
                                         identifier, table, address.low_word());
}
