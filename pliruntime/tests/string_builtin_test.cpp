// String built-ins: comparison, concatenation, repetition, bit operations,
// BOOL, INDEX and TALLY; tables of cases and seeded cases against a Python
// model over text and over bit strings ('0'/'1' text) at bit offsets 0 to 7.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace plitest;

namespace {

// A bit string as text stored at a bit offset.
struct BitString {
  // Two whole filler bytes follow the last byte that the text occupies.
  Bytes data;
  int offset;
  int bits;
};

// Sets or clears one bit at a time, so the filler survives on both sides of the text and a read
// outside it picks up stray bits. store("0110", 2) turns the first byte from 10100101 into
// 10011001.
BitString store(const std::string &text, int offset, uint8_t filler = 0xA5) {
  BitString b{Bytes((offset + text.size() + 7) / 8 + 2, filler), offset,
              static_cast<int>(text.size())};
  for (size_t i = 0; i < text.size(); ++i) {
    size_t k = offset + i;
    uint8_t mask = static_cast<uint8_t>(0x80 >> (k % 8));
    if (text[i] == '1')
      b.data[k / 8] |= mask;
    else
      b.data[k / 8] &= static_cast<uint8_t>(~mask);
  }
  return b;
}

// Starts at the top bit of p[0] and takes no offset, so a target written at a later bit shows its
// untouched leading bits too.
std::string bits_text(const uint8_t *p, int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += ((p[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

// The length comes from the first draw and runs from 0 to max inclusive, so empty operands occur
// too.
std::string random_bits(std::mt19937 &rng, int max) {
  std::string s(rng() % (max + 1), '0');
  for (char &c : s)
    c = (rng() & 1) ? '1' : '0';
  return s;
}

// The blank in the default alphabet yields strings that end in blanks, which matter because
// comparison pads the shorter operand.
std::string random_text(std::mt19937 &rng, int max, const char *alphabet = "AB ") {
  std::string s(rng() % (max + 1), ' ');
  size_t n = std::strlen(alphabet);
  for (char &c : s)
    c = alphabet[rng() % n];
  return s;
}

TEST(StringBuiltins, ComparisonTable) {
  EXPECT_EQ(ORXPBCCA("AB", 2, "AB  ", 4), 0);
  // The shorter operand is extended with blanks: 0x20 against 0x1F makes it the greater, while
  // against '!' (0x21) it is the smaller.
  EXPECT_EQ(ORXPBCCA("AB", 2, "AB\x1F", 3), 1);
  EXPECT_EQ(ORXPBCCA("AB", 2, "AB!", 3), -1);
  // Bytes compare unsigned; as a signed char 0xE4 would sort below 'z'.
  EXPECT_EQ(ORXPBCCA("\xE4", 1, "z", 1), 1);
  EXPECT_EQ(ORXPBCCE("AB\x40\x40", 4, "AB", 2), 0);
  // Here the padding is the EBCDIC blank 0x40, so the two 0x20 bytes compare lower.
  EXPECT_EQ(ORXPBCCE("AB  ", 4, "AB", 2), -1);
  uint8_t one = 0x80, ten = 0x80, zero = 0x00, zero_one = 0x40;
  // Bit strings are extended with zeros: '1' equals '10', and '0' becomes '00', which is below
  // '01'.
  EXPECT_EQ(ORXPBBCM(&one, 1, 0, &ten, 2, 0), 0);
  EXPECT_EQ(ORXPBBCM(&zero, 1, 0, &zero_one, 2, 0), -1);
  const uint8_t g[] = {0x82, 0x60, 0x81, 0x40, 0x81, 0x40};
  // GRAPHIC pads with the double-byte blank 81 40.
  EXPECT_EQ(ORXPBGCM(g, 1, 0, g, 3, 0), 0);
  // The first two bytes are a length prefix of 2, low byte first; the text starts after them, and
  // 82 61 against 82 60 decides at once.
  Bytes gv = {2, 0, 0x82, 0x61, 0x82, 0x60};
  EXPECT_EQ(ORXPBGCM(gv.data(), 99, 1, g, 1, 0), 1);
}

TEST(StringBuiltins, ConcatenationAndRepetition) {
  BitString a = store("101", 5), b = store("0110", 2);
  Bytes t(4, 0xFF);
  // The seven result bits 1010110 go in from bit 1, so bit 0 and the bits from 8 on must keep
  // their ones.
  ORXPBBCC(a.data.data(), 3, 5, b.data.data(), 4, 2, t.data(), 7, 1);
  EXPECT_EQ(bits_text(t.data(), 16), "1101011011111111");
  Bytes big(4200, 0);
  // 20000 copies of 3 bits would need 60000 bits. The result stops at the whole copies that fit in
  // 32767 bits: 32767 / 3 gives 10922.
  ORXPBBCY(a.data.data(), 3, 5, 20000, big.data(), 0, 0);
  EXPECT_EQ(bits_text(big.data(), 9), "101101101");
  // 10922 copies end at bit 32765; the two bits after them stay zero.
  EXPECT_EQ(bits_text(big.data() + 4095, 8), "10110100");
  Bytes cy(12, '#');
  ORXPBCCY("ab", 2, 0, 3, cy.data(), 0, 1);
  EXPECT_EQ(hex(cy.data(), 2), "06 00");
  EXPECT_EQ(std::string(cy.begin() + 2, cy.begin() + 8), "ababab");
  Bytes gy(4, 0xEE);
  // Copies of an empty string store just the zero length; the bytes after the prefix stay as they
  // were.
  ORXPBGCY("", 0, 0, 50, gy.data(), 0, 1);
  EXPECT_EQ(hex(gy), "00 00 EE EE");
  const uint8_t ga[] = {0x82, 0x60}, gb[] = {0x82, 0x61, 0x82, 0x62};
  Bytes gc(6, 0);
  // The second length is passed as 0, yet two characters come from gb: the target length 3 less
  // the one taken from ga.
  ORXPBGCC(ga, 1, 0, gb, 0, 0, gc.data(), 3);
  EXPECT_EQ(hex(gc), "82 60 82 61 82 62");
  // A character ends the count when both of its bytes are zero; 82 00 and 00 60 each hold one zero
  // byte and still count.
  const uint8_t gz[] = {0x82, 0x00, 0x00, 0x60, 0x00, 0x00};
  EXPECT_EQ(ORXPBGCL(gz), 2);
}

TEST(StringBuiltins, BitOperationTable) {
  uint8_t x = 0xC0, y = 0xA0, out[2] = {0xEE, 0xEE};
  ORXPBBB1(&x, 4, 0, &y, 4, 0, out, 4);
  EXPECT_EQ(out[0], 0x80);
  EXPECT_EQ(out[1], 0xEE);
  uint8_t x2[2] = {0xC0, 0}, y2[2] = {0xA0, 0};
  // The 4-bit operands are extended with zeros to the 12-bit result, which clears the second byte
  // that the 4-bit call left alone.
  ORXPBBB1(x2, 4, 0, y2, 4, 0, out, 12);
  EXPECT_EQ(out[1], 0);
  uint8_t n = 0xA0;
  // The complement covers the whole byte: the five bits after the result become ones, not zeros.
  ORXPBBBC(&n, 3, 0, out, 3);
  EXPECT_EQ(out[0], 0x5F);
  uint8_t bx = 0x30, by = 0x50, bz = 0x60;
  // The last operand is the truth table, indexed by the bit pair: 0110 gives exclusive or, and
  // 0011 with 0101 yields 0110.
  ORXPBBBO(&bx, 4, 0, &by, 4, 0, out, 4, 0, &bz, 4, 0);
  EXPECT_EQ(out[0] & 0xF0, 0x60);
  uint8_t z1 = 0x80;
  // A one-bit table '1' is extended to 1000, so the result is 1 just where both operands are 0.
  ORXPBBBO(&bx, 4, 0, &by, 4, 0, out, 4, 0, &z1, 1, 0);
  EXPECT_EQ(out[0], static_cast<uint8_t>(~(0x30 | 0x50)));
  Bytes last(8, 0);
  last[7] = 0x01;
  // The single one is bit 63, so a length of 63 stops right before it.
  EXPECT_EQ(ORXPBBSO(last.data(), 64, 0), 1);
  EXPECT_EQ(ORXPBBSO(last.data(), 63, 0), 0);
  EXPECT_EQ(ORXPBBSO(last.data(), 0, 0), 0);
  uint8_t at5[2] = {0x05, 0x80};
  uint8_t ones = 0xFF;
  // An AND with ones copies the operand, which straddles two bytes: 101 from the first and 10000
  // from the second make 0xB0.
  ORXPBBB1(at5, 8, 5, &ones, 8, 0, out, 8);
  EXPECT_EQ(out[0], 0xB0);
}

TEST(StringBuiltins, IndexAndTallyTable) {
  EXPECT_EQ(ORXPBCIN("ABCABC", 6, "BC", 2, 1), 2);
  // The search begins at position 3, but the answer still counts from the start of the string.
  EXPECT_EQ(ORXPBCIN("ABCABC", 6, "BC", 2, 3), 5);
  EXPECT_EQ(ORXPBCIN("ABCABC", 6, "BC", 2, 7), 0);
  EXPECT_EQ(ORXPBCIN("ABCABC", 6, "BC", 2, 0), 0);
  EXPECT_EQ(ORXPBCIN("ABCABC", 6, "", 0, 1), 0);
  // Matches may overlap: AA is found at positions 1, 2 and 3.
  EXPECT_EQ(ORXPBCTY("AAAA", 4, "AA", 2), 3);
  // 60 82 occurs only across a character boundary: never a match.
  const uint8_t g[] = {0x82, 0x60, 0x82, 0x61};
  const uint8_t t[] = {0x60, 0x82}, tg[] = {0x82, 0x61};
  EXPECT_EQ(ORXPBGIN(g, 2, t, 1, 1), 0);
  EXPECT_EQ(ORXPBGTY(g, 2, t, 1), 0);
  EXPECT_EQ(ORXPBGIN(g, 2, tg, 1, 1), 2);
  EXPECT_EQ(ORXPBGIN(g, 2, tg, 1, 3), 0);
  uint8_t s = 0x10, one = 0x80;
  EXPECT_EQ(ORXPBBI1(&s, 4, 0, one), 4);
  uint8_t all = 0xFF;
  // The last argument carries the bit to look for in its top bit, here a 0, which eight ones do
  // not contain.
  EXPECT_EQ(ORXPBBI1(&all, 8, 0, 0x00), 0);
  uint8_t s2 = 0x30, t2 = 0x60;
  EXPECT_EQ(ORXPBBIN(&s2, 4, 0, &t2, 3, 0, 1), 2);
}

// Seeded cases through the built-ins; the Python model in oracle/string_cases.py
// gives the expected line of each.
TEST(StringBuiltins, SeededCasesAgainstAModel) {
  unsigned seed = testSeed(6616u);
  std::mt19937 rng(seed);
  std::string input;
  std::vector<std::string> got;
  for (int k = 0; k < 5000; ++k) {
    std::string a = random_text(rng, 12), b = random_text(rng, 4, "AB");
    // Runs from 0 to 14 while the text has at most 12 characters, so starts before and after the
    // string are covered.
    int start = static_cast<int>(rng() % 15);
    const auto la = static_cast<int32_t>(a.size()), lb = static_cast<int32_t>(b.size());
    // Hexadecimal keeps blanks from splitting a field, and the leading x keeps an empty string
    // visible as one.
    input += "C x" + hexText(a) + " x" + hexText(b) + " " + std::to_string(start) + "\n";
    got.push_back(std::to_string(ORXPBCCA(a.data(), la, b.data(), lb)) + " " +
                  std::to_string(ORXPBCIN(a.data(), la, b.data(), lb, start)) + " " +
                  std::to_string(ORXPBCTY(a.data(), la, b.data(), lb)));
  }
  for (int k = 0; k < 5000; ++k) {
    std::string x = random_bits(rng, 40), y = random_bits(rng, 6);
    int xo = static_cast<int>(rng() % 8), yo = static_cast<int>(rng() % 8);
    int start = static_cast<int>(rng() % 10);
    BitString bx = store(x, xo), by = store(y, yo);
    const uint8_t *px = bx.data.data(), *py = by.data.data();
    // The bit offsets are left out of the model's input because the result must not depend on
    // them.
    input += "B b" + x + " b" + y + " " + std::to_string(start) + "\n";
    // AND, OR, XOR and NOT over a result of the longer length.
    int rb = std::max(bx.bits, by.bits);
    // The extra byte keeps the buffer non-empty when both operands have length 0.
    Bytes out((rb + 7) / 8 + 1, 0xEE);
    std::string line = std::to_string(ORXPBBCM(px, bx.bits, xo, py, by.bits, yo));
    for (auto fn : {ORXPBBB1, ORXPBBB7, ORXPBBB6}) {
      fn(px, bx.bits, xo, py, by.bits, yo, out.data(), rb);
      line += " b" + bits_text(out.data(), rb);
    }
    ORXPBBBC(px, bx.bits, xo, out.data(), rb);
    line += " b" + bits_text(out.data(), rb);
    line += " " + std::to_string(ORXPBBSO(px, bx.bits, xo));
    line += " " + std::to_string(ORXPBBIN(px, bx.bits, xo, py, by.bits, yo, start));
    line += " " + std::to_string(ORXPBBI1(px, bx.bits, xo, 0x80));
    got.push_back(line);
  }
  std::vector<std::string> want = runOracle("string_cases.py", input);
  // The comparison below indexes both lists together, so a short answer from the model must stop
  // the test here.
  ASSERT_EQ(want.size(), got.size()) << "seed " << seed;
  int failures = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && ++failures <= 5)
      ADD_FAILURE() << "case " << i << " gives " << got[i] << ", want " << want[i] << ", seed "
                    << seed;
  EXPECT_EQ(failures, 0) << "seed " << seed;
}

} // namespace
