// Where an image's debug data lies, in each of the ways it can be given.
#include "idsl/module_address.hpp"
#include "image_fixture.hpp"
#include "readers/debug_info.hpp"

namespace {

using pefix::Bytes;

// Packs two characters with the first in the low byte: "09" gives 0x3930. The casts to uint8_t
// keep a negative char from setting the upper bits.
uint16_t digits(const char *two) {
  return static_cast<uint16_t>(static_cast<uint8_t>(two[0]) | static_cast<uint8_t>(two[1]) << 8);
}

// A signature with no content behind it, enough for tests that only look for where the data
// starts.
Bytes nb_header(const char *signature) { return pefix::nb_data(signature, pefix::Layout::hll, {}); }

class Discovery_Test : public Image_Fixture {};

TEST_F(Discovery_Test, TheLaterOfTwoCodeViewEntriesGivesTheBase) {
  pefix::Image image = two_sections();
  uint32_t first = image.overlay_offset();
  Bytes nb09 = pefix::nb_data("NB09", pefix::Layout::codeview, {});
  image.overlay = nb09;
  uint32_t second = first + static_cast<uint32_t>(nb09.size());
  image.overlay.insert(image.overlay.end(), nb09.begin(), nb09.end());
  // All three entries have type 2. The last one points to offset 3, inside the file's own headers,
  // and must not displace the second.
  pefix::add_debug_directory(image, 1, {{2, first}, {2, second}, {2, 3}});
  image.overlay_offset(); // layout does not depend on the debug directory
  Module_Image *module = open("cv.exe", image);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->debug_base(), second);
  EXPECT_EQ(module->signature_digits(), digits("09"));
}

TEST_F(Discovery_Test, SignaturesAtTheDirectoryPosition) {
  // NB09 and NB05 are not accepted directly at the directory's position, although NB09 is when a
  // type 2 entry points to it.
  struct Case {
    const char *signature;
    bool found;
  } cases[] = {{"NB04", true}, {"NB14", true}, {"NB00", true}, {"NB09", false}, {"NB05", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.signature);
    pefix::Image image = two_sections();
    pefix::add_debug_content(image, 1, nb_header(c.signature));
    // Turns the directory's address into a file position: the section's raw offset plus the
    // distance into the section. With raw offset 0x400, section address 0x2000 and directory at
    // 0x2010 that is 0x410.
    uint32_t position = image.raw_offset_of(1) + (image.debug_rva - pefix::Image::rva_of(1));
    Module_Image *module = open(std::string(c.signature) + ".exe", image);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->debug_base(), c.found ? position : 0u);
    EXPECT_EQ(module->signature_digits(), c.found ? digits(c.signature + 2) : 0);
    // The section is marked as holding the directory whether or not the signature was accepted.
    // Section numbers start at 1, so number 2 is index 1.
    EXPECT_EQ(module->section_by_number(2)->kind, Image_Section::debug_directory);
  }
}

TEST_F(Discovery_Test, CodeViewDataBehindAnotherEntryTypeIsIgnored) {
  pefix::Image image = two_sections();
  image.overlay = pefix::nb_data("NB09", pefix::Layout::codeview, {});
  // The data itself is the same kind that a type 2 entry leads to; only the type 3 keeps it from
  // being used.
  pefix::add_debug_directory(image, 1, {{3, image.overlay_offset()}});
  Module_Image *module = open("t3.exe", image);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->debug_base(), 0u);
}

TEST_F(Discovery_Test, CompanionFileWithTheRightCheckWord) {
  Bytes data = pefix::nb_data("NB04", pefix::Layout::hll, {});
  // The check word 0x1234 must be the same here and in the image's record for the companion to be
  // taken.
  write("comp.dbg", pefix::companion(0x1234, data));
  pefix::Image image = two_sections();
  pefix::add_debug_content(image, 1, pefix::nb0f_record(0x1234, "comp.dbg"));
  Module_Image *module = open("nb0f.exe", image);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->debug_base(), 0x80000005u);
  EXPECT_EQ(module->signature_digits(), digits("04"));
  ASSERT_NE(last_file()->companion(), nullptr);
  // Offsets from this base upwards are answered from the companion's data through the ordinary
  // read call, byte x of the data at base + x.
  for (uint32_t x : {0u, 1u, 4u, 9u}) {
    uint8_t byte = 0xEE;
    ASSERT_EQ(last_file()->read(&byte, 0x80000005u + x, 1), 1u);
    EXPECT_EQ(byte, data[x]) << x;
  }
}

TEST_F(Discovery_Test, CompanionWithAnotherCheckWordGivesNothing) {
  pefix::Image image = two_sections();
  image.overlay = pefix::nb_data("NB09", pefix::Layout::codeview, {});
  write("comp.dbg", pefix::companion(0x9999, pefix::nb_data("NB04", pefix::Layout::hll, {})));
  Bytes content = pefix::nb0f_record(0x1234, "comp.dbg");
  // Makes the record exactly as long as one 28-byte directory entry, so the entry appended below
  // sits where a walk would look for the second one.
  content.resize(28, 0);
  Bytes entry(28, 0);
  // Offset 12 is the entry's type and offset 24 its file pointer. The entry leads to valid NB09
  // data, so a walk of the directory would give a base other than 0.
  pefix::set32(entry, 12, 2);
  pefix::set32(entry, 24, image.overlay_offset());
  content.insert(content.end(), entry.begin(), entry.end());
  pefix::add_debug_content(image, 1, content);
  Module_Image *module = open("nb0f_bad.exe", image);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->debug_base(), 0u) << "no directory walk after a failed companion";
  EXPECT_EQ(last_file()->companion(), nullptr);
}

TEST_F(Discovery_Test, LinkSectionsGetNoRecordAndKeepTheNumbering) {
  for (uint32_t flag : {pefix::link_info, pefix::link_remove}) {
    pefix::Image image;
    image.sections.push_back({".text", pefix::code, 0, Bytes(0x20, 0x90)});
    image.sections.push_back({".drectve", flag, 0, Bytes(0x10, 0)});
    image.sections.push_back({".data", pefix::writable_data, 0, Bytes(0x10, 0)});
    image.sections.push_back({".rdata", pefix::read_only_data, 0, Bytes(0x10, 0)});
    pefix::add_debug_content(image, 3, Bytes(28, 0));
    Module_Image *module = open("link.exe", image);
    ASSERT_NE(module, nullptr);
    Section_List &sections = module->sections();
    // Four sections give three records, numbered 1, 3 and 4. Position and number part ways after
    // the first, so code must look sections up by number.
    ASSERT_EQ(sections.count(), 3u);
    EXPECT_EQ(sections.at(1)->number, 3u);
    EXPECT_EQ(sections.at(1)->name.str(), ".data");
    EXPECT_EQ(sections.at(1)->kind, Image_Section::data);
    EXPECT_EQ(module->data_section(), sections.at(1));
    EXPECT_EQ(sections.at(2)->number, 4u);
    EXPECT_EQ(sections.at(2)->kind, Image_Section::debug_directory);
    // Number 3 is index 2 in the image, as the skipped section still takes up an address. Asking
    // for the skipped number 2 gives null.
    EXPECT_EQ(module->section_start(3)->offset().low_word(), pefix::Image::rva_of(2));
    EXPECT_EQ(module->section_start(2), nullptr);
    EXPECT_EQ(module->section_by_number(4), sections.at(2));
    // Empties the fixture's list before the next flag opens another link.exe.
    files_.clear();
  }
}

TEST_F(Discovery_Test, ReadOnlyDataHoldingTheDirectoryIsNoDataSection) {
  pefix::Image image = two_sections();
  image.sections[1].characteristics = pefix::writable_data; // writable, still kind 4
  pefix::add_debug_content(image, 1, Bytes(28, 0));
  Module_Image *module = open("ro.exe", image);
  ASSERT_NE(module, nullptr);
  // Holding the directory outranks being writable, so the section is not counted as data and the
  // image is left without a data section.
  EXPECT_EQ(module->section_by_number(2)->kind, Image_Section::debug_directory);
  EXPECT_EQ(module->data_section(), nullptr);
  ASSERT_NE(module->entry_point(), nullptr);
  EXPECT_EQ(module->entry_point()->offset().low_word(), 0x10u);
}

TEST_F(Discovery_Test, SeparateDebugFileOfAStrippedImage) {
  pefix::Image image = two_sections();
  // Sets the PE flag that says debug information was removed from the file.
  image.characteristics |= 0x0200;
  // The debug directory lies in a section only the .DBG file names.
  uint32_t rva = 0x8000;
  image.debug_rva = rva + 0x10;
  image.debug_size = 28;
  uint32_t raw = image.overlay_offset();
  // The 0x10 filler bytes match the directory's distance into its section, 0x8010 - 0x8000, so the
  // signature ends up at raw + 0x10.
  image.overlay = Bytes(0x10, 0);
  Bytes nb04 = nb_header("NB04");
  image.overlay.insert(image.overlay.end(), nb04.begin(), nb04.end());
  std::string file = write("strip.exe", pefix::build(image));
  pefix::Section extra{".debug", 0, 0x30, Bytes(0x40, 0)};
  // Differs from the virtual size 0x30 so that the size check below can tell which of the two was
  // used.
  extra.raw_size = 0x40;
  pefix::Section other{".x", 0, 0x10, Bytes(0x10, 0)};
  Bytes dbg = pefix::dbg_file({other, extra}, {0x7000, rva}, {0, raw});

  auto cwd = std::filesystem::current_path();
  // The .DBG file is written to this folder, which has to be the current one while the image is
  // opened. The first open comes before that write and shows the result without it.
  std::filesystem::current_path(folder_);
  Module_Image *without = open_file(file);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(without->sections().count(), 2u) << "no .DBG file: nothing changes";
  EXPECT_EQ(without->debug_base(), 0u);
  write("strip.exe.DBG", dbg);
  Module_Image *module = open_file(file);
  std::filesystem::current_path(cwd);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->is_debug_stripped(), 0x200u);
  Section_List &sections = module->sections();
  ASSERT_EQ(sections.count(), 4u);
  // Sections from the .DBG file follow the image's two and are numbered from 1 again, so numbers
  // are no longer unique in this list.
  EXPECT_EQ(sections.at(2)->number, 1u);
  EXPECT_EQ(sections.at(2)->name.str(), ".x");
  EXPECT_EQ(sections.at(3)->number, 2u);
  EXPECT_EQ(sections.at(3)->kind, 0);
  EXPECT_EQ(sections.at(3)->size, 0x40u) << "SizeOfRawData";
  EXPECT_EQ(module->debug_base(), raw + 0x10);
  EXPECT_EQ(module->signature_digits(), digits("04"));
}

TEST_F(Discovery_Test, HugeDebugDirectoryAnswersAtOnce) {
  pefix::Image image = two_sections();
  pefix::add_debug_directory(image, 1, {{2, 0}});
  // The size claims over 153 million entries of 28 bytes where only one was written, so the walk
  // must not go by the claimed size alone.
  image.debug_size = 0xFFFFFFFF;
  Module_Image *module = open("huge.exe", image, false);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->debug_base(), 0u);
}

} // namespace
