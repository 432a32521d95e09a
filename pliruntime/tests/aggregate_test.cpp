// STRING over arrays and structures, SUM and PROD of integer arrays, BOOL
// reductions and subscript stepping.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

PLI_DESCRIPTOR chars(uint32_t n, uint8_t form = PLI_FORM_CHAR, uint8_t flags = 0) {
  return stringDesc(form, n, flags);
}

PLI_DESCRIPTOR bitsAt(uint32_t n, uint8_t offset, uint8_t form = PLI_FORM_BIT) {
  PLI_DESCRIPTOR d = stringDesc(form, n);
  d.str.bit_offset = offset;
  return d;
}

std::string text(const Bytes &b, size_t from, size_t n) {
  return std::string(reinterpret_cast<const char *>(b.data()) + from, n);
}

TEST(StringOfArray, CharacterJoinAndCut) {
  std::string a = "ab cde";
  Bytes d = arrayDesc({{2, 3}}, chars(3));
  char out[8] = {};
  EXPECT_EQ(ORXPANCA(a.data(), d.data(), out, 4), 4);
  EXPECT_STREQ(out, "ab c");
  EXPECT_EQ(ORXPANCA(a.data(), d.data(), out, 8), 6);
  EXPECT_STREQ(out, "ab cde");
  // The pseudovariable, with and without the element descriptor.
  for (uint8_t described : {1, 0}) {
    std::string cut(9, '#');
    Bytes d3 = arrayDesc({{3, 3}}, chars(3), described);
    EXPECT_EQ(ORXPANCC(cut.data(), d3.data(), "abcdefg", 7, ' '), 0);
    EXPECT_EQ(cut, "abcdefg  ");
    EXPECT_EQ(ORXPANCC(cut.data(), d3.data(), "abcdefghijk", 11, ' '), 2);
    EXPECT_EQ(cut, "abcdefghi");
    EXPECT_EQ(ORXPANCC(cut.data(), d3.data(), "", 0, '*'), 0);
    EXPECT_EQ(cut, "*********");
  }
}

TEST(StringOfArray, TwoDimensionsInRowMajorOrder) {
  // Stored column by column: element (i, j) at (i - 1) + 2 (j - 1).
  std::string a = "adbecf";
  Bytes d = arrayDesc({{2, 1}, {3, 2}}, chars(1));
  char out[7] = {};
  EXPECT_EQ(ORXPANCA(a.data(), d.data(), out, 6), 6);
  EXPECT_STREQ(out, "abcdef");
  std::string cut(6, '#');
  EXPECT_EQ(ORXPANCC(cut.data(), d.data(), "123456", 6, ' '), 0);
  EXPECT_EQ(cut, "142536");
  Bytes empty = arrayDesc({{2, 1}, {0, 2}}, chars(1));
  EXPECT_EQ(ORXPANCA(a.data(), empty.data(), out, 6), 0);
}

TEST(StringOfArray, VaryingElements) {
  // Two CHARACTER(4) VARYING elements of 6 bytes each, one with the
  // big-endian prefix.
  for (uint8_t flags : {uint8_t{0}, uint8_t{PLI_STR_BIG_ENDIAN_PREFIX}}) {
    Bytes a(12, '#');
    Bytes d = arrayDesc({{2, 6}}, chars(4, PLI_FORM_CHAR_VARYING, flags));
    EXPECT_EQ(ORXPANCC(a.data(), d.data(), "abcdef", 6, ' '), 0);
    bool big = flags != 0;
    EXPECT_EQ(a[big ? 1 : 0], 4);
    EXPECT_EQ(a[big ? 0 : 1], 0);
    EXPECT_EQ(text(a, 2, 4), "abcd");
    EXPECT_EQ(a[big ? 7 : 6], 2);
    EXPECT_EQ(text(a, 8, 2), "ef");
    char out[9] = {};
    EXPECT_EQ(ORXPANCA(a.data(), d.data(), out, 8), 6);
    EXPECT_STREQ(out, "abcdef");
    EXPECT_EQ(ORXPANCC(a.data(), d.data(), "", 0, ' '), 0);
    EXPECT_EQ(a[0] | a[1] | a[6] | a[7], 0);
  }
  // VARYINGZ: CHARACTER(3) in 4 bytes.
  Bytes z(8, '#');
  Bytes dz = arrayDesc({{2, 4}}, chars(3, PLI_FORM_CHAR_VARYINGZ));
  EXPECT_EQ(ORXPANCC(z.data(), dz.data(), "abcd", 4, ' '), 0);
  EXPECT_EQ(z, (Bytes{'a', 'b', 'c', 0, 'd', 0, '#', '#'}));
  char out[8] = {};
  EXPECT_EQ(ORXPANCA(z.data(), dz.data(), out, 7), 4);
  EXPECT_STREQ(out, "abcd");
}

TEST(StringOfArray, Graphic) {
  // GRAPHIC(2) elements; the pad is one double-byte blank.
  Bytes a(8, 0xEE);
  Bytes d = arrayDesc({{2, 4}}, chars(2, PLI_FORM_GRAPHIC));
  const uint8_t source[] = {0x82, 0x60, 0x82, 0x61, 0x82, 0x62};
  EXPECT_EQ(ORXPANGC(a.data(), d.data(), source, 3, 0x8140), 0);
  EXPECT_EQ(hex(a), "82 60 82 61 82 62 81 40");
  uint8_t out[8] = {};
  EXPECT_EQ(ORXPANGA(a.data(), d.data(), out, 3), 3);
  EXPECT_EQ(hex(out, 6), "82 60 82 61 82 62");
  // GRAPHIC VARYINGZ(2) in 6 bytes: the terminator is a zero unit.
  Bytes z(12, 0xEE);
  Bytes dz = arrayDesc({{2, 6}}, chars(2, PLI_FORM_GRAPHIC_VARYINGZ));
  EXPECT_EQ(ORXPANGC(z.data(), dz.data(), source, 3, 0x8140), 0);
  EXPECT_EQ(hex(z), "82 60 82 61 00 00 82 62 00 00 EE EE");
  EXPECT_EQ(ORXPANGA(z.data(), dz.data(), out, 4), 3);
}

// Bits as '0'/'1' text.
std::string bitText(const uint8_t *p, int64_t from, int64_t n) {
  std::string s;
  for (int64_t i = from; i < from + n; ++i)
    s += ((p[i >> 3] >> (7 - (i & 7))) & 1) ? '1' : '0';
  return s;
}

TEST(StringOfArray, BitArrays) {
  // Aligned: BIT(3) elements one per byte; the target starts at bit 5.
  Bytes a = {0xC0, 0x60}; // '110'B, '011'B
  Bytes d = arrayDesc({{2, 1}}, bitsAt(3, 0));
  Bytes out(2, 0xFF);
  EXPECT_EQ(ORXPANBA(a.data(), d.data(), out.data(), 5, 6), 6);
  EXPECT_EQ(bitText(out.data(), 0, 16), "1111111001111111");
  EXPECT_EQ(ORXPANBA(a.data(), d.data(), out.data(), 0, 4), 4);
  EXPECT_EQ(bitText(out.data(), 0, 5), "11001");
  // The pseudovariable fills a short element with zero bits.
  Bytes cut = {0xFF, 0xFF};
  const uint8_t source[] = {0xA0}; // '1010'B
  EXPECT_EQ(ORXPANBC(cut.data(), d.data(), source, 4, 0), 0);
  EXPECT_EQ(bitText(cut.data(), 0, 16), "1011111100011111");
  // Aligned BIT VARYING(8) elements receive a prefix of the count.
  Bytes v(6, 0xFF);
  Bytes dv = arrayDesc({{2, 3}}, bitsAt(8, 0, PLI_FORM_BIT_VARYING));
  const uint8_t ten[] = {0xAB, 0xC0};
  EXPECT_EQ(ORXPANBC(v.data(), dv.data(), ten, 10, 0), 0);
  EXPECT_EQ(hex(v), "08 00 AB 02 00 FF"); // a VARYING element keeps the bits after its length
  EXPECT_EQ(ORXPANBA(v.data(), dv.data(), out.data(), 0, 16), 10);
  EXPECT_EQ(bitText(out.data(), 0, 10), "1010101111");
}

// Unaligned BIT arrays against a model on '0'/'1' text: elements of L bits
// with a stride of S bits from a bit offset; target and source at any offset.
TEST(StringOfArray, SeededUnalignedBitsAgainstModel) {
  unsigned seed = testSeed(6650);
  std::mt19937 rng(seed);
  for (int round = 0; round < 2000; ++round) {
    int count = 1 + static_cast<int>(rng() % 5), length = 1 + static_cast<int>(rng() % 12);
    int stride = length + static_cast<int>(rng() % 4), offset = static_cast<int>(rng() % 8);
    int at = static_cast<int>(rng() % 8);
    int limit = static_cast<int>(rng() % (count * length + 4));
    Bytes storage(16);
    for (auto &b : storage)
      b = static_cast<uint8_t>(rng());
    Bytes before = storage;
    Bytes d = arrayDesc({{count, stride}},
                        bitsAt(static_cast<uint32_t>(length), static_cast<uint8_t>(offset)));
    std::string joined;
    for (int k = 0; k < count; ++k)
      joined += bitText(storage.data(), offset + k * stride, length);
    joined.resize(std::min<size_t>(joined.size(), static_cast<size_t>(limit)));
    Bytes out(16);
    for (auto &b : out)
      b = static_cast<uint8_t>(rng());
    Bytes out_before = out;
    int32_t n = ORXPANBE(storage.data(), d.data(), out.data(), at, limit);
    ASSERT_EQ(n, static_cast<int32_t>(joined.size())) << "seed " << seed;
    ASSERT_EQ(bitText(out.data(), at, n), joined) << "seed " << seed;
    ASSERT_EQ(bitText(out.data(), 0, at), bitText(out_before.data(), 0, at)) << "seed " << seed;
    ASSERT_EQ(bitText(out.data(), at + n, 40), bitText(out_before.data(), at + n, 40))
        << "seed " << seed;
    // Cut the random source bits back into the elements.
    std::string source = bitText(out_before.data(), at, limit);
    std::string model = bitText(storage.data(), 0, 128);
    int used = 0;
    for (int k = 0; k < count; ++k) {
      int take = std::min(length, limit - used);
      std::string piece = source.substr(static_cast<size_t>(used), static_cast<size_t>(take));
      piece.resize(static_cast<size_t>(length), '0');
      model.replace(static_cast<size_t>(offset + k * stride), static_cast<size_t>(length), piece);
      used += take;
    }
    int32_t left = ORXPANBF(storage.data(), d.data(), out_before.data(), limit, at);
    ASSERT_EQ(left, limit - used) << "seed " << seed;
    ASSERT_EQ(bitText(storage.data(), 0, 128), model) << "seed " << seed;
  }
}

// A structure's level list and member map, built member by member.
struct Layout {
  Bytes levels, map;
  void entry(uint8_t level, uint8_t byte1, uint8_t length, uint8_t flags, int32_t offset) {
    levels.insert(levels.end(), {level, byte1, length, flags});
    uint8_t o[4];
    std::memcpy(o, &offset, 4);
    map.insert(map.end(), o, o + 4);
  }
  void scalar(uint8_t level, int32_t offset, uint8_t length) { entry(level, 0, length, 0, offset); }
  void described(uint8_t level, int32_t offset, const PLI_DESCRIPTOR &d) {
    entry(level, 0, 0, 0x08, offset);
    const auto *p = reinterpret_cast<const uint8_t *>(&d);
    map.insert(map.end(), p, p + 8);
  }
  void array(uint8_t level, int32_t offset, Bytes descriptor, uint8_t flags, uint8_t byte1 = 1) {
    entry(level, byte1, 0, flags, offset);
    descriptor[0] = 3;
    map.insert(map.end(), descriptor.begin(), descriptor.end());
  }
  // The entry that ends the list; it has no record.
  void end() { levels.insert(levels.end(), {1, 0, 0, 0x80}); }
  const void *memberMap() const { return map.data() + 4; }
};

// ab | VARYING(5) "cde" | 3 x CHARACTER(1) | 2 x (CHARACTER(1), CHARACTER(1)) |
// a substructure of CHARACTER(2) | CHARACTER(1).
Layout mixedStructure() {
  Layout s;
  s.scalar(2, 0, 2);
  s.described(2, 2, chars(5, PLI_FORM_CHAR_VARYING));
  s.array(2, 9, arrayDesc({{3, 1}}, chars(1)), 0x40);
  s.array(2, 12, arrayDesc({{2, 2}}, chars(1)), 0x60);
  s.scalar(3, 12, 1);
  s.scalar(3, 13, 1);
  s.entry(2, 0, 0, 0x20, 16);
  s.scalar(3, 16, 2);
  s.scalar(2, 18, 1);
  s.end();
  return s;
}

TEST(StringOfStructure, CharacterJoinAndCut) {
  Layout s = mixedStructure();
  Bytes data = {'a', 'b', 3,   0,   'c', 'd', 'e', '#', '#', 'f',
                'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o'};
  char out[20] = {};
  EXPECT_EQ(ORXPANCB(data.data(), s.memberMap(), s.levels.data(), out, 19), 15);
  EXPECT_STREQ(out, "abcdefghijklmno");
  char shorter[11] = {};
  EXPECT_EQ(ORXPANCB(data.data(), s.memberMap(), s.levels.data(), shorter, 10), 10);
  EXPECT_STREQ(shorter, "abcdefghij");
  EXPECT_EQ(ORXPANCD(data.data(), s.memberMap(), s.levels.data(), "ABCDEFGHIJKLMNOPQRST", 20, '.'),
            3);
  EXPECT_EQ(text(data, 0, 19), std::string("AB\x05\0CDEFGHIJKLMNOPQ", 19));
  EXPECT_EQ(ORXPANCD(data.data(), s.memberMap(), s.levels.data(), "ABCDEF", 6, '.'), 0);
  EXPECT_EQ(text(data, 0, 19), std::string("AB\x04\0CDEFG..........", 19));
}

TEST(StringOfStructure, TheEndEntryStopsTheWalk) {
  // An array of two structures of two CHARACTER(1) ends the list; the entry
  // after the end is never read as a member.
  Layout s;
  s.array(2, 0, arrayDesc({{2, 2}}, chars(1)), 0x60);
  s.scalar(3, 0, 1);
  s.scalar(3, 1, 1);
  s.end();
  s.scalar(2, 0, 4);
  std::string data = "abcd";
  char out[9] = {};
  EXPECT_EQ(ORXPANCB(data.data(), s.memberMap(), s.levels.data(), out, 8), 4);
  EXPECT_STREQ(out, "abcd");
  EXPECT_EQ(ORXPANCD(data.data(), s.memberMap(), s.levels.data(), "wxyz!", 5, ' '), 1);
  EXPECT_EQ(data, "wxyz");
}

TEST(StringOfStructure, BitMembersPickTheArrayEntry) {
  // BIT(3) at bit 2 of byte 0; two BIT(2) unaligned (stride 2 bits) at byte 1;
  // two aligned BIT(4) one per byte at byte 2.
  Layout s;
  s.described(2, 0, bitsAt(3, 2));
  s.array(2, 1, arrayDesc({{2, 2}}, bitsAt(2, 0)), 0x40, 0);
  s.array(2, 2, arrayDesc({{2, 1}}, bitsAt(4, 0)), 0x40, 1);
  s.end();
  Bytes data = {0x28, 0xB0, 0x90, 0x60}; // 101, 10 11, 1001 0110
  Bytes out(3, 0);
  EXPECT_EQ(ORXPANBB(data.data(), s.memberMap(), s.levels.data(), out.data(), 1, 20), 15);
  EXPECT_EQ(bitText(out.data(), 1, 15), "101101110010110");
  const uint8_t ones[] = {0xFF, 0xFF};
  EXPECT_EQ(ORXPANBD(data.data(), s.memberMap(), s.levels.data(), ones, 9, 0), 0);
  EXPECT_EQ(hex(data), "38 F0 C0 00");
}

TEST(ArraySums, WrapAndStride) {
  const int16_t halves[] = {-1, 2, 3};
  EXPECT_EQ(ORXPAI2S(halves, 3, 2), 4);
  EXPECT_EQ(ORXPAI2S(halves, 2, 4), 2);
  const int8_t bytes[] = {-128, -1, 5};
  EXPECT_EQ(ORXPAI1S(bytes, 3, 1), -124);
  EXPECT_EQ(ORXPAI1P(bytes, 2, 1), 128);
  const int32_t words[] = {65536, 65536, 7};
  EXPECT_EQ(ORXPAI4P(words, 2, 4), 0);
  EXPECT_EQ(ORXPAI4P(words + 1, 2, 4), 458752);
  const int32_t big[] = {INT32_MAX, 1};
  EXPECT_EQ(ORXPAI4S(big, 2, 4), INT32_MIN);
  EXPECT_EQ(ORXPAI4S(words, 0, 4), 0);
  EXPECT_EQ(ORXPAI4P(words, 0, 4), 1);
  const int16_t with_zero[] = {3, 0, -2};
  EXPECT_EQ(ORXPAI2P(with_zero, 3, 2), 0);
  EXPECT_EQ(ORXPAI2P(with_zero + 2, 1, 2), -2);
}

TEST(ArrayReductions, BoolOverElements) {
  Bytes a = {0xC0, 0x60}; // '110'B, '011'B one per byte
  Bytes d = arrayDesc({{2, 1}}, bitsAt(3, 0));
  const uint8_t op_and = 0x10, op_or = 0x70, op_xor = 0x60;
  Bytes in_bits = arrayDesc({{2, 8}}, bitsAt(3, 0));
  const uint8_t contiguous = 0;
  struct Case {
    const uint8_t *op;
    const char *bits;
  } cases[] = {{&op_and, "010"}, {&op_or, "111"}, {&op_xor, "101"}};
  for (const Case &c : cases) {
    Bytes out = {0xFF};
    PLI_DESCRIPTOR t = bitsAt(3, 0);
    ORXPAAHA(a.data(), d.data(), c.op, out.data(), &t, &contiguous);
    EXPECT_EQ(bitText(out.data(), 0, 3), c.bits);
    Bytes at4 = {0x00};
    PLI_DESCRIPTOR t4 = bitsAt(3, 4);
    // Elements of 3 bits are addressed by bits: the same array, 8 bits apart.
    ORXPAAHB(a.data(), in_bits.data(), c.op, 0, at4.data(), &t4, &contiguous);
    EXPECT_EQ(bitText(at4.data(), 0, 8), std::string("0000") + c.bits + "0");
  }
  // A 2 x 2 array taken from a 2 x 3 one: not contiguous.
  Bytes grid = {0x80, 0x40, 0x00, 0x20, 0x10, 0x00}; // one bit set in each used element
  Bytes g = arrayDesc({{2, 3}, {2, 1}}, bitsAt(4, 0));
  const uint8_t walk = 1;
  Bytes out = {0};
  PLI_DESCRIPTOR t = bitsAt(4, 0);
  ORXPAAHA(grid.data(), g.data(), &op_or, out.data(), &t, &walk);
  EXPECT_EQ(bitText(out.data(), 0, 4), "1111");
  // Unaligned elements of 3 bits, 3 bits apart from bit 1: 110 011 100.
  Bytes packed = {0x67, 0x00};
  Bytes u = arrayDesc({{3, 3}}, bitsAt(3, 1));
  ORXPAAHB(packed.data(), u.data(), &op_or, 0, out.data(), &t, &contiguous);
  EXPECT_EQ(bitText(out.data(), 0, 4), "1110");
  // No bits: the target's length becomes 0.
  Bytes none = arrayDesc({{2, 1}}, bitsAt(0, 0));
  PLI_DESCRIPTOR t0 = bitsAt(4, 0, PLI_FORM_BIT_VARYING);
  ORXPAAHA(a.data(), none.data(), &op_or, out.data(), &t0, &contiguous);
  EXPECT_EQ(t0.str.length, 0u);
}

TEST(SubscriptStep, RowMajor) {
  Bytes d = arrayDesc({{2, 20}, {3, 4}}, chars(4));
  int32_t subscripts[2] = {1, 3}, offset = 0;
  ORXPAIDA(d.data(), subscripts, &offset);
  EXPECT_EQ(subscripts[0], 2);
  EXPECT_EQ(subscripts[1], 1);
  EXPECT_EQ(offset, 20 - 2 * 4);
  subscripts[0] = 1;
  subscripts[1] = 1;
  ORXPAIDA(d.data(), subscripts, &offset);
  EXPECT_EQ(subscripts[1], 2);
  EXPECT_EQ(offset, 4);
  // Stepping through every element visits them in the order of the walk.
  Bytes t = arrayDesc({{2, 1}, {3, 2}}, chars(1));
  int32_t sub[2] = {1, 1};
  int32_t at = 0;
  std::string order = "a";
  const char *stored = "adbecf";
  for (int k = 1; k < 6; ++k) {
    ORXPAIDA(t.data(), sub, &offset);
    at += offset;
    order += stored[at];
  }
  EXPECT_EQ(order, "abcdef");
}

} // namespace
