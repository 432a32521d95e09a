#include "assert_capture.hpp"
#include "cul/unsigned_bits.hpp"

#include <istring.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string hex(const Unsigned_Bits &v) { return v.to_hex_string().str(); }

TEST(Unsigned_Bits, NarrowArithmeticAndOrdering) {
  Assert_Capture capture;
  struct Case {
    uint32_t a, b;
    bool le, ge;
    uint32_t sum, difference;
  } cases[] = {
      {5, 5, true, true, 10, 0},
      {0xFFFFFFFF, 1, false, true, 0, 0xFFFFFFFE},
      {0xFFFFFFFF, 2, false, true, 1, 0xFFFFFFFD},
      {0, 1, true, false, 1, 0xFFFFFFFF},
      {0x80000000, 0x7FFFFFFF, false, true, 0xFFFFFFFF, 1},
  };
  for (const Case &c : cases) {
    Unsigned_Bits a(c.a), b(c.b);
    EXPECT_EQ(a <= b, c.le) << c.a << " <= " << c.b;
    EXPECT_EQ(a >= b, c.ge) << c.a << " >= " << c.b;
    EXPECT_EQ((a + b).low_word(), c.sum);
    EXPECT_EQ((a - b).low_word(), c.difference);
    Unsigned_Bits acc(c.a);
    acc += b;
    EXPECT_EQ(acc.low_word(), c.sum);
    acc = Unsigned_Bits(c.a);
    acc -= b;
    EXPECT_EQ(acc.low_word(), c.difference);
  }
  EXPECT_TRUE(Assert_Capture::reports().empty());
}

TEST(Unsigned_Bits, WideValuesFromBytes) {
  const uint8_t ff[] = {0xFF, 0xFF};
  Unsigned_Bits twelve(ff, 12);
  EXPECT_TRUE(twelve.is_wide());
  EXPECT_EQ(twelve.width(), 12u);
  EXPECT_EQ(twelve.byte_count(), 2u);
  auto *bytes = static_cast<const uint8_t *>(twelve.resolved());
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x0F);
  EXPECT_EQ(hex(twelve), "0FFF");

  Unsigned_Bits sixteen(uint16_t(0x1234));
  EXPECT_TRUE(sixteen.is_wide());
  EXPECT_EQ(sixteen.width(), 16u);
  EXPECT_EQ(sixteen.low_word(), 0x1234u);
  EXPECT_EQ(hex(sixteen), "1234");

  const uint8_t word[] = {0x1A, 0, 0, 0};
  Unsigned_Bits narrow(word, 32);
  EXPECT_FALSE(narrow.is_wide());
  EXPECT_EQ(hex(narrow), "0000001A");
  EXPECT_EQ(hex(Unsigned_Bits(26u)), "0000001A");

  const uint8_t three[] = {0x01, 0x02, 0xFF};
  Unsigned_Bits seventeen(three, 17);
  EXPECT_EQ(hex(seventeen), "010201");
  EXPECT_EQ(seventeen.low_word(), 0x010201u);
}

TEST(Unsigned_Bits, Equality) {
  const uint8_t b1234[] = {0x34, 0x12};
  Unsigned_Bits narrow(0x1234u);
  Unsigned_Bits w16(b1234, 16);
  Unsigned_Bits w12(b1234, 12);
  const uint8_t b0234[] = {0x34, 0x02};
  Unsigned_Bits w12b(b0234, 12);
  EXPECT_FALSE(narrow == w16);
  EXPECT_FALSE(w16 == narrow);
  EXPECT_FALSE(w16 == w12);
  EXPECT_TRUE(w12 == w12b); // the cleared high bits make them equal
  EXPECT_TRUE(w16 == Unsigned_Bits(uint16_t(0x1234)));
  EXPECT_TRUE(narrow == Unsigned_Bits(0x1234u));
  Unsigned_Bits copy(w16);
  EXPECT_TRUE(copy == w16);
  EXPECT_NE(copy.resolved(), w16.resolved());
  Unsigned_Bits assigned;
  assigned = w12;
  EXPECT_TRUE(assigned == w12);
  assigned = narrow;
  EXPECT_FALSE(assigned.is_wide());
  EXPECT_EQ(assigned.width(), 32u);
}

TEST(Unsigned_Bits, MaskNarrowAndWide) {
  Unsigned_Bits w(uint16_t(0x1234));
  w &= 0xFF;
  EXPECT_EQ(w.low_word(), 0x0034u);
  EXPECT_EQ(w.width(), 16u);
  const uint8_t six[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  Unsigned_Bits w48(six, 48);
  w48 &= 0x00FF00FF;
  EXPECT_EQ(hex(w48), "665500330011");
  Unsigned_Bits n(0xABCDEF01u);
  n &= 0xFFFF0000;
  EXPECT_EQ(n.low_word(), 0xABCD0000u);
}

TEST(Unsigned_Bits, WideOperationsReportAndLeaveValue) {
  Assert_Capture capture;
  Unsigned_Bits wide(uint16_t(0x10));
  Unsigned_Bits narrow(5u);
  Unsigned_Bits target = wide;
  target += narrow;
  EXPECT_TRUE(target == wide);
  target -= narrow;
  EXPECT_TRUE(target == wide);
  Unsigned_Bits n2 = narrow;
  n2 += wide;
  EXPECT_EQ(n2.low_word(), 5u);
  EXPECT_FALSE(wide <= narrow);
  EXPECT_FALSE(wide >= narrow);
  IString text("untouched");
  wide.print(text);
  EXPECT_EQ(text, IString("untouched"));
  EXPECT_EQ(Assert_Capture::reports(),
            (std::vector<std::string>{"Unsigned_Bits::+= not yet supported for odd sizes",
                                      "Unsigned_Bits::-= not yet supported for odd sizes",
                                      "Unsigned_Bits::+= not yet supported for odd sizes",
                                      "Unsigned_Bits::< not yet supported for odd sizes",
                                      "Unsigned_Bits::> not yet supported for odd sizes",
                                      "Unsigned_Bits::print not yet supported"}));
  Assert_Capture::reports().clear();
  EXPECT_FALSE(narrow <= wide);
  EXPECT_FALSE(narrow >= wide);
  EXPECT_TRUE(Assert_Capture::reports().empty());
}

TEST(Unsigned_Bits, PrintNarrow) {
  IString text;
  Unsigned_Bits(4294967295u).print(text);
  EXPECT_EQ(text, IString("4294967295"));
  Unsigned_Bits(0u).print(text);
  EXPECT_EQ(text, IString("0"));
}

TEST(Unsigned_Bits, LongDoubleIgnoresPadding) {
  long double one;
  std::memset(&one, 0xA5, sizeof one); // garbage in the 6 padding bytes
  long double value = 1.0L;
  std::memcpy(&one, &value, 10);
  Unsigned_Bits v(one);
  EXPECT_EQ(v.width(), 128u);
  EXPECT_EQ(hex(v), "0000000000003FFF8000000000000000");
  EXPECT_EQ(v.as_long_double(), 1.0L);
  Unsigned_Bits minus(-2.5L);
  EXPECT_EQ(minus.as_long_double(), -2.5L);
}

TEST(Unsigned_Bits, DoubleConversionsKeepBits) {
  Unsigned_Bits d(1.5);
  EXPECT_EQ(d.width(), 64u);
  EXPECT_EQ(hex(d), "3FF8000000000000");
  EXPECT_EQ(d.as_double(), 1.5);
  Unsigned_Bits narrow(1u);
  double expected;
  uint64_t one = 1;
  std::memcpy(&expected, &one, 8);
  EXPECT_EQ(narrow.as_double(), expected); // the bits, not the number 1
  EXPECT_NE(narrow.as_double(), 1.0);
  Unsigned_Bits w16(uint16_t(0x3FF0));
  uint64_t bits = 0x3FF0;
  std::memcpy(&expected, &bits, 8);
  EXPECT_EQ(w16.as_double(), expected);
}

TEST(Unsigned_Bits, ZeroAndAddress) {
  EXPECT_TRUE(Unsigned_Bits().is_zero());
  EXPECT_FALSE(Unsigned_Bits(1u).is_zero());
  const uint8_t z[] = {0, 0, 0};
  EXPECT_TRUE(Unsigned_Bits(z, 24).is_zero());
  const uint8_t nz[] = {0, 0, 1};
  EXPECT_FALSE(Unsigned_Bits(nz, 24).is_zero());
  EXPECT_EQ(Unsigned_Bits(0x401000u).as_address(), 0x401000u);
}

} // namespace
