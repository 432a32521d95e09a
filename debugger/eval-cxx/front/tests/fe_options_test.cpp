// The front end's options: defaults, the preprocessor's block, listing requests.
#include "fe/fe_options.h"

#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe/fe_scope.h"

#include <gtest/gtest.h>

using namespace orx::fe;

// The three fields set first hold values other than the defaults, so the expectations show that
// feOptionDefaults writes them and does not merely leave them alone.
TEST(FeOptionsTest, DefaultsAndEvaluatorSettings) {
  FeSettings s;
  s.haltLevel = 2;
  s.languageLevel = kFeLevelAnsi;
  s.p = false;
  feOptionDefaults(s);
  EXPECT_EQ(s.haltLevel, 12);
  EXPECT_EQ(s.languageLevel, kFeLevelExtended);
  EXPECT_TRUE(s.p);
  EXPECT_TRUE(s.eh);
  EXPECT_TRUE(s.ro);
  EXPECT_EQ(s.maxerrSeverity, 4);
  EXPECT_FALSE(s.longlong);

  FePpOptions pp;
  // With 3 stored beforehand, the 999 can only come from feEvaluatorOptions. The same goes for
  // longlong, which the defaults left false.
  s.maxerrCount = 3;
  feEvaluatorOptions(s, pp);
  EXPECT_EQ(s.maxerrCount, 999);
  EXPECT_TRUE(s.longlong);
  EXPECT_TRUE(pp.dollar);
  EXPECT_TRUE(pp.evaluator);
}

TEST(FeOptionsTest, ApplyCopiesIntoThePreprocessorBlock) {
  FeSettings s;
  FePpOptions pp;
  s.languageLevel = kFeLevelAnsi;
  s.digraph = true;
  s.signedChars = true;
  s.source = true;
  s.attr = true;
  s.c = true;
  feApplyOptions(s, pp);
  EXPECT_FALSE(pp.dollar);
  EXPECT_TRUE(pp.altSpellings && pp.percentDigraph && pp.signedChars && pp.c);
  EXPECT_FALSE(pp.multibyte);
  // The listing word is a set of bits. The source request adds kPpListSource, and the P1 and P2
  // bits are there while p is still on; the second call below turns both requests off and loses
  // all three.
  EXPECT_EQ(pp.listing, kPpListSource | kPpP1 | kPpP2);
  // Asking for attr alone is enough: feApplyOptions raises xref to 1 in the settings themselves
  // and switches crossReference on.
  EXPECT_TRUE(s.crossReference);
  EXPECT_EQ(s.xref, 1);

  // The same two blocks are applied again, so this half also checks that old results are replaced
  // and not added to. xref has to be cleared by hand, because the first call raised it and a value
  // left at 1 would still be a request.
  s.p = false;
  s.source = false;
  s.pponly = true;
  s.languageLevel = kFeLevelCompat;
  s.dbcs = true;
  s.attr = false;
  s.xref = 0;
  feApplyOptions(s, pp);
  EXPECT_EQ(pp.listing, kPpListPosition);
  EXPECT_TRUE(pp.dollar);
  EXPECT_TRUE(pp.multibyte);
  EXPECT_FALSE(s.crossReference);
}

TEST(FeOptionsTest, SeverityLimitAndKeywordSettings) {
  FeSettings s;
  // Indexed by maxerrSeverity: 0 to 3 give four times the index, so 3 gives 12, while 4 gives the
  // largest 32-bit value instead of 16.
  const uint32_t expected[] = {0, 4, 8, 12, 0xffffffffu};
  for (uint8_t sev = 0; sev < 5; ++sev) {
    s.maxerrSeverity = sev;
    feOptionsDone(s);
    EXPECT_EQ(s.severityLimit, expected[sev]) << int(sev);
  }
  s.cplusplus = true;
  s.overload = true;
  s.languageLevel = kFeLevelCompat;
  FeKeywordTable table;
  FeKeywordSet set(table);
  // The table is asked only after sync has brought it in line with the settings; a spelling that
  // is not a keyword under them, such as _asm here, has kind 0.
  set.sync(feKeywordSettings(s));
  EXPECT_EQ(table.kindOf("overload"), 89);
  EXPECT_EQ(table.kindOf("class"), 68);
  EXPECT_EQ(table.kindOf("_asm"), 0);
}

// The listing requests, given as options, switch the declarations' cross-reference entries on.
TEST(FeOptionsTest, ListingRequestsSetTheCrossReferenceSwitches) {
  struct Case {
    int16_t operation; // of the option's table entry
    bool crossReference, xref, attr, third;
  };
  const Case cases[] = {
      {181, true, true, false, false}, // "xref"
      {182, true, true, false, false}, // "xref" with "full"
      {33, true, true, true, false},   // "attr": xref is raised to it
      {34, true, true, true, false},   // "attr" with "full"
      {38, true, false, false, true},  // "browse" with "full"
      {0, false, false, false, false}, // none
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.operation);
    FeSettings s;
    FePpOptions pp;
    feScopeSettings() = FeScopeSettings{};
    // Starting from true makes the last row meaningful: with no option given, feApplyOptions must
    // turn the switch off again.
    feScopeSettings().crossReference = true; // what the options say holds
    FeEvaluatorOptionReceiver receiver(s, pp);
    if (c.operation) {
      const FeOptionEntry *entry = feOptionTable();
      // The table ends with an entry whose name is null, so an operation that is not in it stops
      // the search there and fails the assertion before anything is invoked.
      while (entry->name && entry->operation != c.operation)
        ++entry;
      ASSERT_NE(entry->name, nullptr);
      feInvokeOption(receiver, *entry, FeOptionArg{});
    }
    feApplyOptions(s, pp);
    const FeScopeSettings &scope = feScopeSettings();
    EXPECT_EQ(scope.crossReference, c.crossReference);
    EXPECT_EQ(scope.xrefRequest, c.xref);
    EXPECT_EQ(scope.attrRequest, c.attr);
    EXPECT_EQ(scope.thirdRequest, c.third);
    EXPECT_FALSE(scope.crossReferenceSuppressed);
  }
  // The scope settings are shared by the whole process, so they go back to their initial values
  // for the tests that follow.
  feScopeSettings() = FeScopeSettings{};
}
