// PLITRQI against the stand-in RQI library loaded by name: the parameter
// checks, the forwarded calls and the PCB and TERM calls under a program
// manager.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_rqi.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plitest::PliTestFrame;

struct Fake : plitest::FakeLibrary {
  Fake() : FakeLibrary(RQI_FAKE) {}
  std::string trace() { return get<const char *(*)()>("fakeRqiTrace")(); }
  void clear() { get<void (*)()>("fakeRqiClear")(); }
  void result(int slot, int32_t value) {
    get<void (*)(int, int32_t)>("fakeRqiSetResult")(slot, value);
  }
};

uint8_t count_of(int n) { return static_cast<uint8_t>(n); }

class Rqi : public ::testing::Test {
protected:
  // The second test sets this bit to select the program manager path. Clearing it and resetting
  // the RQI state lets the next test begin stand-alone.
  void TearDown() override {
    pliRqiReset();
    ORXPPTCA[0] &= static_cast<uint8_t>(~0x01);
  }
};

TEST_F(Rqi, ParameterCountsAndDatabaseCalls) {
  // The count is four bytes, high byte first, and leaves itself out: four covers function, pcb, io
  // and ssa. Counts of 0 and 21 are refused with 4050 and 4051.
  const uint8_t one[4] = {0, 0, 0, 1}, four[4] = {0, 0, 0, 4}, none[4] = {0, 0, 0, 0},
                many[4] = {0, 0, 0, count_of(21)};
  char function[] = "GU  ", pcb[8] = {}, io[16] = {}, ssa[9] = "SEG1    ";
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(many, function); }), 4051);
  Fake fake;
  EXPECT_EQ(fake.trace(), "vector\n"); // fetched, but no service was called
  fake.clear();
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(none, function); }), 4050);
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(four, function, pcb, io, ssa); }), 0);
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(one, function); }), 0);
  // Stand-alone, "PCB " is a database call too.
  char pcb_code[] = "PCB ";
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(one, pcb_code); }), 0);
  // The trace holds the three accepted calls since clear(); the refused count of 0 adds no line.
  // With four parameters, the one after function, pcb and io counts as an SSA, hence ssa=1.
  EXPECT_EQ(fake.trace(), "prepare GU  \ncall GU   pcb=y io=y ssa=1\nprepare GU  \n"
                          "call GU   pcb=n io=n ssa=0\nprepare PCB \ncall PCB  pcb=n io=n ssa=0\n");
  fake.result(10, 0);
  const uint8_t two[4] = {0, 0, 0, 2};
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(two, nullptr, pcb); }), 4052);
}

TEST_F(Rqi, PcbAndTermUnderAProgramManager) {
  ORXPPTCA[0] |= 0x01;
  char pcb_code[4], term[4], iopcb[8], psb[8], bad[8];
  // Codes and names are passed in EBCDIC here. The trace repeats the function code byte for byte
  // but shows the PSB name in ASCII, so the expected text mixes both.
  pliAsciiToEbcdic(pcb_code, "PCB ", 4);
  pliAsciiToEbcdic(term, "TERM", 4);
  pliAsciiToEbcdic(iopcb, "IOPCB   ", 8);
  pliAsciiToEbcdic(psb, "MYPSB   ", 8);
  pliAsciiToEbcdic(bad, "OTHER   ", 8);
  void *list[2] = {};
  const uint8_t two[4] = {0, 0, 0, 2}, three[4] = {0, 0, 0, 3}, four[4] = {0, 0, 0, 4},
                one[4] = {0, 0, 0, 1};
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(four, pcb_code, psb, list, iopcb); }), 0);
  Fake fake;
  EXPECT_EQ(fake.trace(), "vector\nsignon\nprepare " + std::string(pcb_code, 4) +
                              "\nschedule MYPSB    QUILIOP1\ncomplete\n");
  fake.clear();
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(three, pcb_code, psb, list); }), 0);
  // Without the fourth parameter the schedule line names QUILP1 instead of QUILIOP1. A fourth
  // parameter other than IOPCB gives 4055.
  EXPECT_NE(fake.trace().find("schedule MYPSB    QUILP1  "), std::string::npos);
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(four, pcb_code, psb, list, bad); }), 4055);
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(one, pcb_code); }), 4053);
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(two, pcb_code, psb); }), 4054);
  fake.clear();
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(one, term); }), 0);
  EXPECT_EQ(fake.trace(), "signon\nprepare " + std::string(term, 4) + "\nterm\n");
  // A failing service: ERROR 4058 (the ON-unit leaves before the program ends).
  fake.result(4, 12);
  EXPECT_EQ(plitest::errorOncode([&] { PLITRQI(one, term); }), 4058);
  fake.result(4, 0);
}

} // namespace
