// Expression nodes and monitor nodes over the scripted evaluator: children
// made on demand in index order, names built by the evaluator, values and
// their messages, representations and updates.
#include "eval/expression_node.hpp"
#include "eval/monitor_node.hpp"
#include "eval/node_kind.hpp"
#include "eval/result_type.hpp"
#include "eval_values_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Numbers from 1 like the child indexes, with ten times the number as text: scalars(2) gives m1
// with "10" and m2 with "20".
std::vector<std::shared_ptr<Fake_Value>> scalars(int count) {
  std::vector<std::shared_ptr<Fake_Value>> made;
  for (int i = 1; i <= count; ++i)
    made.push_back(Fake_Value::scalar("m" + std::to_string(i), std::to_string(i * 10)));
  return made;
}

// Serves both node classes. It follows the sibling links instead of looking children up by index,
// so it also checks the order of the links, and children not yet made do not appear.
template <class Node> std::vector<uint32_t> indexes(Node *node) {
  std::vector<uint32_t> found;
  for (auto *child = node->first_child(); child != nullptr; child = child->next_sibling())
    found.push_back(child->sibling_index());
  return found;
}

// Returns a copy, so a test can reuse one IString for several names in a row.
std::string text(const IString &value) { return value.str(); }

// Starts from a scalar that most tests replace through use_root, which drops the earlier
// expression first. The inherited TearDown makes each of these tests a leak check too.
class Value_Nodes : public Fake_Expression_Test {
protected:
  void SetUp() override { use_root(Fake_Value::scalar("x", "1")); }
  Monitor_Node *tree() { return evaluate(); }
};

// The pairs in expands are a first index and a count, applied in order to one root. Then made
// lists the indexes that exist, and asked is the number of elements requested from the evaluator.
struct Range_Case {
  std::vector<std::pair<uint32_t, uint32_t>> expands;
  std::vector<uint32_t> made;
  int asked;
};

// All cases run on five children. {3, 10} is cut to 3 to 5, and {1, 5} after it adds just 1 and 2,
// so five elements are asked for and not eight. A first index of 0 makes nothing, although {0, 4}
// reaches over 1 to 3. In {4, 0xFFFFFFFF} the sum of both numbers wraps to 3 in 32 bits, so
// clipping must not depend on that sum.
const Range_Case range_cases[] = {
    {{{3, 10}}, {3, 4, 5}, 3},         {{{3, 10}, {1, 5}}, {1, 2, 3, 4, 5}, 5},
    {{{0, 4}, {2, 0}, {6, 1}}, {}, 0}, {{{5, 1}, {1, 1}, {3, 1}}, {1, 3, 5}, 3},
    {{{4, 0xFFFFFFFF}}, {4, 5}, 2},
};

TEST_F(Value_Nodes, ExpressionNodeExpandsOnlyTheMissingChildrenOfTheClippedRange) {
  for (const Range_Case &test : range_cases) {
    use_root(Fake_Value::structure("s", scalars(5)));
    // Cleared so that the count below covers the expansions alone.
    fake.calls.clear();
    Expression_Node *root = expression->root_node();
    ASSERT_EQ(root->child_count(), 5u);
    for (auto [first, count] : test.expands)
      root->expand(first, count);
    EXPECT_EQ(indexes(root), test.made);
    EXPECT_EQ(fake.count("struct_element"), test.asked);
    EXPECT_EQ(root->children_made(), test.made.size());
  }
}

// Runs the same table on the monitor tree, which must clip and skip exactly as the expression tree
// does. The tree is evaluated before the calls are cleared, so building the root does not count.
TEST_F(Value_Nodes, MonitorNodeExpandsOnlyTheMissingChildrenOfTheClippedRange) {
  for (const Range_Case &test : range_cases) {
    use_root(Fake_Value::structure("s", scalars(5)));
    Monitor_Node *root = tree();
    fake.calls.clear();
    for (auto [first, count] : test.expands)
      root->expand(first, count);
    EXPECT_EQ(indexes(root), test.made);
    EXPECT_EQ(fake.count("struct_element"), test.asked);
    EXPECT_EQ(root->created_children(), test.made.size());
  }
}

TEST_F(Value_Nodes, CollapseDropsExistingChildrenOfTheRangeOnly) {
  use_root(Fake_Value::structure("s", scalars(5)));
  Monitor_Node *root = tree();
  root->expand(1, 5);
  // Nodes may have been freed earlier, so the test compares the growth of this count: two for the
  // children 2 and 3.
  int freed = fake.count("free_node");
  root->collapse(2, 2);
  EXPECT_EQ(indexes(root), (std::vector<uint32_t>{1, 4, 5}));
  EXPECT_EQ(fake.count("free_node") - freed, 2);
  // The first call finds its range already empty. The second starts at 0, which refuses the whole
  // range, so child 1 stays although it lies inside.
  root->collapse(2, 2);
  root->collapse(0, 3);
  EXPECT_EQ(indexes(root), (std::vector<uint32_t>{1, 4, 5}));
  // Removing 2 and 3 must also close the sibling links over the gap, in both directions.
  EXPECT_EQ(root->child(4)->previous_sibling(), root->child(1));
  EXPECT_EQ(root->child(4)->next_sibling(), root->child(5));
}

TEST_F(Value_Nodes, ClassChildrenAreMembersThenBasesNamedByTheirOwnNameMakers) {
  auto base = Fake_Value::type_class("B", scalars(1), {});
  auto derived = Fake_Value::type_class("D", scalars(2), {base});
  // Runs parallel to the list of bases: flag 1 of the only base appears as 0xC0 on its child node.
  derived->base_flags = {1};
  use_root(derived);
  Expression_Node *root = expression->root_node();
  // Two members and one base share one numbering, so index 3 is the first base and is requested
  // through base_class instead of class_member.
  ASSERT_EQ(root->child_count(), 3u);
  root->expand(1, 3);
  EXPECT_EQ(fake.count("class_member"), 2);
  EXPECT_EQ(fake.count("base_class"), 1);
  IString name;
  EXPECT_EQ(text(root->child_at(3)->full_name(name)), "(x) as B");
  EXPECT_EQ(text(root->child_at(2)->full_name(name)), "(x)::m2");
  ASSERT_NE(root->child_at(3)->kind_info()->as_class(), nullptr);
  EXPECT_EQ(root->child_at(3)->kind_info()->as_class()->flags(), 0xC0);
  EXPECT_EQ(root->child_at(1)->child_count(), 0u);

  Monitor_Node *top = tree();
  top->expand(1, 3);
  EXPECT_EQ(text(top->child(3)->label_text()), "B");
  EXPECT_EQ(text(top->child(3)->full_name(name)), "(x) as B");
  // The monitor node reports the same flags as the expression node above, in the byte of its type.
  EXPECT_EQ(top->child(3)->type().byte, 0xC0);
}

TEST_F(Value_Nodes, BaseWithoutFlagsStaysAPlainClass) {
  auto base = Fake_Value::type_class("B", {}, {});
  // No base_flags are set here, in contrast to the test before, so the child's class flags have to
  // stay 0.
  use_root(Fake_Value::type_class("D", {}, {base}));
  Expression_Node *root = expression->root_node();
  root->expand(1, 1);
  EXPECT_EQ(root->child_at(1)->kind_info()->as_class()->flags(), 0);
}

TEST_F(Value_Nodes, RootFullNameIsTheParenthesizedTextAndStructMembersAreQualified) {
  use_root(Fake_Value::structure("s", scalars(2)));
  Expression_Node *root = expression->root_node();
  IString name;
  // The parentheses keep an expression such as a+b whole when a member name is appended to it.
  EXPECT_EQ(text(root->full_name(name)), "(x)");
  root->expand(2, 1);
  EXPECT_EQ(text(root->child_at(2)->name(name)), "m2");
  EXPECT_EQ(text(root->child_at(2)->full_name(name)), "(x).m2");
  // The position is the index in the structure: child 2 is the only child made, yet it reports 2
  // and not 1.
  EXPECT_EQ(root->child_at(2)->position(), 2u);
}

TEST_F(Value_Nodes, ArrayChildrenAreNamedByTheElementNameMaker) {
  use_root(Fake_Value::array("a", 5, Fake_Value::scalar("e", "7")));
  // Gives the root a label that differs from its expression text "x". This shows that element
  // labels grow from the label, while the element's expression text grows from "x".
  fake.evaluate_text = "a label";
  Expression_Node *root = expression->root_node();
  root->expand(2, 1);
  IString name;
  EXPECT_EQ(text(root->child_at(2)->name(name)), "x[2]");
  EXPECT_EQ(text(root->child_at(2)->full_name(name)), "(x)[2]");

  Monitor_Node *top = tree();
  top->expand(4, 1);
  EXPECT_EQ(text(top->child(4)->label_text()), "a label[4]");
  EXPECT_EQ(text(top->child(4)->expression_text_of_node()), "x[4]");
  EXPECT_EQ(text(top->child(4)->value_text()), "7");
  EXPECT_EQ(top->type().kind, DBG_NODE_ARRAY);
  EXPECT_EQ(top->type().words[0], 5u);
  EXPECT_EQ(top->type().words[1], 1u);
}

TEST_F(Value_Nodes, RelabellingAnArrayRootRelabelsItsElements) {
  use_root(Fake_Value::array("a", 3, Fake_Value::scalar("e", "7")));
  Monitor_Node *top = tree();
  top->expand(1, 3);
  // The answer is 1 when the label changed. The new label passes on to elements already made, so
  // element 3 becomes "y[3]" and is marked as changed too. Setting the same label again answers 0
  // and takes the mark off the root.
  EXPECT_EQ(top->relabel(IString("y")), 1u);
  EXPECT_EQ(top->label_changed(), 1u);
  EXPECT_EQ(text(top->child(3)->label_text()), "y[3]");
  EXPECT_EQ(top->child(3)->label_changed(), 1u);
  EXPECT_EQ(top->relabel(IString("y")), 0u);
  EXPECT_EQ(top->label_changed(), 0u);
}

TEST_F(Value_Nodes, ShowAsKindKeepsReplacesOrRefuses) {
  auto root = Fake_Value::array("a", 4, Fake_Value::scalar("e", "7"));
  // Both lists run parallel: representation 3 shows an array and 5 a scalar.
  root->reps = {3, 5};
  root->kinds = {DBG_NODE_ARRAY, DBG_NODE_SCALAR};
  use_root(root);
  Expression_Node *node = expression->root_node();
  node->expand(1, 2);
  // The node already has this kind, so it keeps representation 3 and its two children.
  node->show_as_kind(DBG_NODE_ARRAY);
  EXPECT_EQ(node->children_made(), 2u);
  EXPECT_EQ(node->representation(), 3);
  // No representation offers a class, so the request changes nothing.
  node->show_as_kind(DBG_NODE_CLASS);
  EXPECT_EQ(node->children_made(), 2u);
  EXPECT_EQ(node->kind_info()->kind(), DBG_NODE_ARRAY);
  // Representation 5 is the one with this kind. The switch drops the children, since a scalar has
  // none.
  node->show_as_kind(DBG_NODE_SCALAR);
  EXPECT_EQ(node->representation(), 5);
  EXPECT_EQ(node->kind_info()->kind(), DBG_NODE_SCALAR);
  EXPECT_EQ(node->children_made(), 0u);
  EXPECT_EQ(node->child_count(), 0u);
}

TEST_F(Value_Nodes, NodeWithoutResultTypeHasNoChildren) {
  auto root = Fake_Value::structure("s", scalars(3));
  root->type_code = 17;
  use_root(root);
  // A failed query gives the default type: one scalar representation 0.
  Expression_Node *node = expression->root_node();
  EXPECT_EQ(node->child_count(), 0u);
  node->expand(1, 3);
  EXPECT_EQ(node->children_made(), 0u);

  // An evaluator that lacks the query altogether leaves the node with no result type at all, not
  // even the default one, and child_count has to cope with the null.
  use_root(Fake_Value::structure("s", scalars(3)), true);
  EXPECT_EQ(expression->root_node()->result_type(), nullptr);
  EXPECT_EQ(expression->root_node()->child_count(), 0u);
}

TEST_F(Value_Nodes, PointeeNamesOnlyForPointers) {
  auto pointer = Fake_Value::scalar("p", "0x1000");
  pointer->kinds = {DBG_NODE_POINTER};
  use_root(Fake_Value::structure("s", {pointer, Fake_Value::scalar("i", "3")}));
  Expression_Node *node = expression->root_node();
  node->expand(1, 2);
  IString name;
  // The expression node puts a star before the full name, while the monitor node below also wraps
  // that name in parentheses. Both give empty text for a node that is not a pointer.
  EXPECT_EQ(text(node->child_at(1)->pointee_name(name)), "*(x).p");
  EXPECT_EQ(text(node->child_at(2)->pointee_name(name)), "");
  EXPECT_EQ(text(node->pointee_name(name)), "");

  Monitor_Node *top = tree();
  top->expand(1, 2);
  EXPECT_EQ(text(top->child(1)->pointee_expression(name)), "*((x).p)");
  EXPECT_EQ(text(top->child(2)->pointee_expression(name)), "");
}

// One answer of the evaluator's format call and what the monitor node makes of it. The two flags
// are separate: after code 60 the node can be edited although it has no value.
struct Format_Case {
  uint16_t code;
  std::string value;
  uint32_t editable;
  uint32_t has_value;
};

TEST_F(Value_Nodes, FormattingCodesShowTheirMessages) {
  // Code 38 is the success. Code 99 stands for codes without a message of their own and falls back
  // to message 77, the same as 41.
  const Format_Case cases[] = {
      {38, "1", 1, 1},          {39, "message 52", 0, 0},  {41, "message 77", 0, 0},
      {42, "message 78", 0, 0}, {43, "message 51", 0, 0},  {44, "message 79", 0, 0},
      {45, "message 54", 0, 0}, {60, "message 122", 1, 0}, {99, "message 77", 0, 0},
  };
  for (const Format_Case &test : cases) {
    auto root = Fake_Value::scalar("x", "1");
    // The text "1" comes with every code, so the failing cases also prove that the text is ignored
    // unless the code is 38.
    root->formats[1] = {test.code, "1"};
    use_root(root);
    Monitor_Node *top = tree();
    EXPECT_EQ(text(top->value_text()), test.value) << test.code;
    EXPECT_EQ(top->editable(), test.editable) << test.code;
    EXPECT_EQ(top->has_value(), test.has_value) << test.code;
  }
}

TEST_F(Value_Nodes, RepresentationZeroShowsMessage53WithoutFormatting) {
  auto root = Fake_Value::scalar("x", "1");
  root->reps = {0};
  use_root(root);
  EXPECT_EQ(text(tree()->value_text()), "message 53");
  // Representation 0 has nothing to format, so the message must come without a call to the
  // evaluator.
  EXPECT_EQ(fake.count("format"), 0);
}

TEST_F(Value_Nodes, ValuesLongerThan4096CharactersAreNotShown) {
  // The limit is inclusive: 4096 characters are still shown and editable, and one more turns the
  // value into message 76 and stops editing.
  for (size_t length : {size_t(4096), size_t(4097)}) {
    use_root(Fake_Value::scalar("x", std::string(length, 'v')));
    Monitor_Node *top = tree();
    if (length == 4096) {
      EXPECT_EQ(top->value_text().length(), 4096u);
      EXPECT_EQ(top->editable(), 1u);
    } else {
      EXPECT_EQ(text(top->value_text()), "message 76");
      EXPECT_EQ(top->editable(), 0u);
    }
  }
}

TEST_F(Value_Nodes, JavaTextsThatAreNotSingleByteShowMessage79) {
  // The first text holds U+00E9, which fits in one byte, and is shown. The second is U+20AC, which
  // does not fit, and the third is a UTF-8 lead byte with nothing after it. The root is built with
  // language 12, since this rule belongs to that language.
  for (auto [value, shown] :
       std::vector<std::pair<std::string, std::string>>{{"caf\xC3\xA9", "caf\xC3\xA9"},
                                                        {"\xE2\x82\xAC", "message 79"},
                                                        {"\xC3", "message 79"}}) {
    use_root(Fake_Value::scalar("x", value), false, 12);
    EXPECT_EQ(text(tree()->value_text()), shown);
  }
}

TEST_F(Value_Nodes, AggregateNodesKeepTheirValueAndReportNoChange) {
  use_root(Fake_Value::structure("s", scalars(2)));
  Monitor_Node *top = tree();
  EXPECT_EQ(text(top->value_text()), "");
  // A structure has no text of its own, so a refresh reports no change and does not ask for a
  // format.
  EXPECT_EQ(top->refresh_value(), 0u);
  EXPECT_EQ(fake.count("format"), 0);
}

TEST_F(Value_Nodes, ChangingFromArrayToScalarDeletesTheChildren) {
  auto root = Fake_Value::array("a", 4, Fake_Value::scalar("e", "7"));
  root->reps = {3, 5};
  root->kinds = {DBG_NODE_ARRAY, DBG_NODE_SCALAR};
  root->text = "all";
  use_root(root);
  Monitor_Node *top = tree();
  top->expand(1, 4);
  // Starts at 9 so that both answers, 1 and 0, are visibly written by the call.
  uint32_t structure = 9;
  EXPECT_EQ(top->change_representation(5, structure), 0u);
  // The answer 0 means the change was accepted, and structure tells separately that the children
  // were affected.
  EXPECT_EQ(structure, 1u);
  EXPECT_EQ(top->created_children(), 0u);
  EXPECT_EQ(top->child_count(), 0u);
  EXPECT_EQ(text(top->value_text()), "all");
  EXPECT_EQ(top->type().representations, (std::vector<uint8_t>{3, 5}));

  // Choosing the current representation again succeeds, but structure comes back as 0 because no
  // children were touched.
  EXPECT_EQ(top->change_representation(5, structure), 0u);
  EXPECT_EQ(structure, 0u);
  // Representation 8 is not among 3 and 5, so the answer is 1 and the node stays at 5.
  EXPECT_EQ(top->change_representation(8, structure), 1u) << "offered nowhere";
  EXPECT_EQ(top->representation(), 5);
  // Back at the array representation the count is 4 again.
  EXPECT_EQ(top->set_representation(3), 0u);
  EXPECT_EQ(top->child_count(), 4u);
}

TEST_F(Value_Nodes, UpdateAfterAFailedFormatIsRefusedWithoutTheEvaluator) {
  auto root = Fake_Value::scalar("x", "1");
  // Code 41 makes formatting fail in representation 1, so the node has no value that could be
  // edited.
  root->formats[1] = {41, ""};
  use_root(root);
  Monitor_Node *top = tree();
  IString message;
  // The refusal looks to the caller like one from the evaluator, 131 with message 83, but the
  // update call is never made.
  EXPECT_EQ(top->update_value(IString("5"), message), 131u);
  EXPECT_EQ(text(message), "message 83");
  EXPECT_EQ(fake.count("update"), 0);
}

TEST_F(Value_Nodes, UpdateAnswersByTheEvaluatorsCode) {
  // Code 46 is the success and leaves the message empty. Code 70 shares message 81 with 48.
  const std::pair<uint16_t, std::string> cases[] = {{46, ""},           {47, "message 80"},
                                                    {48, "message 81"}, {49, "message 82"},
                                                    {66, "message 83"}, {70, "message 81"}};
  for (const auto &[code, shown] : cases) {
    use_root(Fake_Value::scalar("x", "1"));
    fake.update_code = code;
    IString message;
    EXPECT_EQ(tree()->update_value(IString("5"), message), code == 46 ? 0u : 131u);
    EXPECT_EQ(text(message), shown);
    // The new text reaches the evaluator unchanged, also when the evaluator then refuses it.
    EXPECT_EQ(fake.updates.back(), "5");
  }
}

TEST_F(Value_Nodes, AMillionElementArrayMakesOnlyTheChildrenAskedFor) {
  use_root(Fake_Value::array("a", 1000000, Fake_Value::scalar("e", "7")));
  Monitor_Node *top = tree();
  Expression_Node *node = expression->root_node();
  fake.calls.clear();
  // The range is cut at the last element: 999990 to 1000000 makes 11 children, not 100.
  top->expand(999990, 100);
  node->expand(500000, 3);
  EXPECT_EQ(top->created_children(), 11u);
  EXPECT_EQ(node->children_made(), 3u);
  EXPECT_EQ(fake.count("array_element"), 14);
  // The monitor tree and the expression tree hold handles of their own: one root each, then 11 and
  // 3 elements.
  EXPECT_EQ(fake.live_nodes(), 2 + 14);
  EXPECT_EQ(text(top->child(1000000)->label_text()), "x[1000000]");
}

TEST_F(Value_Nodes, MissingElementsAreNotMade) {
  auto root = Fake_Value::structure("s", scalars(3));
  root->missing = {2};
  use_root(root);
  Monitor_Node *top = tree();
  top->expand(1, 3);
  // The gap stays open: the child after the missing element keeps index 3.
  EXPECT_EQ(indexes(top), (std::vector<uint32_t>{1, 3}));
}

TEST_F(Value_Nodes, PreOrderWalkAndNodeNumbers) {
  auto inner = Fake_Value::structure("in", scalars(2));
  use_root(Fake_Value::structure("s", {inner, Fake_Value::scalar("z", "5")}));
  Monitor_Node *top = tree();
  top->expand(1, 2);
  top->child(1)->expand(1, 2);
  std::vector<std::string> order;
  std::vector<uint32_t> numbers;
  // The walk visits a node's children before its next sibling and climbs back when they run out,
  // so "m2" is followed by "z", the sibling of its parent.
  for (Monitor_Node *node = top; node != nullptr; node = node->next_in_tree()) {
    order.push_back(text(node->label_text()));
    numbers.push_back(node->identifier());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"x", "in", "m1", "m2", "z"}));
  // Sorting a copy brings equal numbers side by side. The test asks for distinct identifiers and
  // not for a particular order.
  std::vector<uint32_t> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "numbers differ";
}

TEST(Text_Only_Expression, ShowsMessage251AndHasNoChildren) {
  // Built from a text with null pointers for the rest, so evaluating it needs neither an evaluator
  // nor a thread.
  Engine_Evaluated_Expression expression(IString("later"), nullptr, nullptr);
  Monitor_Node *tree = expression.evaluate_in(nullptr);
  ASSERT_NE(tree, nullptr);
  EXPECT_TRUE(tree->placeholder());
  EXPECT_EQ(tree->has_value(), 1u);
  EXPECT_EQ(tree->child_count(), 0u);
  // A second evaluation must return the same node, because callers may still hold the first
  // pointer.
  EXPECT_EQ(expression.evaluate_in(nullptr), tree) << "made once";
  EXPECT_EQ(expression.root(), tree);
  EXPECT_EQ(text(tree->label_text()), "later");
  IString name;
  EXPECT_EQ(text(tree->full_name(name)), "");
}

} // namespace
