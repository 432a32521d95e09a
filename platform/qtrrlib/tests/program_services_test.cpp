// Program start and end, the run unit, messages, moves and the collating
// comparison.
#include "qtrrlib.h"
#include "qtrrlib_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// Levels, forced values, injected failures and captured messages live in the service library,
// outside the fixture, so they are reset before and after each test. The program blocks start as
// zeros because GoogleTest builds a new fixture for each test.
class ProgramServices : public ::testing::Test {
protected:
  void SetUp() override { qtrTestReset(); }
  void TearDown() override { qtrTestReset(); }
  CobProgramBlock outer{};
  CobProgramBlock inner{};
};

// Levels are counted per program block, while the run-unit mark goes only to the program that
// starts the run unit. So inner has level 1 but no mark as long as outer is active.
TEST_F(ProgramServices, LevelWordsAndTheRunUnitMark) {
  _qtrPgmInit(&outer);
  EXPECT_EQ(outer.level, 1);
  EXPECT_NE(outer.flags & QTR_FLAG_RUN_UNIT, 0u);
  _qtrPgmInit(&inner);
  EXPECT_EQ(inner.level, 1);
  EXPECT_EQ(inner.flags & QTR_FLAG_RUN_UNIT, 0u);
  _qtrPgmInit(&outer); // nested activation of the same program
  EXPECT_EQ(outer.level, 2);
  _qtrPgmTerm(&outer);
  EXPECT_EQ(outer.level, 1);
  _qtrPgmTerm(&inner);
  _qtrPgmTerm(&outer);
  EXPECT_EQ(outer.level, 0);
  EXPECT_EQ(inner.level, 0);
  // The inner program starts the next run unit itself.
  _qtrPgmInit(&inner);
  // The last _qtrPgmTerm of outer brought both levels to 0 and ended the run unit, so the next
  // program to start gets the mark.
  EXPECT_NE(inner.flags & QTR_FLAG_RUN_UNIT, 0u);
  _qtrPgmTerm(&inner);
  QtrTestCounts c{};
  qtrTestCounts(&c);
  // Nested activations count too: outer twice and inner twice, each with its own end.
  EXPECT_EQ(c.init, 4);
  EXPECT_EQ(c.term, 4);
}

TEST_F(ProgramServices, ForcedLevelAndMarkLastOneCall) {
  // Both settings act on the next _qtrPgmInit only. The second activation below shows the normal
  // level 1 and the mark again.
  qtrTestForceLevelNext(2);
  qtrTestClearRunUnitMarkNext();
  _qtrPgmInit(&outer);
  EXPECT_EQ(outer.level, 2);
  EXPECT_EQ(outer.flags & QTR_FLAG_RUN_UNIT, 0u);
  _qtrPgmTerm(&outer);
  // Ending from the forced level 2 leads to 0, not to 1, so the forced value leaves no activation
  // behind.
  EXPECT_EQ(outer.level, 0);
  _qtrPgmInit(&outer);
  EXPECT_EQ(outer.level, 1);
  EXPECT_NE(outer.flags & QTR_FLAG_RUN_UNIT, 0u);
  _qtrPgmTerm(&outer);
}

TEST_F(ProgramServices, FailedCallEndsTheRunUnitAndResetsLevels) {
  _qtrPgmInit(&outer);
  _qtrPgmInit(&inner);
  EXPECT_EQ(_qtrsetjmp(&_qtrJmpCobStart), 0);
  // The failure is set for the second call, so the first still compares normally and returns 0.
  // The second throws QtrRunUnitEnd, which carries the given code in resume.
  qtrTestFailCall("_qtrcCmpACS", 2, 0xABCD0007u);
  EXPECT_EQ(_qtrcCmpACS("A", 1, "A", 1, nullptr), 0);
  try {
    _qtrcCmpACS("A", 1, "A", 1, nullptr);
    FAIL() << "no run-unit end";
  } catch (const QtrRunUnitEnd &end) {
    EXPECT_EQ(end.resume, 0xABCD0007u);
  }
  // Both levels are back at 0 although _qtrPgmTerm was not called for either program; the end of
  // the run unit does this.
  EXPECT_EQ(outer.level, 0);
  EXPECT_EQ(inner.level, 0);
  // The call that failed is counted as well.
  EXPECT_EQ(qtrTestServiceCount("_qtrcCmpACS"), 2);
  // Once only.
  EXPECT_EQ(_qtrcCmpACS("B", 1, "A", 1, nullptr), 1);
}

TEST_F(ProgramServices, MessagesAreCapturedTyped) {
  qtrTestCaptureMessages(1);
  _qtrWriteERRmsg(232, 1, qtrText("STR-HOST"), qtrText("QTRGCOBF"), qtrNumber(145));
  ASSERT_EQ(qtrTestMessageCount(), 1);
  QtrTestMessage m{};
  ASSERT_EQ(qtrTestMessage(0, &m), 1);
  EXPECT_EQ(m.number, 232);
  EXPECT_EQ(m.word, 1);
  EXPECT_STREQ(m.inserts[0].text, "STR-HOST");
  EXPECT_STREQ(m.inserts[1].text, "QTRGCOBF");
  // A number insert keeps its kind and value and is not turned into text, so it is checked as a
  // number.
  EXPECT_EQ(m.inserts[2].kind, QTR_INSERT_NUMBER);
  EXPECT_EQ(m.inserts[2].number, 145);
  // With one message captured, index 1 is past the end and is answered with 0.
  EXPECT_EQ(qtrTestMessage(1, &m), 0);
}

TEST_F(ProgramServices, CollatingSequence) {
  _qtrcCollSeq(&outer);
  ASSERT_NE(outer.collating, nullptr);
  EXPECT_EQ(outer.collating['A'], 'A');
  std::array<unsigned char, 256> table{};
  // The table turns the order round: 'A' (65) maps to 190 and 'B' (66) to 189, so A sorts after B.
  // With a null table the plain byte order applies.
  for (unsigned i = 0; i < 256; ++i)
    table[i] = static_cast<unsigned char>(255 - i);
  qtrTestSetCollatingTable(table.data());
  _qtrcCollSeq(&outer);
  // The block holds the address of the caller's table and not a copy, so the table must live as
  // long as the block is used for comparing.
  EXPECT_EQ(outer.collating, table.data());
  EXPECT_GT(_qtrcCmpACS("A", 1, "B", 1, outer.collating), 0);
  EXPECT_LT(_qtrcCmpACS("A", 1, "B", 1, nullptr), 0);
  // The shorter operand counts as filled up with blanks. "AB" therefore equals "AB   ", and it is
  // greater than "AB\x01" because a blank is above 0x01.
  EXPECT_EQ(_qtrcCmpACS("AB", 2, "AB   ", 5, nullptr), 0);
  EXPECT_LT(_qtrcCmpACS("AB", 2, "AB  C", 5, nullptr), 0);
  EXPECT_GT(_qtrcCmpACS("AB", 2, "AB\x01", 3, nullptr), 0);
  // A negative length counts as empty in a comparison, so "X" is not looked at. The moves below
  // take the magnitude of a negative length instead.
  EXPECT_EQ(_qtrcCmpACS("X", -4, "", 0, nullptr), 0);
}

TEST_F(ProgramServices, Moves) {
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  _qtrcMoveVarLenOverlap(buffer, 6, "ABC", -3);
  EXPECT_EQ(std::string(buffer, 8), "ABC   ##");
  std::memcpy(buffer, "ABCDEFGH", 8);
  // Source and target share four bytes. A plain forward copy would read bytes it has already
  // overwritten and give ABABABAB.
  _qtrcMoveVarLenOverlap(buffer + 2, 6, buffer, 6); // overlap
  EXPECT_EQ(std::string(buffer, 8), "ABABCDEF");
  std::memset(buffer, '#', sizeof buffer);
  _qtrcMoveFigConst(buffer, 5, "\x40\x40", 2);
  EXPECT_EQ(std::string(buffer, 6), "\x40\x40\x40\x40\x40#");
  // The pattern is repeated and cut off where the field ends, here after the first byte of its
  // third copy.
  _qtrcMoveFigConst(buffer, 7, "XYZ", 3);
  EXPECT_EQ(std::string(buffer, 8), "XYZXYZX#");
  std::memset(buffer, '#', sizeof buffer);
  // The length -4 means four bytes, and the rest is filled with 0x40, not with the ASCII blank
  // that the ordinary move uses.
  _qtrcDBCSMoveVarLenOverlap(buffer, 6, "\x42\xC1\x42\xC2", -4);
  EXPECT_EQ(std::string(buffer, 7), "\x42\xC1\x42\xC2\x40\x40#");
}

} // namespace
