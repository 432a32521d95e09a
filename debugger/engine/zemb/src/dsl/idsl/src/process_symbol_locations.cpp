// Debuggee locations of symbols found by name in the modules' images.
#include "idsl/address_location.hpp"
#include "idsl/address_space.hpp"
#include "idsl/module.hpp"
#include "idsl/process.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "images/image_file.hpp"
#include "images/module_image.hpp"
#include "readers/debug_records.hpp"

namespace {
// Case-sensitive names of code symbols.
constexpr bool case_sensitive = true;
constexpr uint8_t code_symbols = Image_Section::code;
} // namespace

// Appends a location for each code symbol of this name that can be placed in a module's section.
// The units of an image are searched first and the image as a whole only as a fallback. The
// address space must exist.
void Process::find_symbol_locations(const IString &name,
                                    std::vector<std::unique_ptr<Location>> &out) {
  const CUL_Pointer_List<Module> modules = address_space()->modules();
  for (uint32_t i = 0; i < modules.count(); ++i) {
    Module *module = modules.at(i);
    Module_Image *image = module->image() == nullptr ? nullptr : module->image()->module_image();
    if (image == nullptr)
      continue;
    CUL_Pointer_List<Entry_Record> symbols;
    image->find_symbols_in_units(symbols, name, case_sensitive, code_symbols);
    add_symbol_locations(module, symbols, out);
    // out gathers the results of all modules, so the fallback runs only while it is still empty,
    // counting what earlier modules or the caller put in.
    if (!out.empty())
      continue;
    image->find_symbols(symbols, name, case_sensitive, code_symbols);
    add_symbol_locations(module, symbols, out);
  }
}

void Process::add_symbol_locations(Module *module, const CUL_Pointer_List<Entry_Record> &symbols,
                                   std::vector<std::unique_ptr<Location>> &out) {
  const CUL_Pointer_List<Section> sections = module->sections();
  for (uint32_t i = 0; i < sections.count(); ++i) {
    const Section *section = sections.at(i);
    for (uint32_t j = 0; j < symbols.count(); ++j) {
      const Entry_Record *symbol = symbols.at(j);
      // Symbols are tied to sections by number; one without a section cannot be placed.
      if (symbol->section == nullptr || symbol->section->number != section->number())
        continue;
      // The offset counts from the section's start: a section at 0x401000 and an offset of 0x20
      // give 0x401020.
      const uint32_t address = section->start().address().low_word() + symbol->offset;
      out.push_back(std::make_unique<Address_Location>(address_space(), Unsigned_Bits(address)));
    }
  }
}

// Searches from the last thread and ends at the first one with such a frame.
uint32_t Process::any_thread_has_frame_in(const Location &location) {
  for (uint32_t i = threads_.count(); i-- > 0;)
    if (threads_.at(i)->has_frame_in(location) != 0)
      return 1;
  return 0;
}
