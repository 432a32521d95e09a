// The program frame, seen through the comparison exports and the run time's
// test controls.
#include "host_compare_seam.hpp"
#include "operands.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace cobtest;

namespace {

// Drives the comparison entries to observe what surrounds the comparison itself: start and end
// calls, the recovery point, return codes and the program block. Test controls arm a condition for
// a coming call, such as a failing service or a forced level, and the counters then show which
// steps ran. Counters and captured messages add up over the calls of a test until qtrTestReset()
// clears them. Several tests make a second, ordinary call to show that the armed condition did not
// linger.
class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override { qtrTestReset(); }
};

// Returns the comparison's answer and hands the return code out separately. The answer starts as
// 0x55, which is neither 0 nor 1, so a call that ended before storing a result can be told from
// one that answered.
int32_t equalOf(const Operand &a, const Operand &b, uint16_t *rc = nullptr) {
  int32_t result = 0x55;
  const uint16_t code = QTRGCEQ(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  if (rc)
    *rc = code;
  return result;
}

TEST_F(FrameTest, FirstCallMarksTheProgramInitialisedAndLaterCallsKeepIt) {
  const Operand a = zoned(5);
  const Operand b = zoned(5);
  equalOf(a, b);
  CobProgramBlock *block = qtrTestLastBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->name, "QTRGCEQ");
  EXPECT_EQ(block->nameLength, 7);
  EXPECT_NE(block->state & 0x40000000u, 0u);
  // A copy of the value is needed, because the second call works on the same block and
  // block->state would then be compared with itself.
  const uint32_t state = block->state;
  equalOf(a, b);
  EXPECT_EQ(qtrTestLastBlock(), block);
  EXPECT_EQ(block->state, state);
}

TEST_F(FrameTest, LevelTwoWritesMessage64SetsNoRecoveryPointAndStillAnswers) {
  qtrTestForceLevelNext(2);
  // Starting at 9 makes sure that the 0 checked below was returned by the call.
  uint16_t rc = 9;
  EXPECT_EQ(equalOf(zoned(12), packed(12), &rc), 1);
  EXPECT_EQ(rc, 0);
  const auto all = messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].number, 64);
  EXPECT_EQ(all[0].word, 0);
  ASSERT_EQ(all[0].inserts[0].kind, QTR_INSERT_TEXT);
  ASSERT_EQ(all[0].inserts[1].kind, QTR_INSERT_TEXT);
  EXPECT_STREQ(all[0].inserts[0].text, "QTRGCEQ");
  EXPECT_STREQ(all[0].inserts[1].text, "QTRGCEQ");
  EXPECT_EQ(all[0].inserts[2].kind, QTR_INSERT_NONE);
  EXPECT_EQ(counts().setjmp, 0);
  EXPECT_EQ(counts().term, 1);
  // The next call is not nested: no message, and the recovery point is set
  // again.
  EXPECT_EQ(equalOf(zoned(12), packed(13)), 0);
  EXPECT_EQ(messages().size(), 1u);
  // The count covers both calls: none from the forced level, one from the ordinary call. The
  // message count above likewise stays at the first call's one.
  EXPECT_EQ(counts().setjmp, 1);
}

TEST_F(FrameTest, WithoutTheRunUnitMarkNoRecoveryPointIsSet) {
  qtrTestClearRunUnitMarkNext();
  uint16_t rc = 9;
  // The shorter text compares as if extended with blanks, so these two are equal.
  EXPECT_EQ(equalOf(text("AB"), text("AB  "), &rc), 1);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(counts().setjmp, 0);
  EXPECT_EQ(counts().init, 1);
  EXPECT_EQ(counts().term, 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(FrameTest, RunTimeErrorReturnsTheResumeValuesLowHalfWithoutTerm) {
  struct Case {
    const char *service;
    Operand first, second;
  };
  // Each pair leads the comparison through the named service, and each pair is equal, 7 and 7.00
  // in the first row, so an undisturbed call must answer 1.
  const Case cases[] = {
      {"_qtrcBCD_NEQ_Pckd", zoned(7), zoned(700, 2)},
      {"_qtrcBCD_CONV_Uns8_To_Pckd", unsignedBinary(7), packed(7)},
      {"_qtrcCollSeq", text("A"), text("A")},
      {"_qtrsetjmp", shortFloat(1), longFloat(1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.service);
    qtrTestReset();
    // The return code is the low 16 bits of the resume value: 0x00010007 gives 7, and the upper
    // half is dropped.
    qtrTestFailCall(c.service, 1, 0x00010007u);
    uint16_t rc = 0;
    const int32_t result = equalOf(c.first, c.second, &rc);
    EXPECT_EQ(rc, 7);
    EXPECT_EQ(counts().term, 0);
    // The operands are equal, so an answer of 1 would mean the comparison had run on past the
    // error.
    EXPECT_NE(result, 1);
    // The run unit is over; the next call starts a new one and works normally.
    EXPECT_EQ(equalOf(c.first, c.second, &rc), 1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(counts().term, 1);
    EXPECT_EQ(qtrTestLastBlock()->level, 0);
  }
}

TEST_F(FrameTest, ErrorInANestedProgramReachesTheOuterRecoveryPoint) {
  // QTRGCHEQ runs nested in QTRGCEQ and has no recovery point of its own.
  qtrTestFailCall("_qtrcSetCodePages", 1, 0x12340021u);
  const Operand host = withCode(zoned(1), 1050);
  uint16_t rc = 0;
  equalOf(zoned(1), host, &rc);
  EXPECT_EQ(rc, 0x21);
  // One recovery point for two programs: the error leaves the inner one and ends in the outer one.
  // Neither reaches its term call, which is why that count is 0.
  EXPECT_EQ(counts().setjmp, 1);
  EXPECT_EQ(counts().term, 0);
  EXPECT_EQ(equalOf(zoned(1), host, &rc), 1);
  EXPECT_EQ(rc, 0);
}

TEST_F(FrameTest, WithoutRecoveryPointTheOutermostEntryStillReturnsTheCode) {
  // Both controls act on the same call, so the error occurs while no recovery point exists. The
  // caller still receives 3, the low half of 0x00020003.
  qtrTestClearRunUnitMarkNext();
  qtrTestFailCall("_qtrcBCD_LEQ_Pckd", 1, 0x00020003u);
  int32_t result = 0x55;
  const Operand a = zoned(3);
  const Operand b = zoned(4);
  EXPECT_EQ(QTRGCGT(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result), 3);
  EXPECT_EQ(counts().setjmp, 0);
  EXPECT_EQ(counts().term, 0);
}

TEST_F(FrameTest, CallAfterARefusedCallStartsWithReturnCodeZero) {
  uint16_t rc = 0;
  // Refused calls answering 2 and 1 alternate with good ones, so a return code kept from the
  // previous call would show up as a nonzero rc.
  equalOf(text("A"), withCode(zoned(1), 35), &rc);
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(equalOf(zoned(1), zoned(1), &rc), 1);
  EXPECT_EQ(rc, 0);
  equalOf(text("A"), zoned(1), &rc);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(equalOf(text("A"), text("A"), &rc), 1);
  EXPECT_EQ(rc, 0);
}

TEST_F(FrameTest, HostProgramsRunTheirOwnFrameWithCodePagesAndEbcdicTexts) {
  const Operand host = withCode(text("A"), 1010);
  equalOf(text("A"), host);
  // One native frame and one host frame. Each asks for the collating sequence, but the code pages
  // are set by the host program alone.
  EXPECT_EQ(counts().init, 2);
  EXPECT_EQ(counts().term, 2);
  EXPECT_EQ(qtrTestServiceCount("_qtrcCollSeq"), 2);
  EXPECT_EQ(qtrTestServiceCount("_qtrcSetCodePages"), 1);
  CobProgramBlock *block = qtrTestLastBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_STREQ(block->name, "QTRGCHEQ");
  EXPECT_EQ(block->flags & 0x00200000u, 0x00200000u);
  // Nested: not the program that started the run unit.
  EXPECT_EQ(block->flags & QTR_FLAG_RUN_UNIT, 0u);
  EXPECT_NE(block->state & 0x40000000u, 0u);
}

} // namespace
