// Images with CodeView units written by pefix, for the reader tests.
#pragma once

#include "debug_info.hpp"
#include "debug_reader.hpp"
#include "image_fixture.hpp"
#include "pefix_codeview.hpp"

namespace cv = pefix::cv;

// One module: its record, symbols, lines and (old layout) publics.
struct CV_Unit {
  std::string name = "unit";
  std::vector<pefix::Segment> segments{{1, 0, 0x80}, {3, 0, 0x40}};
  pefix::Bytes symbols, lines, publics;
};

// The image-wide subsections.
struct CV_Globals {
  pefix::Bytes symbols, publics, types;
};

class CodeView_Fixture : public Image_Fixture {
protected:
  // .text at 0x401000 (0x80 bytes), .rdata with the debug data, .text2 at
  // 0x403000 (0x40 bytes).
  static pefix::Image three_sections() {
    pefix::Image image = two_sections();
    image.sections.push_back({".text2", pefix::code, 0, pefix::Bytes(0x40, 0x90)});
    return image;
  }
  // The subsections of the units and globals in directory order.
  static std::vector<pefix::Subsection> items_of(const std::string &signature,
                                                 const std::vector<CV_Unit> &units,
                                                 const CV_Globals &globals) {
    std::vector<pefix::Subsection> items;
    bool old = signature == "NB00";
    uint16_t index = 1;
    for (const CV_Unit &unit : units) {
      if (old) {
        items.push_back({0x101, index, pefix::old_module(unit.segments, unit.name)});
        if (!unit.publics.empty())
          items.push_back({0x102, index, unit.publics});
      } else {
        items.push_back({0x120, index, pefix::codeview_module(0, unit.segments, unit.name)});
        if (!unit.symbols.empty())
          items.push_back({0x125, index, unit.symbols});
        if (!unit.lines.empty())
          items.push_back({0x127, index, unit.lines});
      }
      ++index;
    }
    if (!old) {
      if (!globals.symbols.empty())
        items.push_back({0x129, 0xFFFF, globals.symbols});
      if (!globals.publics.empty())
        items.push_back({0x12A, 0xFFFF, globals.publics});
      if (!globals.types.empty())
        items.push_back({0x12B, 0xFFFF, globals.types});
    }
    return items;
  }
  static pefix::Layout layout_of(const std::string &signature) {
    return signature == "NB00" ? pefix::Layout::old : pefix::Layout::codeview;
  }
  Module_Image *image_with(const std::string &signature, const std::vector<CV_Unit> &units,
                           const CV_Globals &globals = {}) {
    std::vector<pefix::Subsection> items = items_of(signature, units, globals);
    pefix::Image image = three_sections();
    pefix::Layout layout = layout_of(signature);
    pefix::Bytes data = pefix::nb_data(signature, layout, items);
    if (layout == pefix::Layout::codeview) {
      // Found through a CodeView debug directory entry pointing into the overlay.
      image.overlay = data;
      pefix::add_debug_directory(image, 1, {{2, image.overlay_offset()}});
      pefix::note_nb(image, image.overlay_offset(), signature, layout, items);
    } else {
      pefix::add_debug_content(image, 1, data);
      pefix::note_nb(image, image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1),
                     signature, layout, items);
    }
    module_ = open("cv" + std::to_string(images_++) + ".exe", image);
    return module_;
  }
  Debug_Info *unit(uint32_t index) {
    if (module_ == nullptr || index >= module_->debug_units().count())
      return nullptr;
    return static_cast<Debug_Info *>(module_->debug_units().at(index));
  }
  Debug_Reader *reader(uint32_t index) {
    Debug_Info *found = unit(index);
    return found == nullptr ? nullptr : found->choose_reader();
  }

  Module_Image *module_ = nullptr;

private:
  int images_ = 0;
};
