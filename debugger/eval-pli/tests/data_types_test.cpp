// Type sizes, keywords, string kinds, picture texts and the derivation of
// arithmetic attributes.
#include "data_types.hpp"
#include "result_types.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace plieval;

PLI_DESCRIPTOR type(uint8_t code, uint8_t flags = 0, uint8_t precision = 0, int scale = 0) {
  return arithType(code, flags, precision, scale);
}

// The length of a string or area travels in this second descriptor. Numbers take their size from
// the precision, so their rows leave the length at 0.
PLI_DESCRIPTOR extentOf(uint32_t length) {
  PLI_DESCRIPTOR e{};
  e.str.cls = 2;
  e.str.length = length;
  return e;
}

// The scale is stored with 128 added, so that a negative one fits an unsigned byte. The order is
// type, flags, precision, scale, and the expected texts below rely on it.
std::string show(const PLI_DESCRIPTOR &d) {
  return std::to_string(d.arith.type) + "," + std::to_string(d.arith.flags) + "," +
         std::to_string(d.arith.precision) + "," + std::to_string(int(d.arith.scale) - 128);
}

TEST(DataTypes, StorageSizes) {
  // A signed number needs a bit for its sign, so precision 16 takes four bytes where the unsigned
  // one fits in two. Five packed digits and a sign fill three bytes. VARYING adds a two-byte
  // length and f_varyingz one byte, so nine varying bits take 2 + 2 = 4. The flag f_complex
  // doubles a number but takes an entry from 8 bytes down to 4.
  const struct {
    PLI_DESCRIPTOR type;
    uint32_t length;
    uint32_t size;
  } cases[] = {
      {type(t_fixed_bin, 0, 7), 0, 1},
      {type(t_fixed_bin, 0, 15), 0, 2},
      {type(t_fixed_bin, 0, 16), 0, 4},
      {type(t_fixed_bin, f_unsigned, 8), 0, 1},
      {type(t_fixed_bin, f_unsigned, 16), 0, 2},
      {type(t_fixed_bin, f_unsigned, 17), 0, 4},
      {type(t_fixed_dec, 0, 5, 2), 0, 3},
      {type(t_fixed_dec, f_complex, 5), 0, 6},
      {type(t_float, 0, 6), 0, 4},
      {type(t_float, f_long, 16), 0, 8},
      {type(t_float, f_long | f_extended | f_complex, 18), 0, 32},
      {type(t_char), 10, 10},
      {type(t_char_varying), 10, 12},
      {type(t_char_varying, f_varyingz), 10, 11},
      {type(t_bit_varying), 9, 4},
      {type(t_graphic), 3, 6},
      {type(t_graphic_varying), 3, 8},
      {type(t_entry, f_complex), 0, 4},
      {type(t_entry), 0, 8},
      {type(t_label), 0, 12},
      {type(t_pointer), 0, 4},
      {type(t_area), 100, 116},
      {type(t_control), 0, 8},
      {type(39), 0, 4},
  };
  for (const auto &c : cases) {
    const PLI_DESCRIPTOR extent = extentOf(c.length);
    EXPECT_EQ(TYPE_STORAGE_SIZE(&c.type, &extent), c.size) << show(c.type);
  }
  PLI_DESCRIPTOR extended = type(t_float, f_long | f_extended | f_complex, 18);
  EXPECT_EQ(ELEMENT_SIZE(&extended), 16u); // the imaginary part starts at byte 16
}

TEST(DataTypes, Keywords) {
  const struct {
    uint8_t code;
    const char *keyword;
  } cases[] = {{0, "FIXED BIN"},  {1, "FIXED DEC"}, {2, "FLOAT"},    {5, "PICTURE"},
               {10, "CHARACTER"}, {11, "BIT"},      {15, "GRAPHIC"}, {37, "POINTER"},
               {39, "FORMAT"},    {44, "FORMAT"},   {48, "LABEL"},   {50, "FILE"}};
  for (const auto &c : cases) {
    uint8_t out[16];
    const PLI_DESCRIPTOR t = type(c.code);
    TYPE_KEYWORD(&t, out);
    // The keyword comes back with a two-byte length, low byte first, and the text behind it, so
    // the string is built from that length and not from a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out + 2), out[0] | out[1] << 8), c.keyword);
  }
}

TEST(DataTypes, StringKinds) {
  const PLI_DESCRIPTOR bin = type(t_fixed_bin, 0, 15), bit = type(t_bit), graphic = type(t_graphic),
                       chr = type(t_char), binary_float = type(t_float, 0, 21),
                       decimal_float = type(t_float, f_decimal, 6);
  // The last argument decides whether a binary number counts as a bit string or as characters. In
  // mixed pairs the graphic or character operand wins over the bit one.
  EXPECT_EQ(CONCAT_RESULT_KIND(&bin, &bit, true), t_bit);
  EXPECT_EQ(CONCAT_RESULT_KIND(&bin, &bit, false), t_char);
  EXPECT_EQ(CONCAT_RESULT_KIND(&bit, &graphic, true), t_graphic);
  EXPECT_EQ(CONCAT_RESULT_KIND(&chr, &bit, true), t_char);
  EXPECT_EQ(STRING_KIND(&binary_float, true), t_bit);
  EXPECT_EQ(STRING_KIND(&decimal_float, true), t_char);
  EXPECT_EQ(STRING_KIND(&binary_float, false), t_char);
}

TEST(DataTypes, PictureTexts) {
  // 9 9 V 9 9, then CR; an insertion of "AB"; Z and $.
  const uint8_t codes[] = {0, 0, 33 * 4, 0, 0, 0x24, 0x94, 2, 'A', 'B', 2 * 4, 21 * 4};
  char out[32];
  // The returned length bounds the text. The byte 2 comes out as "<", and the A and B behind it
  // are copied unchanged.
  const size_t n = NUMERIC_PICTURE_TEXT(out, codes, sizeof codes);
  EXPECT_EQ(std::string(out, n), "99V99CR<ABZ$");
  // The two picture kinds have separate codes: 0 is 9 in a numeric picture but A in a character
  // one.
  const uint8_t chars[] = {0, 4, 8};
  EXPECT_EQ(std::string(out, CHAR_PICTURE_TEXT(out, chars, 3)), "A9X");
  const uint8_t graphic[] = {0x41, 0, 0x42, 0, 0, 0, 0x43, 0};
  // The count is in two-byte characters and ends at the first pair that is all zero. The single
  // zero byte in 0x41, 0 does not end it, and the character after the zero pair is not counted.
  EXPECT_EQ(GRAPHIC_Z_LENGTH(graphic, 4), 2u);
}

TEST(ResultTypes, DigitTables) {
  // The bits are mostly the digits times 3.32, rounded up: 5 gives 17. Two rows differ: 16 gives
  // 53 instead of 54, and 39 is held at the limit of 127.
  const struct {
    uint8_t p, bits;
  } d2b[] = {{1, 4}, {5, 17}, {15, 50}, {16, 53}, {17, 57}, {31, 103}, {38, 127}, {39, 127}};
  for (const auto &c : d2b)
    EXPECT_EQ(decimalToBinaryDigits(c.p), c.bits) << int(c.p);
  const struct {
    uint8_t p, digits;
  } b2d[] = {{1, 1}, {4, 2}, {15, 5}, {31, 10}, {53, 16}, {63, 19}};
  for (const auto &c : b2d)
    EXPECT_EQ(binaryToDecimalDigits(c.p), c.digits) << int(c.p);
}

class Derivation : public ::testing::Test {
protected:
  // The rules are shared by all tests, so a changed limit or binary_rule would otherwise reach the
  // next one.
  void TearDown() override { arithmeticRules() = ArithmeticRules{}; }
  // Runs both steps in their required order: ORXQDEDC first brings the operands to a common base,
  // then RESULT_TYPE derives the result from those converted types. The returned text shows all
  // three.
  std::string derive(PLI_DESCRIPTOR a, PLI_DESCRIPTOR b, int op) {
    PLI_DESCRIPTOR ta{}, tb{}, r{};
    ORXQDEDC(&ta, &tb, &a, &b);
    RESULT_TYPE(&r, &ta, op, &tb);
    return show(ta) + " " + show(tb) + " -> " + show(r);
  }
};

TEST_F(Derivation, EdgeTable) {
  const PLI_DESCRIPTOR dec52 = type(t_fixed_dec, f_decimal, 5, 2);
  // An addition needs one digit more than its larger operand, here 32, but the precision stops at
  // 31.
  EXPECT_EQ(derive(type(t_fixed_bin, 0, 15), type(t_fixed_bin, f_long, 31), 1),
            "0,0,15,0 0,2,31,0 -> 0,2,31,0");
  // A product has 5 + 7 + 1 = 13 digits and the sum of the scales, 2 + 1 = 3.
  EXPECT_EQ(derive(dec52, type(t_fixed_dec, f_decimal, 7, 1), 3), "1,4,5,2 1,4,7,1 -> 1,4,13,3");
  // A quotient takes the full limit as its precision, and what the integer part leaves becomes the
  // scale: 31 - 5 + 2 = 28. With the limit at 15 below, it is 15 - 5 + 2 = 12.
  EXPECT_EQ(derive(dec52, type(t_fixed_dec, f_decimal, 3, 0), 4), "1,4,5,2 1,4,3,0 -> 1,4,31,28");
  arithmeticRules().fixed_decimal_limit = 15;
  EXPECT_EQ(derive(dec52, type(t_fixed_dec, f_decimal, 3, 0), 4), "1,4,5,2 1,4,3,0 -> 1,4,15,12");
  arithmeticRules() = ArithmeticRules{};
  EXPECT_EQ(derive(type(t_fixed_bin, 0, 15), type(t_fixed_bin, 0, 7), 4),
            "0,0,15,0 0,0,7,0 -> 0,2,31,16");
  arithmeticRules().binary_rule = false;
  EXPECT_EQ(derive(type(t_fixed_bin, 0, 15), type(t_fixed_bin, 0, 7), 4),
            "0,0,15,0 0,0,7,0 -> 0,0,15,0");
  // With binary_rule off, a scaled binary operand makes both decimal. The sum then has 9 integer
  // digits, 3 decimal places and one for the carry, 13 in all.
  EXPECT_EQ(derive(type(t_fixed_bin, f_long, 31, 3), type(t_fixed_bin, 0, 7), 1),
            "1,4,12,3 1,4,3,0 -> 1,4,13,3");
  arithmeticRules().binary_rule = true;
  EXPECT_EQ(derive(type(t_fixed_bin, f_long, 31, 3), type(t_fixed_bin, 0, 7), 1),
            "0,2,31,3 0,0,7,0 -> 0,2,31,3");
  EXPECT_EQ(derive(type(t_fixed_bin, 0, 15), type(t_float, f_decimal | f_long, 16), 1),
            "2,2,53,0 2,2,53,0 -> 2,2,53,0");
  // Seven decimal digits become 24 bits and one more, so 25; the addition makes 26.
  EXPECT_EQ(derive(type(t_fixed_dec, f_decimal, 7), type(t_fixed_bin, 0, 15), 1),
            "0,2,25,0 0,0,15,0 -> 0,2,26,0");
  EXPECT_EQ(derive(type(t_char), type(t_fixed_dec, f_decimal, 3), 1),
            "1,4,31,0 1,4,3,0 -> 1,4,31,0");
  EXPECT_EQ(derive(type(t_bit), type(t_fixed_bin, 0, 7), 1), "0,2,31,0 0,0,7,0 -> 0,2,31,0");
  // Unsigned and nonnative binary operands are normalised.
  EXPECT_EQ(derive(type(t_fixed_bin, f_unsigned | f_nonnative, 16), type(t_fixed_bin, 0, 7), 2),
            "0,2,16,0 0,0,7,0 -> 0,2,17,0");
}

TEST(ResultTypes, FloatOfMathArgument) {
  // The same descriptor is filled three times, so each call has to set every field shown. The bit
  // argument gives a binary float; the other two results carry the decimal flag 4.
  PLI_DESCRIPTOR r{};
  const PLI_DESCRIPTOR bit = type(t_bit), chr = type(t_char), dec = type(t_fixed_dec, f_decimal, 9);
  FLOAT_TYPE_OF(&r, &bit);
  EXPECT_EQ(show(r), "2,2,31,0");
  FLOAT_TYPE_OF(&r, &chr);
  EXPECT_EQ(show(r), "2,22,18,0");
  FLOAT_TYPE_OF(&r, &dec);
  EXPECT_EQ(show(r), "2,6,9,0");
}

} // namespace
