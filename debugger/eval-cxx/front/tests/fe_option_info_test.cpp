// The info state stack and the message switches it sets.
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

using namespace orx::fe;

namespace {

// Drives the info options through a receiver bound to one settings object and one set of message
// switches, then checks both the stack of info states and which message numbers pass. An option
// normally pushes a state and applies it to the switches, while reset pops and applies the state
// below. The tests compare two message groups as a whole, plus messages 101 and 102, which pass
// until a state is first applied. Options are found by name and form, where form counts only
// entries of that same name, so form 1 is the second one; a failed search throws.
const FeOptionEntry &entry(const char *name, int form = 0) {
  for (const FeOptionEntry *e = feOptionTable(); e->name; ++e)
    if (std::strcmp(e->name, name) == 0 && form-- == 0)
      return *e;
  throw std::runtime_error(name);
}

const int kGroup36[] = {5, 8, 17, 29, 30, 31, 32, 52, 62, 63, 75, 77, 105, 110};
const int kGroup35[] = {7, 50, 71, 72, 74, 80, 104, 108, 109, 112};

class FeInfoStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    fePragmaContext() = 0;
    feEvaluatorOptions(s, pp);
  }
  void TearDown() override { fePragmaContext() = 0; }
  void info(bool on) {
    FeOptionArg a;
    a.on = on;
    feInvokeOption(r, entry("info", 0), a);
  }
  // The values are taken by copy so the ending 0 can be added; the argument only points into this
  // vector, which lives until the call returns.
  void infoList(std::vector<int32_t> values) {
    values.push_back(0);
    FeOptionArg a;
    a.list = values.data();
    feInvokeOption(r, entry("info", 1), a);
  }
  void reset() { feInvokeOption(r, entry("info=reset"), FeOptionArg{}); }
  // Which of the groups' messages pass: (group 36 all, group 36 none, group 35
  // all, ...).
  std::tuple<bool, bool, bool, bool> passing() const {
    // Each group gets an "all" and a "none" flag, so a group that is only partly enabled shows as
    // false, false and matches no expected tuple.
    bool all36 = true, none36 = true, all35 = true, none35 = true;
    for (int m : kGroup36) {
      all36 = all36 && ppMessageAllowed(pp, m);
      none36 = none36 && !ppMessageAllowed(pp, m);
    }
    for (int m : kGroup35) {
      all35 = all35 && ppMessageAllowed(pp, m);
      none35 = none35 && !ppMessageAllowed(pp, m);
    }
    return {all36, none36, all35, none35};
  }
  bool lets101And102() const {
    return ppMessageAllowed(pp, 101) && ppMessageAllowed(pp, 102);
  }
  // Not the negation of lets101And102: if just one of the two messages passes, both functions
  // return false.
  bool stops101And102() const {
    return !ppMessageAllowed(pp, 101) && !ppMessageAllowed(pp, 102);
  }

  // The receiver works on these two objects, so they are declared before it and destroyed after
  // it.
  FeSettings s;
  FePpOptions pp;
  FeEvaluatorOptionReceiver r{s, pp};
};

TEST_F(FeInfoStateTest, BeforeAnyStateOnlyMessagesWithoutEnableSwitchesPass) {
  EXPECT_EQ(passing(), std::make_tuple(false, true, false, true));
  EXPECT_TRUE(lets101And102());
  EXPECT_TRUE(ppMessageAllowed(pp, 1));
  EXPECT_TRUE(ppMessageAllowed(pp, 60));
}

TEST_F(FeInfoStateTest, InfoAllEnablesBothGroupsAndLets101And102Through) {
  infoList({1});
  EXPECT_EQ(s.infoStates.size(), 2u);
  EXPECT_EQ(s.infoStates.back()[7], 0);
  EXPECT_EQ(s.infoStates.back()[35], 1);
  EXPECT_EQ(passing(), std::make_tuple(true, false, true, false));
  EXPECT_TRUE(lets101And102());
  EXPECT_TRUE(pp.furtherEnable.all());
  EXPECT_TRUE(pp.furtherDisable.none());
}

TEST_F(FeInfoStateTest, InfoOnLeavesThe36thGroupOff) {
  info(true);
  EXPECT_EQ(passing(), std::make_tuple(false, true, true, false));
  EXPECT_TRUE(lets101And102());
  EXPECT_TRUE(pp.furtherEnable.none());
  EXPECT_TRUE(pp.furtherDisable.all());
  info(false);
  EXPECT_EQ(passing(), std::make_tuple(false, true, false, true));
  EXPECT_TRUE(stops101And102());
}

TEST_F(FeInfoStateTest, ListWithoutAllPushesButChangesNothing) {
  infoList({2, 3});
  EXPECT_EQ(s.infoStates.size(), 2u);
  EXPECT_EQ(s.infoStates.back(), FeInfoState{});
  EXPECT_EQ(passing(), std::make_tuple(false, true, false, true));
  // Applying even an all-zero state would stop 101 and 102, so their passing shows the switches
  // were left alone.
  EXPECT_TRUE(lets101And102()); // not applied
}

TEST_F(FeInfoStateTest, ResetPopsAndReappliesButKeepsTheLastState) {
  infoList({1});
  info(false);
  ASSERT_EQ(s.infoStates.size(), 3u);
  EXPECT_TRUE(stops101And102());
  reset();
  EXPECT_EQ(s.infoStates.size(), 2u);
  EXPECT_EQ(passing(), std::make_tuple(true, false, true, false));
  reset();
  EXPECT_EQ(s.infoStates.size(), 1u);
  // Both groups are off as at the start, but 101 and 102 now stay stopped, because the bottom
  // state has been applied.
  EXPECT_EQ(passing(), std::make_tuple(false, true, false, true));
  EXPECT_TRUE(stops101And102());
  reset();
  EXPECT_EQ(s.infoStates.size(), 1u);
}

TEST_F(FeInfoStateTest, PragmaContextChangesTheCurrentStateInPlace) {
  fePragmaContext() = 1;
  // With the flag set the stack stays at one state, so the later reset has nothing to pop.
  infoList({1});
  EXPECT_EQ(s.infoStates.size(), 1u);
  EXPECT_EQ(passing(), std::make_tuple(true, false, true, false));
  info(false);
  reset();
  EXPECT_EQ(s.infoStates.size(), 1u);
}

TEST_F(FeInfoStateTest, ApplyInfoStateEmitsTheNinthGroupWhenItChanges) {
  std::vector<std::vector<int>> records;
  auto emit = [&records](int kind, int code, int value, int byte) {
    records.push_back({kind, code, value, byte});
  };
  // The first apply of the zero state emits no record, yet it does change the switches.
  feApplyInfoState(s, pp, emit);
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(stops101And102());
  feInfoPush(s);
  s.infoStates.back().fill(1);
  feApplyInfoState(s, pp, emit);
  // The repeated apply finds byte 8 unchanged, so one record is expected, not two.
  feApplyInfoState(s, pp, emit);
  EXPECT_EQ(records, (std::vector<std::vector<int>>{{62, 1, 8, 1}}));
  EXPECT_EQ(passing(), std::make_tuple(true, false, true, false));
  feInfoPop(s);
  feApplyInfoState(s, pp, emit);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(records.back(), (std::vector<int>{62, 1, 8, 0}));
}

TEST_F(FeInfoStateTest, GroupWordsSetTheirByte) {
  EXPECT_TRUE(feInfoSetGroup(s, "dcl", true));
  EXPECT_EQ(s.infoStates.back()[8], 1);
  EXPECT_TRUE(feInfoSetGroup(s, "inh", true));
  EXPECT_EQ(s.infoStates.back()[33], 1);
  EXPECT_TRUE(feInfoSetGroup(s, "dcl", false));
  EXPECT_EQ(s.infoStates.back()[8], 0);
  // Group words must match whole and in lower case; a prefix, a longer word or the empty string is
  // refused.
  for (const char *bad : {"dc", "dclx", "bogus", "", "ALL"})
    EXPECT_FALSE(feInfoSetGroup(s, bad, true)) << bad;
  EXPECT_TRUE(feInfoSetGroup(s, "all", true));
  EXPECT_EQ(s.infoStates.back(), [] {
    FeInfoState all;
    all.fill(1);
    return all;
  }());
  // "none" clears every byte although it is passed true.
  EXPECT_TRUE(feInfoSetGroup(s, "none", true));
  EXPECT_EQ(s.infoStates.back(), FeInfoState{});
}

TEST_F(FeInfoStateTest, DefaultsStartOneEmptyState) {
  infoList({1});
  feOptionDefaults(s);
  ASSERT_EQ(s.infoStates.size(), 1u);
  EXPECT_EQ(s.infoStates.back(), FeInfoState{});
}

} // namespace
