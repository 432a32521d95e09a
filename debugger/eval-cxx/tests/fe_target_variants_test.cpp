// Target variants: the generic description with exactly the listed changes.
#include "../front/tests/fakes/fe_test_tables.h"
#include "fe/fe_ident.h"
#include "fe_driver.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using orx::fe::FeTarget;

// The names of the fields (and table entries) in which A and B differ.
std::set<std::string> differences(const FeTarget &a, const FeTarget &b) {
  std::set<std::string> out;
  auto table = [&](const char *name, const auto &x, const auto &y, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (x[i] != y[i])
        out.insert(std::string(name) + "[" + std::to_string(i) + "]");
  };
  auto one = [&](const char *name, auto x, auto y) {
    if (x != y)
      out.insert(name);
  };
  table("sizes", a.sizes, b.sizes, 16);
  one("longLong", a.longLong, b.longLong);
  table("aligns", a.aligns, b.aligns, 16);
  one("value34", a.value34, b.value34);
  table("group5", a.group5, b.group5, 8);
  table("entryNames", a.entryNames, b.entryNames, 3);
  one("word9", a.word9, b.word9);
  table("switches", a.switches, b.switches, 31);
  table("values16", a.values16, b.values16, 5);
  one("pattern", a.pattern, b.pattern);
  one("byte13", a.byte13, b.byte13);
  one("word255", a.word255, b.word255);
  one("word6", a.word6, b.word6);
  table("zeros14", a.zeros14, b.zeros14, 7);
  one("word2", a.word2, b.word2);
  one("word1", a.word1, b.word1);
  table("last9", a.last9, b.last9, 9);
  one("charSetIndicator", a.charSetIndicator, b.charSetIndicator);
  one("sizeFlag", a.sizeFlag, b.sizeFlag);
  return out;
}

const std::set<std::string> kVariant1 = {
    "sizes[13]",   "longLong",     "aligns[9]",   "aligns[12]",  "aligns[13]",
    "value34",     "switches[0]",  "switches[1]", "switches[4]", "switches[5]",
    "switches[7]", "switches[11]", "zeros14[0]",  "word2"};

struct TargetTest : ::testing::Test {
  orx::fe::testing::ScopedIdentTables tables;
  void TearDown() override {
    feDropTarget();
    feTargetFlags() = 0;
    feGenerationSupport() = nullptr;
  }
};

TEST_F(TargetTest, GenericValues) {
  FeTarget g;
  g.init();
  EXPECT_EQ(g.sizes[12], 16); // long double
  EXPECT_EQ(g.aligns[12], 8);
  EXPECT_EQ(g.values16[0] - 20, 20); // the exception record's inline buffer
  EXPECT_EQ(g.entryNames[0]->spelling(), "main");
  EXPECT_EQ(g.entryNames[1]->spelling(), "");
  EXPECT_EQ(g.entryNames[2], g.entryNames[0]);
  EXPECT_EQ(g.pattern, 0xBEEFDEADu);
  EXPECT_EQ(g.wideCharSize(), 2u);
}

TEST_F(TargetTest, SecondVariantChangesExactlyTheListedFields) {
  FeTarget generic;
  generic.init();
  FeTarget *t = selectTarget(2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(feTargetDescription(), t);
  std::set<std::string> expected = kVariant1;
  expected.insert({"word6", "entryNames[1]"});
  EXPECT_EQ(differences(*t, generic), expected);
  EXPECT_EQ(t->sizes[13], 10);
  EXPECT_EQ(t->aligns[9], 4);
  EXPECT_EQ(t->aligns[12], 4);
  EXPECT_EQ(t->switches[7], 75);
  EXPECT_EQ(t->word6, 7u);
  EXPECT_EQ(t->word2, 1u);
  EXPECT_EQ(t->entryNames[1]->spelling(), "WinMain");
  EXPECT_EQ(feTargetFlags(), 0xc0u);
  EXPECT_EQ(feGenerationSupport(), orx::fe::sharedGenerationSupport());
  EXPECT_EQ(feTargetVariantFlag(), 0);
}

TEST_F(TargetTest, CodesAndTheirVariants) {
  FeTarget generic;
  generic.init();
  struct Case {
    int code;
    uint32_t flags;
    bool second;
  } cases[] = {{1, 0x50, false}, {1024, 0x1008, false}, {3, 0x2008, true}};
  for (const Case &c : cases) {
    feTargetFlags() = 0;
    FeTarget *t = selectTarget(c.code);
    ASSERT_NE(t, nullptr) << c.code;
    std::set<std::string> expected = kVariant1;
    if (c.second)
      expected.insert({"word6", "entryNames[1]"});
    EXPECT_EQ(differences(*t, generic), expected) << c.code;
    EXPECT_EQ(feTargetFlags(), c.flags) << c.code;
  }
  FeTarget *before = feTargetDescription();
  feGenerationSupport() = nullptr;
  feTargetFlags() = 0;
  EXPECT_EQ(selectTarget(5), before); // no description made
  EXPECT_EQ(feTargetDescription(), before);
  EXPECT_EQ(feTargetFlags(), 0u);
  EXPECT_EQ(feGenerationSupport(), orx::fe::sharedGenerationSupport());
}

} // namespace
