// Conditions raised inside orxws20 reach the caller of the binding as
// pp::PliCondition, and the run time's state is left as it was.
#include "fake_pli_services.hpp"
#include "pli_child.h"
#include "pli_test_support.h"
#include "pp_runtime_services.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using plitest::fixedBin;
using plitest::PliTestFrame;

// Condition chain, signal nesting and frame registrations are back where they
// were before each test.
class ConditionFrame : public ::testing::Test {
protected:
  void SetUp() override { before_ = ORXPERNG(); }
  void TearDown() override {
    EXPECT_EQ(ORXPERNG(), before_);
    EXPECT_EQ(kbrCondHandRecursionCountQuery(), 0);
    EXPECT_EQ(KBRGRR(), reinterpret_cast<KBR_REGISTRATION *>(intptr_t{-1}));
    EXPECT_EQ(::ORXPEOCD(), 0);
  }
  PLI_CONDITION_RECORD *before_ = nullptr;
};

// FIXED BINARY(15) 200 into FIXED BINARY(7): SIZE.
void sizeFailure(pp::PliServices &services, int8_t &target) {
  int16_t value = 200;
  PLI_DESCRIPTOR source = fixedBin(15), result = fixedBin(7);
  services.ORXPCYXX(&value, &source, &target, &result);
}

TEST_F(ConditionFrame, SizeInsideAConversionArrivesAsPliCondition) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices services(fake);
  int8_t target = 0;
  int16_t value = 100;
  PLI_DESCRIPTOR source = fixedBin(15), result = fixedBin(7);
  services.ORXPCYXX(&value, &source, &target, &result);
  EXPECT_EQ(target, 100);
  try {
    sizeFailure(services, target);
    FAIL() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_SIZE);
    EXPECT_EQ(condition.oncode(), 340);
    EXPECT_EQ(condition.onloc(), "ORXPCYXX");
  }
  // The caller's catch is the ON-unit: the built-ins answer for the condition.
  EXPECT_EQ(services.ORXPEOCD(), 340);
  EXPECT_EQ(services.ORXPEONL(), "ORXPCYXX");
  EXPECT_NE(services.ORXPERNI(), 0);
}

TEST_F(ConditionFrame, ConversionCarriesOnsourceAndOnchar) {
  char source[] = "12X4";
  pp::PliConditionState state;
  bool after = false;
  try {
    pp::underConditionFrame("CONVERT", state, [&] {
      ORXPERRA(12, source, 4, &source[2]);
      after = true;
    });
    FAIL() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_CONVERSION);
    EXPECT_EQ(condition.oncode(), 612);
    EXPECT_EQ(condition.onsource(), "12X4");
    EXPECT_EQ(condition.onloc(), "CONVERT");
  }
  EXPECT_FALSE(after);
  EXPECT_EQ(state.strings[2], "12X4");
  EXPECT_EQ(state.strings[1], "X");
  EXPECT_EQ(state.code, pp::PLI_CONVERSION);
}

TEST_F(ConditionFrame, EbcdicOnsourceIsReadAsAscii) {
  char source[] = "\xF1\xC1";
  pp::PliConditionState state;
  EXPECT_THROW(
      pp::underConditionFrame("CONVERT", state, [&] { ORXPERRH(12, source, 2, &source[1]); }),
      pp::PliCondition);
  EXPECT_EQ(state.strings[2], "1A");
  EXPECT_EQ(state.strings[1], "A");
}

TEST_F(ConditionFrame, ReturnsTheValueAndPassesOtherExceptions) {
  pp::PliConditionState state;
  EXPECT_EQ(pp::underConditionFrame("ANSWER", state, [] { return 42; }), 42);
  EXPECT_THROW(pp::underConditionFrame("THROWS", state, [] { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_EQ(state.code, 0);
}

// ERROR's standard action ends the process; under the frame it never runs.
TEST_F(ConditionFrame, ErrorNeverReachesItsStandardAction) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices services(fake);
  for (int round = 0; round < 40; ++round)
    EXPECT_THROW(services.ORXPESGU(pp::PLI_ERROR), pp::PliCondition);
  EXPECT_THROW(services.ORXPERNP(), pp::PliCondition);
}

// Inside an ON-unit of a PL/I block: the binding takes the service's condition
// before the block's units see it, and the unit's own condition is still the
// one being handled afterwards.
TEST_F(ConditionFrame, InsideAnOnUnitLeavesThatUnitsCondition) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices services(fake);
  PliTestFrame block;
  int size_units = 0;
  int16_t before = 0, after = 0;
  PLI_CONDITION_RECORD *unit_record = nullptr, *record_after = nullptr;
  block.on(PLI_SIZE, [&] { ++size_units; });
  block.on(PLI_STRINGRANGE, [&] {
    before = ::ORXPEOCD();
    unit_record = ORXPERNG();
    int8_t target = 0;
    EXPECT_THROW(sizeFailure(services, target), pp::PliCondition);
    after = ::ORXPEOCD();
    record_after = ORXPERNG();
    block.goTo(3);
  });
  EXPECT_EQ(block.run([] { ::ORXPERSR(); }), 3);
  EXPECT_EQ(size_units, 0);
  EXPECT_NE(before, 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(record_after, unit_record);
  EXPECT_EQ(services.ORXPEOCD(), 340);
}

} // namespace

namespace {

// FETCH and RELEASE go to the run time: the fixture library is really loaded
// and unloaded, and a failure arrives as ERROR 9250.
TEST_F(ConditionFrame, FetchAndReleaseThroughTheRunTime) {
  pp::test::FakePliServices fake;
  pp::RuntimePliServices services(fake);
  pp::FetchControl first, second;
  services.ORXPFRF("FETCHLIB1/ENTRYA", first);
  services.ORXPFRF("FETCHLIB1%12", second);
  ASSERT_NE(first.entry, nullptr);
  ASSERT_NE(second.entry, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(first.entry)(), 1);
  EXPECT_EQ(reinterpret_cast<int (*)()>(second.entry)(), 2);
  EXPECT_EQ(first.module, second.module);
  EXPECT_EQ(fake.useCount("FETCHLIB1/ENTRYA"), -1);
  services.ORXPFRR(first);
  EXPECT_EQ(first.entry, nullptr);
  EXPECT_TRUE(plitest::fixtureLoaded("FETCHLIB1.so"));
  services.ORXPFRR(second);
  EXPECT_FALSE(plitest::fixtureLoaded("FETCHLIB1.so"));

  pp::FetchControl unknown;
  try {
    services.ORXPFRF("NOSUCHLIB/ENTRY", unknown);
    FAIL() << "no condition";
  } catch (const pp::PliCondition &condition) {
    EXPECT_EQ(condition.code(), pp::PLI_ERROR);
    EXPECT_EQ(condition.oncode(), 9250);
  }
  EXPECT_EQ(services.ORXPEOCD(), 9250);
  EXPECT_EQ(unknown.entry, nullptr);
}

} // namespace

namespace {

// DISPLAY goes to the run time, which writes the line to standard output.
TEST_F(ConditionFrame, DisplayThroughTheRunTime) {
  ::setenv("ORX.DISPLAY", "STD", 1);
  pp::test::FakePliServices fake;
  pp::RuntimePliServices services(fake);
  const std::string written = plitest::captureStdout([&] {
    services.ORXPJDSA("HELLO");
    services.ORXPJDSA("");
  });
  EXPECT_EQ(written, "HELLO\n\n");
  EXPECT_TRUE(fake.displayed().empty());
}

} // namespace
