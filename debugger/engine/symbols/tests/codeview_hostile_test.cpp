// Hostile CodeView units: every truncation and seeded one-byte changes of the
// symbols, lines, global symbols, global publics, global types and old-layout
// publics, through every reader query; nothing may reach the standard output.
#include "codeview_fixture.hpp"
#include "reader_queries.hpp"
#include "readers/record_holder.hpp"
#include "readers/symbol_node.hpp"
#include "test_files.h"

#include <random>

namespace {

using pefix::Bytes;

uint32_t read32(const Bytes &bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                               bytes[at + 3] << 24);
}

void write16(Bytes &bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

struct Fixture_Data {
  std::string signature;
  std::vector<pefix::Subsection> items;
};

// NB11 and NB09 with every subsection the reader reads, and NB00 with publics.
std::vector<Fixture_Data> fixtures() {
  Sample_Types t;
  CV_Unit unit;
  unit.symbols = sample_symbols(t.procedures[0], t.member_function);
  unit.lines = sample_lines();
  CV_Globals globals;
  cv::Records g(false);
  g.add(0x1003, cv::udt(t.class_c, "G"));
  g.add(0x1008, cv::data32(t.structure_fields, 0x70, 1, "gd"));
  globals.symbols = cv::global_table(g);
  globals.types = t.types.bytes();
  CV_Unit old;
  old.publics = cv::join({cv::old_public(0x10, 1, 0, "_name@8"), cv::old_public(0x20, 1, 0, "?x@"),
                          cv::old_public(0x30, 3, 0, "y")});
  auto with_publics = [&](bool wide) {
    cv::Records p(false);
    p.add(0x1009, wide ? cv::public32(0, 0x10, 1, "C::s") : cv::public16(0x10, 1, 0, "C::s"));
    p.add(0x1009, wide ? cv::public32(0, 0x50, 1, "_m") : cv::public16(0x50, 1, 0, "_m"));
    globals.publics = cv::global_table(p);
    return globals;
  };
  return {{"NB11", codeview_items("NB11", {unit}, with_publics(true))},
          {"NB09", codeview_items("NB09", {unit}, with_publics(false))},
          {"NB00", codeview_items("NB00", {old}, {})}};
}

class CodeView_Hostile_Test : public CodeView_Fixture {
protected:
  // The image bytes, the file offset of each subsection and of the directory.
  struct Layout {
    Bytes bytes;
    std::vector<uint32_t> offsets;
    uint32_t directory = 0;
    uint32_t entry_size = 12;
    uint32_t size_field = 8;
  };
  Layout layout_of_fixture(const Fixture_Data &data) {
    Layout out;
    pefix::Image image = three_sections();
    pefix::Layout layout = CodeView_Fixture::layout_of(data.signature);
    Bytes nb = pefix::nb_data(data.signature, layout, data.items);
    uint32_t base;
    if (layout == pefix::Layout::codeview) {
      image.overlay = nb;
      pefix::add_debug_directory(image, 1, {{2, image.overlay_offset()}});
      base = image.overlay_offset();
      out.directory = base + read32(nb, 4) + 16;
    } else {
      pefix::add_debug_content(image, 1, nb);
      base = image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1);
      out.directory = base + read32(nb, 4) + 2;
      out.entry_size = 10;
    }
    out.bytes = pefix::build(image);
    uint32_t at = 8;
    for (const pefix::Subsection &item : data.items) {
      out.offsets.push_back(base + at);
      at += (static_cast<uint32_t>(item.data.size()) + 3) / 4 * 4;
    }
    return out;
  }
  // Every query of the reader and the unit, walking every scope and type.
  void exercise(const Bytes &bytes) {
    std::string file_name = path("hostile.exe");
    ASSERT_TRUE(rewrite_file(file_name, bytes.data(), bytes.size()));
    std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(file_name), nullptr);
    Module_Image *module = file->module_image();
    if (module == nullptr)
      return;
    for (uint32_t u = 0; u < module->debug_units().count(); ++u) {
      auto *unit = static_cast<Debug_Info *>(module->debug_units().at(u));
      Debug_Reader *reader = unit->choose_reader();
      if (reader == nullptr)
        continue;
      reader_queries::run(reader, module->sections());
      for (uint32_t index = 0x1000; index < 0x1000 + 40; ++index)
        if (Type_Record_Holder *type = reader->type_at(index))
          (void)type->record();
      Code_Range prologue;
      reader->prologue_range(prologue, {module->section_by_number(1), 0x11});
      unit->release_reader();
    }
  }
  void truncations(size_t fixture);
  void byte_changes(size_t fixture, unsigned seed);
};

// The unchanged fixtures read in full, so the changes below start from units
// that every query reaches.
TEST_F(CodeView_Hostile_Test, UnchangedFixturesRead) {
  for (const Fixture_Data &data : fixtures()) {
    SCOPED_TRACE(data.signature);
    Layout layout = layout_of_fixture(data);
    std::string file_name = path("whole.exe");
    ASSERT_TRUE(pefix::write_file(file_name, layout.bytes));
    std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(file_name), nullptr);
    Module_Image *module = file->module_image();
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->debug_units().count(), 1u);
    Debug_Reader *reader = static_cast<Debug_Info *>(module->debug_units().at(0))->choose_reader();
    ASSERT_NE(reader, nullptr);
    CUL_Pointer_List<Entry_Record> publics;
    reader->publics(publics, module->sections());
    EXPECT_GT(publics.count(), 0u);
    if (data.signature == "NB00")
      continue;
    EXPECT_NE(reader->global_symbols(), nullptr);
    EXPECT_NE(reader->type_at(0x1004), nullptr);
    EXPECT_EQ(reader->source_file_nodes().count(), 3u);
    EXPECT_GT(reader->line_records().count(), 0u);
  }
}

void CodeView_Hostile_Test::truncations(size_t fixture) {
  testing::internal::CaptureStdout();
  Fixture_Data data = fixtures()[fixture];
  Layout layout = layout_of_fixture(data);
  for (size_t item = 1; item < data.items.size() && !HasFatalFailure(); ++item) {
    SCOPED_TRACE(item);
    uint32_t size_field =
        layout.directory + layout.entry_size * static_cast<uint32_t>(item) + layout.size_field;
    for (uint32_t size = 0; size < data.items[item].data.size() && !HasFatalFailure(); ++size) {
      Bytes bytes = layout.bytes;
      if (layout.entry_size == 10)
        write16(bytes, size_field, static_cast<uint16_t>(size));
      else
        pefix::set32(bytes, size_field, size);
      exercise(bytes);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// 10^4 changes spread over the subsections of a fixture.
void CodeView_Hostile_Test::byte_changes(size_t fixture, unsigned seed) {
  testing::internal::CaptureStdout();
  std::mt19937 random(seed);
  Fixture_Data data = fixtures()[fixture];
  Layout layout = layout_of_fixture(data);
  int rounds = 10000 / static_cast<int>(data.items.size() - 1);
  for (size_t item = 1; item < data.items.size() && !HasFatalFailure(); ++item) {
    SCOPED_TRACE(item);
    std::uniform_int_distribution<size_t> where(0, data.items[item].data.size() - 1);
    for (int round = 0; round < rounds && !HasFatalFailure(); ++round) {
      Bytes bytes = layout.bytes;
      bytes[layout.offsets[item] + where(random)] = static_cast<uint8_t>(random());
      exercise(bytes);
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(CodeView_Hostile_Test, EveryTruncationNB11) { truncations(0); }
TEST_F(CodeView_Hostile_Test, EveryTruncationNB09) { truncations(1); }
TEST_F(CodeView_Hostile_Test, EveryTruncationNB00) { truncations(2); }
TEST_F(CodeView_Hostile_Test, SeededByteChangesNB11) { byte_changes(0, 11); }
TEST_F(CodeView_Hostile_Test, SeededByteChangesNB09) { byte_changes(1, 9); }
TEST_F(CodeView_Hostile_Test, SeededByteChangesNB00) { byte_changes(2, 0); }

} // namespace
