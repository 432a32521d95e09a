// The alignment-rule stack: the values of each kind, named saves and pops, and the cases that
// leave the stack as it is.
#include "fe/fe_align_rule.h"
#include "fe/fe_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orx::fe {
namespace {

// The kinds and names from the top down.
std::vector<std::string> stack(const FeAlignRule *top) {
  std::vector<std::string> out;
  // A record of kind 13 named y becomes "13:y", an unnamed one of kind 3 just "3"; a null top
  // gives an empty list.
  for (; top; top = top->next)
    out.push_back(std::to_string(top->kind) + (top->name ? ":" + *top->name : ""));
  return out;
}

// Holds one stack in top, which op() replaces with whatever feAlignRuleOp returns, so a test can
// chain operations and compare the result through stack().
class AlignRules : public ::testing::Test {
protected:
  void TearDown() override {
    feAlignRuleFree(top);
    // The shared top outlives the test, so it is cleared to keep a rule installed here from
    // reaching the next test.
    feAlignRuleTop() = nullptr;
  }
  void op(int operation, const char *name = nullptr) { top = feAlignRuleOp(operation, top, name); }
  using V = std::vector<std::string>;
  FeAlignRule *top = nullptr;
};

TEST_F(AlignRules, KindValues) {
  const FeTarget &t = feCurrentTarget();
  // Sizes that depend on the target are taken from feCurrentTarget(), so the table does not fix
  // their values.
  struct Row {
    int kind;
    uint16_t first, second, third;
    uint8_t flags;
    uint32_t enabled;
  } rows[] = {
      {1, 0, t.alignThird, 0, 0, 1},
      {2, 0, t.alignDefault, 0, 0, 0},
      {3, 1, 1, 0, 0, 1},
      {4, 2, 2, 2, 0x3, 1},
      {5, 0, t.alignDefault, 0, 0xC, 1},
      {6, 0, t.alignDefault, 0, 0, 1},
      {7, 1, t.alignDefault, 0, 0, 1},
      {9, 4, t.alignDefault, 0, 0, 1},
      {11, 16, t.alignDefault, 0, 0, 1},
      {12, 0, t.alignDefault, 0, 0, 1},
      {13, 0, t.alignDefault, 0, 0x38, 1},
      {14, 1, 1, 0, 0x38, 1},
      {16, 4, 4, 0, 0x38, 1},
      {18, 16, 16, 0, 0x38, 1},
      {21, 0, t.alignDefault, 0, 0, 1},
      {22, 0, t.alignDefault, 0, 0xC, 1},
  };
  for (const Row &r : rows) {
    // Each kind starts from an empty stack, so the returned record stands alone and is freed
    // before the next row.
    FeAlignRule *rule = feAlignRuleOp(r.kind, nullptr, nullptr);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->kind, r.kind);
    EXPECT_EQ(rule->firstSize, r.first) << r.kind;
    EXPECT_EQ(rule->secondSize, r.second) << r.kind;
    EXPECT_EQ(rule->thirdSize, r.third) << r.kind;
    EXPECT_EQ(rule->fourthSize, t.alignSecond) << r.kind;
    EXPECT_EQ(rule->flags, r.flags) << r.kind;
    EXPECT_EQ(rule->enabled, r.enabled) << r.kind;
    EXPECT_EQ(rule->word, 0u);
    EXPECT_FALSE(rule->name);
    feAlignRuleFree(rule);
  }
  // With an empty stack these operations make no record, even when a name is given.
  for (int other : {0, 28, -1})
    EXPECT_EQ(feAlignRuleOp(other, nullptr, "x"), nullptr) << other;
}

TEST_F(AlignRules, PopToANameClearsIt) {
  op(3);
  op(2, "x");
  op(13, "y");
  EXPECT_EQ(stack(top), (V{"13:y", "2:x", "3"}));
  // The record above x goes; x itself stays as the new top but loses its name, so the same pop
  // finds nothing the second time.
  op(kFeAlignPopTo, "x");
  EXPECT_EQ(stack(top), (V{"2", "3"}));
  // No record holds the name: nothing changes.
  op(kFeAlignPopTo, "x");
  op(kFeAlignPopTo, nullptr);
  EXPECT_EQ(stack(top), (V{"2", "3"}));
}

TEST_F(AlignRules, NamesCompareWhole) {
  op(2, "xy");
  op(3, "x");
  op(13);
  // Record 13 goes and record 3 loses its name, while "xy" below keeps its own.
  op(kFeAlignPopTo, "x");
  EXPECT_EQ(stack(top), (V{"3", "2:xy"}));
}

TEST_F(AlignRules, SaveKeepsTheTopAndCopiesItBelow) {
  op(3);
  op(14, "top");
  // The name goes to the copy below, and the top keeps "top". The copy carries the sizes and flags
  // of kind 14 as well.
  op(kFeAlignSave, "saved");
  EXPECT_EQ(stack(top), (V{"14:top", "14:saved", "3"}));
  EXPECT_EQ(top->next->firstSize, 1);
  EXPECT_EQ(top->next->flags, 0x38);
  // The plain pop uncovers the copy; popping to "saved" then finds it already on top and only
  // clears the name.
  op(kFeAlignPop);
  op(kFeAlignPopTo, "saved");
  EXPECT_EQ(stack(top), (V{"14", "3"}));
  EXPECT_EQ(feAlignRuleOp(kFeAlignSave, nullptr, "x"), nullptr);
}

TEST_F(AlignRules, PopsLeaveTheBottomRecord) {
  op(1);
  op(7);
  op(8);
  op(kFeAlignPop);
  EXPECT_EQ(stack(top), (V{"7", "1"}));
  op(kFeAlignPop);
  // Only record 1 is left by now, so this pop changes nothing.
  op(kFeAlignPop);
  EXPECT_EQ(stack(top), (V{"1"}));
  op(9);
  op(10);
  op(kFeAlignPopAll);
  EXPECT_EQ(stack(top), (V{"1"}));
  op(kFeAlignPopAll);
  EXPECT_EQ(stack(top), (V{"1"}));
  EXPECT_EQ(feAlignRuleOp(kFeAlignPop, nullptr, nullptr), nullptr);
  EXPECT_EQ(feAlignRuleOp(kFeAlignPopAll, nullptr, nullptr), nullptr);
}

// The default-kind record goes over the driver's top, not over the one given.
TEST_F(AlignRules, DefaultRecordGoesOverTheDriversTop) {
  FeAlignRule *driverTop = feAlignRuleOp(13, nullptr, "driver");
  feAlignRuleTop() = driverTop;
  op(3);
  FeAlignRule *made = feAlignRuleOp(kFeAlignPushDefault, top, "named");
  // The new record is linked to the driver's record 13, while top still holds just its own record
  // 3. The two stacks are therefore freed apart.
  EXPECT_EQ(stack(made),
            (V{std::to_string(feCurrentTarget().alignDefaultKind) + ":named", "13:driver"}));
  EXPECT_EQ(stack(top), (V{"3"}));
  feAlignRuleFree(made);
}

} // namespace
} // namespace orx::fe
