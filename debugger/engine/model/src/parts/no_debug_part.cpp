#include "model/parts/no_debug_part.hpp"

#include "model/parts/epdc_part_table.hpp"
#include "model/parts/module_code_service.hpp"
#include "model/parts/unit_module.hpp"

#include <string>

No_Debug_Part::No_Debug_Part(Debug_Module *unit, Unit_Module *module, uint32_t identifier,
                             EPDC_Part_Table *table, uint32_t address)
    : Unit_Part(unit, module, identifier, table),
      name_(module->name().str() + ":" + std::to_string(module->all_parts().size() + 1)),
      address_(address), start_(address) {
  uint32_t start = 0, length = 0;
  if (module->code().readable_range(address, start, length) && length != 0) {
    start_ = start;
    length_ = length;
  }
  if (table != nullptr)
    ++table->no_debug_part_count();
}

No_Debug_Part::~No_Debug_Part() {
  if (table() != nullptr)
    --table()->no_debug_part_count();
}

bool No_Debug_Part::holds_address(const Unsigned_Bits &address) {
  return address.low_word() >= start_ && uint64_t{address.low_word()} < uint64_t{start_} + length_;
}

void No_Debug_Part::load() {
  if ((flags() & EPDC_Part::loaded) != 0)
    return;
  if (length_ == 1)
    set_listing(std::make_unique<Single_Line_Listing>(*this, address_));
  else
    set_listing(std::make_unique<Part_Listing>(*this, Code_Range{start_, length_, false}));
  mark_loaded();
}
