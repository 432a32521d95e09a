// Images with HLL units written by pefix, for the reader tests.
#pragma once

#include "image_fixture.hpp"
#include "pefix_hll.hpp"

inline pefix::Bytes u32_bytes(uint32_t value) {
  pefix::Bytes out;
  pefix::put32(out, value);
  return out;
}

inline pefix::Bytes u16_bytes(uint16_t value) {
  pefix::Bytes out;
  pefix::put16(out, value);
  return out;
}

class HLL_Fixture : public Image_Fixture {
protected:
  // .text at 0x401000 (0x80 bytes), .rdata, .text2 at 0x403000 (0x40 bytes),
  // optionally a writable .data, and NB04 data with the items at the debug
  // directory's place.
  Module_Image *image_with_items(const std::vector<pefix::Subsection> &items,
                                 bool with_data = false) {
    pefix::Image image = two_sections();
    image.sections.push_back({".text2", pefix::code, 0, pefix::Bytes(0x40, 0x90)});
    if (with_data)
      image.sections.push_back({".data", pefix::writable_data, 0, pefix::Bytes(0x10, 0)});
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, items));
    pefix::note_nb(image, image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1),
                   "NB04", pefix::Layout::hll, items);
    return open("hll" + std::to_string(images_++) + ".exe", image);
  }
  static pefix::Subsection module_record(uint16_t level, std::vector<pefix::Segment> segments) {
    return {0x101, 1,
            pefix::hll_module(0, uint8_t(level >> 8), uint8_t(level), segments, "u", level >= 6)};
  }

private:
  int images_ = 0;
};
