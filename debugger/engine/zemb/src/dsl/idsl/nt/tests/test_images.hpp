// Small PE images for the module tests, written by the fixture builder.
#pragma once

#include "pefix.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace test_images {

struct Export {
  std::string name;
  size_t section; // index: 0 .text, 1 .data
  uint32_t offset;
};

// .text (0x30 bytes of code) and .data (0x20 bytes); the exports, when
// there are any, sit in .data's directory under DLL_NAME.
inline pefix::Bytes image(const std::string &dll_name, const std::vector<Export> &exports,
                          uint16_t characteristics = 0x2102) {
  pefix::Image image;
  image.characteristics = characteristics;
  image.image_base = 0x10000000;
  image.sections.push_back({".text", pefix::code, 0, pefix::Bytes(0x30, 0x90), 0});
  image.sections.push_back({".data", pefix::writable_data, 0, pefix::Bytes(0x20, 0), 0});
  if (!exports.empty() || !dll_name.empty()) {
    pefix::Exports table;
    table.dll_name = dll_name;
    for (const Export &e : exports) {
      table.names.push_back(e.name);
      table.function_rvas.push_back(pefix::Image::rva_of(e.section) + e.offset);
    }
    pefix::add_exports(image, 1, table);
  }
  return pefix::build(image);
}

} // namespace test_images
