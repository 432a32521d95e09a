// The object-model switch: on once at file scope, refused inside a scope, off again when the
// header cannot be read; and the saved pragma switches of a class.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

class TovSwitch : public testing::TovFixture {
protected:
  TovSwitch() {
    TovHost &h = state().host;
    h.insideScope = [this] { return inside; };
    h.currentPosition = [](uint32_t &file, uint32_t &line) {
      file = 2;
      line = 17;
    };
    h.dropToken = [this] {
      ++dropped;
      // An empty line answers 1, the kind that ends a line, so a loop that drops tokens up to the
      // line's end stops even when a test gives no tokens.
      return lineTokens.empty() ? 1 : take();
    };
    h.reinsertEnableToken = [this] { ++reinserted; };
    h.includeFile = [this](const char *name, int search) {
      includes.push_back(std::string(name) + "/" + std::to_string(search));
      return includeWorks;
    };
    // Connected last, once the callbacks are in place; the tests rely on this for a push to reach
    // the switch.
    tovConnectHost(state());
  }
  static bool hasTag(const char *name) {
    return identLookup(name, -1, true)->findTag(nullptr) != nullptr;
  }
  static bool hasOrdinary(const char *name) {
    return identLookup(name, -1, true)->findOrdinary(nullptr) != nullptr;
  }
  // Needs a token to be there: `front` on an empty vector is undefined, which is why dropToken
  // tests for that first.
  int take() {
    const int k = lineTokens.front();
    lineTokens.erase(lineTokens.begin());
    return k;
  }

  bool inside = false;
  bool includeWorks = true;
  std::vector<int> lineTokens;
  int dropped = 0;
  int reinserted = 0;
  std::vector<std::string> includes;
};

TEST_F(TovSwitch, APragmaAtFileScopeDeclaresOnceAndDropsTheRestOfItsLine) {
  // 1 ends the line, so 40, 41 and 1 are dropped and 99, which belongs to the next line, must
  // stay.
  lineTokens = {40, 41, 1, 99};
  stacks.push("TOVAsDefault", 1, true);
  EXPECT_EQ(state().marker, identLookup("TOVObject", -1, true));
  EXPECT_TRUE(switches.objectModelActive);
  EXPECT_EQ(dropped, 3); // up to and with the line's end
  EXPECT_EQ(lineTokens, std::vector<int>{99});
  EXPECT_EQ(reinserted, 1);
  EXPECT_TRUE(includes.empty()); // the re-inserted token brings the header in
  for (const char *tag : {"TOVObject", "TOVClass", "Environment"})
    EXPECT_TRUE(hasTag(tag)) << tag;
  EXPECT_TRUE(hasOrdinary("__TOVEnv"));
  EXPECT_EQ(state().operatorDeclCount, 4);
  EXPECT_TRUE(diagnostics.reports.empty());

  // A second pragma: the support is on already, nothing is declared or dropped again.
  stacks.push("TOVAsDefault", 1, true);
  EXPECT_EQ(reinserted, 1);
  EXPECT_EQ(state().operatorDeclCount, 4);
}

TEST_F(TovSwitch, TheTokenReadersSwitchIncludesTheHeader) {
  tovEnableObjectModel(state(), false);
  EXPECT_EQ(includes, std::vector<std::string>{"tov.hh/1"});
  EXPECT_NE(state().marker, nullptr);
  EXPECT_EQ(dropped, 0);
}

TEST_F(TovSwitch, AMissingHeaderSwitchesTheSupportOffAgain) {
  includeWorks = false;
  stacks.push("TOVAsDefault", 1, true);
  // The push has only put the token back; the include is tried, and fails, in this call.
  tovEnableObjectModel(state(), false);
  EXPECT_EQ(state().marker, nullptr);
  EXPECT_FALSE(switches.objectModelActive);
  EXPECT_EQ(stacks.top("TOVAsDefault"), 0); // a 0 pushed on top
  EXPECT_EQ(switches.asDefaultOn, 0);
  ASSERT_TRUE(stacks.pop("TOVAsDefault"));
  EXPECT_EQ(stacks.top("TOVAsDefault"), 1);
}

TEST_F(TovSwitch, InsideAScopeTheSwitchIsRefusedAndNothingDeclared) {
  inside = true;
  stacks.push("TOVAsDefault", 1, true);
  ASSERT_EQ(diagnostics.numbers(), std::vector<int>{3548});
  EXPECT_EQ(diagnostics.reports[0].position.line, 17u);
  EXPECT_EQ(switches.asDefaultOn, 0);
  EXPECT_EQ(stacks.top("TOVAsDefault"), 1);
  EXPECT_EQ(state().marker, nullptr);
  EXPECT_FALSE(switches.objectModelActive);
  EXPECT_FALSE(hasTag("TOVObject"));
  EXPECT_FALSE(hasOrdinary("__TOVEnv"));
  EXPECT_EQ(reinserted, 0);

  // Back at file scope a later pragma switches it on.
  inside = false;
  // The refusal left the marker null, so this push counts as a first one and puts the token back
  // once.
  stacks.push("TOVAsDefault", 1, true);
  EXPECT_NE(state().marker, nullptr);
  EXPECT_EQ(reinserted, 1);
}

TEST_F(TovSwitch, InitialisingInsideAScopeReportsAndMakesNothing) {
  inside = true;
  tovEnsureInitialised(state());
  EXPECT_EQ(diagnostics.numbers(), std::vector<int>{3565});
  EXPECT_EQ(state().marker, nullptr);
  EXPECT_EQ(state().longType, nullptr);
}

TEST_F(TovSwitch, SavedSwitchesAreTheStacksTopsAndTheSwitchBytes) {
  // The switch identifiers are filled in by hand before the set is saved.
  switches.switchIdents[0] = "TOVNoDataDirect";
  switches.switchIdents[1] = "TOVNonWKR";
  switches.switchIdents[2] = "TOVNeutral";
  stacks.push("TOVNoMangling", 1, true);
  stacks.push("TOVNonWKR", 1, true);
  stacks.push("TOVAbiStyle3", 1, true);
  stacks.push("TOVNeutral", 1, true);
  auto set = tovSavePragmaSwitches(state());
  EXPECT_EQ(set->bytes[0],
            TovSwitchSet::kNoMangling | TovSwitchSet::kNonWkr | TovSwitchSet::kAbiStyle3);
  // The neutral switch is kept in the second byte, apart from the three expected in the first.
  EXPECT_EQ(set->bytes[1], TovSwitchSet::kNeutral);
}

TEST_F(TovSwitch, PushingThenPoppingASavedSetLeavesEveryStackAsItWas) {
  const char *const names[] = {"TOVNoMangling",   "TOVDefine",           "TOVAsDefault",
                               "TOVNoDataDirect", "TOVNonWKR",           "TOVAbiStyle2",
                               "TOVAbiStyle3",    "TOVUnsharedMetadata", "TOVNeutral"};
  // The starting tops are the opposite of what the set asks for: TOVDefine is 1 but missing from
  // the set, and TOVAbiStyle2 is 0 but in it. Each must change on the push and return on the pop.
  stacks.push("TOVDefine", 1, true);
  stacks.push("TOVAbiStyle2", 0, true);
  TovSwitchSet set;
  set.bytes[0] = TovSwitchSet::kAbiStyle2 | TovSwitchSet::kUnsharedMetadata;
  set.bytes[1] = TovSwitchSet::kNeutral;
  std::vector<int> before;
  for (const char *n : names)
    before.push_back(stacks.top(n));
  tovPushPragmaSwitches(state(), set);
  EXPECT_EQ(stacks.top("TOVAbiStyle2"), 1);
  // A switch missing from the set is pushed as 0, so an outer 1 does not show through.
  EXPECT_EQ(stacks.top("TOVDefine"), 0);
  EXPECT_EQ(stacks.top("TOVNeutral"), 1);
  tovPopPragmaSwitches(state());
  std::vector<int> after;
  for (const char *n : names)
    after.push_back(stacks.top(n));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(diagnostics.reports.empty());
  // Equal tops alone would not reveal an entry left behind; this stack had none before the set was
  // pushed, so a pop must fail.
  EXPECT_FALSE(stacks.pop("TOVNeutral")); // only what was pushed came off
}

} // namespace
} // namespace orx::fe
