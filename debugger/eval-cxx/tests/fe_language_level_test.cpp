// Language-level macros over a started preprocessor: exactly one level macro after a level
// change with redefinition, the char and long long macros, the switches and the keyword sync.
#include "driver/fe_driver.h"

#include "../front/tests/fakes/fe_recording_diagnostics.h"
#include "../front/tests/fakes/fe_test_tables.h"
#include "fe/fe_check.h"
#include "fe/fe_language_level.h"
#include "fe/fe_list.h"
#include "fe/fe_token.h"
#include "pp/pp_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orx::fe::feLanguageState;
using orx::pp::ppIsDefined;

class LanguageLevel : public ::testing::Test {
protected:
  void SetUp() override {
    // The hooks are reset before syncKeywords is replaced below, because a later reset would take
    // the recorder away again.
    feResetDriverHooks();
    // The compatibility switch and the language state belong to the process and not to the driver,
    // so they are saved here and put back in TearDown.
    compat_ = orx::fe::feCompatLevel();
    saved_ = feLanguageState();
    driver_ = feCreateDriver();
    feBeginSource(list_, nullptr); // a preprocessor without a source
    feDriverHooks().syncKeywords = [this](const orx::fe::FeKeywordSettings &k) {
      syncedLevels.push_back(k.languageLevel);
    };
  }
  // The token list is freed while the driver and the preprocessor still exist. The hooks are reset
  // because syncKeywords holds this fixture's address, and the saved state goes back last, after
  // the steps that might still change it.
  void TearDown() override {
    orx::fe::feFreeTokenList(list_);
    driver_.reset();
    orx::pp::ppTerminate();
    feResetDriverHooks();
    feDropTarget();
    orx::fe::feCompatLevel() = compat_;
    feLanguageState() = saved_;
  }
  // The level travels through the driver: it is stored in the driver's settings, and
  // feSetLanguageLevelMacros takes it from there. The argument says only whether the macros of the
  // previous level are removed first.
  void level(int l, bool redefine) {
    driver_->settings.languageLevel = l;
    orx::fe::feSetLanguageLevelMacros(redefine);
  }
  // The names come in the fixed order of the list below and not in the order they were defined,
  // which the expectation with two macros relies on.
  std::vector<std::string> levelMacros() {
    std::vector<std::string> out;
    for (const char *m : {"__ANSI__", "__COMPAT__", "__EXTENDED__"})
      if (ppIsDefined(m))
        out.emplace_back(m);
    return out;
  }

  std::unique_ptr<FeDriver> driver_;
  orx::fe::FeTokenList list_;
  std::vector<int> syncedLevels;
  bool compat_ = true;
  orx::fe::FeLanguageState saved_;
  orx::fe::testing::RecordingDiagnostics messages;
};

TEST_F(LanguageLevel, RedefinitionLeavesOneLevelMacro) {
  using V = std::vector<std::string>;
  level(0, false);
  EXPECT_EQ(levelMacros(), V{"__ANSI__"});
  EXPECT_FALSE(orx::fe::feCompatLevel());
  EXPECT_EQ(feLanguageState().features[0] & orx::fe::kFeFeatureNonAnsi, 0);
  EXPECT_FALSE(driver_->ppOptions.languageLevel);

  level(2, true);
  EXPECT_EQ(levelMacros(), V{"__EXTENDED__"});
  EXPECT_TRUE(feLanguageState().extended);
  EXPECT_TRUE(feLanguageState().extendedKeywords);
  EXPECT_NE(feLanguageState().features[0] & orx::fe::kFeFeatureNonAnsi, 0);
  EXPECT_TRUE(driver_->ppOptions.languageLevel); // the driver was told

  level(1, true);
  EXPECT_EQ(levelMacros(), V{"__COMPAT__"});
  EXPECT_TRUE(orx::fe::feCompatLevel());

  // Without redefinition the old level's macro stays.
  level(0, false);
  EXPECT_EQ(levelMacros(), (V{"__ANSI__", "__COMPAT__"}));
  // Taking predefined macros away says nothing (no 102).
  EXPECT_TRUE(messages.numbers().empty());
  // Each of the four calls synchronised the keywords once, with or without redefinition.
  EXPECT_EQ(syncedLevels, (std::vector<int>{0, 2, 1, 0}));
}

TEST_F(LanguageLevel, CharAndLongLongMacros) {
  driver_->settings.signedChars = true;
  driver_->settings.longlong = true;
  level(2, true);
  EXPECT_TRUE(ppIsDefined("_CHAR_SIGNED"));
  EXPECT_FALSE(ppIsDefined("_CHAR_UNSIGNED"));
  EXPECT_TRUE(ppIsDefined("_LONG_LONG"));
  EXPECT_NE(feLanguageState().features[1] & orx::fe::kFeFeatureLongLong, 0);

  driver_->settings.signedChars = false;
  driver_->settings.longlong = false;
  // The level is the same as before, yet redefinition still swaps the char macros and takes
  // _LONG_LONG away, because both follow the settings and not a change of level.
  level(2, true);
  EXPECT_FALSE(ppIsDefined("_CHAR_SIGNED"));
  EXPECT_TRUE(ppIsDefined("_CHAR_UNSIGNED"));
  EXPECT_FALSE(ppIsDefined("_LONG_LONG"));
  EXPECT_EQ(feLanguageState().features[1] & orx::fe::kFeFeatureLongLong, 0);
  EXPECT_TRUE(messages.numbers().empty());

  // The six names are predefined again: undefining one reports 102.
  orx::pp::ppUndefine("__EXTENDED__");
  EXPECT_EQ(messages.numbers().size(), 1u);
}

TEST_F(LanguageLevel, TheHookSetsTheMacros) {
  driver_->settings.languageLevel = 0;
  // Puts the standard hooks back, so that feLanguageMacrosNow goes through the real one. The
  // second call below leaves only __COMPAT__, which shows that this path redefines.
  feResetDriverHooks();
  feLanguageMacrosNow();
  EXPECT_TRUE(ppIsDefined("__ANSI__"));
  driver_->settings.languageLevel = 1;
  feLanguageMacrosNow();
  EXPECT_FALSE(ppIsDefined("__ANSI__"));
  EXPECT_TRUE(ppIsDefined("__COMPAT__"));
}

TEST_F(LanguageLevel, TheOptionSubRecordStartsAndIsResetWithEmptyListsNoLimitAndSwitchesOn) {
  orx::fe::FeOptionRecord &r = driver_->optionRecord;
  // Holds the record by reference, so the same check serves for the fresh record and again after
  // the reset.
  auto atStart = [&r] {
    for (const orx::fe::FeList &l : r.lists)
      EXPECT_TRUE(l.head == nullptr && l.cursor == nullptr && l.tail == nullptr);
    EXPECT_EQ(r.limit, 2147483647);
    for (uint8_t sw : r.switches)
      EXPECT_EQ(sw, 1);
  };
  atStart();
  int items[3] = {};
  orx::fe::feListAppendPair(r.lists[0], &items[0], 7);
  orx::fe::feListAppendPair(r.lists[0], &items[1], 8);
  orx::fe::feListAppendPair(r.lists[1], &items[2], 9);
  // The second list has a traversal begun, so the reset has to clear the cursor as well as both
  // ends.
  orx::fe::feListFirst(r.lists[1]);
  r.limit = 12;
  for (uint8_t &sw : r.switches)
    sw = 0;
  orx::fe::feResetOptionRecord(r);
  atStart();
  // Usable again after the reset.
  orx::fe::feListAppendPair(r.lists[1], &items[0], 1);
  EXPECT_EQ(orx::fe::feListLength(r.lists[1]), 1u);
}

TEST_F(LanguageLevel, LongDouble) {
  orx::fe::testing::ScopedIdentTables tables; // the target description interns its names
  feCreateTarget(*driver_);
  orx::fe::FeTarget *t = feTargetDescription();
  ASSERT_NE(t, nullptr);
  driver_->settings.longdouble = true;
  orx::fe::feSetLongDouble(false);
  EXPECT_TRUE(ppIsDefined("__LONGDOUBLE80"));
  EXPECT_EQ(feLanguageState().features[2] & orx::fe::kFeFeatureLongDouble, 0);
  // An 80-bit long double has 10 bytes of value and takes 12 in i386 storage: sizes[12] holds 12
  // and sizes[13] holds 10. With the setting off both drop to 8. The feature bit runs opposite to
  // the setting, being clear while longdouble is on.
  EXPECT_EQ(t->sizes[12], 12); // as an i386 debuggee keeps it
  EXPECT_EQ(t->sizes[13], 10);
  EXPECT_EQ(t->aligns[11], 8);

  driver_->settings.longdouble = false;
  orx::fe::feSetLongDouble(true);
  EXPECT_FALSE(ppIsDefined("__LONGDOUBLE80"));
  EXPECT_NE(feLanguageState().features[2] & orx::fe::kFeFeatureLongDouble, 0);
  EXPECT_EQ(t->sizes[12], 8);
  EXPECT_EQ(t->sizes[13], 8);
  EXPECT_TRUE(messages.numbers().empty());
  // The target goes before the identifier tables, which are destroyed at the end of this body,
  // ahead of TearDown. Dropping it again there finds nothing left to drop.
  feDropTarget();
}

// Options applied before the preprocessor starts: the macros are defined once, into the
// preprocessor of each source begun afterwards.
TEST_F(LanguageLevel, AppliedOptionsTakeEffectAtSourceBegin) {
  struct Case {
    int level;
    const char *macro;
    bool compat;
  };
  const Case cases[] = {{0, "__ANSI__", false}, {1, "__COMPAT__", true}, {2, "__EXTENDED__", true}};
  std::vector<int> calls;
  // A copy of the standard hook, so that the wrapper below can record the call and still define
  // the macros.
  auto define = feDriverHooks().setLanguageLevelMacros;
  feDriverHooks().setLanguageLevelMacros = [&](int redefine) {
    calls.push_back(redefine);
    define(redefine);
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.level);
    calls.clear();
    orx::fe::feCompatLevel() = true; // level 2 leaves the switch as it was
    driver_->settings.languageLevel = c.level;
    orx::fe::feApplyOptions(driver_->settings, driver_->ppOptions);
    // Applying the options twice before one source must still define the macros once, which is why
    // exactly one call is expected after feBeginSource.
    orx::fe::feApplyOptions(driver_->settings, driver_->ppOptions);
    EXPECT_TRUE(calls.empty()); // nothing to define into yet
    feBeginSource(list_, nullptr);
    // The argument is 0, no redefinition, since a preprocessor that has just started holds no
    // macros of an earlier level.
    EXPECT_EQ(calls, std::vector<int>{0});
    EXPECT_EQ(levelMacros(), std::vector<std::string>{c.macro});
    EXPECT_TRUE(ppIsDefined("_CHAR_UNSIGNED"));
    EXPECT_EQ(orx::fe::feCompatLevel(), c.compat);
    EXPECT_EQ(syncedLevels.back(), c.level);
    // A second source starts a fresh preprocessor and gets them again.
    feBeginSource(list_, nullptr);
    EXPECT_EQ(calls, (std::vector<int>{0, 0}));
    EXPECT_EQ(levelMacros(), std::vector<std::string>{c.macro});
    EXPECT_TRUE(messages.numbers().empty());
    // Predefined, so undefining one is reported.
    orx::pp::ppUndefine(c.macro);
    ASSERT_EQ(messages.reports.size(), 1u) << c.macro;
    EXPECT_EQ(messages.reports[0].ppNumber, 102);
    messages.clear();
  }
}

TEST_F(LanguageLevel, WithoutAppliedOptionsASourceBeginDefinesNone) {
  std::vector<int> calls;
  // This hook only records. No options were applied in this test, so beginning a source must not
  // call it.
  feDriverHooks().setLanguageLevelMacros = [&](int redefine) { calls.push_back(redefine); };
  feBeginSource(list_, nullptr);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(levelMacros().empty());
}

// A plain TEST, because the fixture would create a driver. The ASSERT ends the test if one is
// still current, as the two calls would then change the state for a good reason. Feature words 0
// and 2 are compared because the level and the long double bits are kept in them.
TEST(LanguageLevelNoDriver, DoesNothing) {
  ASSERT_EQ(feCurrentDriver(), nullptr);
  const orx::fe::FeLanguageState before = feLanguageState();
  orx::fe::feSetLanguageLevelMacros(true);
  orx::fe::feSetLongDouble(true);
  EXPECT_EQ(feLanguageState().features[0], before.features[0]);
  EXPECT_EQ(feLanguageState().features[2], before.features[2]);
}

} // namespace
