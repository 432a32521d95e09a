// IL nodes: counts and release, statement lists, copies, relations.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "opt/lists.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

namespace {

// Builds small trees by hand and checks the node, list, copy and search helpers through reference
// counts, printed trees and the state of released nodes. `with` links operands under a new parent,
// and each link counts as a use. A root has no parent, so tests set its counts to 1 before
// releasing it. Some checks read a node after its release and expect opcode 0, so they depend on
// the pool keeping that memory in place. SetUp gives each test a fresh state, with pools set up
// before symbols.
class Il : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
  }
  void TearDown() override { cgtest::reset_all(); }

  IlNode *leaf(uint8_t op, int32_t v = 0) {
    // Asks for two operands, like a two-operand parent; the first test finds both kinds of node on
    // one free list.
    IlNode *n = il_new_node(op, 2);
    n->value1 = v;
    return n;
  }
  IlNode *with(uint8_t op, std::initializer_list<IlNode *> operands) {
    return cgtest::il_link_operands(il_new_node(op, static_cast<uint16_t>(operands.size())),
                                    operands);
  }
  cgtest::RecordingServices fake;
};

TEST_F(Il, ReleaseOfASharedNodeOnlyLowersCounts) {
  IlNode *a = leaf(27, 5);
  // The same leaf in both places gives it two references from a single parent.
  IlNode *add = with(13, {a, a});
  add->use_count = add->ref_count = 1;
  EXPECT_EQ(a->ref_count, 2);
  il_release_node(add, true); // recursion releases a twice: freed on the second
  PoolClass *small = il_small_node_class();
  EXPECT_EQ(small->free_head, add); // freed after its operand
  // The first word of a freed node links to the next free one, so the list reads add, then a.
  EXPECT_EQ(*reinterpret_cast<IlNode **>(add), a);
  EXPECT_EQ(a->opcode, 0);
  IlNode *b = leaf(30);
  b->use_count = b->ref_count = 2;
  // One release takes each count from 2 to 1 and leaves the node alive with its opcode.
  il_release_node(b, true);
  EXPECT_EQ(b->ref_count, 1);
  EXPECT_EQ(b->use_count, 1);
  EXPECT_EQ(b->opcode, 30);
}

TEST_F(Il, ThreeOperandCallIsAHeapNodeAndGoesBackToTheHeap) {
  IlNode *call = with(39, {leaf(27), leaf(27), leaf(27)});
  EXPECT_TRUE(il_node_is_heap(call));
  // Leaves have height 1 and a parent one more than its highest operand.
  EXPECT_EQ(call->height, 2);
  call->use_count = call->ref_count = 1;
  il_release_node(call, true); // under ASan a leak or double free would show
}

TEST_F(Il, StatementListsKeepTheLastInTheFirst) {
  IlBlock *block = il_new_block();
  IlNode *s1 = leaf(31);
  il_append_stmt(&block->first, s1);
  EXPECT_EQ(s1->prev, s1);
  IlNode *s2 = leaf(31);
  il_insert_after(s2, s1);
  EXPECT_EQ(s1->prev, s2); // the first statement names the new last one
  IlNode *s0 = leaf(0);
  il_insert_before(s0, s1);
  // il_insert_before is not given the block, so the test moves the head itself.
  block->first = s0;
  EXPECT_EQ(s0->prev, s2);
  il_unlink_stmt(s2, block);
  // The list is now s0, s1: unlinking the last statement has to update the first one's prev.
  EXPECT_EQ(s0->prev, s1);
  EXPECT_EQ(s1->next, nullptr);
  il_unlink_stmt(s0, block);
  EXPECT_EQ(block->first, s1);
  il_unlink_stmt(s1, block);
  EXPECT_EQ(block->first, nullptr); // the only statement gone
}

TEST_F(Il, CopiesOwnTheirAttachments) {
  SymDeclaration d;
  d.number = 1;
  d.storage_class = 4;
  d.data_type = 5;
  d.size = 4;
  IlSymbol *s = sym_declare(d);
  IlNode *load = leaf(30);
  load->symbol = s;
  load->attach = list_new_cell(s);
  load->attach_kind = ATTACH_ALIAS_LIST;
  // Value 3 is kept in the node's extra part, which the copy must duplicate as well.
  il_set_value3(load, 9);
  IlNode *mul = with(16, {load, load}); // shared subtree
  IlNode *copy = il_copy_tree(mul);
  ASSERT_NE(copy->operands[0], copy->operands[1]); // copied once per use
  EXPECT_NE(copy->operands[0]->attach, load->attach);
  EXPECT_EQ(static_cast<ListCell *>(copy->operands[0]->attach)->value, s);
  EXPECT_EQ(il_value3(copy->operands[0]), 9);
  EXPECT_NE(copy->operands[0]->extra, load->extra);
  EXPECT_EQ(copy->operands[0]->use_count, 1);
  // Printing does not show sharing, so the copy with two loads and the original with one read the
  // same.
  EXPECT_EQ(cgtest::il_print(copy), cgtest::il_print(mul));
  for (IlNode *t : {copy, mul}) {
    t->use_count = t->ref_count = 1;
    il_release_node(t, true);
  }
}

TEST_F(Il, ParentsAndZeroCompares) {
  IlNode *x = leaf(30);
  IlNode *shared = with(13, {x, leaf(27, 1)});
  // `shared` hangs under both the root and the mul, which gives it two references; x has just one.
  IlNode *tree = with(17, {shared, with(16, {shared, leaf(27, 2)})});
  IlParent p = il_find_parent(tree, x, false);
  EXPECT_EQ(p.parent, shared);
  EXPECT_EQ(p.index, 0);
  EXPECT_EQ(il_find_parent(tree, x, true).parent,
            nullptr); // shared subtree not entered
  IlNode *eq = il_new_compare_zero(x);
  EXPECT_EQ(cgtest::il_print(eq), "eq(const#0,load)");
  EXPECT_EQ(eq->data_type, 6);
  EXPECT_EQ(eq->size, 1);
  EXPECT_TRUE(il_is_compare_with_zero(eq));
  // value1 is still 0, so this shows that the zero test looks at value2 too.
  eq->operands[0]->value2 = 1;
  EXPECT_FALSE(il_is_compare_with_zero(eq));
}

TEST_F(Il, RelationTables) {
  // Indexed by op - 18. Negation pairs 18 with 23, 19 with 22 and 20 with 21; swapping the
  // operands keeps 18 and 23 and pairs 19 with 21 and 20 with 22.
  const uint8_t neg[] = {23, 22, 21, 20, 19, 18};
  const uint8_t rev[] = {18, 21, 22, 19, 20, 23};
  for (uint8_t op = 18; op <= 23; ++op) {
    EXPECT_EQ(il_negate_relation(op), neg[op - 18]);
    EXPECT_EQ(il_reverse_relation(op), rev[op - 18]);
    EXPECT_TRUE(il_relations_opposite(op, neg[op - 18]));
    EXPECT_TRUE(il_relations_swapped(op, rev[op - 18]));
  }
  // Op 13 is no relation: it comes back unchanged, yet does not count as its own opposite.
  EXPECT_EQ(il_negate_relation(13), 13);
  EXPECT_FALSE(il_relations_opposite(13, 13));
  EXPECT_EQ(il_attr_table[39].call_class, 1);
  EXPECT_EQ(il_attr_table[39].build_class, 1);
  EXPECT_EQ(il_attr_table[121].build_class, 5);
  EXPECT_EQ(il_attr_table[119].arity, 4);
  EXPECT_TRUE(il_attr_table[10].attributes & IL_NO_FALLTHROUGH);
  EXPECT_TRUE(il_attr_table[33].attributes & IL_BEGINS_BLOCK);
}

TEST_F(Il, JumpsLabelsAndCalls) {
  cur_proc = nullptr;
  IlNode *label = il_new_label_stmt(nullptr);
  // Given no symbol, the label statement has to make one and register itself as its statement.
  ASSERT_NE(label->symbol, nullptr);
  EXPECT_EQ(label->symbol->label()->statement, label);
  EXPECT_TRUE(label->symbol->label()->label_flags & 0x80);
  IlNode *list = nullptr;
  il_append_stmt(&list, label);
  il_insert_after(leaf(7), label); // transparent statements are skipped
  IlNode *ret = leaf(31);
  il_insert_after(ret, label->next);
  IlNode *jump = il_new_jump(label->symbol);
  // The list is label, op 7, return: the search starts at the label's statement and passes over op
  // 7.
  EXPECT_EQ(il_jump_to_return(jump), ret);
  IlBlock *block = il_new_block();
  il_append_stmt(&block->first, il_new_fence_call());
  IlNode *eval = with(52, {with(39, {leaf(27)})});
  il_append_stmt(&block->first, eval);
  // One call is the fence statement itself, the other sits as an operand under op 52.
  EXPECT_EQ(il_count_calls(block, true), 2);
  EXPECT_EQ(block->first->symbol, sym_lookup("__fence", 7, nullptr, false));
}

} // namespace

namespace {

TEST_F(Il, ReplaceSubtreeSwapsEveryUseAndKeepsCounts) {
  IlNode *x = leaf(30);
  IlNode *shared = with(13, {x, leaf(27, 1)});
  IlNode *tree = with(17, {shared, with(16, {shared, leaf(27, 2)})});
  tree->use_count = tree->ref_count = 1;
  IlNode *y = leaf(27, 7);
  y->use_count = y->ref_count = 1; // held by the caller
  EXPECT_TRUE(il_replace_subtree(tree, shared, y));
  EXPECT_EQ(cgtest::il_print(tree), "sub(const#7,mul(const#7,const#2))");
  // One count held by the caller plus one for each of the two places where y now stands.
  EXPECT_EQ(y->use_count, 3);
  EXPECT_EQ(y->ref_count, 3);
  EXPECT_EQ(shared->opcode, 0); // both uses released: freed
  // No use of `shared` is left in the tree, so a second replacement finds nothing.
  EXPECT_FALSE(il_replace_subtree(tree, shared, y));
  // Lowered by hand to the tree's own two uses, so that releasing the tree frees y.
  y->use_count = y->ref_count = 2; // drop the caller's hold
  il_release_node(tree, true);
  EXPECT_EQ(y->opcode, 0);
}

TEST_F(Il, ReplaceSubtreeSearchesOnlyHigherSubtrees) {
  IlNode *x = leaf(30);
  IlNode *low = with(13, {x, leaf(27, 1)}); // height 2
  IlNode *deep = with(16, {with(13, {leaf(27, 3), leaf(27, 4)}), low});
  // Heights are left stale on purpose: the search must trust them.
  deep->height = low->height;
  IlNode *tree = with(17, {deep, leaf(27, 2)});
  IlNode *y = leaf(27, 9);
  y->use_count = y->ref_count = 1;
  EXPECT_FALSE(il_replace_subtree(tree, low, y));
  // The failed search must leave the counts as they were.
  EXPECT_EQ(low->ref_count, 1);
  il_recompute_heights(tree);
  EXPECT_TRUE(il_replace_subtree(tree, low, y));
  EXPECT_EQ(deep->operands[1], y);
  // The caller's hold plus the new place under deep.
  EXPECT_EQ(y->use_count, 2);
}

TEST_F(Il, TreeUsesSymbolsDirectlyAndThroughAliasLists) {
  auto declare = [](int32_t number) {
    SymDeclaration d;
    d.number = number;
    d.storage_class = 4;
    d.data_type = 5;
    d.size = 4;
    return sym_declare(d);
  };
  IlSymbol *a = declare(1), *b = declare(2), *c = declare(3);
  IlNode *load = leaf(30);
  load->symbol = a;
  // The load names a and may alias b, so b can be found through the list alone.
  load->attach = list_new_cell(b);
  load->attach_kind = ATTACH_ALIAS_LIST;
  IlNode *tree = with(13, {leaf(27, 1), load});
  ListCell *only_a = list_new_cell(a);
  ListCell *only_b = list_new_cell(b);
  ListCell *only_c = list_new_cell(c);
  ListCell *c_then_a = list_new_cell(c);
  list_append(&c_then_a, list_new_cell(a));
  struct Case {
    int level;
    ListCell *list;
    // At level 0 only the node's own symbol counts, so b is missed; at level 3 its alias list
    // counts as well. c_then_a needs the search to go past the first cell, and an empty list
    // matches nothing.
    bool expected;
  } cases[] = {{0, only_a, true},  {0, only_b, false},  {3, only_b, true},
               {3, only_c, false}, {0, c_then_a, true}, {3, nullptr, false}};
  for (const Case &k : cases) {
    backend_options.opt_level = static_cast<uint8_t>(k.level);
    EXPECT_EQ(il_tree_uses_symbols(tree, k.list), k.expected) << k.level;
  }
  EXPECT_FALSE(il_tree_uses_symbols(nullptr, only_a));
}

} // namespace
