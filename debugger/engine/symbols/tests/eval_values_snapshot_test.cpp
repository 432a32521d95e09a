// Value snapshots over the scripted evaluator: every node's value in every
// representation, children by index, one child per index, nothing kept of
// the evaluator once built.
#include "eval/monitor_node.hpp"
#include "eval/value_snapshot.hpp"
#include "eval_values_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string evalValuesSnapshotText(const IString &value) { return value.str(); }

std::string value_of(const Value_Snapshot *node, uint8_t representation) {
  // Filled beforehand, so that an empty result proves the call cleared it when the node lacks that
  // representation.
  IString result("stale");
  return evalValuesSnapshotText(node->value_text(representation, result));
}

// Follows the sibling links, so gaps and a wrong order of children both show up in the result.
std::vector<uint32_t> indexes(const Value_Snapshot *node) {
  std::vector<uint32_t> found;
  for (const Value_Snapshot *child = node->first_child(); child != nullptr;
       child = child->next_sibling())
    found.push_back(child->index());
  return found;
}

class Snapshots : public Fake_Expression_Test {
protected:
  // Hides the inherited function so that each root is evaluated at once.
  void use_root(std::shared_ptr<Fake_Value> root, bool without_result_type = false) {
    Fake_Expression_Test::use_root(std::move(root), without_result_type);
    evaluate();
  }
  // Disables the expression before the snapshot is taken. The tests read the returned pointer but
  // do not delete it.
  Value_Snapshot *take() {
    expression->disable();
    return expression->snapshot();
  }
};

TEST_F(Snapshots, EveryRepresentationIsFormattedAndNoHandleIsKept) {
  auto root = Fake_Value::scalar("x", "10");
  root->reps = {1, 4, 6};
  root->kinds = {DBG_NODE_SCALAR, DBG_NODE_SCALAR, DBG_NODE_SCALAR};
  // Representations 4 and 6 get answers of their own, while 1 falls back to the value's text "10".
  // Code 39 is stored as its message, not as a failure.
  root->formats[4] = {38, "0xA"};
  root->formats[6] = {39, ""};
  use_root(root);
  // Counted after the evaluation, so equality below means that every node requested for the
  // snapshot was given back.
  int live = fake.live_nodes();
  Value_Snapshot *snapshot = take();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(fake.live_nodes(), live) << "the snapshot released its nodes";
  EXPECT_EQ(snapshot->values().size(), 3u);
  EXPECT_EQ(value_of(snapshot, 1), "10");
  EXPECT_EQ(value_of(snapshot, 4), "0xA");
  EXPECT_EQ(value_of(snapshot, 6), "message 52");
  EXPECT_EQ(value_of(snapshot, 9), "") << "a representation the node does not offer";
  EXPECT_EQ(snapshot->index(), 1u);
  EXPECT_EQ(snapshot->parent(), nullptr);
}

TEST_F(Snapshots, AFailedResultTypeQueryGivesRepresentationZeroWithMessage53) {
  // The failing structure sits inside one that works, which shows that the failure stays with that
  // child. Its member "z" is not copied, because without a result type the node has no children.
  auto broken = Fake_Value::structure("b", {Fake_Value::scalar("z", "1")});
  broken->type_code = 17;
  use_root(Fake_Value::structure("s", {broken}));
  Value_Snapshot *snapshot = take();
  Value_Snapshot *child = snapshot->child(1);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->values().size(), 1u);
  EXPECT_EQ(child->values()[0].representation, 0);
  EXPECT_EQ(value_of(child, 0), "message 53");
  EXPECT_EQ(child->created_children(), 0u);
}

TEST_F(Snapshots, WithoutAResultTypeEntryThereAreNoValues) {
  use_root(Fake_Value::structure("s", {Fake_Value::scalar("z", "1")}), true);
  Value_Snapshot *snapshot = take();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_TRUE(snapshot->values().empty());
  EXPECT_EQ(snapshot->created_children(), 0u);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(value_of(snapshot, static_cast<uint8_t>(code)), "");
}

TEST_F(Snapshots, ClassChildrenAreMembersThenBases) {
  auto base = Fake_Value::type_class("B", {Fake_Value::scalar("b", "7")}, {});
  use_root(Fake_Value::type_class(
      "D", {Fake_Value::scalar("m1", "1"), Fake_Value::scalar("m2", "2")}, {base}));
  Value_Snapshot *snapshot = take();
  EXPECT_EQ(indexes(snapshot), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(value_of(snapshot->child(2), 1), "2");
  // The base is copied with its own members, so its value lies one level further down.
  EXPECT_EQ(value_of(snapshot->child(3)->child(1), 1), "7") << "the base comes last";
  EXPECT_EQ(snapshot->child(3)->previous_sibling(), snapshot->child(2));
  EXPECT_EQ(snapshot->child(3)->parent(), snapshot);
}

TEST_F(Snapshots, MissingElementsLeaveGaps) {
  auto root = Fake_Value::array("a", 4, Fake_Value::scalar("e", "3"));
  // Elements 2 and 4 of four are missing, a gap in the middle and one at the end. The children
  // left over keep their indexes.
  root->missing = {2, 4};
  use_root(root);
  EXPECT_EQ(indexes(take()), (std::vector<uint32_t>{1, 3}));
}

TEST_F(Snapshots, TwoAggregateRepresentationsGiveOneChildPerIndex) {
  auto root = Fake_Value::array("a", 3, Fake_Value::scalar("e", "5"));
  root->members = {Fake_Value::scalar("f1", "1"), Fake_Value::scalar("f2", "2"),
                   Fake_Value::scalar("f3", "3"), Fake_Value::scalar("f4", "4")};
  // Three ways to show one value: as an array of three, as a structure of four members and as a
  // scalar. The order counts, because a child from an earlier representation is kept.
  root->reps = {1, 2, 3};
  root->kinds = {DBG_NODE_ARRAY, DBG_NODE_STRUCT, DBG_NODE_SCALAR};
  root->text = "all";
  // The array has no element 2: the structure's member 2 stands in.
  root->missing_elements = {2};
  use_root(root);
  fake.calls.clear();
  Value_Snapshot *snapshot = take();
  EXPECT_EQ(indexes(snapshot), (std::vector<uint32_t>{1, 2, 3, 4}));
  // Element 1 exists in the array, so its "5" wins over the member's "1". Index 4 lies beyond the
  // array and comes from the structure.
  EXPECT_EQ(value_of(snapshot->child(1), 1), "5");
  EXPECT_EQ(value_of(snapshot->child(2), 1), "2");
  EXPECT_EQ(value_of(snapshot->child(3), 1), "5");
  EXPECT_EQ(value_of(snapshot->child(4), 1), "4");
  // The array is asked for 1, 2 and 3 and fails at 2. The structure is then asked for just 2 and
  // 4.
  EXPECT_EQ(fake.count("array_element"), 3);
  EXPECT_EQ(fake.count("struct_element"), 2) << "only the indexes still missing are asked";
  EXPECT_EQ(value_of(snapshot, 3), "all");
  EXPECT_EQ(value_of(snapshot, 1), "");
}

TEST_F(Snapshots, LongValuesAreStoredAsMessage76) {
  use_root(Fake_Value::scalar("x", std::string(4097, 'v')));
  EXPECT_EQ(value_of(take(), 1), "message 76");
}

TEST_F(Snapshots, ChangingTheDebuggeeAfterwardsChangesNoText) {
  auto element = Fake_Value::scalar("e", "old");
  auto root = Fake_Value::structure("s", {element, Fake_Value::scalar("f", "1")});
  use_root(root);
  Monitor_Node *tree = expression->value_tree();
  // The children of the live tree are made before the expression is disabled, so that the same
  // change can be followed in both trees.
  tree->expand(1, 2);
  Value_Snapshot *snapshot = take();
  element->text = "new";
  root->members[1]->text = "2";
  EXPECT_EQ(value_of(snapshot->child(1), 1), "old");
  EXPECT_EQ(value_of(snapshot->child(2), 1), "1");
  // While the expression is disabled, a refresh reports no change and the live tree keeps its old
  // text. After enable() the same call returns 1 and picks up "new".
  EXPECT_EQ(tree->refresh_tree(), 0u);
  EXPECT_EQ(evalValuesSnapshotText(tree->child(1)->value_text()), "old");
  expression->enable();
  EXPECT_EQ(tree->refresh_tree(), 1u);
  EXPECT_EQ(evalValuesSnapshotText(tree->child(1)->value_text()), "new");
}

TEST_F(Snapshots, NestedStructuresAreCopiedWhole) {
  auto inner =
      Fake_Value::structure("in", {Fake_Value::scalar("a", "1"), Fake_Value::scalar("b", "2")});
  use_root(Fake_Value::structure(
      "s", {inner, Fake_Value::array("arr", 3, Fake_Value::scalar("e", "9"))}));
  Value_Snapshot *snapshot = take();
  EXPECT_EQ(value_of(snapshot->child(1)->child(2), 1), "2");
  EXPECT_EQ(indexes(snapshot->child(2)), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(snapshot->child(2)->child(3)->next_sibling(), nullptr);
  // An index beyond the two children gives null.
  EXPECT_EQ(snapshot->child(5), nullptr);
}

} // namespace
