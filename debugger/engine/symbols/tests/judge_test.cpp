// pe_check.py accepts what pefix meant and refuses single-byte changes.
#include "image_fixture.hpp"

#include <cstring>

namespace {

using pefix::Bytes;

class Judge_Test : public Image_Fixture {
protected:
  // Two sections, exports, a CodeView debug entry and NB04 data at the directory.
  pefix::Image fixture() {
    pefix::Image image = two_sections();
    pefix::Exports exports;
    exports.names = {"f@4", "g"};
    exports.function_rvas = {pefix::Image::rva_of(0), pefix::Image::rva_of(0) + 4};
    pefix::add_exports(image, 1, exports);
    std::vector<pefix::Subsection> items{
        {0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 8}}, "a.c", false)},
        {0x104, 1, Bytes(8, 2)},
        {0x101, 2, pefix::hll_module(0, 0, 6, {{1, 8, 8}}, std::string(200, 'n'), true)}};
    Bytes nb = pefix::nb_data("NB04", pefix::Layout::hll, items);
    pefix::add_debug_content(image, 1, nb);
    pefix::note_nb(image, image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1),
                   "NB04", pefix::Layout::hll, items);
    return image;
  }
  static uint32_t u32(const Bytes &bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, &bytes[at], 4);
    return value;
  }
};

TEST_F(Judge_Test, AcceptsTheFixtureAndRefusesChanges) {
  pefix::Image image = fixture();
  Bytes bytes = pefix::build(image);
  ASSERT_EQ(judge(write("good.exe", bytes), image), 0);

  uint32_t header = image.section_header_offset(0);
  uint32_t directory = image.raw_offset_of(1) + image.export_rva - pefix::Image::rva_of(1);
  uint32_t name_pointers =
      image.raw_offset_of(1) + u32(bytes, directory + 32) - pefix::Image::rva_of(1);
  uint32_t base = image.meant_nb[0].file_offset;
  uint32_t nb_directory = base + u32(bytes, base + 4);
  struct Case {
    const char *what;
    size_t at;
  } cases[] = {{"section header", header + 12},
               {"export name pointer", name_pointers},
               {"NB directory entry", nb_directory + 8 + 2}};
  for (const Case &c : cases) {
    Bytes changed = bytes;
    changed[c.at] ^= 0x01;
    EXPECT_NE(judge(write("bad.exe", changed), image), 0) << c.what;
  }
}

TEST_F(Judge_Test, CompanionFilesPassToo) {
  Bytes data = pefix::nb_data("NB04", pefix::Layout::hll, {});
  Bytes companion = pefix::companion(5, data);
  std::string file = write("c.dbg", companion);
  // The companion is no image: only its check word and data are judged here,
  // the image that names it goes through pefile.
  pefix::Image image = two_sections();
  pefix::add_debug_content(image, 1, pefix::nb0f_record(5, "c.dbg"));
  EXPECT_EQ(judge(write("c.exe", pefix::build(image)), image), 0);
  EXPECT_EQ(std::memcmp(companion.data() + 4, data.data(), data.size()), 0);
}

} // namespace
