// Option name lookup over small sorted tables: the target mask decides which entries exist, and
// the cursor of the previous hit never hides a name.
#include "../src/options/fe_option_lookup.h"
#include "fe/fe_option_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace orx::fe {
namespace {

FeOptionEntry entry(const char *name, uint32_t on, uint32_t off = 0, int16_t operation = 0) {
  FeOptionEntry e{};
  e.name = name;
  e.operation = operation;
  e.targetsOn = on;
  e.targetsOff = off;
  return e;
}

class OptionLookup : public ::testing::Test {
protected:
  void SetUp() override { feTargetMaskReset(); } // the mask is 1
  void TearDown() override {
    feOptionLookupInstall(nullptr);
    feTargetMaskReset();
  }
  void install() {
    table.push_back(entry(nullptr, 0));
    feOptionLookupInstall(table.data());
  }
  std::vector<FeOptionEntry> table;
};

TEST_F(OptionLookup, TheMaskDecidesWhichEntriesExist) {
  table = {entry("alpha", 1), entry("beta", 2), entry("gamma", 1, 1), entry("gamma", 3, 2, 7)};
  install();
  struct Row {
    const char *name;
    bool known;
    int16_t operation;
  } rows[] = {
      {"alpha", true, 0},  {"beta", false, 0}, // required mask misses the mode
      {"gamma", true, 7},  // the first entry is excluded, the second of the name is found
      {"alph", false, 0},  // only whole names
      {"delta", false, 0}, // sorts after every entry
      {"", false, 0},
  };
  for (const Row &r : rows) {
    FeOptionEntry *e = feOptionLookup(r.name);
    EXPECT_EQ(e->name != nullptr, r.known) << r.name;
    EXPECT_EQ(feOptionKnown(r.name), r.known) << r.name;
    if (r.known)
      EXPECT_EQ(e->operation, r.operation) << r.name;
    else
      EXPECT_EQ(e, &table.back()) << r.name; // the terminating entry
  }
}

// A name that sorts before the last hit, and one after it, are both found; a hit the cursor
// passed is found from the first entry again.
TEST_F(OptionLookup, NamesBeforeAndAfterTheLastHitAreFound) {
  table = {entry("a", 1), entry("b", 1), entry("c", 1), entry("d", 1)};
  install();
  EXPECT_EQ(feOptionLookup("c"), &table[2]);
  EXPECT_EQ(feOptionLookup("a"), &table[0]);
  EXPECT_EQ(feOptionLookup("d"), &table[3]);
  EXPECT_EQ(feOptionLookup("d"), &table[3]);
  EXPECT_FALSE(feOptionKnown("e")); // the cursor rests on the terminating entry
  EXPECT_EQ(feOptionLookup("b"), &table[1]);
}

// Entries of one name that a later target selection allows are found once the mask has the bits.
TEST_F(OptionLookup, FollowsTheCurrentMask) {
  table = {entry("x", 0x100)};
  install();
  EXPECT_FALSE(feOptionKnown("x"));
  table[0].targetsOn = 1;
  EXPECT_TRUE(feOptionKnown("x"));
}

TEST_F(OptionLookup, EmptyTableKnowsNothing) {
  install();
  for (const char *name : {"a", "source", ""})
    EXPECT_FALSE(feOptionKnown(name)) << name;
  EXPECT_EQ(feOptionLookup("a"), &table[0]);
}

// The front end's own table: a name is known exactly when one of its entries exists for the
// mask.
TEST_F(OptionLookup, FrontEndTable) {
  feOptionLookupInstall(nullptr);
  for (const char *name : {"source", "tempinc", "xref"}) {
    bool exists = false;
    for (FeOptionEntry *e = feOptionTable(); e->name; ++e)
      exists = exists || (std::string_view(e->name) == name && feOptionExists(*e));
    EXPECT_EQ(feOptionKnown(name), exists) << name;
  }
  EXPECT_FALSE(feOptionKnown("no-such-option"));
}

} // namespace
} // namespace orx::fe
