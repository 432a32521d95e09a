// Target variants: the generic description with exactly the listed changes.
#include "../front/tests/fakes/fe_test_tables.h"
#include "driver/fe_driver.h"
#include "fe/fe_ident.h"
#include "fe/fe_option_records.h"
#include "fe/fe_target.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using orx::fe::FeTarget;

// The names of the fields (and table entries) in which A and B differ.
std::set<std::string> differences(const FeTarget &a, const FeTarget &b) {
  // A set makes the result independent of the order of the checks, so a test can compare it with a
  // plain list of names. An empty set means no compared field differs.
  std::set<std::string> out;
  // The caller gives the length n by hand. One that is too small leaves entries unchecked and one
  // that is too large reads past the array. Entries are compared with !=, so entryNames differ
  // when the identifier objects differ, even if both are spelled alike.
  auto table = [&](const char *name, const auto &x, const auto &y, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (x[i] != y[i])
        out.insert(std::string(name) + "[" + std::to_string(i) + "]");
  };
  // The parameters are taken by value, so an array passed here would decay to a pointer and
  // compare by address. Array fields have to go through table instead.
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

// The strings must have the exact form differences() builds, such as "sizes[13]" or plain
// "longLong". Tests compare whole sets, so a field that changes without being listed fails just
// like a listed one that does not change.
const std::set<std::string> kVariant1 = {
    "sizes[13]",   "longLong",     "aligns[9]",   "aligns[12]",  "aligns[13]",
    "value34",     "switches[0]",  "switches[1]", "switches[4]", "switches[5]",
    "switches[7]", "switches[11]", "zeros14[0]",  "word2"};

struct TargetTest : ::testing::Test {
  // As a member, this lives for the whole test. TearDown runs before members are destroyed, so the
  // selected description is dropped while the identifier tables its entry names live in still
  // exist.
  orx::fe::testing::ScopedIdentTables tables;
  void TearDown() override {
    feDropTarget();
    // The flags and the support pointer are global state reached through returned references.
    // Resetting them keeps one test's selection from showing up in the next.
    feTargetFlags() = 0;
    feGenerationSupport() = nullptr;
  }
};

TEST_F(TargetTest, GenericValues) {
  FeTarget g;
  g.init();
  EXPECT_EQ(g.sizes[12], 12); // long double, ten bytes in twelve as an i386 debuggee keeps it
  EXPECT_EQ(g.aligns[12], 8);
  EXPECT_EQ(g.values16[0] - 20, 20); // the exception record's inline buffer
  EXPECT_EQ(g.entryNames[0]->spelling(), "main");
  EXPECT_EQ(g.entryNames[1]->spelling(), "");
  // Compares the identifiers themselves and not their spellings: entries 0 and 2 must be one
  // object.
  EXPECT_EQ(g.entryNames[2], g.entryNames[0]);
  EXPECT_EQ(g.pattern, 0xBEEFDEADu);
  EXPECT_EQ(g.wideCharSize(), 2u);
}

TEST_F(TargetTest, SecondVariantChangesExactlyTheListedFields) {
  FeTarget generic;
  generic.init();
  // Selecting both returns the description and installs it as the current one, which the check on
  // feTargetDescription() confirms. It is built under the same identifier tables as generic, so
  // unchanged entry names compare equal and entry 1 alone shows up.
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
    // Set for a code that, like code 2 in the test above, also changes word6 and the second entry
    // name.
    bool second;
  } cases[] = {{1, 0x50, false}, {1024, 0x1008, false}, {3, 0x2008, true}};
  for (const Case &c : cases) {
    // Cleared before each selection, so the flags compared below cannot hold bits left by the
    // previous code.
    feTargetFlags() = 0;
    FeTarget *t = selectTarget(c.code);
    ASSERT_NE(t, nullptr) << c.code;
    std::set<std::string> expected = kVariant1;
    if (c.second)
      expected.insert({"word6", "entryNames[1]"});
    EXPECT_EQ(differences(*t, generic), expected) << c.code;
    EXPECT_EQ(feTargetFlags(), c.flags) << c.code;
  }
  // This is the description from code 3, the last case of the loop. Code 5 must hand it back and
  // leave the flags at 0, yet still set the generation support, which is why that pointer is
  // nulled first.
  FeTarget *before = feTargetDescription();
  feGenerationSupport() = nullptr;
  feTargetFlags() = 0;
  EXPECT_EQ(selectTarget(5), before); // no description made
  EXPECT_EQ(feTargetDescription(), before);
  EXPECT_EQ(feTargetFlags(), 0u);
  EXPECT_EQ(feGenerationSupport(), orx::fe::sharedGenerationSupport());
}

// The generator's pointer reaches the object whose byte the "win32s" option writes.
TEST_F(TargetTest, TheGeneratorSharesTheOptionsGenerationSupport) {
  ASSERT_NE(selectTarget(1), nullptr);
  // The cast checks nothing at run time. The address comparison that follows has to hold before
  // the pointer may be read as this record type.
  auto *support = static_cast<orx::fe::FeSharedGenerationRecord *>(feGenerationSupport());
  ASSERT_EQ(support, &orx::fe::feSharedGenerationSupport());
  orx::fe::feSharedGenerationSupport().win32s = 1;
  EXPECT_EQ(support->win32s, 1);
  // Restores the shared record by hand, because TearDown resets the pointer to it but not its
  // contents.
  orx::fe::feSharedGenerationSupport().win32s = 0;
}

// The named settings read the generic switch table's values.
TEST_F(TargetTest, NamedSettingsOfTheGenericDescription) {
  FeTarget g;
  g.init();
  EXPECT_EQ(g.message3700Given(), 0);
  // The accessor returns a reference into the switch table, so this assignment must be visible as
  // switches[9].
  g.message3700Given() = 1;
  EXPECT_EQ(g.switches[9], 1);
  EXPECT_EQ(g.variableArrayValue(), 8);
  EXPECT_FALSE(g.hasArrayOperators());
  EXPECT_TRUE(g.arrayHelpersTakeFunctionPointers());
  EXPECT_EQ(g.parserSwitch(), 0);
  EXPECT_EQ(g.runtimeHelperMode(), 2);
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(g.declarationMode(n), 2) << n;
  EXPECT_FALSE(g.flaggedPointersHaveOwnCode());
  EXPECT_TRUE(g.throwGenerationSwitch());
  EXPECT_TRUE(g.layoutExceptionSwitch());
  EXPECT_FALSE(g.exceptionStateHasEsp());
  EXPECT_EQ(g.exceptionBufferSize() - 20, 20); // the exception record's inline buffer
  EXPECT_EQ(g.staticMemberDefinitionMode(), 0);
  EXPECT_EQ(g.switches[7], 'G');
  EXPECT_EQ(g.switches[8], 'K');
}

// Sizes and alignments by type letter come from the selected description, else the generic one.
TEST_F(TargetTest, SizesAndAlignmentsByLetter) {
  struct Row {
    char letter;
    // The generic columns apply with no selection, the intel columns after selectTarget(1). In
    // these rows the two differ in the alignment of 'L' and 'r' alone, 8 against 4.
    uint32_t genericSize, genericAlign, intelSize, intelAlign;
  } rows[] = {{'v', 0, 1, 0, 1}, {'c', 1, 1, 1, 1}, {'s', 2, 2, 2, 2},  {'w', 2, 2, 2, 2},
              {'i', 4, 4, 4, 4}, {'t', 4, 4, 4, 4}, {'l', 4, 4, 4, 4},  {'L', 8, 8, 8, 4},
              {'f', 4, 4, 4, 4}, {'d', 8, 8, 8, 8}, {'r', 12, 8, 12, 4}};
  feDropTarget();
  for (const Row &r : rows) {
    // No row expects 99, so a letter that fell through to the fallback would be noticed.
    EXPECT_EQ(orx::fe::feTargetSize(r.letter, 99), r.genericSize) << r.letter;
    EXPECT_EQ(orx::fe::feTargetAlignment(r.letter, 99), r.genericAlign) << r.letter;
  }
  ASSERT_NE(selectTarget(1), nullptr);
  for (const Row &r : rows) {
    EXPECT_EQ(orx::fe::feTargetSize(r.letter, 99), r.intelSize) << r.letter;
    EXPECT_EQ(orx::fe::feTargetAlignment(r.letter, 99), r.intelAlign) << r.letter;
  }
  // Any other letter gives the fallback unchanged.
  // bool is one byte.
  EXPECT_EQ(orx::fe::feTargetSize('b', 77), 1u);
  EXPECT_EQ(orx::fe::feTargetAlignment('b', 3), 1u);
  for (char other : {'x', 'q', '\0'}) {
    EXPECT_EQ(orx::fe::feTargetSize(other, 77), 77u);
    EXPECT_EQ(orx::fe::feTargetAlignment(other, 3), 3u);
  }
}

// Without a selected description every value is the generic one's; only the entry names, which
// live in identifier tables that come and go, are left out.
TEST_F(TargetTest, DescriptionInUseWithoutASelectionIsTheGenericOne) {
  feDropTarget();
  FeTarget generic;
  generic.init();
  // The entry names are compared as objects, so the three differ here even where the spelling is
  // the same. Any further name in the set would mean that the fallback is not the generic
  // description.
  EXPECT_EQ(differences(orx::fe::feCurrentTarget(), generic),
            (std::set<std::string>{"entryNames[0]", "entryNames[1]", "entryNames[2]"}));
}

TEST_F(TargetTest, UnsignedTypesAreTheCachedBuiltins) {
  orx::fe::FeBuiltinType *u = orx::fe::feUnsignedIntType();
  // Asking twice must give the same object, since the checks here tell types apart by address: int
  // and unsigned int share the letter 'i' but are two objects.
  EXPECT_EQ(u, orx::fe::feUnsignedIntType());
  EXPECT_EQ(u->letter(), 'i');
  EXPECT_TRUE(u->isUnsignedType());
  EXPECT_EQ(orx::fe::feUnsignedShortType(), orx::fe::feUnsignedShortType());
  EXPECT_EQ(orx::fe::feUnsignedShortType()->letter(), 's');
  EXPECT_TRUE(orx::fe::feUnsignedShortType()->isUnsignedType());
  orx::fe::FeBuiltinType *i = orx::fe::feIntType();
  EXPECT_EQ(i, orx::fe::feBuiltinType('i'));
  EXPECT_NE(i, u);
  EXPECT_FALSE(i->isUnsignedType());
  // TearDown does not clear this cache, so the test does it itself while the fixture's tables are
  // still alive.
  orx::fe::feBuiltinTypeCacheClear();
}

} // namespace
