/*
 * Gathers the function symbols that lie in a code section, sorts them, drops repeats, and writes a
 * count followed by address, size and name for each. With nothing gathered, the result is empty,
 * without even a count.
 */
#include "code_symbols.hpp"

#include "elf_program.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

namespace dbgtwin {

Bytes code_symbol_table(const Elf_Program &program) {
  std::vector<const Elf_Symbol *> functions;
  for (const Elf_Symbol &symbol : program.symbols()) {
    if (!symbol.function)
      continue;
    // Subtracting the section's start, rather than adding its size to it, keeps a section at the
    // top of the address space from wrapping.
    for (const Elf_Section &section : program.sections())
      if (section.code && symbol.address >= section.address &&
          symbol.address - section.address < section.size) {
        functions.push_back(&symbol);
        break;
      }
  }
  if (functions.empty())
    return {};
  std::sort(functions.begin(), functions.end(), [](const Elf_Symbol *a, const Elf_Symbol *b) {
    return std::tie(a->address, a->name) < std::tie(b->address, b->name);
  });
  // Only neighbours are compared, so the sort by the same two keys must come first. Two names at
  // one address both stay.
  functions.erase(std::unique(functions.begin(), functions.end(),
                              [](const Elf_Symbol *a, const Elf_Symbol *b) {
                                return a->address == b->address && a->name == b->name;
                              }),
                  functions.end());
  // Made whole, at the end, when the units' memory is let go of: no room to spare.
  size_t size = 4;
  for (const Elf_Symbol *symbol : functions)
    size += 8 + 4 + symbol->name.size();
  Bytes out;
  out.reserve(size);
  put32(out, static_cast<uint32_t>(functions.size()));
  for (const Elf_Symbol *symbol : functions) {
    put32(out, symbol->address);
    put32(out, symbol->size);
    put_name(out, symbol->name);
  }
  return out;
}

} // namespace dbgtwin
