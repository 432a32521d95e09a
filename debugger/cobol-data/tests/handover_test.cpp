// Hand-overs between the programs, the resume path through a hand-over, and
// failed single-byte conversions with their message sites.
#include "host_operands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace cobtest;

namespace {

using Bytes = std::vector<unsigned char>;

// Follows assignments, comparisons and displays across the boundary between native and host
// programs. Frame counters show how many programs ran, the last program block shows which one and
// how it was set up, and armed failures show what a caller receives when a service or a text
// conversion goes wrong. A failing service ends the call with an error code, whereas a failing
// conversion only writes a message and the call carries on with what the conversion left. Tests of
// failed conversions call warmUp() first and arm the failure after it.
class HandoverTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
  }
  void TearDown() override { qtrTestReset(); }
};

// Length 0 stands for the whole target buffer. A nonzero length describes a field shorter than the
// buffer, or one of a different size.
uint16_t assignNative(const Operand &source, uint16_t code, Bytes &target, int32_t length = 0) {
  CobItemDesc desc{code, 1, length ? length : static_cast<int32_t>(target.size())};
  return QTRGCOBA(&source.desc, source.bytes.data(), &desc, target.data());
}

// Calls QTRGCHDA directly, so one program frame runs where assignNative() with the same code would
// run two.
uint16_t assignHost(const Operand &source, uint16_t code, Bytes &target, int32_t length = 0) {
  CobItemDesc desc{code, 1, length ? length : static_cast<int32_t>(target.size())};
  return QTRGCHDA(&source.desc, source.bytes.data(), &desc, target.data());
}

TEST_F(HandoverTest, NativeAssignmentHandsCodesAbove1000ToTheHostProgram) {
  struct Case {
    uint16_t code;
    Operand source;
    uint16_t rc;
    int programs; // frames run
  };
  // Code 1000 is refused by the native program itself in one frame, while 1001 is handed on and
  // refused by the host program in a second frame, so the boundary lies strictly above 1000.
  // Refused or not, each frame that started must also end, hence the same expected number for init
  // and term.
  const Case cases[] = {
      {1000, zoned(1), 2, 1},  {1001, zoned(1), 2, 2},          {65535, zoned(1), 2, 2},
      {1050, text("1"), 1, 2}, {1010, unsignedBinary(1), 1, 2}, {1050, zoned(1), 0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    qtrTestReset();
    Bytes target(18, 0xEE);
    EXPECT_EQ(assignNative(c.source, c.code, target), c.rc);
    EXPECT_EQ(counts().init, c.programs);
    EXPECT_EQ(counts().term, c.programs);
    if (c.rc != 0) {
      EXPECT_EQ(target, Bytes(18, 0xEE));
    }
  }
}

TEST_F(HandoverTest, EachProgramRunsItsOwnBlockWithItsSetUpCalls) {
  struct Program {
    const char *name;
    bool ebcdic;
    const char *locale;
    const char *stamp;
  };
  // One two-byte source serves the three assignment calls, which all describe a field of length 2.
  const Operand source = text("\x82\x60");
  Bytes target(8, 0xEE);
  const uint16_t format = COBFMT_BINARY_SIGNED;
  const uint32_t length = 0;
  const int64_t item = 1;
  std::vector<char> buffer(64);
  struct Call {
    Program program;
    std::function<void()> call;
  };
  // The lambdas run inside the loop, after the reset, so the counters and the last block belong to
  // that one call.
  const Call calls[] = {
      {{"QTRGCOBA", false, "C", "98047"}, [&] { assignNative(source, 10, target, 2); }},
      {{"QTRGCHDA", true, "C", "98047"}, [&] { assignHost(source, 1010, target, 2); }},
      {{"QTRGCOBF", true, "C", "98047"},
       [&] {
         _qtrDebugBuf = buffer.data();
         QTRGCOBF(&format, &length, &item);
         _qtrDebugBuf = nullptr;
       }},
      {{"QTRGHDBC", true, "ja_jp", "97209"},
       [&] {
         CobItemDesc desc{1035, 1, 2};
         QTRGHDBC(&source.desc, source.bytes.data(), &desc, target.data());
       }},
  };
  for (const Call &c : calls) {
    SCOPED_TRACE(c.program.name);
    qtrTestReset();
    c.call();
    CobProgramBlock *block = qtrTestLastBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block->name, c.program.name);
    EXPECT_EQ(block->nameLength, 8);
    // The top bit is masked out and not checked. The EBCDIC programs differ from QTRGCOBA by the
    // 0x00200000 bit, and the same programs are expected to set code pages once.
    EXPECT_EQ(block->flags & 0x7FFFFFFFu, c.program.ebcdic ? 0x01200000u : 0x01000000u);
    EXPECT_STREQ(block->localeName, c.program.locale);
    EXPECT_STREQ(block->stamp, c.program.stamp);
    EXPECT_NE(block->state & 0x40000000u, 0u);
    EXPECT_EQ(qtrTestServiceCount("_qtrcSetCodePages"), c.program.ebcdic ? 1 : 0);
    EXPECT_EQ(qtrTestServiceCount("_qtrcCollSeq"), 0);
    EXPECT_EQ(counts().init, 1);
    EXPECT_EQ(counts().term, 1);
  }
}

TEST_F(HandoverTest, AnErrorInsideTheHandOverReturnsTheResumeValueWithoutTerm) {
  const Operand source = signedBinary(-5);
  Bytes target(18, 0xEE);
  qtrTestFailCall("_qtrcSetCodePages", 1, 0x00050009u); // only QTRGCHDA sets code pages
  // The caller of the outer program gets 9, the low half of 0x00050009, although the error arose
  // in the inner one.
  EXPECT_EQ(assignNative(source, 1050, target), 9);
  EXPECT_EQ(counts().init, 2);
  EXPECT_EQ(counts().term, 0);
  EXPECT_EQ(counts().setjmp, 1); // the outer program's recovery point only
  // The failure was armed for one call, so the same assignment now succeeds.
  EXPECT_EQ(assignNative(source, 1050, target), 0);
  // -5 as eighteen host zoned digits: seventeen 0xF0 bytes for the leading zeros, then 0xD5, whose
  // zone D carries the minus sign and whose low half is the digit.
  Bytes expected(17, 0xF0);
  expected.push_back(0xD5);
  EXPECT_EQ(target, expected);
  // Both programs ended normally this time. The failed call before added nothing to the count.
  EXPECT_EQ(counts().term, 2);
  qtrTestReset();
  qtrTestFailCall("_qtrConvToEBCDIC", 1, 0x12340077u);
  EXPECT_EQ(assignHost(source, 1050, target), 0x77);
  EXPECT_EQ(counts().term, 0);
}

// Runs a first call so that a program's once-only set-up does not take the
// armed conversion.
void warmUp() {
  Bytes target(18);
  // A separate first call is made to each program whose conversions the tests make fail: the host
  // assignment here, then the three comparisons and the display. A test that arms a failure in
  // another program needs that program added here.
  assignHost(text("A"), 1010, target, 1);
  const Operand a = text("A");
  const Operand b = hostText("A");
  int32_t result = 0;
  QTRGCHEQ(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  QTRGCHLT(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  QTRGCHGT(&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result);
  const uint16_t format = 1;
  const uint32_t length = 0;
  const uint64_t item = 0;
  std::vector<char> buffer(64);
  _qtrDebugBuf = buffer.data();
  QTRGCOBF(&format, &length, &item);
  _qtrDebugBuf = nullptr;
}

void expectMessage(int32_t word, const char *item, const char *program, int32_t statement) {
  const auto all = messages();
  // Exactly one message is required. When this fails, the helper returns before indexing the list,
  // but the calling test goes on.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].number, 232);
  EXPECT_EQ(all[0].word, word);
  EXPECT_STREQ(all[0].inserts[0].text, item);
  EXPECT_STREQ(all[0].inserts[1].text, program);
  EXPECT_EQ(all[0].inserts[2].kind, QTR_INSERT_NUMBER);
  EXPECT_EQ(all[0].inserts[2].number, statement);
}

TEST_F(HandoverTest, FailedTextConversionsOfTheHostAssignment) {
  warmUp();
  struct Case {
    uint16_t code;
    const char *source;
    int32_t statement;
  };
  // A source longer than, shorter than and equal to the five-byte field, for each of the two text
  // codes. Each path reports its own statement number, and those of code 1015 lie 26 above those
  // of code 1010.
  const Case cases[] = {{1010, "ABCDEFG", 509}, {1010, "AB", 512}, {1010, "ABCDE", 514},
                        {1015, "ABCDEFG", 535}, {1015, "AB", 538}, {1015, "ABCDE", 540}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    qtrTestReset();
    qtrTestCaptureMessages(1);
    qtrTestFailConversion(1);
    Bytes target(5, 0xEE);
    // A failed conversion does not change the return code; the message is the sole sign of it.
    EXPECT_EQ(assignHost(text(c.source), c.code, target), 0);
    expectMessage(0, "SSTR", "QTRGCHDA", c.statement);
    // What the conversion left (EBCDIC blanks) reached the field.
    EXPECT_EQ(target, Bytes(5, 0x40));
  }
}

TEST_F(HandoverTest, FailedZonedConversionsStillWriteTheSignByte) {
  warmUp();
  // The order counts: i enters the statement number below, and index 0 is the one positive source.
  const Operand sources[] = {unsignedBinary(7), signedBinary(-7), zoned(-7), shortFloat(-7),
                             longFloat(-7)};
  for (int s : {0, 1, 9, 18}) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::to_string(s) + " " + std::to_string(i));
      qtrTestReset();
      qtrTestCaptureMessages(1);
      qtrTestFailConversion(1);
      Bytes target(18, 0xEE);
      EXPECT_EQ(assignHost(sources[i], static_cast<uint16_t>(1050 + s), target), 0);
      // The item name carries the scale unless it is 0: "TZS" for scale 0, "TZSV9" for scale 9.
      const std::string item = s == 0 ? "TZS" : "TZSV" + std::to_string(s);
      // Statements lie 15 apart for each scale and 2 apart for each source type. Scale 9 with
      // zoned(-7), i = 2, gives 579 + 135 + 4 = 718.
      expectMessage(2, item.c_str(), "QTRGCHDA", 579 + 15 * s + 2 * i);
      // At scale 18 the value is 7 * 10^18, whose low 18 digits are all zero, and the stored zero
      // takes the positive sign. The last digit is 7 at scale 0 and 0 at the larger scales.
      const bool negative = i > 0 && s < 18;
      const unsigned char lastDigit = s == 0 ? 7 : 0;
      // The last byte is right although the conversion failed, so it is written separately from
      // the converted digits. The seventeen bytes before it keep the EBCDIC blanks.
      EXPECT_EQ(target[17], (negative ? 0xD0 : 0xC0) | lastDigit);
      EXPECT_EQ(Bytes(target.begin(), target.begin() + 17), Bytes(17, 0x40));
    }
  }
}

TEST_F(HandoverTest, FailedConversionsOfComparisonsAndDisplay) {
  warmUp();
  const char *names[] = {"QTRGCHEQ", "QTRGCHLT", "QTRGCHGT"};
  // Parallel to names: the index r picks the routine, its expected program name and its expected
  // answer.
  CobCompareFn *const routines[] = {QTRGCHEQ, QTRGCHLT, QTRGCHGT};
  for (uint16_t code : {1010, 1015}) {
    for (int r = 0; r < 3; ++r) {
      qtrTestReset();
      qtrTestCaptureMessages(1);
      qtrTestFailConversion(1);
      // Blanks are chosen because the failed conversion leaves blanks in place of "ABC". The
      // operands then compare equal, so equal answers 1 and less and greater answer 0; a working
      // conversion would have made them differ.
      const Operand a = text("   ");
      const Operand b = hostText("ABC", code);
      int32_t result = 0x55;
      EXPECT_EQ(routines[r](&a.desc, a.bytes.data(), &b.desc, b.bytes.data(), &result), 0);
      expectMessage(1, "TSTR", names[r], code == 1010 ? 528 : 537);
      // Compared over the blanks the conversion left.
      EXPECT_EQ(result, r == 0 ? 1 : 0);
    }
  }
  qtrTestReset();
  qtrTestCaptureMessages(1);
  qtrTestFailConversion(1);
  const std::string host = "\xC1\xC2";
  const uint16_t format = COBFMT_HOST_TEXT;
  const uint32_t length = 2;
  std::vector<char> buffer(16, '#');
  _qtrDebugBuf = buffer.data();
  EXPECT_EQ(QTRGCOBF(&format, &length, host.data()), 0);
  _qtrDebugBuf = nullptr;
  expectMessage(1, "STR-HOST", "QTRGCOBF", 145);
  // One blank for each of the two host bytes, and the text is still terminated.
  EXPECT_STREQ(buffer.data(), "  ");
}

TEST_F(HandoverTest, LongHostTextsCompareDisplayAndAssignWhole) {
  std::string native;
  // The letters repeat every 26 characters, a period that does not divide 256 or other powers of
  // two, so a block copied to the wrong place would not match by chance.
  for (int i = 0; i < 5000; ++i)
    native += static_cast<char>('A' + i % 26);
  const Operand host = hostText(native);
  const Operand first = text(native);
  const Answers a = compareHost(first, host);
  EXPECT_EQ(a.eq, 1);
  EXPECT_EQ(a.lt + a.gt, 0);
  std::string changed = native;
  // Index 4999 holds 'H' (4999 % 26 = 7), so 'A' makes the text smaller in its very last
  // character. A comparison that stopped earlier would call the two equal.
  changed[4999] = 'A';
  const Answers b = compareHost(text(changed), host);
  EXPECT_EQ(b.lt, 1);
  Bytes target(5000, 0xEE);
  EXPECT_EQ(assignHost(first, 1010, target), 0);
  EXPECT_EQ(target, host.bytes);
  // One byte more than the text, for the terminating NUL.
  std::vector<char> buffer(5001, '#');
  _qtrDebugBuf = buffer.data();
  const uint16_t format = COBFMT_HOST_TEXT;
  const uint32_t length = 5000;
  EXPECT_EQ(QTRGCOBF(&format, &length, host.bytes.data()), 0);
  _qtrDebugBuf = nullptr;
  EXPECT_EQ(std::string(buffer.data()), native);
}

} // namespace
