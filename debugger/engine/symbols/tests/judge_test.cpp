// pe_check.py accepts what pefix meant and refuses single-byte changes.
#include "image_fixture.hpp"

#include "readers/debug_module.hpp"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using pefix::Bytes;

class Judge_Test : public Image_Fixture {
protected:
  // Two sections, exports, a CodeView debug entry and NB04 data at the directory.
  pefix::Image fixture() {
    // pefix numbers sections from 0, so index 1 is .rdata, while the segments inside the module
    // records count from 1, so {1, 0, 8} lies in .text.
    pefix::Image image = two_sections();
    pefix::Exports exports;
    exports.names = {"f@4", "g"};
    exports.function_rvas = {pefix::Image::rva_of(0), pefix::Image::rva_of(0) + 4};
    pefix::add_exports(image, 1, exports);
    // Each item is a subsection kind, a module index and the content. Entries 0 and 2 are module
    // records, with a short and a long name; entry 1 is plain data of module 1. Tests below pick
    // entries by these positions.
    std::vector<pefix::Subsection> items{
        {0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 8}}, "a.c", false)},
        {0x104, 1, Bytes(8, 2)},
        {0x101, 2, pefix::hll_module(0, 0, 6, {{1, 8, 8}}, std::string(200, 'n'), true)}};
    Bytes nb = pefix::nb_data("NB04", pefix::Layout::hll, items);
    pefix::add_debug_content(image, 1, nb);
    // Turns the debug directory's RVA into a file offset: the distance from the start of .rdata is
    // added to where .rdata lies in the file. It needs debug_rva, so the content has to be added
    // first.
    pefix::note_nb(image, image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1),
                   "NB04", pefix::Layout::hll, items);
    return image;
  }
  // Copies the bytes instead of casting a pointer, since the fields read here need not be aligned.
  // The four bytes from at must lie inside the vector.
  static uint32_t u32(const Bytes &bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
  }
};

TEST_F(Judge_Test, AcceptsTheFixtureAndRefusesChanges) {
  pefix::Image image = fixture();
  Bytes bytes = pefix::build(image);
  // The unchanged file has to pass first. A refusal below then comes from the changed byte and not
  // from the fixture or from a judge that could not run.
  ASSERT_EQ(judge(write("good.exe", bytes), image), 0);

  // Offset 12 in a section header is the section's virtual address.
  uint32_t header = image.section_header_offset(0);
  uint32_t directory = image.raw_offset_of(1) + image.export_rva - pefix::Image::rva_of(1);
  // Offset 32 in the export directory holds the RVA of the table of name pointers, turned here
  // into a file offset.
  uint32_t name_pointers =
      image.raw_offset_of(1) + u32(bytes, directory + 32) - pefix::Image::rva_of(1);
  uint32_t base = image.meant_nb[0].file_offset;
  // The word after the four-byte signature gives the directory's place relative to the signature.
  // Its header takes 8 bytes, and the module index is 2 bytes into an entry.
  uint32_t nb_directory = base + u32(bytes, base + 4);
  struct Case {
    const char *what;
    size_t at;
  } cases[] = {{"section header", header + 12},
               {"export name pointer", name_pointers},
               {"NB directory entry", nb_directory + 8 + 2}};
  for (const Case &c : cases) {
    // A fresh copy for each case, so one changed bit at a time has to be enough for a refusal.
    Bytes changed = bytes;
    changed[c.at] ^= 0x01;
    EXPECT_NE(judge(write("bad.exe", changed), image), 0) << c.what;
  }
}

// The module records' names and segments are judged by their own decoder
// against what was meant, not only as the bytes written.
TEST_F(Judge_Test, ModuleNamesAndSegmentsFromTheManifest) {
  // Here the file stays as it is and the manifest changes: each case alters what was meant, in a
  // copy, and the judge has to notice that the file says something else.
  pefix::Image image = fixture();
  Bytes bytes = pefix::build(image);
  std::string file = write("names.exe", bytes);
  ASSERT_EQ(judge(file, image), 0);
  struct Case {
    const char *what;
    size_t entry;
    std::function<void(pefix::Subsection &)> change;
  } cases[] = {
      {"short name", 0, [](pefix::Subsection &s) { s.module_name = "b.c"; }},
      {"long name", 2, [](pefix::Subsection &s) { s.module_name.back() = 'm'; }},
      {"first segment", 0, [](pefix::Subsection &s) { s.segments[0].size = 9; }},
      {"segment count", 2,
       [](pefix::Subsection &s) {
         // The file's record has one segment and the manifest now lists two.
         s.segments.push_back({1, 0, 1});
       }},
      {"not a module record", 1,
       [](pefix::Subsection &s) {
         // Entry 1 is plain data, so a manifest that calls it a module record must be refused.
         s.module_record = true;
         s.module_name = "x";
       }},
  };
  for (const Case &c : cases) {
    pefix::Image meant = image;
    c.change(meant.meant_nb[0].items[c.entry]);
    EXPECT_NE(judge(file, meant), 0) << c.what;
  }
}

// A record written with a wrong name length is caught although its bytes are
// the ones the manifest lists.
TEST_F(Judge_Test, MisencodedNamesFail) {
  // Each case overwrites one byte of a finished record. In the first, byte 20 is the length of
  // "a.c", and 3 becomes 2; the long name's 200 becomes 199; the third turns version 6 into 5 and
  // leaves the long name in place.
  struct Case {
    const char *what;
    pefix::Module_Record record;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"short length", pefix::hll_module(0, 0, 4, {{1, 0, 8}}, "a.c", false), 20, 2},
      {"long length", pefix::hll_module(0, 0, 6, {{1, 0, 8}}, std::string(200, 'n'), true), 23,
       199},
      {"version 5 reads no long name",
       pefix::hll_module(0, 0, 6, {{1, 0, 8}}, std::string(200, 'n'), true), 19, 5},
      {"CodeView name", pefix::codeview_module(0, {{1, 0, 8}}, "cv.c"), 20, 3},
  };
  for (const Case &c : cases) {
    pefix::Image image = two_sections();
    pefix::Module_Record record = c.record;
    // The layout is chosen by the first letter of the case's text, so a new HLL case must not
    // begin with a capital C.
    bool codeview = c.what[0] == 'C';
    std::vector<pefix::Subsection> good{{codeview ? uint16_t{0x120} : uint16_t{0x101}, 1, record}};
    // Has to come after good is filled, which keeps the intact record. Only the bytes change; the
    // name the record was made with stays.
    record.bytes[c.at] = c.value;
    std::vector<pefix::Subsection> bad{{codeview ? uint16_t{0x120} : uint16_t{0x101}, 1, record}};
    pefix::Layout layout = codeview ? pefix::Layout::codeview : pefix::Layout::hll;
    // The intact record runs through the same steps and must pass, so a refusal of the other is
    // due to the one byte.
    for (bool broken : {false, true}) {
      pefix::Image one = image;
      const std::vector<pefix::Subsection> &items = broken ? bad : good;
      Bytes nb = pefix::nb_data("NB04", layout, items);
      pefix::add_debug_content(one, 1, nb);
      pefix::note_nb(one, one.raw_offset_of(1) + one.debug_rva - pefix::Image::rva_of(1), "NB04",
                     layout, items);
      EXPECT_EQ(judge(write("rec.exe", pefix::build(one)), one) != 0, broken) << c.what;
    }
  }
}

// Grafted NB data: eight bytes at the debug directory, the rest appended; the
// image keeps its headers and the symbol layer finds the unit there.
TEST_F(Judge_Test, GraftedUnit) {
  pefix::Image image = two_sections();
  pefix::add_debug_directory(image, 1, {{2, 0}});
  Bytes original = pefix::build(image);
  uint32_t directory = image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1);
  std::vector<pefix::Subsection> items{
      {0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0x10, 0x20}}, "grafted.c", false)},
      {0x104, 1, Bytes(12, 7)}};
  pefix::Image meant;
  // graft returns the new file's bytes and fills meant with what it read from the original, which
  // the judge and the checks below use in place of image.
  Bytes grafted = pefix::graft(original, directory, "NB04", pefix::Layout::hll, items, meant);
  ASSERT_GT(grafted.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + directory, grafted.begin()));
  EXPECT_TRUE(
      std::equal(original.begin() + directory + 8, original.end(), grafted.begin() + directory + 8))
      << "only eight bytes change in place";
  EXPECT_EQ(std::string(grafted.begin() + directory, grafted.begin() + directory + 4), "NB04");
  EXPECT_EQ(meant.entry_rva, image.entry_rva);
  ASSERT_EQ(meant.read_sections.size(), 2u);
  EXPECT_EQ(meant.read_sections[1].name, ".rdata");
  std::string file = write("grafted.exe", grafted);
  EXPECT_EQ(judge(file, meant), 0);
  Bytes changed = grafted;
  // The directory is the last thing in the file and its entries take 12 bytes.
  changed[grafted.size() - 12 + 2] ^= 1; // the module index of the last directory entry
  EXPECT_NE(judge(write("bad.exe", changed), meant), 0);

  Module_Image *module = open_file(file);
  ASSERT_NE(module, nullptr);
  // The NB data starts where the debug directory was, so the base is that file offset.
  EXPECT_EQ(module->debug_base(), directory);
  ASSERT_EQ(module->debug_units().count(), 1u);
  Debug_Module *unit = module->debug_units().at(0);
  EXPECT_EQ(unit->module_name().str(), "grafted.c");
  ASSERT_EQ(unit->segment_ranges().count(), 1u);
  EXPECT_EQ(unit->segment_ranges().at(0)->offset, 0x10u);
  EXPECT_EQ(unit->segment_ranges().at(0)->size, 0x20u);

  Bytes not_image(0x20, 0);
  EXPECT_TRUE(pefix::graft(not_image, 0, "NB04", pefix::Layout::hll, items, meant).empty());
  // Only four bytes are left after this offset. As with bytes that are no image, the answer is an
  // empty vector.
  EXPECT_TRUE(pefix::graft(original, static_cast<uint32_t>(original.size()) - 4, "NB04",
                           pefix::Layout::hll, items, meant)
                  .empty())
      << "eight bytes must fit";
}

// An image without a debug directory (an objcopy twin): the NB data goes to
// the start of a named section, and the debug directory points there.
TEST_F(Judge_Test, GraftedIntoASection) {
  pefix::Image image = two_sections();
  image.sections.push_back({".nbhead", pefix::read_only_data, 0, Bytes(8, 0)});
  Bytes original = pefix::build(image);
  // The new section has index 2, and its eight bytes are just enough for the signature and the
  // word after it.
  const uint32_t place = image.raw_offset_of(2);
  std::vector<pefix::Subsection> items{
      {0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0x10, 0x20}}, "twin.c", false)},
      {0x104, 1, Bytes(12, 7)}};
  pefix::Image meant;
  Bytes grafted =
      pefix::graft_section(original, ".nbhead", "NB04", pefix::Layout::hll, items, meant);
  ASSERT_GT(grafted.size(), original.size());
  EXPECT_EQ(std::string(grafted.begin() + place, grafted.begin() + place + 4), "NB04");
  // The debug directory entry of the optional header: the section's RVA, 8.
  const size_t directory = u32(grafted, 0x3C) + 24 + 96 + 8 * 6;
  // The word at 0x3C leads to the PE header. The signature and file header take 24 bytes, the PE32
  // optional header has 96 bytes before its data directories, and debug is number 6 at 8 bytes
  // each.
  EXPECT_EQ(u32(grafted, directory), pefix::Image::rva_of(2));
  EXPECT_EQ(u32(grafted, directory + 4), 8u);
  std::string file = write("twin.exe", grafted);
  EXPECT_EQ(judge(file, meant), 0);
  Module_Image *module = open_file(file);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->debug_base(), place);
  ASSERT_EQ(module->debug_units().count(), 1u);
  EXPECT_EQ(module->debug_units().at(0)->module_name().str(), "twin.c");

  EXPECT_TRUE(
      pefix::graft_section(original, ".none", "NB04", pefix::Layout::hll, items, meant).empty());
  // The section is there but holds four bytes, which separates this failure from the missing name
  // above.
  pefix::Image small = two_sections();
  small.sections.push_back({".nbhead", pefix::read_only_data, 4, Bytes(4, 0)});
  EXPECT_TRUE(
      pefix::graft_section(pefix::build(small), ".nbhead", "NB04", pefix::Layout::hll, items, meant)
          .empty())
      << "eight bytes must fit in the section";
}

TEST_F(Judge_Test, CompanionFilesPassToo) {
  Bytes data = pefix::nb_data("NB04", pefix::Layout::hll, {});
  Bytes companion = pefix::companion(5, data);
  std::string file = write("c.dbg", companion);
  // The companion is no image: only its check word and data are judged here,
  // the image that names it goes through pefile.
  pefix::Image image = two_sections();
  // The same 5 is written into the companion and into the record that names it.
  pefix::add_debug_content(image, 1, pefix::nb0f_record(5, "c.dbg"));
  EXPECT_EQ(judge(write("c.exe", pefix::build(image)), image), 0);
  // The check word takes the first four bytes, and the NB data follows unchanged.
  EXPECT_EQ(std::memcmp(companion.data() + 4, data.data(), data.size()), 0);
}

} // namespace
