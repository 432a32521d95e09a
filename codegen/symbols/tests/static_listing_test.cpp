// Static data in the listing: the directives of initial values, the items of
// a segment with their alignment and missing bytes, and the 16-bit segments.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/listing.h"
#include "objout/omf_writer.h"
#include "symbols/pool.h"
#include "symbols/seg16.h"
#include "symbols/static_data.h"
#include "symbols/static_listing.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Builds static data items by hand, gives them values and compares the assembler text with exact
// strings, carriage returns and tabs included. One group of tests records values with
// lst_static_data and renders a single item with lst_static_text. Another writes whole segments
// through a secondary listing file, always in the order open, select writers, write, append, read
// back. The second fixture works on 16-bit segments: it points the global object_writer at its own
// OmfWriter and asks that writer for segment names and classes. Both fixtures share global options
// and listing state, so they reset these around each test.
class StaticListing : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    backend_options.listing_wanted = true;
  }
  // The registry test compares complete lists of recorded items, so nothing recorded by an earlier
  // test may still be there. lst_reset is called here for the listing's state, besides the general
  // reset.
  void TearDown() override {
    object_writer = nullptr;
    lst_reset();
    cgtest::reset_all();
  }
  // The items get storage class 7. The size is in bytes except for type 9, where the tests pass a
  // number of digits. The default alignment of 1 keeps an `align` line out of the listing, as the
  // item `packed` below shows.
  IlSymbol *item(const char *name, uint8_t type, int32_t size, uint8_t alignment = 1) {
    IlSymbol *s = sym_create(name, static_cast<uint16_t>(std::strlen(name)), type, size, 7);
    s->alignment = alignment;
    return s;
  }
  cgtest::RecordingServices fake;
};

// Reads two digits per byte and keeps the bytes in memory order, so "3412" becomes 0x34, 0x12 and
// a 2-byte integer made of them lists as 01234h. A last unpaired digit is dropped. The bound is
// written as i + 1 < size() because size() - 1 would wrap around for an empty string.
std::vector<uint8_t> hex_bytes(const std::string &hex) {
  std::vector<uint8_t> v;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    v.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return v;
}

// Binary mode keeps the \r\n line ends that the expected texts spell out. A file that cannot be
// opened reads as an empty string, so it shows up as a text mismatch and not as an error of its
// own.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(StaticListing, ValuesBecomeDirectives) {
  // Integers are expected without leading zero digits but with one 0 in front: 0x22 gives 022h,
  // and 0x100000002 gives 0100000002h. Zero itself is plain 0h. The repeat count follows the same
  // form, hence 03h DUP. Real constants differ: they get the extra 0 only when their first digit
  // is a letter.
  const struct {
    uint8_t type;
    uint32_t length;
    int32_t count;
    const char *value; // hexadecimal bytes
    const char *text;  // after the item's name
  } cases[] = {
      {5, 4, 3, "07000000", "\tdd 03h DUP (07h)\r\n"},
      {5, 4, 1, "fcffffff", "\tdd 0fffffffch\r\n"},
      {5, 2, 1, "3412", "\tdw 01234h\r\n"},
      {4, 1, 1, "00", "\tdb 0h\r\n"},
      {6, 8, 1, "0200000001000000", "\tdq 0100000002h\r\n"},
      {13, 30, 1, "4120737472696e67206f66207468697274792062797465732c20656e6421",
       "\tdb \"A string of thirty bytes\"\r\n\tdb \", end!\"\r\n"},
      {13, 4, 1, "61220a00", "\tdb \"a\",022h,0ah,0h\r\n"},
      {10, 2, 1, "1234", "\tdb 012h,034h\r\n"},
      {11, 8, 1, "000000000000f03f", "\tdq 3ff0000000000000r\t; 1.000000000000000e+00\r\n"},
      // A real constant must begin with a digit: a leading 0 is added.
      {11, 8, 1, "00000000000000c0", "\tdq 0c000000000000000r\t; -2.000000000000000e+00\r\n"},
      {11, 4, 1, "0000c03f", "\tdd 3fc00000r\t; 1.500000e+00\r\n"},
      {11, 10, 1, "0000000000000080ff3f",
       "\tdt 3fff8000000000000000r\t; 1.000000000000000000e+00\r\n\tdb \t0,0,0,0,0,0\r\n"},
      {21, 4, 2, "", "\tdd 02h DUP (0)\r\n"},
      {8, 3, 1, "010203", "\tdb 01h,02h,03h\r\n"}, // a bit-field window of 3 bytes
  };
  int n = 0;
  for (const auto &c : cases) {
    std::string name = "v" + std::to_string(n++);
    // The item covers all repetitions: 4 bytes three times make 12 in the first row, while
    // lst_static_data takes the length of one element and the count separately.
    IlSymbol *s = item(name.c_str(), c.type, static_cast<int32_t>(c.length) * c.count);
    std::vector<uint8_t> value = hex_bytes(c.value);
    value.resize(16, 0);
    lst_static_data(s, c.type, 0, c.length, c.count, value.data());
    EXPECT_EQ(lst_static_text(s), name + c.text) << "type " << int(c.type);
  }
}

// The values cover bytes 0 to 3, 8 to 11 and 4 to 5, in the order given. Sorted by offset they
// leave bytes 6 and 7 without a value, and these become the `02h DUP (00H)` line that keeps the
// last value at offset 8.
TEST_F(StaticListing, ValuesAreListedInOffsetOrderWithTheirGaps) {
  IlSymbol *s = item("g", 13, 16);
  uint8_t v[4] = {1, 0, 0, 0};
  lst_static_data(s, 5, 0, 4, 1, v);
  lst_static_data(s, 5, 8, 4, 1, v);
  lst_static_data(s, 5, 4, 2, 1, v); // given last, listed before the value at 8
  EXPECT_EQ(lst_static_text(s), "g\tdd 01h\r\n"
                                "\tdw 01h\r\n"
                                "\tdb 02h DUP (00H)\r\n"
                                "\tdd 01h\r\n");
}

// Values written over others: each byte is listed with the value given last
// there, in offset order, with no `org` (an assembler takes none backwards).
TEST_F(StaticListing, ValuesWrittenOverOthersListTheBytesTheItemHolds) {
  struct Value {
    uint8_t type;
    int32_t offset;
    uint32_t length;
    int32_t count;
    const char *value;
  };
  struct Case {
    const char *what;
    int32_t size;
    std::vector<Value> values;
    const char *text;
  };
  // A value that is partly hidden can no longer be listed as one word, so its visible bytes come
  // out as `db`, while the value on top keeps its own directive. In the second case the item holds
  // 11 22 aa bb cc dd 77 88: two bytes of the first word, the whole later word as 0ddccbbaah, and
  // two bytes of the second word. A repeated value stays a repetition on both sides of the cut: 16
  // bytes less a word at 4 leave 4 before it and 10, or 0ah, after it.
  const Case cases[] = {
      {"a byte inside a word, before the next word", 8,
       {{5, 0, 4, 1, "01000000"}, {5, 4, 4, 1, "01000000"}, {5, 2, 1, 1, "07"}},
       "\tdb 01h,0h\r\n"
       "\tdb 07h\r\n"
       "\tdb 0h\r\n"
       "\tdd 01h\r\n"},
      {"a word across two, given last", 8,
       {{5, 0, 4, 1, "11223344"}, {5, 4, 4, 1, "55667788"}, {5, 2, 4, 1, "aabbccdd"}},
       "\tdb 011h,022h\r\n"
       "\tdd 0ddccbbaah\r\n"
       "\tdb 077h,088h\r\n"},
      {"a later value at a lower offset hides an earlier one", 8,
       {{5, 4, 4, 1, "02000000"}, {5, 0, 8, 1, "0100000000000000"}},
       "\tdq 01h\r\n"},
      {"an earlier value at a lower offset keeps what the later leaves", 8,
       {{5, 4, 2, 1, "0900"}, {5, 0, 4, 1, "01000000"}, {5, 2, 4, 1, "05000000"}},
       "\tdb 01h,0h\r\n"
       "\tdd 05h\r\n"
       "\tdb 02h DUP (00H)\r\n"},
      {"a repeated byte with a word in it", 16,
       {{1, 0, 1, 16, "ff"}, {5, 4, 2, 1, "3412"}},
       "\tdb 04h DUP (0ffh)\r\n"
       "\tdw 01234h\r\n"
       "\tdb 0ah DUP (0ffh)\r\n"},
  };
  for (const Case &c : cases) {
    IlSymbol *s = item("o", 13, c.size);
    // The order of these calls is part of the test, since a later call wins wherever two values
    // overlap. Sorting the rows by offset would change the expected text.
    for (const Value &v : c.values) {
      std::vector<uint8_t> bytes = hex_bytes(v.value);
      lst_static_data(s, v.type, v.offset, v.length, v.count, bytes.data());
    }
    EXPECT_EQ(lst_static_text(s), std::string("o") + c.text) << c.what;
  }
}

TEST_F(StaticListing, APackedValuesLengthCountsItsBytes) {
  IlSymbol *s = item("p", 9, 7); // 7 digits: 4 bytes
  uint8_t v[4] = {0x12, 0x34, 0x56, 0x7c};
  // The length given here is in bytes although the item's size of 7 counts digits. Seven digits
  // and a sign take eight half-bytes, so 4 bytes fill the item and no missing bytes are listed
  // after 07ch.
  lst_static_data(s, 9, 0, 4, 1, v);
  EXPECT_EQ(lst_static_text(s), "p\tdb 012h,034h,056h,07ch\r\n");
}

TEST_F(StaticListing, AddressConstantsNameTheirTarget) {
  backend_options.target = 3; // no decoration of the data name
  SymDeclaration d;
  d.number = 12;
  d.name = "target";
  d.name_length = 6;
  d.storage_class = 4;
  d.data_type = 5;
  d.size = 4;
  IlSymbol *target = sym_declare(d);
  ASSERT_EQ(sym_of_number(12), target);
  IlSymbol *s = item("a", 5, 8);
  // An address constant takes 4 bytes in the item, but its value is described by 8: the first four
  // hold the distance to add, the next four the number of the target symbol. A distance of 4 gives
  // target+04h, and 0 leaves the plus sign out. Only the low byte of the number is stored here,
  // which is enough for a small number such as 12.
  uint8_t value[8] = {4, 0, 0, 0};
  value[4] = static_cast<uint8_t>(target->number);
  lst_static_data(s, 17, 0, 4, 1, value);
  value[0] = 0;
  lst_static_data(s, 17, 4, 4, 1, value);
  EXPECT_EQ(lst_static_text(s), "a\tdd offset FLAT:target+04h\r\n\tdd offset FLAT:target\r\n");
  EXPECT_TRUE(target->storage_attributes & 0x10000000);
}

// Writes the items of one segment into a listing stream and answers the text.
std::string listed(const std::vector<IlSymbol *> &items, uint32_t *end = nullptr) {
  std::string dir = cgtest::temp_dir() + "/static_listing";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/u.asm";
  lst_open_secondary(path.c_str());
  lst_select_writers();
  // The second argument is the index of the last item, not a count. The list must therefore hold
  // at least one item, because size() - 1 wraps around for an empty one.
  uint32_t e = lst_static_items(items, items.size() - 1, 0, 0, true);
  if (end != nullptr)
    *end = e;
  // The file is read only after this call; the other tests that write a listing file keep the same
  // order.
  lst_append_temp_secondary();
  return read_file(path);
}

TEST_F(StaticListing, ItemsOfASegmentWithAlignmentAndMissingBytes) {
  IlSymbol *first = item("first", 5, 4, 4);
  first->offset = 0;
  uint8_t v[4] = {9, 0, 0, 0};
  lst_static_data(first, 5, 0, 4, 1, v);
  IlSymbol *packed = item("packed", 9, 7); // 7 digits: 4 bytes, none given
  packed->offset = 4;
  IlSymbol *later = item("later", 5, 4, 4); // after a gap
  later->offset = 12;
  IlSymbol *shared = item("shared", 5, 4, 4);
  shared->flags |= SYM_COMMUNAL;
  uint32_t end = 0;
  EXPECT_EQ(listed({first, packed, later, shared}, &end), "\talign 4\r\n"
                                                          "first\tdd 09h\r\n"
                                                          "packed\tdb 4 DUP (00H)\r\n"
                                                          "\talign 4\r\n"
                                                          "later\tdb 4 DUP (00H)\r\n"
                                                          "\talign 4\r\n"
                                                          "comm\tshared:dword\r\n");
  // The end is that of `later`: offset 12 plus 4 bytes. The communal item is listed as a `comm`
  // line and takes no room in the segment, otherwise the end would be 20.
  EXPECT_EQ(end, 16u);
}

TEST_F(StaticListing, RegistryKeepsPublicsExternalsAndSegments) {
  IlSymbol *pub = sym_create("pub", 3, 5, 4, 4);
  pub->segment = 4;
  IlSymbol *common = sym_create("common", 6, 5, 4, 4);
  common->segment = 3;
  common->flags |= SYM_COMMUNAL;
  IlSymbol *ext = sym_create("ext", 3, 5, 4, 6);
  IlSymbol *proc = sym_create("proc", 4, 14, 0, 11);
  // `pub` is recorded twice and must still appear once in each list. `common` has the same storage
  // class as `pub`, but its communal flag keeps it out of the publics while it still belongs to a
  // segment. The two external symbols enter no segment.
  for (IlSymbol *s : {pub, common, ext, proc, pub})
    lst_record_static_item(s);
  StaticListRegistry &r = lst_static_registry();
  EXPECT_EQ(r.publics, std::vector<IlSymbol *>{pub});
  EXPECT_EQ(r.external_data, std::vector<IlSymbol *>{ext});
  EXPECT_EQ(r.external_procs, std::vector<IlSymbol *>{proc});
  ASSERT_EQ(r.segments.size(), 2u);
  // Segments stand in the order in which their first item was recorded, so 4 comes before 3; they
  // are not sorted by number.
  EXPECT_EQ(r.segments[0].section, 4);
  EXPECT_EQ(r.segments[0].items, std::vector<IlSymbol *>{pub});
  EXPECT_EQ(r.segments[1].section, 3);
  EXPECT_EQ(r.segments[1].items, std::vector<IlSymbol *>{common});
}

// Items of the constant segment made after the head (while code is made)
// are written later, each once, continuing the segment's offsets.
TEST_F(StaticListing, LaterConstantsAreWrittenOnce) {
  backend_options.target = 3;
  IlSymbol *early = sym_create("early", 5, 5, 4, 7);
  early->segment = 2;
  early->offset = 0;
  early->alignment = 4;
  lst_record_static_item(early);
  std::string dir = cgtest::temp_dir() + "/static_listing";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/later.asm";
  lst_open_secondary(path.c_str());
  lst_select_writers();
  // The head must be written before `later` exists, so that the segment has to be opened a second
  // time for it. The expected text then holds two segment blocks, with `early` in the first one
  // only.
  lst_static_write_segments(); // the head
  EXPECT_FALSE(lst_static_pending());
  IlSymbol *later = sym_create("later", 5, 5, 8, 7);
  later->segment = 2;
  later->offset = 4; // right after early: no align line
  later->alignment = 4;
  lst_record_static_item(later);
  EXPECT_TRUE(lst_static_pending());
  lst_static_write_pending();
  EXPECT_FALSE(lst_static_pending());
  // This call must add neither an item nor an empty segment/ends pair; the comparison of the whole
  // file below would show either.
  lst_static_write_pending(); // nothing more
  lst_append_temp_secondary();
  EXPECT_EQ(read_file(path), "CONST32_RO\tsegment\r\n\talign 4\r\nearly\tdb 4 DUP (00H)\r\n"
                             "CONST32_RO\tends\r\n"
                             "CONST32_RO\tsegment\r\nlater\tdb 8 DUP (00H)\r\n"
                             "CONST32_RO\tends\r\n");
}

// 16-bit segments, opened through the OMF writer.
class Segments16 : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    writer.beginObject(nullptr);
    object_writer = &writer;
    backend_options.object_wanted = true;
  }
  // The writer is a member of the fixture and is destroyed after this method, so the global
  // pointer has to be cleared before it would dangle.
  void TearDown() override {
    object_writer = nullptr;
    cgtest::reset_all();
  }
  // The writer answers a pointer and a length. The string is built from both, so the text needs no
  // terminating zero, and the copy does not depend on the writer's storage afterwards.
  static std::string name_of(int32_t section) {
    uint16_t length = 0;
    const char *text = nullptr;
    object_writer->sectionName(section, &length, &text);
    return std::string(text, length);
  }
  static std::string class_of(int32_t section) {
    uint16_t length = 0;
    const char *text = nullptr;
    object_writer->sectionClassName(section, &length, &text);
    return std::string(text, length);
  }
  OmfWriter writer;
};

TEST_F(Segments16, SegmentsOpenBySizeAndShareOneCounter) {
  backend_files.source_stem = "PAYROLL";
  backend_files.source_stem_length = 7;
  const struct {
    uint8_t kind;
    uint32_t bytes;    // the item's size
    bool place;        // the item is then placed in the segment
    const char *named; // the segment answered
  } rows[] = {
      {SEG16_DATA, 100, true, "SEG16_PAYROLL0"},   // the first item opens one
      {SEG16_CONST, 4, true, "SEG16_PAYROLL1"},    // kinds share the counter
      {SEG16_DATA, 65428, true, "SEG16_PAYROLL0"}, // 100 + 65428 + 8 = 65536
      {SEG16_DATA, 1, true, "SEG16_PAYROLL2"},     // 65528 + 1 + 8 passes it
      {SEG16_BSS, 65535, false, "SEG16_PAYROLL3"}, // a first one whatever its size
  };
  for (const auto &r : rows) {
    // Asking for a segment reserves nothing; the space is taken by alignAndReserve below. The rows
    // therefore depend on one another: the fourth opens a new segment only because the third was
    // really placed. Were the space counted here as well, the first item would count 200 bytes and
    // the third would no longer fit.
    int32_t section = seg16_current(r.kind, r.bytes);
    EXPECT_EQ(name_of(section), r.named) << "kind " << int(r.kind) << " bytes " << r.bytes;
    if (r.place)
      writer.alignAndReserve(section, 1, r.bytes);
  }
  // Into an empty current segment 65528 bytes still fit, 65529 do not.
  int32_t empty = seg16_new(SEG16_BSS);
  EXPECT_EQ(name_of(empty), "SEG16_PAYROLL4");
  EXPECT_EQ(seg16_current(SEG16_BSS, 65528), empty);
  EXPECT_EQ(name_of(seg16_current(SEG16_BSS, 65529)), "SEG16_PAYROLL5");
  ASSERT_EQ(seg16_segments(SEG16_DATA).size(), 2u);
  EXPECT_EQ(class_of(seg16_segments(SEG16_CONST)[0].section), "CONST16");
  EXPECT_EQ(class_of(seg16_segments(SEG16_DATA)[0].section), "DATA16");
  EXPECT_TRUE(seg16_is_segment(empty));
  EXPECT_FALSE(seg16_is_segment(4));
}

TEST_F(Segments16, NamesCountInLowerCaseHexadecimal) {
  backend_files.source_stem.clear();
  backend_files.source_stem_length = 0;
  EXPECT_EQ(name_of(seg16_new(SEG16_BSS)), "SEG16_0");
  EXPECT_EQ(name_of(seg16_new(SEG16_CODE)), "SEG16_1");
  // Two segments exist already, so these eight take the numbers 2 to 9 and the next one is number
  // 10, the first whose hexadecimal form is a letter.
  for (int i = 2; i < 10; ++i)
    seg16_new(SEG16_DATA);
  EXPECT_EQ(name_of(seg16_new(SEG16_DATA)), "SEG16_a");
  EXPECT_EQ(class_of(seg16_segments(SEG16_CODE)[0].section), "CODE");
  EXPECT_EQ(class_of(seg16_segments(SEG16_BSS)[0].section), "BSS16");
}

// 16-bit items and constants are placed in the 16-bit segments of their
// kind and listed there.
TEST_F(Segments16, SixteenBitItemsGoToTheirKindsSegments) {
  backend_options.target = 1;
  backend_options.listing_wanted = true;
  backend_files.source_stem = "U";
  backend_files.source_stem_length = 1;
  // This fixture does not set up the pool and the symbol table, since the other tests here create
  // no symbols. Both are needed before item16 is first called, which happens while the rows are
  // initialized.
  pool_init();
  sym_init();
  auto item16 = [](const char *name, uint8_t cls, uint32_t storage) {
    IlSymbol *s = sym_create(name, static_cast<uint16_t>(std::strlen(name)), 5, 4, cls);
    s->attributes |= 0x01000000;
    s->storage_attributes |= storage;
    s->alignment = 4;
    return s;
  };
  const struct {
    IlSymbol *item;
    bool has_value, zero;
    const char *cls; // class of the segment the item lands in
    bool communal;
  } rows[] = {
      {item16("d", 4, 0), true, false, "DATA16", false},
      {item16("c", 7, 0x04000000), true, false, "CONST16", false},
      {item16("z", 7, 0), true, true, "BSS16", false},
      {item16("m", 4, 0), false, false, "BSS16", true}, // no value: communal there
      {item16("n", 5, 0), false, false, "DATA16", true},
  };
  for (const auto &r : rows) {
    // The rows fix the choice of segment. A nonzero value goes to the data segment, or to the
    // constant segment if storage attribute 0x04000000 is set, and a zero value goes to BSS16.
    // Without a value the item becomes communal, in BSS16 for class 4 and in DATA16 for class 5.
    int16_t segment = static_item_place(r.item, r.has_value, r.zero);
    EXPECT_TRUE(seg16_is_segment(segment)) << r.item->name;
    EXPECT_EQ(class_of(segment), r.cls) << r.item->name;
    EXPECT_EQ((r.item->flags & SYM_COMMUNAL) != 0, r.communal) << r.item->name;
  }
  uint8_t text[4] = {'a', 'b', 0, 0};
  IlSymbol *constant = sym_define_static_item(1, 92, 1, 4, 1, text);
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(class_of(constant->segment), "CONST16");
  EXPECT_EQ(constant->segment, rows[1].item->segment) << "the current CONST16 segment";
  // Five items and one constant need just one segment per kind, because their few bytes stay far
  // below the size limit.
  EXPECT_EQ(seg16_segments(SEG16_DATA).size() + seg16_segments(SEG16_CONST).size() +
                seg16_segments(SEG16_BSS).size(),
            3u);
  // The items are listed in their segments, by the segments' names.
  std::string dir = cgtest::temp_dir() + "/static_listing";
  std::filesystem::create_directories(dir);
  std::string path = dir + "/s16.asm";
  lst_open_secondary(path.c_str());
  lst_select_writers();
  lst_static_write_segments();
  lst_append_temp_secondary();
  std::string listing = read_file(path);
  std::string const16 = name_of(constant->segment);
  // `c` was placed as having a value, but no bytes were ever given for it, so it is listed as 4
  // missing bytes. The test does not record the items itself; that they are listed shows that
  // placing them is enough.
  EXPECT_NE(listing.find(const16 + "\tsegment\r\n\talign 4\r\nc\tdb 4 DUP (00H)\r\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("\tdb \"ab\",0h,0h\r\n" + const16 + "\tends\r\n"), std::string::npos)
      << listing;
  // The teardown of this fixture does not reset the listing, so the one test here that writes a
  // listing does it itself.
  lst_reset();
}

} // namespace
