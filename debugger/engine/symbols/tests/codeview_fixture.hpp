// Images with CodeView units written by pefix, for the reader tests.
#pragma once

#include "image_fixture.hpp"
#include "pefix_codeview.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"

namespace cv = pefix::cv;

inline pefix::Bytes u16_le(uint16_t value) {
  pefix::Bytes out;
  pefix::put16(out, value);
  return out;
}

inline pefix::Bytes u32_le(uint32_t value) {
  pefix::Bytes out;
  pefix::put32(out, value);
  return out;
}

// Global types with something of every leaf the reader builds: a class with
// an overloaded method before its data members, a second class sharing its
// field list, structures, enumerations with negative values, pointers and more.
struct Sample_Types {
  Sample_Types() {
    auto u16 = u16_le;
    auto u32 = u32_le;
    using pefix::Bytes;
    arguments = types.add(0x1201, cv::join({u32(2), u32(0x74), u32(0x0474)}));
    member_function = types.add(0x1009, cv::join({u32(0x74), u32(0x1004), u32(0x0474), Bytes{0, 0},
                                                  u16(0), u32(arguments), u32(0)}));
    method_list = types.add(0x1206, cv::join({u16(3), u16(0), u32(member_function), u16(0x13),
                                              u16(0), u32(member_function), u32(0)}));
    class_fields = types.add(
        0x1203, cv::join({cv::method(2, method_list, "f"), cv::member(3, 0x74, cv::numeric(0), "a"),
                          cv::member(1, 0x0474, cv::numeric(4), "b"),
                          cv::static_member(2, 0x74, "s"), cv::nested_type(0x1006, "N"),
                          cv::base_class(3 | 1 << 2, 0x1007, cv::numeric(0))}));
    class_c = types.add(0x1004, cv::join({u16(6), u16(0), u32(class_fields), u32(0), u32(0),
                                          cv::numeric(8), cv::name("C")}));
    class_d = types.add(0x1004, cv::join({u16(6), u16(0), u32(class_fields), u32(0), u32(0),
                                          cv::numeric(8), cv::name("D")}));
    unnamed = types.add(0x1005, cv::join({u16(3), u16(1), u32(0x1008), u32(0), u32(0),
                                          cv::numeric(8), cv::name("x::__unnamed")}));
    named = types.add(
        0x1006, cv::join({u16(3), u16(0), u32(0x1008), cv::numeric(8), cv::name("__unnamedX")}));
    structure_fields =
        types.add(0x1203, cv::join({cv::member(3, 0x74, cv::numeric(0), "m0"),
                                    cv::member(3, 0x74, cv::numeric_ulong(0x12345), "mx"),
                                    cv::one_method(3, member_function, "om")}));
    enumerators = types.add(0x1203, cv::join({cv::enumerate(3, cv::numeric_char(-5), "c"),
                                              cv::enumerate(3, cv::numeric_short(-300), "s"),
                                              cv::enumerate(3, cv::numeric_long(-70000), "l"),
                                              cv::enumerate(3, cv::numeric(7), "seven")}));
    enumeration =
        types.add(0x1007, cv::join({u16(4), u16(0), u32(0x74), u32(enumerators), cv::name("E")}));
    empty_enumeration =
        types.add(0x1007, cv::join({u16(0), u16(0), u32(0x74), u32(0), cv::name("Empty")}));
    for (uint32_t kind : {10u, 11u, 1u, 0u})
      pointers.push_back(types.add(0x1002, cv::join({u32(class_c), u32(kind)})));
    based = types.add(0x1002, cv::join({u32(0x74), u32(8), u32(class_c), cv::name("seg_base")}));
    modifier = types.add(0x1001, cv::join({u32(class_c), u16(1)}));
    array = types.add(0x1003, cv::join({u32(0x74), u32(0x75), cv::numeric(40), cv::name("")}));
    bit_field = types.add(0x1205, cv::join({u32(0x75), Bytes{3, 5}}));
    for (uint8_t call : {0, 1, 7})
      procedures.push_back(
          types.add(0x1008, cv::join({u32(0x74), Bytes{call, 0}, u16(2), u32(arguments)})));
    shape = types.add(0x000A, u16(0));
    forward = types.add(0x1004, cv::join({u16(0), u16(0x80), u32(0), u32(0), u32(0), cv::numeric(0),
                                          cv::name("Fwd")}));
  }
  cv::Types types;
  uint32_t arguments, member_function, method_list, class_fields, class_c, class_d, unnamed, named,
      structure_fields, enumerators, enumeration, empty_enumeration, based, modifier, array,
      bit_field, shape, forward;
  std::vector<uint32_t> pointers, procedures;
};

// A module's symbols: S_COMPILE, S_OBJNAME and S_SSEARCH to "main" (an
// S_UDT between them is jumped over); main with locals, registers and a
// nested block; a procedure of unknown type; static data, a constant, a
// typedef, a thunk, an S_GDATA32 (nothing in a module) and a method "m".
inline pefix::Bytes sample_symbols(uint32_t procedure, uint32_t member_function) {
  using pefix::Bytes;
  cv::Records s(true);
  s.add(0x0001, Bytes(6, 0));
  s.add(0x0009, cv::join({u32_le(0), cv::name("a.obj")}));
  uint32_t search = s.add(0x0005, cv::ssearch(0, 1));
  s.add(0x1003, cv::udt(0x74, "skipped"));
  uint32_t main = s.add(0x100B, cv::proc32(0, 0x30, 3, 0x2E, procedure, 0x10, 1, "main", 4));
  s.add(0x1006, cv::bprel32(8, 0x74, "x"));
  s.add(0x1001, cv::register_symbol(0x74, 0, "r0"));
  s.add(0x1001, cv::register_symbol(0x74, 25, "r25"));
  s.add(0x1001, cv::register_symbol(0x74, 17, "e"));
  uint32_t block = s.add(0x0207, cv::block32(0, 8, 0x18, 1, "blk"));
  s.add(0x1006, cv::bprel32(0xFFFFFFFC, 0x0474, "inner"));
  uint32_t block_end = s.add(0x0006, {});
  uint32_t main_end = s.add(0x0006, {});
  s.patch(search, 0, main);
  s.patch(main, cv::proc32_end_field, main_end);
  s.patch(block, cv::block32_end_field, block_end);
  uint32_t bad = s.add(0x100A, cv::proc32(0, 8, 0, 8, 0x1F00, 0x40, 1, "bad"));
  s.add(0x1006, cv::bprel32(4, 0x74, "lost"));
  s.patch(bad, cv::proc32_end_field, s.add(0x0006, {}));
  s.add(0x1007, cv::data32(0x74, 8, 3, "local_data"));
  s.add(0x1002, cv::constant(0x74, cv::numeric_long(-7), "k"));
  s.add(0x1003, cv::udt(procedure, "T"));
  s.add(0x0206, Bytes(20, 0));
  s.add(0x0006, {});
  s.add(0x1008, cv::data32(0x74, 0x20, 1, "gdata_in_module"));
  uint32_t method = s.add(0x100B, cv::proc32(0, 0x10, 1, 0xF, member_function, 0x50, 1, "m"));
  s.patch(method, cv::proc32_end_field, s.add(0x0006, {}));
  return s.bytes;
}

// a.c with rows in .text (a line 0, an offset 0, an absolute address) and
// .text2; b.c in .rdata, which is none of the unit's ranges; c.c in .text.
inline pefix::Bytes sample_lines() {
  return cv::src_module(
      {{"dir/sub/a.c",
        {{1, 0, 0x40, {{0, 10}, {4, 0}, {8, 12}, {0x401040, 14}}}, {3, 0, 0x10, {{0x10, 20}}}}},
       {"b.c", {{2, 0, 4, {{0, 5}}}}},
       {"c.c", {{1, 0x20, 0x24, {{0x20, 30}}}}}});
}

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

// The subsections of the units and globals in directory order.
inline std::vector<pefix::Subsection> codeview_items(const std::string &signature,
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

class CodeView_Fixture : public Image_Fixture {
protected:
  // .text at 0x401000 (0x80 bytes), .rdata with the debug data, .text2 at
  // 0x403000 (0x40 bytes).
  static pefix::Image three_sections() {
    pefix::Image image = two_sections();
    image.sections.push_back({".text2", pefix::code, 0, pefix::Bytes(0x40, 0x90)});
    return image;
  }
  static pefix::Layout layout_of(const std::string &signature) {
    return signature == "NB00" ? pefix::Layout::old : pefix::Layout::codeview;
  }
  Module_Image *image_with(const std::string &signature, const std::vector<CV_Unit> &units,
                           const CV_Globals &globals = {}) {
    std::vector<pefix::Subsection> items = codeview_items(signature, units, globals);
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
