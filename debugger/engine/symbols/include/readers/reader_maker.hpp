// Makers of the debug readers, registered by the reader libraries: one for
// CodeView units (kind 2) and one for HLL units (every other kind).
#pragma once

#include "readers/language_handler.hpp"

#include <cstdint>
#include <functional>
#include <memory>

class Debug_Info;
class Debug_Reader;
class File_Region;
class Image_File;

struct Reader_Arguments {
  Image_File *file = nullptr;
  Debug_Info *unit = nullptr;
  uint16_t version = 0;
  File_Region *symbols = nullptr;
  File_Region *types = nullptr;
  File_Region *lines = nullptr;
  File_Region *publics = nullptr;
  Debug_Info *companion = nullptr;
  const Language_Handler_List *handlers = nullptr;
};

using Reader_Maker = std::function<std::unique_ptr<Debug_Reader>(const Reader_Arguments &)>;

enum class Reader_Family { codeview, hll };

inline Reader_Family reader_family(uint8_t unit_kind) {
  return unit_kind == 2 ? Reader_Family::codeview : Reader_Family::hll;
}

// The readers, registered for their families from the start.
std::unique_ptr<Debug_Reader> make_hll_reader(const Reader_Arguments &arguments);
std::unique_ptr<Debug_Reader> make_codeview_reader(const Reader_Arguments &arguments);
// The maker a family has before any registration.
Reader_Maker default_reader_maker(Reader_Family family);

// An empty maker removes the registration.
void register_reader_maker(Reader_Family family, Reader_Maker maker);
// The maker of a family, or an empty one.
Reader_Maker reader_maker(Reader_Family family);
