// Image base and debug modules: gap modules, lookups and publics.
#include "images/executable_image.hpp"
#include "images/image_file.hpp"
#include "readers/debug_module.hpp"
#include "readers/symbol_node.hpp"
#include "symbol_fakes.hpp"

#include <gtest/gtest.h>

namespace {

// Checks images and their modules on scripted images whose sections, units and exports are filled
// by hand. The first call of modules() takes the units and adds gap modules for the bytes of code
// sections that no unit range covers; the list is then kept, so units and their ranges have to be
// appended before it. Lookups by section and offset, by name and by entry point run on those
// modules and exports. range_texts turns a module's ranges into text as name@section:offset+size
// in decimal, such as 2@1:512+3584, and needs every range to have a section.
std::vector<std::string> range_texts(Debug_Module *module) {
  std::vector<std::string> out;
  CUL_Pointer_List<Segment_Range> &ranges = module->segment_ranges();
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    const Segment_Range *r = ranges.at(i);
    out.push_back(r->name.str() + "@" + std::to_string(r->section->number) + ":" +
                  std::to_string(r->offset) + "+" + std::to_string(r->size));
  }
  return out;
}

Entry_Record entry(const char *name, const Image_Section *section, uint32_t offset,
                   uint32_t length = 0, const char *stored = nullptr) {
  Entry_Record record;
  record.name = name;
  record.display_name = IString(std::string(name) + "'");
  record.stored_name = stored == nullptr ? name : stored;
  record.section = section;
  record.offset = offset;
  record.length = length;
  return record;
}

TEST(Executable_Image_Test, GapModulesAroundDebugRanges) {
  // The file's name gives the gap modules theirs; no owner, so it stays empty.
  Scripted_Image image;
  Image_Section *code = image.add(1, Image_Section::code, 0x1000);
  image.add(2, Image_Section::data, 0x200);
  Image_Section *code2 = image.add(3, Image_Section::code, 0x300);
  image.add(4, Image_Section::debug_directory, 0x100); // never gets a gap module
  Scripted_Module unit(&image);
  // Covers 0x100 to 0x1FF of section 1. What is left is 0 to 0xFF, 256 bytes, and 0x200 to 0xFFF,
  // 3584 bytes, and one gap module holds both pieces.
  Segment_Range middle{"1", 0x100, code, 0x100};
  Segment_Range whole{"2", 0, code2, 0x300};
  unit.range_list.append(&middle);
  unit.range_list.append(&whole);
  image.unit_list.append(&unit);

  CUL_Pointer_List<Debug_Module> &modules = image.modules();
  ASSERT_EQ(modules.count(), 2u) << "the unit and one gap module; section 3 is covered";
  EXPECT_EQ(modules.at(0), &unit);
  Debug_Module *gap = modules.at(1);
  // The name is the image file's name, here empty, then a colon and the section number.
  EXPECT_EQ(gap->module_name().str(), ":1");
  EXPECT_EQ(range_texts(gap), (std::vector<std::string>{"1@1:0+256", "2@1:512+3584"}));
  EXPECT_EQ(gap->has_debug_data(), 0u);
  EXPECT_EQ(gap->choose_reader(), nullptr);
  EXPECT_EQ(&image.modules(), &modules);
  EXPECT_EQ(image.modules().count(), 2u) << "built once";

  EXPECT_EQ(image.module_at(1, 0x150), &unit);
  EXPECT_EQ(image.module_at(1, 0x50), gap);
  // 0xFFF is the last byte of the section and 0x1000 the first past it, so the end of a range is
  // not part of it.
  EXPECT_EQ(image.module_at(1, 0xFFF), gap);
  EXPECT_EQ(image.module_at(1, 0x1000), nullptr);
  EXPECT_EQ(image.module_at(2, 0), nullptr);
}

TEST(Executable_Image_Test, RangeRemovalTable) {
  // Each row lists what the unit covers in a 0x1000-byte section and what the gap module keeps.
  // Lengths past the section end are cut there, a range starting past the end removes nothing, and
  // the pieces left are numbered from 1.
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // start, length in section 1
    std::vector<std::string> expected;                 // ranges of the gap module
  } cases[] = {
      {{{0, 0x1000}}, {}},
      {{{0, 0x2000}}, {}},
      {{{0, 0x100}}, {"1@1:256+3840"}},
      {{{0xF00, 0x100}}, {"1@1:0+3840"}},
      {{{0xF00, 0x500}}, {"1@1:0+3840"}},
      {{{0x100, 0x100}, {0x300, 0x100}}, {"1@1:0+256", "2@1:512+256", "3@1:1024+3072"}},
      // A range reaching over later pieces trims only the piece it begins in.
      {{{0x300, 0x100}, {0x100, 0x400}}, {"1@1:0+256", "2@1:1024+3072"}},
      {{{0x2000, 0x10}}, {"1@1:0+4096"}},
      {{{0x100, 0x100}, {0x0, 0x100}, {0x200, 0xE00}}, {}},
  };
  // The order of the ranges matters. In the seventh row, removing 0x300 to 0x3FF leaves pieces at
  // 0 and 0x400; the range at 0x100 with length 0x400 then begins in the first piece and cuts it
  // to 256 bytes, while the piece at 0x400 keeps its 3072 bytes although the range reaches to
  // 0x4FF.
  for (const Case &c : cases) {
    Scripted_Image image;
    Image_Section *code = image.add(1, Image_Section::code, 0x1000);
    Scripted_Module unit(&image);
    std::vector<Segment_Range> store;
    for (auto [start, length] : c.ranges)
      store.push_back({"r", start, code, length});
    // Pointers are taken only after the vector is full, since push_back may move the elements
    // already stored.
    for (auto &range : store)
      unit.range_list.append(&range);
    image.unit_list.append(&unit);
    CUL_Pointer_List<Debug_Module> &modules = image.modules();
    // A fully covered section yields no gap module, not an empty one, so the unit is alone in the
    // list.
    if (c.expected.empty()) {
      EXPECT_EQ(modules.count(), 1u);
      continue;
    }
    ASSERT_EQ(modules.count(), 2u);
    EXPECT_EQ(range_texts(modules.at(1)), c.expected);
  }
}

TEST(Executable_Image_Test, NoDebugDataGivesOneGapModulePerCodeSection) {
  Scripted_Image image;
  Image_Section *one = image.add(1, Image_Section::code, 0x10);
  image.add(2, Image_Section::data, 0x10);
  image.add(3, Image_Section::code, 0x20);
  Entry_Record a = entry("a", one, 4);
  image.export_list.append(&a);
  CUL_Pointer_List<Debug_Module> &modules = image.modules();
  ASSERT_EQ(modules.count(), 2u);
  EXPECT_EQ(range_texts(modules.at(0)), (std::vector<std::string>{"1@1:0+16"}));
  EXPECT_EQ(range_texts(modules.at(1)), (std::vector<std::string>{"1@3:0+32"}));
  EXPECT_EQ(modules.at(0)->module_name().str(), ":1");
  EXPECT_EQ(modules.at(1)->module_name().str(), ":3");
  // Two modules: each gets the publics in its ranges.
  EXPECT_EQ(modules.at(0)->publics().count(), 1u);
  EXPECT_EQ(modules.at(1)->publics().count(), 0u);

  Scripted_Image lonely;
  Image_Section *code = lonely.add(1, Image_Section::code, 0x10);
  // This section is never added to the image, so no module range can hold the export in it; the
  // export still reaches the module because there is only one.
  Image_Section data_section;
  data_section.number = 2;
  data_section.kind = Image_Section::data;
  Entry_Record inside = entry("in", code, 1);
  Entry_Record elsewhere = entry("out", &data_section, 1);
  lonely.export_list.append(&inside);
  lonely.export_list.append(&elsewhere);
  ASSERT_EQ(lonely.modules().count(), 1u);
  EXPECT_EQ(lonely.modules().at(0)->publics().count(), 2u) << "the only module gets them all";

  Scripted_Image empty;
  empty.add(1, Image_Section::data, 0x10);
  EXPECT_EQ(empty.modules().count(), 0u);
}

TEST(Executable_Image_Test, NoGapsWhenTheImageSaysSo) {
  Scripted_Image image;
  image.add(1, Image_Section::code, 0x10);
  Scripted_Module unit(&image);
  image.unit_list.append(&unit);
  // Clearing fill turns gap modules off: the code section has no unit range, yet the unit stays
  // the only module.
  image.fill = 0;
  EXPECT_EQ(image.modules().count(), 1u);
}

TEST(Executable_Image_Test, SectionsByNumber) {
  Scripted_Image image;
  Image_Section *one = image.add(1, Image_Section::code, 0x10);
  Image_Section *three = image.add(3, Image_Section::data, 0x10); // position 2
  Image_Section *two = image.add(2, Image_Section::data, 0x10);   // position 3
  // Sections are looked up by their own number, not by position: number 3 is in the second place
  // here and number 2 in the third.
  EXPECT_EQ(image.section_by_number(1), one);
  EXPECT_EQ(image.section_by_number(2), two);
  EXPECT_EQ(image.section_by_number(3), three);
  EXPECT_EQ(image.section_by_number(0), nullptr);
  EXPECT_EQ(image.section_by_number(4), nullptr);
  // The first data section in the order added wins, not the one with the lower number.
  EXPECT_EQ(image.data_section(), three);
  EXPECT_EQ(image.is_debug_stripped(), 1u);
  EXPECT_EQ(image.is_dll(), 0u);
  EXPECT_EQ(image.section_start(1), nullptr);
}

TEST(Executable_Image_Test, FindSymbolsAndEntryFunction) {
  Scripted_Image image;
  Image_Section *code = image.add(1, Image_Section::code, 0x100);
  Image_Section *data = image.add(2, Image_Section::data, 0x100);
  // Name and stored name differ on purpose: the name searches use the first text, entry_symbol the
  // last.
  Entry_Record upper = entry("Start", code, 0x10, 0, "MAIN");
  Entry_Record lower = entry("Other", code, 0x20, 0, "main");
  Entry_Record in_data = entry("start", data, 0x20, 0, "main");
  Entry_Record nowhere = entry("start", nullptr, 0x20);
  for (Entry_Record *e : {&upper, &lower, &in_data, &nowhere})
    image.export_list.append(e);
  CUL_Pointer_List<Entry_Record> found;
  image.find_symbols(found, "start", true, Image_Section::code | Image_Section::data);
  // Both in_data and nowhere match the text, but nowhere has no section and so fits neither
  // requested kind.
  ASSERT_EQ(found.count(), 1u);
  EXPECT_EQ(found.at(0), &in_data);
  CUL_Pointer_List<Entry_Record> any_case;
  image.find_symbols(any_case, "START", false, Image_Section::code | Image_Section::data);
  ASSERT_EQ(any_case.count(), 2u);
  EXPECT_EQ(any_case.at(0), &upper);
  EXPECT_EQ(any_case.at(1), &in_data);
  CUL_Pointer_List<Entry_Record> in_units;
  image.find_symbols_in_units(in_units, "start", false, Image_Section::code);
  ASSERT_EQ(in_units.count(), 1u) << "the gap module holds the code publics";
  EXPECT_EQ(in_units.at(0), &upper);

  EXPECT_EQ(image.entry_symbol(image), &lower) << "\"main\" before \"MAIN\", by stored name";
  image.export_list.remove_at(1);
  // in_data still has the stored name main, but it lies in a data section and is passed over.
  EXPECT_EQ(image.entry_symbol(image), &upper);
  Scripted_Image none;
  Image_Section *c = none.add(1, Image_Section::code, 0x100);
  // The stored spelling Main matches neither main nor MAIN, and a plain name of main does not
  // help.
  Entry_Record main_cased = entry("main", c, 0, 0, "Main");
  none.export_list.append(&main_cased);
  EXPECT_EQ(none.entry_symbol(none), nullptr);
}

TEST(Debug_Module_Test, EntriesAndLookups) {
  Scripted_Image image;
  Image_Section *code = image.add(1, Image_Section::code, 0x1000);
  Image_Section *data = image.add(2, Image_Section::data, 0x100);
  Scripted_Module unit(&image);
  Entry_Record zero = entry("zero", code, 0x40, 0);
  Entry_Record f = entry("f", code, 0x100, 0x20);
  Entry_Record g = entry("g", code, 0x100, 0x10);
  Entry_Record d = entry("d", data, 0x8);
  Entry_Record lost = entry("lost", nullptr, 0x8);
  for (Entry_Record *e : {&zero, &f, &g, &d, &lost})
    unit.public_list.append(e);
  // Without a reader the entries are the code publics.
  CUL_Pointer_List<Entry_Record> &entries = unit.entries();
  ASSERT_EQ(entries.count(), 3u);
  EXPECT_EQ(unit.find_symbol_at(1, 0x40), &zero) << "a start equal to the offset, length 0";
  EXPECT_EQ(unit.find_symbol_at(1, 0x41), nullptr);
  // f covers 0x100 to 0x11F and g only 0x100 to 0x10F, so this offset belongs to f alone; at 0x105
  // both match and the one earlier in the list wins.
  EXPECT_EQ(unit.find_symbol_at(1, 0x11F), &f);
  EXPECT_EQ(unit.entry_holding(code, 0x105), &f);
  EXPECT_EQ(unit.entry_holding(data, 0x8), nullptr);
  // nearest_entry looks for the highest start not above the offset and ignores lengths, so 0x500
  // still finds an entry that ended before 0x110.
  EXPECT_EQ(unit.nearest_entry(1, 0x500), &g) << "the later of equal starts";
  EXPECT_EQ(unit.nearest_entry(1, 0x50), &zero);
  EXPECT_EQ(unit.nearest_entry(1, 0x3F), nullptr);
  EXPECT_EQ(unit.nearest_entry(2, 0x50), nullptr);
  EXPECT_EQ(unit.public_at(2, 0x8), &d);
  EXPECT_EQ(unit.public_at(0, 0x8), nullptr) << "a public without a section matches nothing";
  CUL_Pointer_List<Entry_Record> named;
  unit.publics_named(named, "F");
  EXPECT_EQ(named.count(), 0u) << "case-sensitive";
  unit.publics_named(named, "f");
  EXPECT_EQ(named.count(), 1u);
  CUL_Pointer_List<Entry_Record> of_data;
  unit.publics_of_kind(of_data, Image_Section::data);
  ASSERT_EQ(of_data.count(), 1u);
  EXPECT_EQ(of_data.at(0), &d);
  EXPECT_EQ(unit.release_reader(), 1u);
  EXPECT_EQ(unit.evaluator(), nullptr);

  // With a reader that has procedures, those are the entries.
  Scripted_Reader reader;
  Procedure_Record record;
  // The segment number is matched to the image's section: the entry made from this record carries
  // the section pointer, not the number.
  record.segment = 1;
  record.offset = 0x300;
  record.length = 4;
  record.second_name = "proc";
  reader.add_top(record);
  Scripted_Module with_reader(&image);
  with_reader.reader = &reader;
  with_reader.public_list.append(&f);
  ASSERT_EQ(with_reader.entries().count(), 1u);
  EXPECT_EQ(with_reader.entries().at(0)->name.str(), "proc");
  EXPECT_EQ(with_reader.entries().at(0)->section, code);
  // A reader without procedures leaves the code publics.
  Scripted_Reader empty_reader;
  Scripted_Module empty(&image);
  empty.reader = &empty_reader;
  empty.public_list.append(&f);
  ASSERT_EQ(empty.entries().count(), 1u);
  EXPECT_EQ(empty.entries().at(0), &f);
}

TEST(Debug_Module_Test, RangesAndPublicNodes) {
  Scripted_Image image;
  Image_Section *code = image.add(1, Image_Section::code, 0x1000);
  Scripted_Module unit(&image);
  Segment_Range a{"1", 0x10, code, 0x10};
  Segment_Range b{"2", 0x18, code, 0x10};
  unit.range_list.append(&a);
  unit.range_list.append(&b);
  // The ranges overlap from 0x18 to 0x1F, where the first in the list wins; 0x20 to 0x27 belongs
  // to b alone.
  EXPECT_EQ(unit.find_range(1, 0x1F), &a);
  EXPECT_EQ(unit.find_range(1, 0x20), &b);
  EXPECT_EQ(unit.find_range(1, 0x28), nullptr);
  EXPECT_EQ(unit.find_range(2, 0x18), nullptr);
  EXPECT_EQ(unit.range_holding(code, 0x27), &b);

  EXPECT_EQ(unit.first_public_node(), nullptr);
  Entry_Record f = entry("f", code, 0x100, 0x20, "_f@0");
  Entry_Record lost = entry("lost", nullptr, 0x8);
  unit.public_list.append(&f);
  unit.public_list.append(&lost);
  Symbol_Node *node = unit.first_public_node();
  ASSERT_NE(node, nullptr) << "built again once there are publics";
  auto *record = static_cast<Public_Symbol_Record *>(node->record());
  EXPECT_EQ(record->kind, 4u);
  EXPECT_STREQ(record->name, "f");
  EXPECT_EQ(record->section, 1u);
  EXPECT_EQ(record->offset, 0x100u);
  EXPECT_EQ(record->reserved1, 0u);
  EXPECT_EQ(record->reserved2, 0u);
  EXPECT_STREQ(record->display_name, "f'");
  EXPECT_STREQ(record->stored_name, "_f@0");
  Symbol_Node *second = node->next_sibling();
  ASSERT_NE(second, nullptr);
  // A public without a section still gets a node, with section number 0.
  EXPECT_EQ(static_cast<Public_Symbol_Record *>(second->record())->section, 0u);
  EXPECT_EQ(second->next_sibling(), nullptr);
  EXPECT_EQ(unit.first_public_node(), node);
}

} // namespace
