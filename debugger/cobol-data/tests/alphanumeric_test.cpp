// Alphanumeric comparisons: space padding, start positions, collating sequence,
// long texts.
#include "operands.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace cobtest;

namespace {

// Resets the test run time on both sides of each test, since one test installs a collating table
// that the others must not depend on.
class AlphanumericTest : public ::testing::Test {
protected:
  void SetUp() override { qtrTestReset(); }
  void TearDown() override { qtrTestReset(); }
};

struct Expect {
  int32_t eq, lt, gt;
};

// Runs the second operand under both alphanumeric codes and wants the same three answers, so the
// JUST code must not change a comparison. The return codes have to be 0 as well, which tells a
// false answer from a refused call.
void expectAnswers(const Operand &a, const Operand &b, Expect e) {
  for (uint16_t code : {COBT_ALPHANUMERIC, COBT_ALPHANUMERIC_JUST}) {
    const Answers r = compare(a, withCode(b, code));
    EXPECT_EQ(r.rcEq, 0);
    EXPECT_EQ(r.rcLt, 0);
    EXPECT_EQ(r.rcGt, 0);
    EXPECT_EQ(r.eq, e.eq) << "code " << code;
    EXPECT_EQ(r.lt, e.lt) << "code " << code;
    EXPECT_EQ(r.gt, e.gt) << "code " << code;
  }
}

TEST_F(AlphanumericTest, Table) {
  struct Case {
    const char *what;
    Operand a, b;
    Expect e;
  };
  // The numbers after a text are its start, counted from 1, and its length: "XXAB" with 3, 2 is
  // "AB". The shorter side is compared as if padded with blanks, so "AB" against "AB" plus 0x1F is
  // greater, 0x20 being above 0x1F. Bytes compare unsigned; as signed characters 0xFF would be -1
  // and fall below 0x7F.
  const Case cases[] = {
      {"padded equal", text("ABC"), text("ABC  "), {1, 0, 0}},
      {"padded equal, reversed", text("ABC  "), text("ABC"), {1, 0, 0}},
      {"shorter is less", text("ABC"), text("ABCD"), {0, 1, 0}},
      {"longer is greater", text("ABCD"), text("ABC"), {0, 0, 1}},
      {"both empty", text(""), text(""), {1, 0, 0}},
      {"empty against blanks", text(""), text("    "), {1, 0, 0}},
      {"blanks against empty", text("   "), text(""), {1, 0, 0}},
      {"negative length is empty", text("XYZ", 1, -5), text("  "), {1, 0, 0}},
      {"start 3 length 2", text("AB"), text("XXAB", 3, 2), {1, 0, 0}},
      {"start 3 length 2, differs", text("AC"), text("XXAB", 3, 2), {0, 0, 1}},
      {"first with start", text("--Q", 3, 1), text("Q"), {1, 0, 0}},
      {"byte below space in the tail", text("AB"), text("AB\x1f"), {0, 0, 1}},
      {"high bytes", text("\xff"), text("\x7f"), {0, 0, 1}},
      {"first byte decides", text("B"), text("AZZZ"), {0, 0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    expectAnswers(c.a, c.b, c.e);
  }
}

TEST_F(AlphanumericTest, CollatingTableThatWeighsTwoBytesAlike) {
  std::array<unsigned char, 256> table{};
  // Starts from the identity table, so only the two weights changed below differ from plain byte
  // order.
  for (unsigned i = 0; i < 256; ++i)
    table[i] = static_cast<unsigned char>(i);
  table['b'] = 'B'; // b orders as B
  table['z'] = 0;   // z first of all
  qtrTestSetCollatingTable(table.data());
  // All three answers are 0: the bytes differ, so the texts are not equal, yet b and B weigh the
  // same, so neither orders first.
  expectAnswers(text("AbC"), text("ABC"), {0, 0, 0});
  expectAnswers(text("z"), text("A"), {0, 1, 0});
  // The equal comparison is by bytes, not by weights.
  expectAnswers(text("z"), text("\0", 1, 1), {0, 0, 0});
}

TEST_F(AlphanumericTest, LongTextsAndLengthsFarApart) {
  const std::string base(5000, 'K');
  // The texts differ in byte 5000 only, so a comparison that stops early would call them equal.
  std::string differsAtEnd = base;
  differsAtEnd.back() = 'L';
  expectAnswers(text(base), text(base), {1, 0, 0});
  expectAnswers(text(base), text(differsAtEnd), {0, 1, 0});
  // 10 bytes against 5000: blanks after the common part are equal, anything
  // else orders.
  expectAnswers(text("ABCDEFGHIJ"), text("ABCDEFGHIJ" + std::string(4990, ' ')), {1, 0, 0});
  std::string tailX = "ABCDEFGHIJ" + std::string(4990, ' ');
  // Offset 4000 lies far behind the 10 common bytes, so X is weighed against a padding blank and
  // makes the long text the greater one.
  tailX[4000] = 'X';
  expectAnswers(text("ABCDEFGHIJ"), text(tailX), {0, 1, 0});
  expectAnswers(text(tailX), text("ABCDEFGHIJ"), {0, 0, 1});
  // Lengths read exactly: the bytes beyond the descriptor's length do not
  // count.
  expectAnswers(text(std::string(3000, ' ') + "Z", 1, 3000), text(""), {1, 0, 0});
}

} // namespace
