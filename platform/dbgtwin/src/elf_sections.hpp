// A program's sections found by name.
#pragma once

#include <gelf.h>

#include <string_view>

namespace dbgtwin {

// The first section named WANTED whose header TAKES accepts (any, without TAKES), its header
// in HEADER; null when there is none or the section names cannot be read.
inline Elf_Scn *section_named(Elf *elf, std::string_view wanted, GElf_Shdr &header,
                              bool (*takes)(const GElf_Shdr &) = nullptr) {
  size_t names = 0;
  if (elf_getshdrstrndx(elf, &names) != 0)
    return nullptr;
  for (Elf_Scn *section = elf_nextscn(elf, nullptr); section != nullptr;
       section = elf_nextscn(elf, section)) {
    if (gelf_getshdr(section, &header) == nullptr || (takes != nullptr && !takes(header)))
      continue;
    const char *name = elf_strptr(elf, names, header.sh_name);
    if (name != nullptr && wanted == name)
      return section;
  }
  return nullptr;
}

} // namespace dbgtwin
