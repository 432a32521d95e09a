// The ELF writer's DWARF line program and unit entry: bytes written by hand
// from the format, and the rows readelf decodes from them.
#include "cgtest/support.h"

#include "objout/elf_writer.h"
#include "select/source_lines.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles four little-endian bytes without a bounds check, so the caller must know that at + 3
// lies inside b. The casts to uint32_t come before the shifts, so a top byte of 0x80 or more does
// not land in a sign bit.
uint32_t le32(const Bytes &b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const Bytes &b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The contents of section `name` of the ELF32 object at `path`.
Bytes section_bytes(const std::string &path, const std::string &name) {
  std::ifstream in(path, std::ios::binary);
  Bytes f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An ELF32 header takes 52 bytes. A shorter file, or one that could not be opened and so read as
  // empty, stops here, which keeps the fixed header reads below in range.
  if (f.size() < 52)
    return {};
  // In the ELF32 header e_shoff sits at 32, e_shnum at 48 and e_shstrndx at 50.
  uint32_t shoff = le32(f, 32);
  uint16_t shnum = le16(f, 48), shstrndx = le16(f, 50);
  // Section headers are 40 bytes apart; within one, sh_name is at 0, sh_offset at 16 and sh_size
  // at 20.
  auto header = [&](uint32_t i) { return shoff + 40 * i; };
  // File offset of the section name strings. An sh_name is an offset from here to a NUL-terminated
  // name.
  uint32_t names = le32(f, header(shstrndx) + 16);
  for (uint32_t i = 0; i < shnum; ++i) {
    const char *n = reinterpret_cast<const char *>(f.data() + names + le32(f, header(i)));
    if (name == n) {
      uint32_t off = le32(f, header(i) + 16), size = le32(f, header(i) + 20);
      return Bytes(f.begin() + off, f.begin() + off + size);
    }
  }
  // An absent section gives the same empty result as a short file.
  return {};
}

struct Item {
  uint32_t offset;
  uint32_t line;
  uint16_t file = 0;
};

// Writes an object whose code section holds `code_size` bytes, with one
// sequence for `items` and the source files `files` (numbers 0, 1, ...).
std::string write_object(const std::string &name, uint32_t code_size,
                         const std::vector<Item> &items,
                         const std::vector<std::string> &files = {"abcdefghij"}) {
  std::string dir = cgtest::temp_dir() + "/dwarf_line";
  std::filesystem::create_directories(dir);
  std::string obj = dir + "/" + name + ".o";
  // An object left by an earlier run must not be read back as this run's result.
  std::filesystem::remove(obj);
  // Entry 0 is a filler, so item i lives at table[i + 1] and next holds table indices. With three
  // items the links run 1 -> 2 -> 3 -> -1.
  std::vector<LineItem> table(items.size() + 1, LineItem{0, 0, -1, 0, 0, 0, 0, 0});
  for (size_t i = 0; i < items.size(); ++i) {
    LineItem &t = table[i + 1];
    t.offset = items[i].offset;
    t.line_number = items[i].line;
    t.file = items[i].file;
    t.used = 1;
    t.next = i + 1 < items.size() ? static_cast<int32_t>(i + 2) : -1;
  }
  std::unique_ptr<ObjectWriter> w = elf_writer_create(obj.c_str());
  w->declareDebugSections();
  for (size_t i = 0; i < files.size(); ++i)
    w->declareSourceFile(static_cast<int32_t>(i), static_cast<uint16_t>(files[i].size()),
                         files[i].c_str());
  // 0x90 is the one-byte nop, so a code section of any size disassembles cleanly.
  Bytes code(code_size, 0x90);
  if (code_size != 0)
    w->emitDataAt(1, 0, code_size, 1, code.data(), 0, nullptr);
  w->beginLineNumbers();
  // The first item and the base of the table go in separately, because the next links count from
  // the base. Without items there is no table[1] to point at, hence the null.
  w->addLineNumbers(1, static_cast<uint32_t>(items.size()), items.empty() ? nullptr : &table[1],
                    table.data(), nullptr);
  // The sections are finished first and the writer destroyed next, both before the path is
  // returned, since callers open the file at once.
  w->finishAllSections(false);
  w.reset();
  return obj;
}

// The line program after the header.
Bytes program_of(const Bytes &line) {
  // In a 32-bit DWARF 2 unit, unit_length (4 bytes), version (2) and header_length (4) come first,
  // and header_length counts from its own end. The program therefore starts at 10 + header_length.
  uint32_t header_length = le32(line, 6);
  return Bytes(line.begin() + 10 + header_length, line.end());
}

// Equality is memberwise, which lets EXPECT_EQ compare whole vectors of rows.
struct Row {
  std::string file;
  uint32_t line;
  uint32_t address;
  bool operator==(const Row &) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a differing row as, say,
// inc.pli:6@3 instead of raw bytes.
void PrintTo(const Row &r, std::ostream *os) { *os << r.file << ":" << r.line << "@" << r.address; }

// readelf's decoded rows (without the end of sequence).
std::vector<Row> decoded_rows(const std::string &obj) {
  std::string text = tool_output("readelf --debug-dump=decodedline " + obj);
  std::vector<Row> rows;
  // Columns are file, decimal line and address. Address zero may come as a bare 0, so the prefix
  // 0x is not required for it. Headings, and rows whose line column is no number, do not match and
  // are skipped; stoul with base 0 then reads both address spellings.
  std::regex row(R"(^(\S+)\s+(\d+)\s+(0x[0-9a-f]+|0)\s.*)");
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, row))
      rows.push_back({m[1], static_cast<uint32_t>(std::stoul(m[2])),
                      static_cast<uint32_t>(std::stoul(m[3], nullptr, 0))});
  }
  return rows;
}

TEST(DwarfLine, LineDifferencesPickTheirOpcodes) {
  // From line 200: -100, +118, +119, -101, -1, then a jump of 3 bytes.
  std::vector<Item> items = {{0, 200}, {2, 100}, {4, 218}, {6, 337}, {8, 236}, {10, 235}};
  std::string obj = write_object("differences", 0x30, items);
  Bytes line = section_bytes(obj, ".debug_line");
  ASSERT_FALSE(line.empty());
  // A special opcode is the line difference + 110 (opcode base 10, line base -100), so -100 gives
  // 10, -1 gives 109 and +118 gives 228. Differences outside -100..118 take advance_line with a
  // signed LEB128: 119 is F7 00, as a lone 77 would read as negative. The first advance is 199
  // because the line register starts at 1. Addresses move by opcode 09 with a 16-bit operand; the
  // last step is 0x30 - 10 = 0x26.
  Bytes expected = {0x00, 0x05, 0x02, 0,    0,    0,    0,    // set_address 0
                    0x04, 0x01,                               // set_file 1
                    0x03, 0xC7, 0x01, 0x01,                   // advance_line 199, copy
                    0x09, 0x02, 0x00, 10,                     // -100: special opcode 10
                    0x09, 0x02, 0x00, 228,                    // +118: special opcode 228
                    0x09, 0x02, 0x00, 0x03, 0xF7, 0x00, 0x01, // +119: advance_line, copy
                    0x09, 0x02, 0x00, 0x03, 0x9B, 0x7F, 0x01, // -101: advance_line, copy
                    0x09, 0x02, 0x00, 109,                    // -1
                    0x09, 0x26, 0x00,                         // to the code's end (0x30)
                    0x00, 0x01, 0x01};                        // end_sequence
  EXPECT_EQ(program_of(line), expected);
  // The length field does not count its own four bytes.
  EXPECT_EQ(le32(line, 0), line.size() - 4);
  std::vector<Row> rows;
  for (const Item &i : items)
    rows.push_back({"abcdefghij", i.line, i.offset});
  EXPECT_EQ(decoded_rows(obj), rows) << tool_output("readelf --debug-dump=decodedline " + obj);
  std::string relocs = tool_output("readelf -rW " + obj);
  // The address in set_address is only known at link time, so the line section needs relocations.
  EXPECT_NE(relocs.find("Relocation section '.rel.debug_line'"), std::string::npos) << relocs;
  EXPECT_EQ(tool_output("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
}

TEST(DwarfLine, HeaderAndFileTable) {
  std::string obj = write_object("header", 4, {{0, 1}}, {"abcdefghij", "inc.pli"});
  Bytes line = section_bytes(obj, ".debug_line");
  // Each file entry: the name, 0, three ULEB128 zeros.
  uint32_t table = (10 + 4) + (7 + 4);
  // These are the 21 bytes that follow the unit length. The header length is 25 + 16 = 41: five
  // parameter bytes, nine operand counts for opcodes 1 to 9, the empty directory list, the 25
  // bytes of file entries and the zero that ends them.
  Bytes head = {2,
                0, // version
                uint8_t(table + 16),
                0,
                0,
                0,
                1,
                1,
                0x9C,
                220,
                10,
                0,
                1,
                1,
                1,
                1,
                0,
                0,
                0,
                1,
                0}; // no include directories
  // Guards the iterator ranges below, which would run past the end of a shorter section.
  ASSERT_GE(line.size(), 25 + table + 1);
  EXPECT_EQ(Bytes(line.begin() + 4, line.begin() + 25), head);
  std::string names(line.begin() + 25, line.begin() + 25 + table + 1);
  // The explicit length keeps the embedded zeros, where a plain literal would stop at the first
  // one. 14 + 11 bytes of entries and the closing zero make 26.
  EXPECT_EQ(names, std::string("abcdefghij\0\0\0\0inc.pli\0\0\0\0\0", table + 1));
}

TEST(DwarfLine, FileChangesAndTheFirstItemsFile) {
  // The first item's own file names its row; later items switch as needed.
  std::vector<Item> items = {{0, 5, 1}, {3, 6, 1}, {7, 40, 0}, {9, 41, 1}};
  std::string obj = write_object("files", 12, items, {"main.pli", "inc.pli"});
  Bytes program = program_of(section_bytes(obj, ".debug_line"));
  // DWARF numbers files from 1, so file 1 of the items is written as set_file 2 and file 0 as
  // set_file 1. The second item stays in the same file and gets no set_file.
  Bytes expected = {0x00, 0x05, 0x02, 0,    0,    0,    0,    0x04,
                    0x02, 0x03, 0x04, 0x01, 0x09, 0x03, 0x00, 111, // +1
                    0x04, 0x01, 0x09, 0x04, 0x00, 144,             // file 0, +34
                    0x04, 0x02, 0x09, 0x02, 0x00, 111,             // file 1, +1
                    0x09, 0x03, 0x00, 0x00, 0x01, 0x01};
  EXPECT_EQ(program, expected);
  EXPECT_EQ(decoded_rows(obj),
            (std::vector<Row>{
                {"inc.pli", 5, 0}, {"inc.pli", 6, 3}, {"main.pli", 40, 7}, {"inc.pli", 41, 9}}));
}

TEST(DwarfLine, LongDistancesUseAdvancePc) {
  // 65535 bytes still fit the 16-bit advance; 65536 and more take ULEB128.
  std::vector<Item> items = {{0, 1}, {0xFFFF, 2}, {0xFFFF + 0x10000, 3}, {0x20000, 4}};
  std::string obj = write_object("distances", 0x20000 + 0x12345, items);
  Bytes expected = {0x00, 0x05, 0x02, 0,    0,    0,    0,    0x04,
                    0x01, 0x03, 0x00, 0x01, 0x09, 0xFF, 0xFF, 111, // fixed_advance_pc 65535
                    0x02, 0x80, 0x80, 0x04, 111,                   // advance_pc 65536
                    0x09, 0x01, 0x00, 111,                         // 1
                    0x02, 0xC5, 0xC6, 0x04,                        // to the end: 0x12345
                    0x00, 0x01, 0x01};
  EXPECT_EQ(program_of(section_bytes(obj, ".debug_line")), expected);
  EXPECT_EQ(decoded_rows(obj), (std::vector<Row>{{"abcdefghij", 1, 0},
                                                 {"abcdefghij", 2, 0xFFFF},
                                                 {"abcdefghij", 3, 0x1FFFF},
                                                 {"abcdefghij", 4, 0x20000}}));
}

TEST(DwarfLine, UnitEntryInTheFolderPaddedByItsProducer) {
  // The entry's length is a multiple of 4: the producer's text takes the
  // blanks, and no zero byte follows the entry (readers would take it for a
  // null entry).
  // Four names of lengths one apart need each count of blanks, 0 to 3.
  const std::string folder = std::filesystem::current_path().string();
  std::set<size_t> blanks;
  for (const std::string name : {"a", "ab", "abc", "abcd"}) {
    SCOPED_TRACE(name);
    std::string obj = write_object("unit_" + name, 0x21, {{0, 1}, {0x10, 2}}, {name});
    Bytes info = section_bytes(obj, ".debug_info");
    // Apart from the blanks the unit takes 40 bytes plus the lengths of folder and name. If those
    // two add up to 21, the 61 bytes need 3 blanks to reach 64.
    EXPECT_EQ(info.size() % 4, 0u);
    EXPECT_EQ(le32(info, 0), info.size() - 4);
    EXPECT_EQ(le16(info, 4), 2);
    // Address size, behind the length (4 bytes), the version (2) and the abbreviation offset (4).
    // The abbreviation code follows it, then the attributes from offset 12.
    EXPECT_EQ(info[10], 4);
    EXPECT_EQ(info[11], 1);
    size_t at = 12;
    // Reads a NUL-terminated string at the cursor and moves past its terminator, so the calls
    // below must keep the order of the attributes.
    auto text = [&] {
      std::string t(reinterpret_cast<const char *>(&info[at]));
      at += t.size() + 1;
      return t;
    };
    EXPECT_EQ(text(), folder); // comp_dir
    EXPECT_EQ(text(), name);
    EXPECT_EQ(info[at++], 1);
    std::string producer = text();
    EXPECT_EQ(producer.substr(0, 12), "ORX Intel BE");
    EXPECT_EQ(producer.find_first_not_of(' ', 12), std::string::npos) << producer;
    blanks.insert(producer.size() - 12);
    EXPECT_EQ(le32(info, at), 0u);        // low_pc
    EXPECT_EQ(le32(info, at + 4), 0x21u); // high_pc: the end of the code
    EXPECT_EQ(le32(info, at + 8), 0u);    // stmt_list
    // stmt_list is the last attribute and nothing follows it.
    EXPECT_EQ(at + 12, info.size());
    std::string relocs = tool_output("readelf -rW " + obj);
    std::regex debug_info_rels(R"(Relocation section '\.rel\.debug_info'.*contains 4 entries)");
    EXPECT_TRUE(std::regex_search(relocs, debug_info_rels)) << relocs;
    EXPECT_NE(relocs.find("__abbr_table_1.0"), std::string::npos) << relocs;
    // The abbreviation table is an undefined global here, so another object has to supply it at
    // link time.
    std::string symbols = tool_output("readelf -sW " + obj);
    EXPECT_TRUE(
        std::regex_search(symbols, std::regex(R"(NOTYPE +GLOBAL +DEFAULT +UND __abbr_table_1\.0)")))
        << symbols;
    EXPECT_TRUE(std::regex_search(symbols, std::regex("FILE +LOCAL +DEFAULT +ABS " + name)))
        << symbols;
  }
  EXPECT_EQ(blanks, (std::set<size_t>{0, 1, 2, 3}));
}

TEST(DwarfLine, NoSectionsWithoutTheRequest) {
  std::string dir = cgtest::temp_dir() + "/dwarf_line";
  std::filesystem::create_directories(dir);
  std::string obj = dir + "/none.o";
  {
    // The inner block destroys the writer before readelf opens the file. declareDebugSections is
    // left out on purpose, while beginLineNumbers is still called.
    std::unique_ptr<ObjectWriter> w = elf_writer_create(obj.c_str());
    w->declareSourceFile(0, 5, "u.pli");
    w->beginLineNumbers();
    w->finishAllSections(false);
  }
  std::string sections = tool_output("readelf -SW " + obj);
  EXPECT_EQ(sections.find(".debug"), std::string::npos) << sections;
}

TEST(SourceLines, RepeatedLinesShareTheirItem) {
  // The item table is shared state, so the test resets it before and after.
  line_items_reset();
  int32_t a = cg_note_source_line(1, 10, 0, 0);
  EXPECT_EQ(cg_note_source_line(2, 10, 7, 0), a); // same line and file
  EXPECT_EQ(line_items()[a].stmt, 2);             // rewritten while not placed
  int32_t b = cg_note_source_line(0, 10, 0, 1);   // another file
  EXPECT_NE(b, a);
  // Setting used marks the item as placed. A repeat of its line and file still returns the same
  // index, but the statement stays 0 instead of becoming 9.
  line_items()[b].used = 1;
  EXPECT_EQ(cg_note_source_line(9, 10, 0, 1), b); // placed: kept as it is
  EXPECT_EQ(line_items()[b].stmt, 0);
  int32_t c = cg_note_source_line(0, 70000, 0, 0);
  EXPECT_EQ(line_items()[c].form, 5);
  EXPECT_EQ(line_items()[a].form, 0);
  EXPECT_GT(a, 0); // index 0 is no line
  line_items_reset();
  // The reset leaves the reserved entry 0 in place, hence a count of 1.
  EXPECT_EQ(line_item_count(), 1);
}

} // namespace
