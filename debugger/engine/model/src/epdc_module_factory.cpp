// Parts without debug information, made over the module their code lies in.
#include "engine_model_factories.hpp"

#include "no_debug_part.hpp"
#include "unit_module.hpp"
#include "unsigned_bits.hpp"

std::unique_ptr<EPDC_Part> make_no_debug_part(EPDC_Part *, EPDC_Module *module, uint32_t identifier,
                                              EPDC_Part_Table *table,
                                              const Unsigned_Bits &address) {
  auto *unit_module = dynamic_cast<Unit_Module *>(module);
  if (unit_module == nullptr)
    return nullptr;
  return std::make_unique<No_Debug_Part>(unit_module, identifier, table, address.low_word());
}
