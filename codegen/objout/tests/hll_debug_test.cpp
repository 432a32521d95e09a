// HLL debug records against bytes written by hand from the record layouts:
// the type stream of "$$TYPES", the symbol stream of "$$SYMBOLS" in an OMF
// object, and nothing of either in an ELF object.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/elf_writer.h"
#include "objout/hll_debug.h"
#include "objout/omf_writer.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the parts in order, so an expected stream can be written record by record with names in
// between.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Gives just the characters. The length byte in front of a name is written by hand in the expected
// data, and there is no terminator.
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Operands for a basic type (operator 58). What size means depends on the sub-code: a byte count
// for 5, but precision << 16 | scale for 10.
HllTypeOperands basic(uint32_t type_number, int16_t subcode, uint32_t size) {
  HllTypeOperands v;
  v.type_number = type_number;
  v.data_type = 30;
  v.subcode = subcode;
  v.size = size;
  return v;
}

// Operands for a type that refers to another one. ref is the value hll_build_type returned for
// that type, or 0 for none, and type number 0 is used for members, enumerators and parameters of
// the open aggregate.
HllTypeOperands named(uint32_t type_number, uint32_t ref, const std::string &name) {
  HllTypeOperands v;
  v.type_number = type_number;
  v.ref = ref;
  v.name = name;
  return v;
}

// Type tables and backend options are global, so both are put back before and after a test.
class HllTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    backend_options = BackendOptions{};
    hll_reset();
  }
  void TearDown() override {
    hll_reset();
    backend_options = BackendOptions{};
  }
};

// Each record starts with a big-endian 2-byte length of what follows it. Type indices are
// big-endian too, while numbers such as sizes and bounds are little-endian.
TEST_F(HllTypesTest, TypeRecordsByteForByte) {
  struct Case {
    const char *what;
    std::function<void()> build;
    Bytes stream;
  } cases[] = {
      {"a typedef with a 200-character name: 4-byte name length",
       [] {
         dbg_control(12, 2);
         // A 4-byte integer has the built-in index 0x82 and adds no record, so the stream holds
         // the typedef alone: 2 + 2 + 4 + 200 = 208 bytes.
         uint32_t i = hll_build_type(58, basic(1, 5, 4));
         hll_build_type(71, named(2, i, std::string(200, 'n')));
       },
       cat({{0x00, 208, 0x5D, 0x00, 0x00, 0x82, 0x80, 0x00, 0x00, 0xC8},
            text(std::string(200, 'n'))})},
      {"an enumeration with low bound -1: signed base, 0x8A bound, enumerator list",
       [] {
         dbg_control(12, 1);
         HllTypeOperands e = named(1, 0, "E");
         e.size = 4;
         // The bounds are unsigned fields, and -1 goes in as 0xFFFFFFFF. The enumeration gets
         // index 0x200 and its list 0x201, the 02 01 in the record.
         e.low = 0xFFFFFFFF;
         e.high = 1;
         e.count = 2;
         hll_build_type(69, e);
         HllTypeOperands m = named(0, 0, "m");
         // For an enumerator, aux carries its value.
         m.aux = 0xFFFFFFFF;
         hll_build_type(101, m);
         HllTypeOperands p = named(0, 0, "p");
         p.aux = 1;
         hll_build_type(101, p);
         dbg_end_aggregate();
       },
       cat({{0x00, 15, 0x7B, 0x00, 0x00, 0x82, 0x02, 0x01, 0x8A, 0xFF, 0xFF, 0xFF, 0xFF, 0x88, 0x01,
             0x01, 'E'},
            {0x00, 16, 0x7F, 0x03, 0x01, 'm', 0x8A, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'p', 0x8A, 0x01,
             0x00, 0x00, 0x00}})},
      {"an array 1..10 of 4-byte elements has size 40",
       [] {
         dbg_control(12, 2);
         uint32_t i = hll_build_type(58, basic(1, 5, 4));
         HllTypeOperands a = named(2, i, "");
         a.size = 4;
         // Both bounds are inclusive: (10 - 1 + 1) * 4 = 40.
         a.low = 1;
         a.high = 10;
         hll_build_type(55, a);
       },
       {0x00, 11, 0x78, 0x00, 40, 0, 0, 0, 0, 0, 0x00, 0x82, 0x00}},
      {"a procedure type with a parameter still carries list index 0",
       [] {
         dbg_control(12, 2);
         uint32_t i = hll_build_type(58, basic(1, 6, 2));
         HllTypeOperands f = named(2, i, "");
         f.count = 1;
         hll_build_type(72, f);
         // The parameter is built inside the open aggregate but adds no record. Only the count of
         // 1 shows in the procedure's record.
         hll_build_type(104, named(0, i, "x"));
         dbg_end_aggregate();
       },
       {0x00, 10, 0x54, 0x05, 0x01, 0x00, 0x01, 0x00, 0x00, 0x85, 0x00, 0x00}},
      {"decimal sub-code 10: precision and scale + 128; bit field member",
       [] {
         dbg_control(12, 3);
         // Precision 7 is in the high half and scale 2 in the low half. They are written as 7 and
         // 2 + 128 = 130.
         hll_build_type(58, basic(1, 10, (7u << 16) | 2));
         uint32_t i = hll_build_type(58, basic(2, 5, 4));
         HllTypeOperands s = named(3, 0, "B");
         s.size = 4;
         hll_build_type(56, s);
         HllTypeOperands bits = named(0, i, "f");
         bits.attr = 0x40000000;
         // The two bytes of count, 3 and 5, describe the bit field. Its record comes after both
         // lists with index 0x204 (decimal 0x200, structure 0x201, lists 0x202 and 0x203), and the
         // type list refers to it there.
         bits.count = (3 << 8) | 5;
         hll_build_type(100, bits);
         dbg_end_aggregate();
       },
       cat({{0x00, 6, 0x51, 0x00, 0x00, 0x00, 7, 130},
            {0x00, 14, 0x79, 0x00, 4, 0, 0, 0, 1, 0, 0x02, 0x02, 0x02, 0x03, 0x01, 'B'},
            {0x00, 4, 0x7F, 0x01, 0x02, 0x04},
            {0x00, 9, 0x7F, 0x02, 0x01, 'f', 0x86, 0, 0, 0, 0},
            {0x00, 5, 0x5C, 10, 3, 0x88, 5}})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset, indices and records of the previous case would carry over; every case
    // expects its own to start at 0x200.
    hll_reset();
    c.build();
    // Indices have to be assigned before the stream is taken, since records name other types by
    // index.
    hll_assign_indices();
    EXPECT_EQ(hll_type_stream(), c.stream);
  }
}

// A structure with members takes the record and its type list in language
// 2, and a name list besides in any other language.
TEST_F(HllTypesTest, StructureIndicesByLanguage) {
  for (uint16_t language : {2, 1}) {
    SCOPED_TRACE(language);
    hll_reset();
    // Set after the reset and before any type is built, so that it holds for the whole table.
    hll_type_table().language = language;
    dbg_control(12, 3);
    uint32_t i = hll_build_type(58, basic(1, 5, 4));
    HllTypeOperands s = named(2, 0, "S");
    s.size = 8;
    uint32_t st = hll_build_type(56, s);
    hll_build_type(100, named(0, i, "a"));
    HllTypeOperands b = named(0, i, "b");
    // For a structure member, aux is its offset: b at 4 appears in the name list as 86 04 00 00
    // 00.
    b.aux = 4;
    hll_build_type(100, b);
    dbg_end_aggregate();
    uint32_t p = hll_build_type(57, named(3, st, ""));
    hll_assign_indices();
    EXPECT_EQ(hll_type_index(st), 0x200u);
    // The structure is 0x200 and its type list 0x201. The pointer follows at 0x202 in language 2;
    // otherwise the name list takes 0x202 and moves the pointer to 0x203.
    EXPECT_EQ(hll_type_index(p), language == 2 ? 0x202u : 0x203u);
    const Bytes list1 = {0x00, 6, 0x7F, 0x01, 0x00, 0x82, 0x00, 0x82};
    const Bytes pointer = {0x00, 4, 0x7A, 0x01, 0x02, 0x00};
    if (language == 2)
      EXPECT_EQ(
          hll_type_stream(),
          cat({{0x00, 12, 0x40, 0x01, 8, 0, 0, 0, 2, 0, 0x02, 0x01, 0x01, 'S'}, list1, pointer}));
    else
      EXPECT_EQ(
          hll_type_stream(),
          cat({{0x00, 14, 0x79, 0x00, 8, 0, 0, 0, 2, 0, 0x02, 0x01, 0x02, 0x02, 0x01, 'S'},
               list1,
               {0x00, 16, 0x7F, 0x02, 0x01, 'a', 0x86, 0, 0, 0, 0, 0x01, 'b', 0x86, 4, 0, 0, 0},
               pointer}));
  }
}

// 0x7FFF is the last index written in 2 bytes; 0x8000 takes 4 with bit 31.
TEST_F(HllTypesTest, TypeIndexFromHexEightThousandTakesFourBytes) {
  // 0x8000 - 512 + 1 = 32257 types, the first with index 0x200 and the last with exactly 0x8000.
  const uint32_t count = 0x8000 - 512 + 1; // indices 0x200 .. 0x8000
  dbg_control(12, count + 2);
  for (uint32_t t = 1; t <= count; ++t)
    hll_build_type(58, basic(t, 9, (5u << 16) | 0));
  hll_build_type(57, named(count + 1, count, ""));
  hll_build_type(57, named(count + 2, count - 1, ""));
  hll_assign_indices();
  EXPECT_EQ(hll_type_index(count), 0x8000u);
  Bytes stream = hll_type_stream();
  // The pointer to 0x8000 is 6 bytes long and holds 80 00 80 00; the one to 0x7FFF is 4 bytes long
  // and holds 7F FF. The top bit of the first byte tells a reader which width follows.
  const Bytes tail = {0x00, 6, 0x7A, 0x01, 0x80, 0x00, 0x80, 0x00, 0x00, 4, 0x7A, 0x01, 0x7F, 0xFF};
  ASSERT_GE(stream.size(), tail.size());
  EXPECT_EQ(Bytes(stream.end() - long(tail.size()), stream.end()), tail);
  EXPECT_EQ(hll_type_table().records_written, count + 2);
}

// Built-in types and pointers to them have fixed indices, available before hll_assign_indices
// runs. In this table the pointer's index is the type's + 0x20, as in 0x9B and 0xBB.
TEST_F(HllTypesTest, PrimitiveTypeIndices) {
  dbg_control(12, 30);
  struct Case {
    int16_t subcode;
    uint32_t size;
    uint32_t plain;   // the basic type's own index
    uint32_t pointer; // a pointer to it
  } cases[] = {
      {5, 1, 0x80, 0xA0},  {5, 2, 0x81, 0xA1},   {5, 4, 0x82, 0xA2},  {5, 8, 0x9B, 0xBB},
      {6, 1, 0x84, 0xA4},  {6, 4, 0x86, 0xA6},   {6, 8, 0x9C, 0xBC},  {11, 4, 0x88, 0xA8},
      {11, 8, 0x89, 0xA9}, {11, 10, 0x8A, 0xAA}, {16, 0, 0x97, 0xB7},
  };
  // Type numbers must not repeat, so t runs on through the cases: 22 for the eleven rows and one
  // for the modifier, within the 30 announced above.
  uint32_t t = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.subcode << " size " << c.size);
    uint32_t b = hll_build_type(58, basic(++t, c.subcode, c.size));
    uint32_t p = hll_build_type(57, named(++t, b, ""));
    EXPECT_EQ(hll_type_index(b), c.plain);
    EXPECT_EQ(hll_type_index(p), c.pointer);
  }
  // A modifier of a basic type is that type's primitive; no record of its own.
  HllTypeOperands m = named(++t, 1, "");
  // The modified type is number 1, the first row of the table, whose index is 0x80.
  m.attr = 1;
  uint32_t mod = hll_build_type(117, m);
  EXPECT_EQ(hll_type_index(mod), 0x80u);
  hll_assign_indices();
  // Nothing built here needed a record.
  EXPECT_TRUE(hll_type_stream().empty());
}

// An OMF object with the two debug sections, read back record by record.
struct Record {
  uint8_t type;
  Bytes body;
};

std::vector<Record> split(const Bytes &file) {
  std::vector<Record> out;
  size_t at = 0;
  // A record is a type byte, a little-endian 2-byte length, and that many bytes, of which the last
  // is the checksum. A length of 5 therefore gives 4 bytes of body and moves the position by 8.
  while (at + 3 <= file.size()) {
    size_t length = file[at + 1] | size_t(file[at + 2]) << 8;
    // A zero length or one beyond the end stops the walk. The position then falls short of the
    // file size, and the check after the loop reports it.
    if (length == 0 || at + 3 + length > file.size())
      break;
    out.push_back(
        {file[at], Bytes(file.begin() + long(at) + 3, file.begin() + long(at + 2 + length))});
    at += 3 + length;
  }
  EXPECT_EQ(at, file.size());
  return out;
}

// The bytes of LEDATA records of one segment, placed at their offsets.
Bytes segment_bytes(const std::vector<Record> &all, int32_t segment) {
  Bytes out;
  for (const Record &r : all) {
    // 0xA1 is LEDATA with a 32-bit offset. The body is the segment index, here one byte, four
    // bytes of offset, and the data from byte 5.
    if (r.type != 0xA1 || r.body.empty() || r.body[0] != segment)
      continue;
    uint32_t offset = r.body[1] | r.body[2] << 8 | r.body[3] << 16 | uint32_t(r.body[4]) << 24;
    // Grows the result to the end of this piece and fills gaps with zeros. Pieces may come in any
    // order.
    if (out.size() < offset + r.body.size() - 5)
      out.resize(offset + r.body.size() - 5);
    std::copy(r.body.begin() + 5, r.body.end(), out.begin() + offset);
  }
  return out;
}

// Declares a 4-byte symbol and then sets its segment and offset by hand, in place of a real
// layout. A part_of other than 0 is the number of the item that the symbol is a member of.
IlSymbol *declare(uint32_t number, const char *name, uint8_t storage_class, int16_t segment,
                  int32_t offset, uint32_t part_of = 0) {
  SymDeclaration d;
  d.member = part_of != 0;
  d.owner = part_of;
  d.number = number;
  d.name = name;
  d.name_length = static_cast<uint16_t>(std::strlen(name));
  d.storage_class = storage_class;
  d.data_type = storage_class == 10 ? 14 : 4;
  d.offset = offset;
  d.size = 4;
  IlSymbol *s = sym_declare(d);
  s->segment = segment;
  s->offset = offset;
  return s;
}

class HllObjectTest : public HllTypesTest {
protected:
  void SetUp() override {
    // The base class resets backend_options, so it has to run before the settings below.
    HllTypesTest::SetUp();
    backend_options.object_wanted = true;
    backend_options.debug_symbols = true;
    backend_options.source_language = 1;
    // A directory named after the test keeps the object files of different tests apart.
    dir_ = cgtest::temp_dir() + "/hll_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ + "/tmp");
    backend_files = BackendFiles{};
    backend_files.temp_directory = dir_ + "/tmp";
    backend_files.source_name = "u.pli";
  }
  void TearDown() override {
    // The writer belongs to the test body and is gone by now, so the global pointer must not
    // outlive it.
    object_writer = nullptr;
    backend_files = BackendFiles{};
    HllTypesTest::TearDown();
  }

  // The unit's debug operators in the order the W-code brings them: the
  // types, then two procedures of one segment with a block and an
  // automatic, the second referring back to the first one's block, then a
  // static.
  static void debug_unit_keeping_sections(int32_t &types, int32_t &symbols) {
    // The order matters: the types are finished before the first symbol record is made, because
    // symbols name their types by index.
    dbg_init_unit();
    dbg_control(12, 3);
    uint32_t i = hll_build_type(58, basic(1, 5, 4));
    HllTypeOperands f = named(2, i, "");
    hll_build_type(72, f);
    dbg_end_aggregate();
    uint32_t long_typedef = hll_build_type(71, named(3, i, std::string(126, 't')));
    dbg_finish_types(0);
    IlSymbol *p1 = declare(1, "p1", 10, 1, 0);
    IlSymbol *p2 = declare(2, "p2", 10, 1, 16);
    IlSymbol *x = declare(3, "x", 1, 0, -8);
    IlSymbol *g = declare(4, "g", 5, 4, 0);
    g->flags |= SYM_PLACED;
    // The first two fields are the type number, here the procedure type 2, and the storage class,
    // 10 for a procedure. The same structure is reused for p2 with another name and a backlink.
    HllDeclaration proc{2, 10, 0, 0, 0, "p1"};
    dbg_begin_scope(p1);
    dbg_declare(proc, p1);
    // 7 is the key of this block. The second procedure gives it as backlink_key, which becomes a
    // distance back to the block's record.
    dbg_begin_block(7, 1);
    dbg_declare({1, 1, 0, 0, 0, "x"}, x);
    // Storage class 11 leaves no trace in the symbol stream.
    dbg_declare({1, 11, 0, 0, 0, "ignored"}, x);
    dbg_end_block();
    // Each procedure's record runs to a label of its own, which the
    // epilogue places.
    IlSymbol *p1_end = dbg_end_scope();
    dbg_begin_scope(p2);
    proc.name = "p2";
    proc.backlink_key = 7;
    dbg_declare(proc, p2);
    IlSymbol *p2_end = dbg_end_scope();
    // Scopes are opened only while debug records are active and the symbol option is on, so this
    // helper also serves the test that runs with line numbers alone.
    if (hll_debug_active() && backend_options.debug_symbols) {
      EXPECT_NE(p2_end, nullptr);
      EXPECT_NE(p2_end, p1_end);
    } else { // no scope was opened
      EXPECT_EQ(p1_end, nullptr);
      EXPECT_EQ(p2_end, nullptr);
    }
    EXPECT_EQ(dbg_end_scope(), nullptr); // depth 0: nothing
    dbg_declare({1, 5, 0, 0, 0, "g"}, g);
    // A member's frame offset adds that of the item it is part of.
    declare(5, "r", 1, 0, -16);
    // r is at -16 and f at 4 within it, which gives -12, written as F4 FF FF FF.
    IlSymbol *member = declare(6, "f", 1, 0, 4, 5);
    dbg_declare({1, 1, 0, 0, 0, "f"}, member);
    // 130 bytes after the length: the 4-byte length form.
    dbg_typedef_symbol(long_typedef);
    // The section numbers are taken before dbg_end_unit closes the unit, and the caller uses them
    // to find the bytes in the object.
    types = hll_types_section();
    symbols = hll_symbols_section();
    dbg_end_unit();
  }

  std::string dir_;
};

TEST_F(HllObjectTest, OmfSectionsHoldTypesAndSymbols) {
  backend_options.target = 1;
  auto w = std::make_unique<OmfWriter>();
  w->beginObject((dir_ + "/u.obj").c_str());
  for (int32_t section : {1, 2, 4})
    w->openSectionBuffer(section, 300, nullptr);
  object_writer = w.get();
  int32_t types = -1;
  int32_t symbols = -1;
  debug_unit_keeping_sections(types, symbols);
  // The writer is destroyed before the file is read back.
  w.reset();
  object_writer = nullptr;
  std::ifstream in(dir_ + "/u.obj", std::ios::binary);
  std::vector<Record> all = split(Bytes(std::istreambuf_iterator<char>(in), {}));
  // The HLL sections get numbers above the four that the unit may use itself, types first.
  ASSERT_GT(types, 4);
  ASSERT_EQ(symbols, types + 1);
  // The integer is built in, so only the procedure type (0x200) and the typedef (0x201) appear. A
  // name of 126 characters still has a one-byte length, which makes 2 + 2 + 1 + 126 = 131.
  EXPECT_EQ(segment_bytes(all, types),
            cat({{0x00, 10, 0x54, 0x05, 0, 0, 0, 0, 0x00, 0x82, 0x00, 0x00},
                 {0x00, 131, 0x5D, 0x00, 0x00, 0x82, 126},
                 text(std::string(126, 't'))}));
  // The four zeros after 1D are the procedure's offset, left for a fixup, and 02 00 is its type
  // index. With the name part added by the caller the record has 19 + 4 = 23 bytes.
  const Bytes procedure_head = {0x1D, 0, 0, 0, 0, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Symbol records start with a one-byte length. The header takes 28 bytes, the segment record 6
  // and p1 24, so the block is at 58. The automatic and the two end records bring p2 to 83, and
  // its backlink is 58 - 83 = -25, or E7 FF FF FF.
  Bytes expected = cat({
      {27, 0x40, 0x01, 0x04, ' ', ' ', ' ', ' ', 11},
      text("Dec 18 2026"),
      text("09:00:00"),
      {5, 0x11, 0x01, 0x00, 0x00, 0x00}, // the first procedure's segment record
      {23},
      procedure_head,
      {0x08, 0x02, 'p', '1'},
      {10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // block at stream position 58
      {9, 0x04, 0xF8, 0xFF, 0xFF, 0xFF, 0x00, 0x82, 0x01, 'x'},
      {1, 0x02}, // end of the block
      {1, 0x02}, // end of p1's scope
      {23},      // p2: same segment, no segment record
      procedure_head,
      {0x08, 0x02, 'p', '2'},
      {5, 0x1F, 0xE7, 0xFF, 0xFF, 0xFF}, // 58 - 83
      {1, 0x02},
      {11, 0x1E, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x01, 'g'},
      {9, 0x04, 0xF4, 0xFF, 0xFF, 0xFF, 0x00, 0x82, 0x01, 'f'},
      {0x80, 0x00, 0x00, 0x82, 0x12, 0x02, 0x01, 126},
      text(std::string(126, 't')),
  });
  EXPECT_EQ(segment_bytes(all, symbols), expected);

  // The project's dumper: lengths, checksums, segment sizes, classes and
  // the fixed-up fields of the symbols (segment, procedures, block, static).
  const char *source = std::getenv("ORX_SOURCE_DIR");
  // The dumper is found only through this variable, so a run without it stops here.
  ASSERT_NE(source, nullptr);
  std::string dumper = std::string(source) + "/tools/omfdump/omfdump.py";
  std::string obj = dir_ + "/u.obj";
  cgtest::RunResult image = cgtest::run_program(
      {"python3", dumper, "--image", "$$SYMBOLS", dir_ + "/symbols.bin", obj}, dir_);
  ASSERT_EQ(image.exit_code, 0) << image.out;
  std::ifstream bin(dir_ + "/symbols.bin", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(bin), {}), expected);
  cgtest::RunResult fixups =
      cgtest::run_program({"python3", dumper, "--fixups", "$$SYMBOLS", obj}, dir_);
  ASSERT_EQ(fixups.exit_code, 0) << fixups.out;
  // Position and width of each field the linker fills: the segment at 30, p1 at 36, the block at
  // 60, p2 at 85, and the static's offset at 117 and segment at 121. The frame offsets of x and f
  // need none.
  EXPECT_EQ(fixups.out, "30 2\n36 4\n60 4\n85 4\n117 4\n121 2\n");
  cgtest::RunResult dump = cgtest::run_program({"python3", dumper, obj}, dir_);
  ASSERT_EQ(dump.exit_code, 0) << dump.out;
  for (const char *name : {"$$TYPES", "$$SYMBOLS", "DEBTYP", "DEBSYM"})
    EXPECT_NE(dump.out.find(name), std::string::npos) << name;
}

// A member of a static item whose own record was written (an elementary item
// of a COBOL record) is a member record naming that record's position; one
// of an item not described keeps its static record.
TEST_F(HllObjectTest, MembersOfADescribedStaticNameItsRecord) {
  backend_options.target = 1;
  auto w = std::make_unique<OmfWriter>();
  w->beginObject((dir_ + "/u.obj").c_str());
  for (int32_t section : {1, 2, 4})
    w->openSectionBuffer(section, 300, nullptr);
  object_writer = w.get();
  dbg_init_unit();
  dbg_control(12, 1);
  hll_build_type(58, basic(1, 5, 4));
  dbg_finish_types(0);
  // g and h are both placed statics, but only g is declared to the debugger below. m is part of g
  // and n is part of h, so the two members take different paths.
  IlSymbol *g = declare(1, "g", 5, 4, 0);
  g->flags |= SYM_PLACED;
  IlSymbol *h = declare(2, "h", 5, 4, 8);
  h->flags |= SYM_PLACED;
  IlSymbol *m = declare(3, "m", 5, 4, 4, 1);
  IlSymbol *n = declare(4, "n", 5, 4, 4, 2);
  // g has to come before m, since m's record holds the stream position of g's, 28, which is the
  // length of the header record.
  dbg_declare({1, 5, 0, 0, 0, "g"}, g);
  dbg_declare({1, 5, 0, 0, 0, "m"}, m);
  dbg_declare({1, 5, 0, 0, 0, "n"}, n);
  const int32_t symbols = hll_symbols_section();
  dbg_end_unit();
  w.reset();
  object_writer = nullptr;
  std::ifstream in(dir_ + "/u.obj", std::ios::binary);
  std::vector<Record> all = split(Bytes(std::istreambuf_iterator<char>(in), {}));
  const Bytes expected = cat({
      {27, 0x40, 0x01, 0x04, ' ', ' ', ' ', ' ', 11},
      text("Dec 18 2026"),
      text("09:00:00"),
      {11, 0x1E, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x01, 'g'}, // at 28
      {7, 0x14, 28, 0, 0, 0, 0x01, 'm'},
      {11, 0x1E, 8, 0, 0, 0, 0, 0, 0x00, 0x82, 0x01, 'n'}, // at h, its item
  });
  // In hexadecimal, so that a difference shows where it is.
  auto hex = [](const Bytes &bytes) {
    std::string out;
    char pair[4];
    for (uint8_t b : bytes) {
      // Two digits, a blank and the terminating NUL fill the four characters.
      std::snprintf(pair, sizeof pair, "%02x ", b);
      out += pair;
    }
    return out;
  };
  EXPECT_EQ(hex(segment_bytes(all, symbols)), hex(expected));
}

// Line numbers without the symbol flag: the handlers run, nothing is written.
TEST_F(HllObjectTest, LineNumbersAloneWriteNoRecord) {
  backend_options.target = 1;
  backend_options.line_numbers = true;
  // With this off, the shared helper expects null end labels, as no scope is opened.
  backend_options.debug_symbols = false;
  auto w = std::make_unique<OmfWriter>();
  w->beginObject((dir_ + "/u.obj").c_str());
  object_writer = w.get();
  int32_t types = -1;
  int32_t symbols = -1;
  debug_unit_keeping_sections(types, symbols);
  w.reset();
  object_writer = nullptr;
  std::ifstream in(dir_ + "/u.obj", std::ios::binary);
  std::vector<Record> all = split(Bytes(std::istreambuf_iterator<char>(in), {}));
  // The two sections are still created, and only their contents are missing.
  ASSERT_GT(types, 4);
  EXPECT_TRUE(segment_bytes(all, types).empty());
  EXPECT_TRUE(segment_bytes(all, symbols).empty());
}

// An ELF object carries the same HLL sections beside its DWARF lines, as
// sections without flags.
TEST_F(HllObjectTest, ElfObjectCarriesTheHllSections) {
  backend_options.target = 3;
  backend_options.line_numbers = true;
  std::string obj = dir_ + "/u.o";
  std::unique_ptr<ObjectWriter> w = elf_writer_create(obj.c_str());
  object_writer = w.get();
  w->declareDebugSections();
  // Taken after the DWARF sections are declared, so the checks below show that the HLL sections
  // are added behind them.
  int32_t count = w->sectionCount();
  int32_t types = 0;
  int32_t symbols = 0;
  debug_unit_keeping_sections(types, symbols);
  EXPECT_GE(types, count);
  EXPECT_GE(symbols, count);
  w->finishAllSections(false);
  w.reset();
  object_writer = nullptr;
  cgtest::RunResult r = cgtest::run_program({"readelf", "-S", "-W", obj}, dir_);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find(".debug_line"), std::string::npos) << r.out;
  // After the entry size 00 only blanks may come before the link field 0; a flag letter in between
  // would break the match.
  std::regex section(R"(\$\$(TYPES|SYMBOLS) +PROGBITS +0+ [0-9a-f]+ [0-9a-f]+ 00 +0 )");
  // Exactly two matches: one $$TYPES and one $$SYMBOLS.
  EXPECT_EQ(std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), section),
                          std::sregex_iterator()),
            2)
      << r.out;
  // The class names DEBTYP and DEBSYM belong to OMF and must not show up here. The search is
  // case-sensitive, so .debug_line does not match.
  EXPECT_EQ(r.out.find("DEB"), std::string::npos) << r.out;
}

} // namespace
