// Statement navigation, tree comparison and search, use replacement, value
// facts, and the negation and sharing tests of the rules.
#include "opt_fixture.h"

#include "opt/lists.h"
#include "opt/rules.h"
#include "opt/tree_utils.h"

#include <unordered_set>
#include <vector>

namespace {

class StmtUtilities : public opttest::OptFixture {
protected:
  IlNode *label() { return stmt(il_new_label_stmt(nullptr)); }
};

TEST_F(StmtUtilities, NavigationPastTransparentStatements) {
  IlNode *l1 = label();
  IlNode *s1 = store("a", k(1));
  IlNode *l2 = label();
  IlNode *s2 = store("b", k(2));
  IlNode *l3 = label();
  IlBlock *b = block({l1, s1, l2, s2, l3});
  EXPECT_EQ(il_prev_real_stmt(s1), nullptr);
  EXPECT_EQ(il_prev_real_stmt(s2), s1);
  EXPECT_EQ(il_prev_real_stmt(l3), s2);
  EXPECT_EQ(il_prev_nontransparent(b->first), s2); // wraps to the last real one
  EXPECT_EQ(il_prev_nontransparent(s1), nullptr);
  EXPECT_EQ(il_skip_transparent(l1), s1);
  EXPECT_EQ(il_skip_transparent(s2), s2);
  EXPECT_EQ(il_skip_transparent(l3), nullptr);
  EXPECT_EQ(il_next_real_stmt(s1), s2);
}

TEST_F(StmtUtilities, NthBlock) {
  IlNode *a = store("a", k(1));
  IlNode *b = store("b", k(2));
  IlNode *c = store("c", k(3));
  block({a});
  block({b});
  block({c});
  EXPECT_EQ(il_nth_block_first_stmt(a, first_, 2), c);
  EXPECT_EQ(il_nth_block_first_stmt(c, first_, -1), b);
  EXPECT_EQ(il_nth_block_first_stmt(b, first_, -2), nullptr);
  EXPECT_EQ(il_nth_block_first_stmt(b, first_, 2), nullptr);
}

TEST_F(StmtUtilities, TreesEqual) {
  IlNode *x1 = load("x");
  IlNode *x2 = load("x");
  EXPECT_TRUE(il_trees_equal(op(13, x1, load("y")), op(13, x2, load("y"))));
  EXPECT_FALSE(il_trees_equal(op(13, load("x"), load("y")), op(13, load("y"), load("x"))));
  IlNode *off = load("x");
  off->value2 = 4;
  EXPECT_FALSE(il_trees_equal(load("x"), off));
  EXPECT_FALSE(il_trees_equal(k(1), k(2)));
  EXPECT_FALSE(il_trees_equal(k(1, 5, 4), k(1, 6, 4)));
}

// add(n, n) sixty deep: 2^60 ways down to the bottom, 61 nodes.
TEST_F(StmtUtilities, HasCallEntersASharedOperandOnce) {
  struct Row {
    const char *what;
    bool call_at_bottom;
    bool call_beside_top;
  };
  const Row rows[] = {
      {"no call", false, false},
      {"a call at the bottom", true, false},
      {"a call beside the top", false, true},
  };
  constexpr int kDepth = 60;
  for (const Row &row : rows) {
    IlNode *n = row.call_at_bottom
                    ? cgtest::il_node(39, 5, 4, {}, cgtest::declare_procedure("f", 0))
                    : load("x");
    for (int i = 0; i < kDepth; ++i)
      n = op(13, n, n);
    if (row.call_beside_top)
      n = op(13, n, cgtest::il_node(39, 5, 4, {}, cgtest::declare_procedure("g", 0)));
    int64_t visits = 0;
    EXPECT_EQ(il_tree_has_call(n, &visits), row.call_at_bottom || row.call_beside_top) << row.what;
    EXPECT_LE(visits, 2 * kDepth) << row.what;
  }
}

// The set answers by address exactly: neighbouring addresses 8 bytes apart,
// addresses in the same and in far spans, nodes of the pool and of the heap,
// in an order that leaves and comes back to each span, past several growths.
TEST_F(StmtUtilities, NodeSetMembersAreTheAddressesInserted) {
  alignas(8) static char bytes[64 * 1024];
  std::vector<const IlNode *> all;
  for (size_t at = 0; at < sizeof bytes; at += 8)
    all.push_back(reinterpret_cast<const IlNode *>(bytes + at));
  std::vector<IlNode *> heap_nodes; // more than two operands: not the pool's, given back below
  for (int i = 0; i < 40; ++i) {
    all.push_back(op(13, load("x"), k(i)));
    heap_nodes.push_back(stmt(cgtest::il_node(39, 5, 4, {k(1), k(2), k(3)}, nullptr)));
    all.push_back(heap_nodes.back());
  }
  struct Row {
    const char *what;
    size_t stride; // members: every stride-th address of the list
    size_t step;   // the order they are inserted in: by this step around the list
  };
  const Row rows[] = {
      {"every address, in order", 1, 1},
      {"every third, in order", 3, 1},
      {"every second, jumping about", 2, 977},
      {"every seventh, jumping about", 7, 4099},
  };
  for (const Row &row : rows) {
    IlNodeSet set;
    std::unordered_set<const IlNode *> expected;
    for (size_t n = 0, i = 0; n < all.size(); ++n, i = (i + row.step) % all.size()) {
      if (i % row.stride != 0)
        continue;
      EXPECT_EQ(set.insert(all[i]), expected.insert(all[i]).second) << row.what << " at " << i;
      EXPECT_FALSE(set.insert(all[i])) << row.what << " at " << i;
    }
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(set.contains(all[i]), expected.count(all[i]) != 0) << row.what << " at " << i;
  }
  IlNodeSet empty;
  EXPECT_FALSE(empty.contains(all[0]));
  for (IlNode *node : heap_nodes) {
    EXPECT_TRUE(il_node_is_heap(node));
    il_release_node(node, true);
  }
}

TEST_F(StmtUtilities, ContainsFindAndReplaceUses) {
  IlNode *x = load("x");
  IlNode *s1 = store("a", op(13, x, k(1)));
  IlNode *s2 = store("b", op(16, x, load("y")));
  block({s1, s2});
  EXPECT_EQ(il_find_prev_tree_containing(s2, x), s2);
  EXPECT_EQ(il_find_prev_tree_containing(s1, x), s1);
  EXPECT_EQ(il_find_tree_containing(s1, x, true), s1);
  IlNode *z = load("z");
  z->use_count = z->ref_count = 1;
  EXPECT_EQ(x->use_count, 2);
  il_replace_uses_in_list(s1, x, z);
  EXPECT_EQ(x->use_count, 0);
  EXPECT_EQ(z->use_count, 3);
  EXPECT_EQ(cgtest::il_print_list(s1),
            "store[a](add(load[z],const#1))\nstore[b](mul(load[z],load[y]))\n");
}

TEST_F(StmtUtilities, ReplaceUsesStopsWhenTheLastUseIsGone) {
  IlNode *x = load("x");
  IlNode *s1 = store("a", op(13, x, k(1)));
  IlNode *other = op(16, x, load("y"));
  x->use_count = x->ref_count = 1; // only one use left to replace
  IlNode *z = load("z");
  IlNode *both = op(45, s1->operands[0], other);
  il_replace_uses(both, x, z, false, nullptr);
  EXPECT_EQ(s1->operands[0]->operands[0], z);
  EXPECT_EQ(other->operands[0], x); // the walk stopped
}

TEST_F(StmtUtilities, DropOperands) {
  IlNode *a = load("a");
  IlNode *b = load("b");
  IlNode *n = op(13, a, b);
  il_drop_second_operand(n);
  EXPECT_EQ(cgtest::il_print(n), "add(load[a])");
  IlNode *m = op(13, load("c"), load("d"));
  il_drop_first_operand(m);
  EXPECT_EQ(cgtest::il_print(m), "add(load[d])");
}

TEST_F(StmtUtilities, HighBitsAndBooleans) {
  EXPECT_TRUE(il_high_bits_zero(k(0xFFFF, 6, 4), 16));
  EXPECT_FALSE(il_high_bits_zero(k(0xFFFF, 6, 4), 17));
  EXPECT_TRUE(il_high_bits_zero(load("x"), 0));
  EXPECT_FALSE(il_high_bits_zero(load("x"), 1));
  EXPECT_TRUE(il_high_bits_zero(op(51, k(4), load("x")), 4));
  EXPECT_FALSE(il_high_bits_zero(op(51, k(4), load("x")), 5));
  EXPECT_TRUE(il_high_bits_zero(op(44, k(0xFF), load("x")), 24));
  IlNode *widened = op(65, load("c", 6, 1), nullptr, 5, 4);
  EXPECT_TRUE(il_high_bits_zero(widened, 24));
  EXPECT_FALSE(il_high_bits_zero(op(65, load("s", 5, 1), nullptr, 5, 4), 24));
  EXPECT_TRUE(il_is_boolean_valued(op(20, load("a"), load("b"))));
  EXPECT_TRUE(il_is_boolean_valued(k(1)));
  EXPECT_FALSE(il_is_boolean_valued(k(2)));
  EXPECT_TRUE(il_is_boolean_valued(op(44, k(1), load("x"))));
  EXPECT_FALSE(il_is_boolean_valued(op(45, k(1), load("x"))));
}

TEST_F(StmtUtilities, TrapsAndFits) {
  EXPECT_TRUE(opt_tree_may_trap(op(14, load("d"), load("x")), false));
  EXPECT_FALSE(opt_tree_may_trap(op(14, k(5), load("x")), false));
  EXPECT_TRUE(opt_tree_may_trap(op(14, k(0), load("x")), false));
  EXPECT_FALSE(opt_tree_may_trap(op(13, op(14, load("d"), load("x")), k(1)), false));
  EXPECT_TRUE(opt_tree_may_trap(op(13, op(14, load("d"), load("x")), k(1)), true));
  EXPECT_FALSE(value_fits_size(200, 0, 0, k(0, 5, 1), false));
  EXPECT_TRUE(value_fits_size(200, 0, 0, k(0, 6, 1), false));
  EXPECT_TRUE(value_fits_size(-1, -1, 0, k(0, 5, 4), false));
  EXPECT_FALSE(value_fits_size(0, 1, 0, k(0, 6, 4), false));
  EXPECT_FALSE(opt_tree_has_side_effect(op(14, k(5), load("x"))));
  EXPECT_TRUE(opt_tree_has_side_effect(op(14, k(0), load("x"))));
  EXPECT_TRUE(opt_tree_has_side_effect(op(14, load("d"), load("x"))));
  EXPECT_TRUE(opt_tree_has_side_effect(op(14, k(-1), load("x"))));
  EXPECT_FALSE(opt_tree_has_side_effect(op(14, k(-1), k(7))));
}

TEST_F(StmtUtilities, NegateTree) {
  IlNode *zero = k(0);
  zero->use_count = zero->ref_count = 2;
  EXPECT_EQ(opt_negate_tree(zero), zero);
  IlNode *five = k(5);
  five->use_count = five->ref_count = 2;
  IlNode *n = opt_negate_tree(five);
  EXPECT_EQ(cgtest::il_print(n), "neg(const#5)");
  EXPECT_EQ(five->use_count, 2); // one moved to the negation
  IlNode *sum = op(13, load("a"), load("b"));
  sum->use_count = sum->ref_count = 1;
  EXPECT_EQ(cgtest::il_print(opt_negate_tree(sum)), "add(neg(load[a]),neg(load[b]))");
  IlNode *seven = k(7);
  seven->use_count = seven->ref_count = 1;
  EXPECT_EQ(cgtest::il_print(opt_negate_tree(seven)), "const#-7");
  IlNode *neg = op(2, load("c"));
  neg->use_count = neg->ref_count = 1;
  EXPECT_EQ(cgtest::il_print(opt_negate_tree(neg)), "load[c]");
}

TEST_F(StmtUtilities, ConversionTallies) {
  opt_state.level = 3;
  walk_state.in_stmt_walk = true;
  IlNode *v = load("v", 5, 2);
  IlNode *conv = op(65, v, nullptr, 5, 4);
  conv->use_count = conv->ref_count = 2;
  IlNode *parent = op(13, conv, load("w"));
  EXPECT_FALSE(opt_may_drop_conversion(conv, parent, 0));
  EXPECT_FALSE(opt_may_drop_conversion(conv, parent, 0));
  LinkCell *cell = dlist_find(conv, walk_state.conv_uses);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->aux, 2u);
  EXPECT_FALSE(opt_may_drop_conversion(conv, parent, 1));
  EXPECT_EQ(cell->aux, 0u);
  conv->flags |= NODE_SINGLE_USE_CONV;
  EXPECT_TRUE(opt_may_drop_conversion(conv, parent, 1));
  opt_state.level = 1;
  conv->flags = 0;
  EXPECT_TRUE(opt_may_drop_conversion(conv, parent, 1));
}

TEST_F(StmtUtilities, NarrowUseFollowsTheParents) {
  walk_state.in_stmt_walk = true;
  IlNode *value = load("v", 5, 2);
  IlNode *andn = op(44, k(1), value);
  IlNode *branch = op(8, andn, nullptr, 16, 0);
  walk_state.parent_stack = {branch};
  walk_state.slot_stack = {0};
  EXPECT_TRUE(opt_narrow_use_ok(value, andn, 0));
  IlNode *add = op(13, k(1), load("u", 5, 2));
  IlNode *branch2 = op(8, add, nullptr, 16, 0);
  walk_state.parent_stack = {branch2};
  EXPECT_FALSE(opt_narrow_use_ok(value, add, 0));
  walk_state.in_stmt_walk = false;
  EXPECT_FALSE(opt_narrow_use_ok(value, andn, 0));
}

TEST_F(StmtUtilities, SharedNodeOkLooksAtEveryUseInTheBlock) {
  IlNode *p = load("p", 4, 4);
  IlNode *s1 = store("a", cgtest::il_node(6, 5, 4, {p}, sym("m")));
  IlNode *s2 = store("b", cgtest::il_node(6, 5, 4, {p}, sym("n")));
  IlBlock *b = block({s1, s2});
  walk_state.cur_block = b;
  EXPECT_TRUE(opt_shared_node_ok(p));
  walk_reset();
  IlNode *s3 = store("c", op(16, load("q", 4, 4), p, 4, 4));
  il_append_stmt(&b->first, s3);
  walk_state.cur_block = b;
  EXPECT_FALSE(opt_shared_node_ok(p));
  EXPECT_FALSE(opt_shared_node_ok(p)); // cached
}

TEST_F(StmtUtilities, DeleteStatementList) {
  IlNode *s1 = store("a", k(1));
  IlNode *s2 = store("b", k(2));
  IlBlock *b = block({s1, s2});
  opt_state.current_proc = b;
  EXPECT_EQ(walk_delete_stmt_list(b->first, true), 2);
  EXPECT_EQ(b->first, nullptr);
  EXPECT_EQ(walk_delete_stmt_list(nullptr, true), 1);
}

TEST_F(StmtUtilities, AvailableStores) {
  IlNode *d1 = store("a", k(1));
  IlNode *d2 = store("a", k(2));
  IlNode *addr = load("p", 4, 4);
  IlNode *i1 = cgtest::il_node(26, 5, 4, {k(3), addr}, sym("m"));
  IlNode *i2 = cgtest::il_node(26, 5, 4, {k(4), addr}, sym("n"));
  LinkCell *list = nullptr;
  dlist_append(d1, &list);
  dlist_append(i1, &list);
  EXPECT_EQ(avail_store_find(list, d2)->value, d1);
  EXPECT_EQ(avail_store_find(list, i2)->value, i1); // other symbol, same address
  IlNode *reg = cgtest::il_node(131, 5, 4, {k(5)}, sym("a"));
  EXPECT_EQ(avail_store_find(list, reg), nullptr);
  avail_store_remove(&list, avail_store_find(list, d2));
  EXPECT_EQ(avail_store_find(list, d2), nullptr);
  dlist_free(list);
}

} // namespace
