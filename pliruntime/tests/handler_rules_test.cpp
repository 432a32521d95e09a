// SYSTEM and SNAP entries, UNDERFLOW enablement, nesting limits, message
// inserts and languages, and the keyed and GRAPHIC raisers.
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace plitest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// SIZE meets the SYSTEM entry of INNER: its message is written and ERROR is raised, which finds
// the unit of OUTER. That unit leaves through goTo(1), and the label becomes the result of
// outer.run.
TEST(HandlerRules, SystemEntryTakesTheSystemAction) {
  PliTestFrame outer("OUTER");
  int16_t oncode = 0;
  outer.on(PLI_ERROR, [&] {
    // The code has to be read before goTo, which leaves the unit.
    oncode = ORXPEOCD();
    outer.goTo(1);
  });
  CaptureStderr();
  intptr_t label = outer.run([] {
    PliTestFrame inner("INNER");
    inner.onSystem(PLI_SIZE);
    inner.run([] { ORXPERSI(); });
  });
  std::string err = GetCapturedStderr();
  EXPECT_EQ(label, 1);
  EXPECT_EQ(oncode, 340);
  EXPECT_NE(err.find("ORX0342I"), std::string::npos) << err;
}

// The traceback is written before the unit gets control. This unit jumps out to OUTER, so a
// traceback written afterwards would never appear.
TEST(HandlerRules, SnapWritesATracebackFirst) {
  PliTestFrame outer("OUTER");
  CaptureStderr();
  intptr_t label = outer.run([&] {
    PliTestFrame inner("INNER");
    inner.on(
        PLI_ZERODIVIDE, [&] { outer.goTo(2); }, PLI_ONUNIT_ESTABLISHED | PLI_ONUNIT_SNAP);
    inner.run([] { ORXPERZD(); });
  });
  std::string err = GetCapturedStderr();
  EXPECT_EQ(label, 2);
  // The whole text is compared, which also fixes the order: the message first, then the blocks
  // from the innermost outwards.
  EXPECT_EQ(err, "ORX0075I The ZERODIVIDE condition was raised.\n"
                 "ORX0083I   At offset +???????? in procedure INNER.\n"
                 "ORX0108I   Called from offset +???????? in procedure OUTER.\n");
}

// Three blocks raise the same UNDERFLOW. QUIET has the condition disabled, BYFRAME has the same
// bytes but gives two more arguments, and LOUD has it enabled without an ON-unit.
TEST(HandlerRules, UnderflowFollowsTheBlocksEnablement) {
  const uint8_t without_underflow[4] = {0x4C, 0x3F, 0xFF, 0xE0};
  uint8_t with_underflow[4] = {0x4C, 0x3F, 0xFF, 0xE0};
  // Bits are counted from the left, so code 6 is 0x80 >> 6 = 0x02 and the first byte changes from
  // 0x4C to 0x4E.
  with_underflow[0] |= 0x02; // code 6
  {
    PliTestFrame frame("QUIET");
    frame.setEnablement(without_underflow);
    bool ran = false;
    frame.on(PLI_UNDERFLOW, [&] { ran = true; });
    CaptureStderr();
    bool resumed = false;
    EXPECT_EQ(frame.run([&] {
      ORXPERRC(PLI_UNDERFLOW, 7, 32);
      // Reached only if the raise returns to its caller, which is what a disabled condition has to
      // do.
      resumed = true;
    }),
              0);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_FALSE(ran);
    EXPECT_TRUE(resumed);
  }
  {
    PliTestFrame frame("BYFRAME");
    // With both arguments true the unit runs although the bit of UNDERFLOW is off.
    frame.setEnablement(without_underflow, true, true);
    bool ran = false;
    frame.on(PLI_UNDERFLOW, [&] { ran = true; });
    frame.run([] { ORXPERRC(PLI_UNDERFLOW, 7, 32); });
    EXPECT_TRUE(ran);
  }
  {
    PliTestFrame frame("LOUD");
    frame.setEnablement(with_underflow);
    CaptureStderr();
    frame.run([] { ORXPERRC(PLI_UNDERFLOW, 7, 32); });
    std::string err = GetCapturedStderr();
    // No unit is established here, so the message shows that the system action was taken.
    EXPECT_NE(err.find("ORX0471I"), std::string::npos) << err;
  }
}

TEST(HandlerRules, FileNameInsertKeeps31Characters) {
  // The name has 40 characters, and the message keeps the first 31. The block stores only a
  // pointer into this buffer, so the buffer has to outlive the raise.
  Bytes name = varying("F234567890123456789012345678901234567890");
  PLI_FILE_DCL file{};
  file.name = name.data();
  PliTestFrame frame;
  // ENDFILE has no unit here, so its message is followed by ERROR, and this unit ends the run with
  // label 3.
  frame.on(PLI_ERROR, [&] { frame.goTo(3); });
  CaptureStderr();
  EXPECT_EQ(frame.run([&] { ORXPERRF(PLI_ENDFILE, 19, 32, &file); }), 3);
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("on file F234567890123456789012345678901. ONCODE=0070"), std::string::npos)
      << err;
}

// Both raises happen in one run. The KEY unit returns normally and execution goes on behind
// ORXPERRK, so the CONVERSION unit gets its turn as well.
TEST(HandlerRules, KeyAndGraphicRaisers) {
  Bytes name = varying("KEYED");
  PLI_FILE_DCL file{};
  file.name = name.data();
  PliTestFrame frame;
  std::string onkey, onfile;
  int32_t count = 0;
  frame.onQualified(PLI_KEY, &file, [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    // The index selects the value wanted: 4 gives the key and 1 the file name. The text is copied
    // inside the unit, with its length taken from the descriptor.
    uint8_t index = 4;
    ORXPEOST(&index, &address, &d);
    onkey.assign(static_cast<char *>(address), d->str.length);
    index = 1;
    ORXPEOST(&index, &address, &d);
    onfile.assign(static_cast<char *>(address), d->str.length);
    count = ORXPEOCT();
  });
  uint8_t form = 0;
  int16_t oncode = 0;
  frame.on(PLI_CONVERSION, [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 6;
    ORXPEOST(&index, &address, &d);
    // The form in the descriptor tells that the value is GRAPHIC, not CHARACTER.
    form = d->str.form;
    oncode = ORXPEOCD();
    ORXPEOUG();
  });
  frame.run([&] {
    ORXPERRK(PLI_KEY, 16, 33, &file, "K0042", 5, 17, 0x80 | 0x10);
    const char16_t graphic[2] = {u'A', u'B'};
    ORXPERRG(3, graphic, 2);
  });
  EXPECT_EQ(onkey, "K0042");
  EXPECT_EQ(onfile, "KEYED");
  EXPECT_EQ(count, 17);
  EXPECT_EQ(form, PLI_FORM_GRAPHIC);
  EXPECT_EQ(oncode, 603);
}

TEST(HandlerRulesDeathTest, EbcdicOncharOfTheBottomRecordStays) {
  // The statement runs in a child process, so its only result is the exit code: 0 if both calls
  // return the same address and the byte there is 0x40, the EBCDIC blank.
  EXPECT_EXIT(
      {
        char *e = ORXPEOCE();
        char *a = ORXPEOCA();
        std::exit(e == a && *a == '\x40' ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The ERROR unit signals ERROR again, so each signal enters the unit one level deeper. Nothing
// here ends the recursion; only the nesting limit of the run time does.
void nest_errors() {
  PliTestFrame frame("DEEP");
  frame.on(PLI_ERROR, [] { ORXPESGU(PLI_ERROR); });
  frame.run([] { ORXPESGU(PLI_ERROR); });
}

TEST(HandlerRulesDeathTest, TooManyNestedConditionsEndTheProgram) {
  // The run time ends the process itself, with code 0 and this message. Returning from nest_errors
  // would fail the test.
  EXPECT_EXIT(nest_errors(), ::testing::ExitedWithCode(0), "ORX0954I");
}

// A processor's condition (facility "JOK") that nobody handles: ZERODIVIDE's
// message, then ERROR and FINISH as the run time's own; promoted, the token is
// not mapped again as the processor's.
void signal_processor_divide() {
  alarm(10); // mapped again, it would loop through ERROR and FINISH for ever
  PliTestFrame frame("MAIN");
  // The token holds the condition number at byte 2 and the three letters of the facility at byte
  // 5.
  uint8_t token[12] = {};
  uint16_t number = 3209;
  std::memcpy(token + 2, &number, 2);
  token[4] = 0x41;
  std::memcpy(token + 5, "JOK", 3);
  frame.run([&] { KBRSGL(token, 0, 0, 0); });
  // Reached only if the signal returns; 0 then differs from the expected exit code.
  std::exit(0);
}

TEST(HandlerRulesDeathTest, ProcessorConditionsArePromotedAsTheRunTimesOwn) {
  // An exit status keeps 8 bits, so 2000 arrives as 208. The pattern allows exactly two lines, so
  // a condition reported twice fails as well.
  EXPECT_EXIT(signal_processor_divide(), ::testing::ExitedWithCode(2000 % 256),
              "^ORX0301I The ZERODIVIDE condition was raised. ONCODE=0320\n[^\n]*\n$");
}

TEST(HandlerRules, JapaneseMessagesWhenTheLanguageIsJpn) {
  // The flags and the options are global, so both are saved here and put back before the text is
  // compared; later tests would otherwise get Japanese messages.
  uint8_t saved_flags = ORXPPTCA[0];
  PLI_OPTIONS_BLOCK saved_options = JOKOPTCB;
  // With these two bits off the call has to look at the language option again; it sets both of
  // them, as checked below.
  ORXPPTCA[0] &= static_cast<uint8_t>(~0x06);
  std::memcpy(JOKOPTCB.language, "JPN", 4);
  uint8_t token[12] = {};
  uint16_t number = 301;
  std::memcpy(token + 2, &number, 2);
  const char *inserts[9] = {"0320", "", "", "", "", "", "", "", ""};
  char buffer[800];
  int32_t size = sizeof buffer, length = 0;
  ORXPMGET(token, 0, inserts, buffer, &size, &length);
  // The text is built from the returned length, not from a terminator.
  std::string text(buffer, static_cast<size_t>(length));
  EXPECT_EQ(ORXPPTCA[0] & 0x06, 0x06);
  ORXPPTCA[0] = saved_flags;
  JOKOPTCB = saved_options;
  EXPECT_EQ(text, "ORX0301I ZERODIVIDE 条件が発生しました。ONCODE=0320");
}

} // namespace
