// Derived attributes of arithmetic operands and results.
#include "pli_test_support.h"

#include <gtest/gtest.h>

using namespace plitest;

namespace {

// Checks the attributes derived for infix results, for two operands brought to a common form, and
// for an operand taken as float. The fixture runs ORXPZDDI before each test, and results are
// compared through the leading descriptor bytes, which hold type, flags, precision and scale.
class DerivedAttributes : public ::testing::Test {
protected:
  void SetUp() override { ORXPZDDI(31, 63, 33, 64); }
};

std::string head(const PLI_DESCRIPTOR &d) { return hex(d.bytes, 4); }

TEST_F(DerivedAttributes, ResultsOfInfixOperations) {
  PLI_DESCRIPTOR a = fixedDec(5, 2), b = fixedDec(7, 0), r{};
  ORXPZDDR(&r, &a, 1, &b);
  // Addition keeps the larger integer part and scale plus a carry digit: 1 + max(3, 7) + 2 = 10.
  EXPECT_EQ(head(r), head(fixedDec(10, 2)));
  ORXPZDDR(&r, &a, 3, &b);
  EXPECT_EQ(head(r), head(fixedDec(13, 2)));
  ORXPZDDR(&r, &a, 4, &b);
  // A decimal quotient fills 31 digits; its scale is what the integer part leaves, 31 - (3 + 0) =
  // 28.
  EXPECT_EQ(head(r), head(fixedDec(31, 28)));
  PLI_DESCRIPTOR x = fixedBin(15), y = fixedBin(31);
  ORXPZDDR(&r, &x, 4, &y);
  // The binary quotient has the dividend's precision 15, not the divisor's 31.
  EXPECT_EQ(head(r), head(fixedBin(15)));
  PLI_DESCRIPTOR f6{}, f16{};
  f6.arith = {PLI_TYPE_FLOAT, PLI_FLAG_DECIMAL, 6, 0x80};
  f16.arith = {PLI_TYPE_FLOAT, PLI_FLAG_DECIMAL | PLI_FLAG_LONG, 16, 0x80};
  r = {};
  ORXPZDDR(&r, &f6, 1, &f16);
  EXPECT_EQ(hex(r.bytes, 3), hex(f16.bytes, 3));
  // Complex operands give a complex result.
  PLI_DESCRIPTOR c = fixedDec(5, 2, PLI_FLAG_COMPLEX);
  ORXPZDDR(&r, &c, 1, &b);
  EXPECT_EQ(r.arith.flags, PLI_FLAG_DECIMAL | PLI_FLAG_COMPLEX);
}

TEST_F(DerivedAttributes, CommonAttributesOfTwoOperands) {
  PLI_DESCRIPTOR ta{}, tb{};
  PLI_DESCRIPTOR b31 = fixedBin(31), d5 = fixedDec(5), d16 = fixedDec(16);
  ORXPZDDC(&ta, &tb, &b31, &d5);
  EXPECT_EQ(head(ta), head(b31));
  // Five decimal digits become 18 bits, while the operand that is already binary stays unchanged.
  EXPECT_EQ(head(tb), head(fixedBin(18)));
  ORXPZDDC(&ta, &tb, &d16, &b31); // swapped: the binary one is low
  EXPECT_EQ(head(ta), head(fixedBin(54)));
  EXPECT_EQ(head(tb), head(b31));
  // A scaled binary operand turns the common base to decimal: (15,3) becomes (7,3).
  PLI_DESCRIPTOR b153 = fixedBin(15, 3);
  ORXPZDDC(&ta, &tb, &b153, &d5);
  EXPECT_EQ(head(ta), head(fixedDec(7, 3)));
  EXPECT_EQ(head(tb), head(d5));
  // Unknown low type: ERROR 235.
  ResumeAll resume;
  PLI_CONDITION_RECORD *rec = ORXPERNG();
  rec->code = 0;
  PLI_DESCRIPTOR odd{};
  odd.arith = {3, 0, 5, 0x80};
  ORXPZDDC(&ta, &tb, &odd, &odd);
  EXPECT_EQ(rec->code, PLI_ERROR);
  EXPECT_EQ(rec->group, 235);
}

TEST_F(DerivedAttributes, FloatAttributesOfAnOperand) {
  PLI_DESCRIPTOR r{};
  PLI_DESCRIPTOR d72 = fixedDec(7, 2), b15 = fixedBin(15);
  ORXPZDDF(&r, &d72);
  EXPECT_EQ(head(r), "02 06 07 80");
  ORXPZDDF(&r, &b15);
  EXPECT_EQ(head(r), "02 00 0F 80");
  PLI_DESCRIPTOR bit = stringDesc(PLI_FORM_BIT, 8);
  bit.arith.type = 9;
  ORXPZDDF(&r, &bit);
  // The bit string's length of 8 does not carry over; the precision is 31 (1F).
  EXPECT_EQ(head(r), "02 02 1F 80");
}

} // namespace
