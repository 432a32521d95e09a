// HLL field encodings read from literal bytes; pefix's writers give the same bytes.
#include "hll/hll_fields.hpp"
#include "pefix_hll.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

// Decodes HLL fields from literal bytes and checks the value, the result code, 0 for success and 1
// for failure, and where the cursor ends up. The level given to HLL_Fields decides widths, byte
// order and which identifier bytes are expected, so the same value can have different bytes from
// row to row. Most tables also run pefix's writers on the decoded value and expect the same bytes
// back, which checks writer and reader against each other. Record owns its bytes and its cursor
// points into them, so a Record has to outlive the cursors taken from it.
struct Record {
  explicit Record(Bytes bytes) : bytes(std::move(bytes)) {}
  HLL_Cursor cursor() const { return {bytes.data(), 0, static_cast<uint32_t>(bytes.size())}; }
  Bytes bytes;
};

TEST(HLL_Fields, SymbolLengths) {
  struct Case {
    uint16_t level;
    Bytes bytes;
    uint32_t length;
    uint32_t after;
  } cases[] = {
      {4, {0x85, 0x10}, 0x0510, 2},          {5, {0x85, 0x10}, 0x0510, 2},
      {6, {0x80, 0x00, 0x01, 0x00}, 256, 4}, {3, {0x80, 0x00, 0x01, 0x00}, 0x80, 1},
      {1, {0x80, 0x00, 0x01, 0x00}, 256, 4}, {6, {0x7F}, 0x7F, 1},
  };
  HLL_String_Pool pool;
  for (const Case &c : cases) {
    // At level 4, 0x85 0x10 has the top bit set, so two bytes are read and 0x05, 0x10 gives
    // 0x0510. At level 6 the bytes 0x80 0x00 0x01 0x00 give 256 from all four, while level 3 reads
    // 0x80 alone as a length of 128.
    HLL_Fields fields(c.level, pool);
    uint32_t position = 0, length = 0;
    ASSERT_EQ(fields.symbol_length(c.bytes.data(), uint32_t(c.bytes.size()), position, length), 0);
    EXPECT_EQ(length, c.length) << c.level;
    EXPECT_EQ(position, c.after);
    if (c.after == c.bytes.size()) {
      EXPECT_EQ(hll::symbol_length(c.level, c.length), c.bytes) << "pefix writes the same";
    }
    uint32_t short_position = 0;
    if (c.after > 1) {
      EXPECT_EQ(fields.symbol_length(c.bytes.data(), c.after - 1, short_position, length), 1)
          << "a prefix cut short does not fit";
    }
  }
}

TEST(HLL_Fields, TypeIndices) {
  struct Case {
    uint16_t level;
    HLL_Index_Form form;
    Bytes bytes;
    uint32_t index;
    bool written; // pefix writes exactly these bytes
  } cases[] = {
      {6, HLL_Index_Form::plain, {0x02, 0x00}, 512, true},
      {6, HLL_Index_Form::symbol, {0x80, 0x00, 0x02, 0x00}, 512, true},
      {3, HLL_Index_Form::plain, {0x83, 0x34, 0x12}, 0x1234, true},
      {4, HLL_Index_Form::plain, {0x34, 0x12}, 0x1234, true},
      {4, HLL_Index_Form::fid, {0x83, 0x34, 0x12}, 0x1234, true},
      {5, HLL_Index_Form::fid, {0x83, 0x78, 0x56, 0x34, 0x12}, 0x12345678, true},
      {5, HLL_Index_Form::plain, {0x78, 0x56, 0x34, 0x12}, 0x12345678, true},
      {5, HLL_Index_Form::symbol, {0x78, 0x56, 0x34, 0x12}, 0x12345678, true},
      {4, HLL_Index_Form::symbol, {0x34, 0x12}, 0x1234, true},
      {2, HLL_Index_Form::plain, {0x02, 0x01}, 0x201, true},
      {2, HLL_Index_Form::fid, {0x83, 0x01, 0x02}, 0x201, true},
  };
  HLL_String_Pool pool;
  for (const Case &c : cases) {
    // Byte order and identifier depend on level and form: at level 2 the plain bytes 0x02 0x01 are
    // read high byte first as 0x201, while the fid form is 0x83 and then 0x01 0x02, low byte
    // first, for the same index.
    HLL_Fields fields(c.level, pool);
    Record record(c.bytes);
    HLL_Cursor cursor = record.cursor();
    uint32_t index = 0;
    EXPECT_EQ(fields.type_index(cursor, c.form, index), 0) << c.level;
    EXPECT_EQ(index, c.index) << c.level;
    EXPECT_EQ(cursor.position, cursor.end);
    // Level 6 can write an index in two or four bytes, so the writer has to be told which one the
    // row uses; 512 appears in both sizes.
    bool long_form = c.bytes.size() == 4 && c.level >= 6;
    // The cast by number needs both enums to give their forms the same values.
    EXPECT_EQ(hll::type_index(c.level, hll::Index_Form(int(c.form)), c.index, long_form), c.bytes);
  }
  // A level-3 plain index without its identifier, and one cut short.
  HLL_Fields level3(3, pool);
  for (Bytes bytes : {Bytes{0x84, 0x34, 0x12}, Bytes{0x83, 0x34}}) {
    Record record(bytes);
    HLL_Cursor cursor = record.cursor();
    // Starting from 7 shows that a failed read sets the index to 0 instead of leaving it.
    uint32_t index = 7;
    EXPECT_EQ(level3.type_index(cursor, HLL_Index_Form::plain, index), 1);
    EXPECT_EQ(cursor.position, cursor.end + 1);
    EXPECT_EQ(index, 0u);
  }
}

TEST(HLL_Fields, Numbers) {
  struct Case {
    Bytes bytes;
    int result;
    uint32_t value;
    uint32_t non_negative;
    uint32_t after; // cursor position; size + 1 for an overrun
  } cases[] = {
      {{0x8A, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0xFFFFFFFF, 0, 5},
      {{0x86, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0xFFFFFFFF, 1, 5},
      {{0x88, 0x80}, 0, 0xFFFFFF80, 0, 2},
      {{0x89, 0x00, 0x80}, 0, 0xFFFF8000, 0, 3},
      {{0x89, 0xFF, 0x7F}, 0, 0x7FFF, 1, 3},
      {{0x85, 0x34, 0x12}, 0, 0x1234, 1, 3},
      {{0x8B, 0xFE}, 0, 0xFE, 1, 2},
      {{0x87, 0x00, 0x00}, 1, 0, 1, 4},
      {{0x84, 0x00}, 1, 0, 1, 3},
      {{0x85}, 1, 0, 1, 2},
      {{0x86, 0x01, 0x02}, 1, 0, 1, 4},
      {{}, 1, 0, 1, 0},
  };
  HLL_String_Pool pool;
  HLL_Fields fields(4, pool);
  for (const Case &c : cases) {
    Record record(c.bytes);
    HLL_Cursor cursor = record.cursor();
    HLL_Number number;
    number.value = 99;
    // Signed forms are widened with their sign: 0x88 0x80 gives 0xFFFFFF80 and non_negative 0,
    // while 0x8B 0xFE stays 0xFE. The 0x8A and 0x86 rows give the same 32 bits and differ only in
    // non_negative.
    EXPECT_EQ(fields.number(cursor, number), c.result) << int(c.bytes.empty() ? 0 : c.bytes[0]);
    EXPECT_EQ(number.value, c.value);
    EXPECT_EQ(number.non_negative, c.non_negative);
    // A failed number ends at size + 1, but empty input leaves the cursor at 0 because there was
    // nothing to read.
    EXPECT_EQ(cursor.position, c.after);
    if (c.result == 0) {
      EXPECT_EQ(hll::number(c.bytes[0], c.value), c.bytes);
    }
  }
}

TEST(HLL_Fields, Names) {
  struct Case {
    uint16_t level;
    uint8_t form;
    Bytes bytes;
    int result;
    const char *text; // null: no name
    uint32_t after;
  } cases[] = {
      {4, 0, {0x82, 0x02, 'a', 'b'}, 0, "ab", 4},
      {4, 0, {0x02, 'a', 'b'}, 1, nullptr, 4},
      {3, 1, {0x00}, 1, nullptr, 1},
      {4, 2, {0x80, 0x02, 'x', 'y'}, 0, "xy", 4},
      {4, 5, {0x80, 0x02, 'x', 'y'}, 0, "xy", 4},
      {2, 5, {0x82, 0x01, 'q'}, 0, "q", 3},
      {2, 6, {0x80, 0x01, 'q'}, 0, "q", 3},
      {4, 4, {0x01, 'q'}, 0, "q", 2},
      {4, 1, {0x05, 'a', 'b'}, 1, nullptr, 4},
      {6, 1, {0x02, 0xC3, 0xA9}, 0, "\xE9", 3},
      {6, 0, {0x80, 0x00, 0x00, 0x01, 'z'}, 0, "z", 5},
      {6, 1, {0x02, 0xC3, 0x28}, 1, "\xC3\x28", 3},
      {6, 1, {0x02, 0xC4, 0x80}, 1, "\xC4\x80", 3},
      {5, 1, {0x02, 0xC3, 0xA9}, 0, "\xC3\xA9", 3},
  };
  HLL_String_Pool pool;
  for (const Case &c : cases) {
    // At level 6 the text is converted from UTF-8 to one byte per character: 0xC3 0xA9 becomes
    // 0xE9. A broken sequence, 0xC3 0x28, or a character above 0xFF, 0xC4 0x80, gives result 1 but
    // still returns the raw bytes. Level 5 leaves the bytes as they are.
    HLL_Fields fields(c.level, pool);
    Record record(c.bytes);
    HLL_Cursor cursor = record.cursor();
    const char *text = "stale";
    EXPECT_EQ(fields.name(cursor, c.form, text), c.result) << c.level << " " << int(c.form);
    if (c.text == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(cursor.position, c.after);
    // pefix writes the short form of a length that fits it.
    if (c.text != nullptr && c.after == c.bytes.size() && c.level != 6 && c.bytes[0] != 0x80) {
      EXPECT_EQ(hll::name(c.level, c.form, c.text), c.bytes) << "pefix writes the same";
    }
  }
  // The writer does not convert: it stores the bytes of a level-6 name as given, even the broken
  // sequence.
  EXPECT_EQ(hll::name(6, 1, "\xC3\xA9"), (Bytes{0x02, 0xC3, 0xA9}));
  EXPECT_EQ(hll::name(6, 1, "\xC3\x28"), (Bytes{0x02, 0xC3, 0x28}));
}

// An absent field leaves the cursor; a field that runs past puts it one past the end.
TEST(HLL_Fields, AbsentAndOverrun) {
  HLL_String_Pool pool;
  HLL_Fields fields(4, pool);
  Record record(Bytes{1, 2, 3});
  HLL_Cursor cursor = record.cursor();
  uint32_t value = 5;
  cursor.position = 3;
  EXPECT_EQ(fields.u32(cursor, value), 1);
  EXPECT_EQ(cursor.position, 3u) << "absent";
  EXPECT_EQ(value, 0u);
  const char *text = "x";
  EXPECT_EQ(fields.name(cursor, 1, text), 1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(cursor.position, 3u);
  cursor.position = 1;
  EXPECT_EQ(fields.u32(cursor, value), 1);
  EXPECT_EQ(cursor.position, 4u) << "overrun";
  uint16_t half;
  EXPECT_EQ(fields.u16(cursor, half), 1);
  EXPECT_EQ(cursor.position, 4u) << "stays past the end";
  cursor.position = 0;
  EXPECT_EQ(fields.u16(cursor, half), 0);
  EXPECT_EQ(half, 0x0201);
  EXPECT_EQ(fields.skip(cursor, 2), 1);
  EXPECT_EQ(cursor.position, 4u);
}

TEST(HLL_Fields, TypeHeaders) {
  struct Case {
    uint16_t level;
    Bytes bytes;
    uint32_t length;
    uint32_t after;
  } cases[] = {
      {2, {0xAA, 0x05, 0x00}, 5, 3},
      {4, {0x05, 0x00}, 5, 2},
      {6, {0x00, 0x05}, 5, 2},
      {6, {0x80, 0x00, 0x01, 0x00}, 256, 4},
  };
  HLL_String_Pool pool;
  for (const Case &c : cases) {
    HLL_Fields fields(c.level, pool);
    uint32_t position = 0, length = 0;
    // At level 2 one byte comes before the length, so three are used; at level 4 the length is low
    // byte first, 0x05 0x00, and at level 6 high byte first, 0x00 0x05.
    ASSERT_EQ(fields.type_header(c.bytes.data(), uint32_t(c.bytes.size()), position, length), 0);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(position, c.after);
    // The length counts two bytes ahead of the body, so a length of 5 needs a body of 3.
    Bytes body(c.length - 2, 0);
    Bytes written = hll::type_record(c.level, 0, 0, body);
    if (c.length < 0x80 || c.level != 6) {
      EXPECT_TRUE(std::equal(c.bytes.begin() + (c.level <= 2 ? 1 : 0), c.bytes.end(),
                             written.begin() + (c.level <= 2 ? 1 : 0)));
    }
  }
}

} // namespace
