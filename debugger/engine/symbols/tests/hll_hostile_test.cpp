// Hostile HLL units: every truncation and seeded one-byte changes of the
// symbols, types, lines and publics subsections, through every reader query.
#include "hll/hll_reader.hpp"
#include "hll_fixture.hpp"
#include "program/module_debug_model.hpp"
#include "program/source_position.hpp"
#include "reader_queries.hpp"
#include "readers/debug_info.hpp"
#include "readers/symbol_node.hpp"
#include "test_files.h"

#include <fstream>
#include <random>

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

// Damages the data of one small level-4 HLL unit and runs the reader, unit and model queries over
// each damaged image; the answers are ignored, since what counts is that the queries finish. SetUp
// builds the intact image in bytes_ and notes where the subsections and their directory lie, the
// tests change a copy, and exercise writes the copy to a file, opens it and queries it. The reader
// queries come first, because exercise_model then takes ownership of the file. Position only pairs
// a file name with a line for the model's line queries.
class Position : public Source_Position {
public:
  Position(const IString &file, uint32_t line) : file_(file), line_(line) {}
  IString &copy_file_name(IString &result) const override { return result = file_; }
  uint32_t line() const override { return line_; }

private:
  IString file_;
  uint32_t line_;
};

// A level-4 unit with something of everything.
std::vector<pefix::Subsection> unit_items() {
  uint16_t l = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::plain, i); };
  auto fid = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::fid, i); };
  Bytes symbols = hll::join({
      hll::symbol_record(l, 0x40, {4}),
      hll::procedure(l, 0x01, 0x10, 0x20, "outer"),
      hll::symbol_record(l, 0x00, hll::join({u32_bytes(0x14), u32_bytes(4), hll::name(l, 1, "b")})),
      hll::symbol_record(l, 0x14, hll::join({u32_bytes(0), hll::name(l, 1, "ref")})),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x15, hll::join({u32_bytes(3), plain(512), hll::name(l, 1, "lv")})),
      hll::symbol_record(l, 0x11, {1, 0}),
      hll::symbol_record(l, 0xFF, {}),
      hll::procedure(l, 0x1A, 0x401020, 8, "C::m"),
      hll::symbol_record(l, 0x02, {}),
  });
  // Taking the first record as 512, the seven records are 512 to 518, and some refer in circles:
  // 512 points to 513, which points back to 512, and 516 points to itself. A walk over the types
  // has to cope with that even in the intact unit.
  Bytes types = hll::join({
      hll::type_record(l, 0x40, 3,
                       hll::join({u32_bytes(4), Bytes{1, 0}, plain(513), hll::name(l, 5, "C"),
                                  u32_bytes(0), hll::name(l, 5, "C2")})),
      hll::type_record(l, 0x7F, 1, hll::join({fid(514), fid(512)})),
      hll::type_record(
          l, 0x45, 0x14,
          hll::join({Bytes{0, 0}, plain(515), hll::number(0x8B, 1), hll::name(l, 5, "m")})),
      hll::type_record(l, 0x75, 0, hll::join({Bytes{0, 0, 0, 0}, fid(0x74), fid(513)})),
      hll::type_record(l, 0x43, 0, hll::join({Bytes{0}, plain(512), plain(516)})),
      hll::type_record(l, 0x5D, 0, hll::join({fid(512), hll::name(l, 0, "U")})),
      hll::type_record(l, 0x41, 1, hll::join({Bytes{0}, plain(517), hll::number(0x8B, 0)})),
  });
  Bytes lines = hll::join({
      hll::file_name_table(l, {"src/a.pli", "b.pli"}),
      hll::address_line_table(0, 0x401000, {{1, 1, 0}, {2, 2, 4}, {3, 1, 8}}),
      hll::address_line_table(5, 0x401010, {{70000, 1, 0}}),
      hll::short_line_table(1),
  });
  Bytes publics =
      hll::join({hll::public_record(l, 0x10, 1, "_outer@4"), hll::public_record(l, 0, 2, "?d")});
  // The module record has to stay at position 0, because both damage tests start at position 1 and
  // leave it intact.
  return {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x80}}, "u", false)},
          {0x102, 1, publics},
          {0x103, 1, types},
          {0x104, 1, symbols},
          {0x109, 1, lines}};
}

class HLL_Hostile_Test : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    items_ = unit_items();
    pefix::Image image = two_sections();
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, items_));
    // File position of the debug data: the section's raw offset plus the distance of debug_rva
    // from the section's start. If the section lay at raw offset 0x600 and debug_rva were 0x10
    // past its start, this would be 0x610.
    base_ = image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1);
    bytes_ = pefix::build(image);
    uint32_t at = 8;
    for (const pefix::Subsection &item : items_) {
      offsets_.push_back(base_ + at);
      // Subsections are padded to four bytes: a size of 5 moves the next one on by (5 + 3) / 4 * 4
      // = 8.
      at += (static_cast<uint32_t>(item.data.size()) + 3) / 4 * 4;
    }
    // Entry 0 of the directory starts here, 8 bytes after the last padded subsection;
    // EveryTruncation counts its 12-byte entries from this position.
    directory_ = base_ + at + 8;
    file_ = path("hostile.exe");
  }
  // Every query of the reader and the unit, walking every scope.
  void exercise(const Bytes &bytes) {
    ASSERT_TRUE(rewrite_file(file_, bytes.data(), bytes.size()));
    std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(file_), nullptr);
    Module_Image *module = file->module_image();
    if (module == nullptr)
      return;
    for (uint32_t u = 0; u < module->debug_units().count(); ++u) {
      auto *unit = static_cast<Debug_Info *>(module->debug_units().at(u));
      Debug_Reader *reader = unit->choose_reader();
      if (reader == nullptr)
        continue;
      reader_queries::run(reader, module->sections());
      // Visits 0, 250, then 500 to 520 one by one: indexes below the first record, the records 512
      // to 518 and two past the last.
      for (uint32_t index = 0; index < 512 + 7 + 2; index += index < 500 ? 250 : 1)
        reader->type_at(index);
      unit->entry_holding(module->section_by_number(1), 0x14);
      unit->release_reader();
    }
    exercise_model(std::move(file), module);
  }
  // The module debug model's address and line queries over the whole of .text.
  static void exercise_model(std::unique_ptr<Image_File> file, Module_Image *module) {
    // The name is copied before the file is moved into the model, since file is null afterwards.
    IString path = file->name();
    Module_Debug_Model model(std::move(file), module, nullptr, nullptr, nullptr);
    // .text is 0x80 bytes long, so the last two steps, 0x80 and 0x82, ask past its end.
    for (uint32_t offset = 0; offset < 0x84; offset += 2) {
      Module_Address address(path, 1, offset);
      model.symbol_at(address);
      Location_List locations;
      model.locations_at(locations, address);
      for (const std::unique_ptr<Program_Location> &location : locations) {
        Address_List code;
        location->code_addresses(code, true);
        location->is_ambiguous();
        Range_List ranges;
        model.location_code_ranges(ranges, *location);
      }
    }
    for (const std::unique_ptr<Unit_Debug_Model> &unit : model.all_units()) {
      if (unit == nullptr)
        continue;
      std::vector<IString> names;
      for (const Source_File_Node *node : unit->source_files()) {
        names.push_back(node->name());
        node->last_line();
      }
      for (const IString &name : names)
        for (uint32_t line : {1u, 2u, 3u, 70000u}) {
          Address_List addresses;
          model.addresses_of(addresses, Position(name, line));
          Range_List ranges;
          model.code_ranges_of(ranges, Position(name, line));
        }
      for (const std::unique_ptr<Symbol_Address> &symbol : unit->symbols())
        symbol->code_range();
    }
    model.entry_address(1);
  }
  std::vector<pefix::Subsection> items_;
  std::vector<uint32_t> offsets_;
  uint32_t base_ = 0;
  uint32_t directory_ = 0;
  Bytes bytes_;
  std::string file_;
};

// The unchanged image reads in full, so the changes below start from a unit
// that every query reaches.
TEST_F(HLL_Hostile_Test, UnchangedUnitReads) {
  ASSERT_TRUE(pefix::write_file(file_, bytes_));
  std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(file_), nullptr);
  Module_Image *module = file->module_image();
  ASSERT_NE(module, nullptr);
  ASSERT_EQ(module->debug_units().count(), 1u);
  auto *unit = static_cast<Debug_Info *>(module->debug_units().at(0));
  Debug_Reader *reader = unit->choose_reader();
  ASSERT_NE(reader, nullptr);
  EXPECT_NE(reader->global_symbols(), nullptr);
  EXPECT_NE(reader->type_at(512), nullptr);
  EXPECT_EQ(reader->source_file_nodes().count(), 2u);
  EXPECT_GT(reader->line_records().count(), 0u);
  CUL_Pointer_List<Entry_Record> publics;
  reader->publics(publics, module->sections());
  EXPECT_EQ(publics.count(), 2u);
  unit->release_reader();
}

TEST_F(HLL_Hostile_Test, EveryTruncation) {
  for (size_t item = 1; item < items_.size(); ++item) {
    SCOPED_TRACE(item);
    // Position of the size in the directory entry, 8 bytes into it, so directory_ + 20 for item 1.
    uint32_t size_field = directory_ + 12 * static_cast<uint32_t>(item) + 8;
    // Only the stated size shrinks, from nothing up to one byte short of the whole; the
    // subsection's bytes stay where they are.
    for (uint32_t size = 0; size < items_[item].data.size(); ++size) {
      Bytes bytes = bytes_;
      pefix::set32(bytes, size_field, size);
      exercise(bytes);
      // A failed ASSERT in exercise returns only from exercise, so the loop has to check and stop
      // by itself.
      if (HasFatalFailure())
        return;
    }
  }
}

TEST_F(HLL_Hostile_Test, SeededByteChanges) {
  // The fixed seed repeats the same changes from run to run with the same standard library, so a
  // failing round can be found again.
  std::mt19937 random(20);
  for (size_t item = 1; item < items_.size(); ++item) {
    SCOPED_TRACE(item);
    std::uniform_int_distribution<size_t> where(0, items_[item].data.size() - 1);
    for (int round = 0; round < 2500; ++round) {
      Bytes bytes = bytes_;
      // The new value may equal the old one, so a round may run on an unchanged image.
      bytes[offsets_[item] + where(random)] = static_cast<uint8_t>(random());
      exercise(bytes);
      if (HasFatalFailure())
        return;
    }
  }
}

} // namespace
