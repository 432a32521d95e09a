// Two conditional branches answered by one compare: the later condition is
// marked with the number of the earlier one's compare when both test the
// same operands, adjacent or across a label that only the earlier branch
// reaches.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/cse.h"
#include "opt/driver.h"
#include "opt/flow_rules.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds procedures with conditional branches, runs the tree adjustments over them in layout order
// and checks which later condition is marked as answered by an earlier compare. Sharing shows as a
// flag on the later condition and a link equal to the earlier one's; the condition that does the
// compare stays unflagged. Operand order matters because both must read one pair of operands, so
// an exchanged relation is turned around. The last tests call opt_values_equal_here directly,
// without the adjustments. Table tests call fresh before each row to get a new procedure and new
// state.
class SharedCompares : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
  }
  // The old state is torn down before the pointers to it are dropped, and a new SetUp follows. The
  // calls stay paired this way: the framework's own TearDown at the end of the test matches the
  // last SetUp made here.
  void fresh() {
    TearDown();
    first_ = nullptr;
    proc_ = nullptr;
    SetUp();
  }
  // Class 1 makes an automatic variable; tests that need one a call may change use sym instead.
  IlSymbol *var(const char *name, uint8_t type = 5, int32_t size = 4) {
    IlSymbol *s = sym_create(nullptr, 0, type, size, 1);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlSymbol *label() { return sym_new_label(); }
  IlNode *ld(IlSymbol *s) { return cgtest::il_node(30, s->data_type, s->size, {}, s); }
  IlNode *rel(uint8_t opcode, IlNode *a, IlNode *b) {
    return cgtest::il_node(opcode, 6, 1, {a, b});
  }
  IlNode *branch(IlNode *cond, IlSymbol *target, uint8_t opcode = 9) {
    return stmt(cgtest::il_node(opcode, 16, 0, {cond}, target));
  }
  IlNode *label_stmt(IlSymbol *l) { return stmt(il_new_label_stmt(l)); }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *store_to(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, value->data_type, value->size, {value}, s));
  }
  // The tree adjustments over every statement of the procedure.
  void adjust() {
    // The adjustments find the procedure through this global, which must point to the first block
    // before the first statement is visited.
    opt_state.current_proc = first_;
    ++opt_pass_number;
    // Begins the sharing afresh for the procedure, once and ahead of the sweep; doing it per block
    // would stand in the way of flags passing from a branch to a label in another block.
    opt_shared_compares_begin();
    // Blocks are visited in layout order, so an earlier branch has been adjusted by the time a
    // later one looks back at it.
    for (IlBlock *b = first_; b != nullptr; b = b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        if (!(il_attr_table[s->opcode].attributes & IL_TRANSPARENT))
          opt_adjust_tree(s, nullptr, b);
  }
  // Both the flag and a non-null link are required. Two conditions with no compare number have
  // equal null links and would otherwise pass as shared.
  static bool shares(const IlNode *later, const IlNode *earlier) {
    const IlNode *c = later->operands[0];
    return (c->flags & NODE_SHARED_COMPARE) && c->link != nullptr &&
           c->link == earlier->operands[0]->link;
  }
};

struct AdjacentRow {
  const char *name;
  uint8_t first_opcode;
  bool first_exchanged; // the earlier condition reads (b, a)
  uint8_t second_opcode;
  bool second_exchanged;
  bool shared;
  // Turning (b, a) into (a, b) also mirrors the relation: 20 becomes 22 and 22 becomes 20, while
  // not-equal, 23, stays as it is.
  uint8_t final_second; // the later condition's relation afterwards (0: as given)
};

// The later condition adapts to the earlier one. After 22 on (a, b), a 20 on (b, a) is rewritten
// as 22 on (a, b), so that both read the flags of a compare of a with b.
TEST_F(SharedCompares, AdjacentBranchesOnTheSameOperandsShareOneCompare) {
  const AdjacentRow rows[] = {
      {"less, then equal", 22, false, 18, false, true, 0},
      {"less, then greater", 22, false, 20, false, true, 0},
      {"less, then greater of the exchanged operands", 22, false, 20, true, true, 22},
      {"less-or-equal, then not-equal exchanged", 21, false, 23, true, true, 23},
      {"greater exchanged, then less", 20, true, 22, false, true, 20},
  };
  for (const AdjacentRow &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *a = var("a"), *b = var("b"), *l1 = label(), *l2 = label();
    auto cond = [&](uint8_t opcode, bool exchanged) {
      return exchanged ? rel(opcode, ld(b), ld(a)) : rel(opcode, ld(a), ld(b));
    };
    IlNode *p = branch(cond(row.first_opcode, row.first_exchanged), l1);
    IlNode *q = branch(cond(row.second_opcode, row.second_exchanged), l2);
    block({entry(), p, q, ret()});
    adjust();
    EXPECT_EQ(shares(q, p), row.shared);
    IlNode *pc = p->operands[0], *qc = q->operands[0];
    // Pairwise the operands read one variable each.
    EXPECT_EQ(pc->operands[0]->symbol, qc->operands[0]->symbol);
    EXPECT_EQ(pc->operands[1]->symbol, qc->operands[1]->symbol);
    EXPECT_EQ(qc->opcode, row.final_second ? row.final_second : row.second_opcode);
    // The earlier branch makes the compare, so marking it as shared would leave nobody to set the
    // flags.
    EXPECT_FALSE(pc->flags & NODE_SHARED_COMPARE);
  }
}

// The later condition is also the value stored in t, so it is not rewritten for the branch's sake.
// The earlier one has a single use and is turned around instead, which brings both to the order
// (b, a).
TEST_F(SharedCompares, AConditionUsedTwiceLeavesTheReversingToTheOther) {
  IlSymbol *a = var("a"), *b = var("b"), *l1 = label(), *l2 = label();
  IlNode *later = rel(20, ld(b), ld(a));
  IlNode *p = branch(rel(22, ld(a), ld(b)), l1);
  IlNode *q = branch(later, l2);
  IlNode *keep = store_to(var("t"), later);
  // The second parent is counted by hand; this count is what tells the adjustments that the node
  // is not the branch's alone.
  ++later->use_count;
  block({entry(), p, q, keep, ret()});
  adjust();
  EXPECT_TRUE(shares(q, p));
  // The earlier condition was reversed: 22 (a, b) is 20 (b, a).
  EXPECT_EQ(p->operands[0]->opcode, 20);
  EXPECT_EQ(p->operands[0]->operands[0]->symbol, b);
  EXPECT_EQ(later->opcode, 20);
}

struct NotSharedRow {
  const char *name;
  int shape;
};

// In each row one thing differs from a pair that would share: the operands, their kind or size, or
// what stands between the branches. A statement between may change the flags or the operands, and
// a volatile variable has to be read again for the second test.
TEST_F(SharedCompares, BranchesThatCannotShareACompareKeepTheirOwn) {
  const NotSharedRow rows[] = {
      {"other operands", 0},
      {"a statement between", 1},
      {"floating operands", 2},
      {"a compare with zero", 3},
      {"8-byte operands", 4},
      {"a volatile variable", 5},
      {"a register binding list between", 6},
  };
  for (const NotSharedRow &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *a = var("a"), *b = var("b"), *c = var("c"), *l1 = label(), *l2 = label();
    if (row.shape == 2)
      a = var("f", 11, 8), b = var("g", 11, 8);
    if (row.shape == 4)
      a = var("h", 5, 8), b = var("i", 5, 8);
    if (row.shape == 5)
      a->storage_attributes |= 0x08000000;
    IlNode *first_b = row.shape == 3 ? k(0) : ld(b);
    // Shape 0 compares a with another variable the second time. Shape 3 compares with 0 in both
    // branches, so there the operands do agree and the constant zero is what rules out the
    // sharing.
    IlNode *second_b = row.shape == 3 ? k(0) : row.shape == 0 ? ld(c) : ld(b);
    IlNode *p = branch(rel(22, ld(a), first_b), l1);
    IlNode *q = branch(rel(18, ld(a), second_b), l2);
    std::vector<IlNode *> list{entry(), p};
    if (row.shape == 1)
      list.push_back(store_to(var("t"), k(1)));
    if (row.shape == 6)
      list.push_back(stmt(cgtest::il_node(132, 16, 0)));
    list.push_back(q);
    list.push_back(ret());
    IlBlock *blk = block({});
    for (IlNode *s : list)
      il_append_stmt(&blk->first, s);
    adjust();
    EXPECT_FALSE(q->operands[0]->flags & NODE_SHARED_COMPARE);
  }
}

// marked is the flag set on the label, while falls_in, other_jumps and later_jump describe how it
// is really reached; the rows let the two disagree.
struct LabelRow {
  const char *name;
  bool marked;     // the label carries the reached-one-way flag
  bool falls_in;   // the block before the label ends in the earlier branch
  int other_jumps; // branches to the label besides the earlier branch
  bool later_jump; // the one jump to the label comes from a block after it
  bool shared;
};

// Flags pass a label only if the earlier branch is the one way to it, whether by its jump or by
// falling through. The row with a fall-in and another jump shows that the label's flag alone is
// not enough.
TEST_F(SharedCompares, ALabelReachedOneWayPassesTheFlagsOfTheBranchBeforeIt) {
  const LabelRow rows[] = {
      {"the label's one jump", true, false, 0, false, true},
      {"falling in from the branch", true, true, 0, false, true},
      {"not reached one way", false, false, 0, false, false},
      // The flag says one way, but another branch jumps there too: its flags
      // are another compare's.
      {"falling in, and a jump from elsewhere", true, true, 1, false, false},
      {"two jumps", true, false, 1, false, false},
      {"the one jump laid out after the label", true, false, 0, true, false},
  };
  for (const LabelRow &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *a = var("a"), *b = var("b"), *n = var("n"), *l = label(), *m = label(),
             *out = label();
    if (row.marked)
      l->flags |= SYM_LABEL_SINGLE_REF;
    // When the block falls into l, p must jump elsewhere, to m; otherwise l would be reached from
    // p both by the jump and by falling through.
    IlNode *p = branch(rel(20, ld(a), ld(b)), row.falls_in ? m : l);
    IlNode *q = branch(rel(22, ld(a), ld(b)), out);
    // The procedure jumps to m first, and p there jumps back to l. In execution p comes before q,
    // but in layout q's block is visited first, before p has a compare to offer.
    if (row.later_jump) {
      block({entry(), stmt(cgtest::il_node(10, 16, 0, {}, m))});
      block({label_stmt(l), q, ret()});
      block({label_stmt(m), p, ret()});
    } else {
      IlBlock *b1 = block({entry()});
      // The extra jump tests n against 3, so on that path the flags at l do not describe a and b.
      if (row.other_jumps > 0)
        il_append_stmt(&b1->first, branch(rel(18, ld(n), k(3)), l));
      il_append_stmt(&b1->first, p);
      // The return closes the path behind p, which leaves p's jump as the way from this block's
      // end to l.
      if (!row.falls_in)
        il_append_stmt(&b1->first, ret());
      block({label_stmt(l), q, ret()});
      block({label_stmt(m), ret()});
    }
    block({label_stmt(out), ret()});
    adjust();
    EXPECT_EQ(shares(q, p), row.shared);
  }
}

// The third branch is held against the first, not only the second: one compare number runs through
// the whole row. Its 20 on (b, a) becomes 22 on (a, b) on the way.
TEST_F(SharedCompares, ThreeBranchesInARowShareTheFirstCompare) {
  IlSymbol *a = var("a"), *b = var("b"), *l1 = label(), *l2 = label(), *l3 = label();
  IlNode *p = branch(rel(22, ld(a), ld(b)), l1);
  IlNode *q = branch(rel(18, ld(a), ld(b)), l2);
  IlNode *r = branch(rel(20, ld(b), ld(a)), l3);
  block({entry(), p, q, r, ret()});
  adjust();
  EXPECT_TRUE(shares(q, p));
  EXPECT_TRUE(shares(r, p));
  // The last one was reversed to the first compare's operand order.
  EXPECT_EQ(r->operands[0]->opcode, 22);
  EXPECT_EQ(r->operands[0]->operands[0]->symbol, a);
}

struct EqualRow {
  const char *name;
  int between; // 0 nothing, 1 store of v, 2 store of another variable, 3 store of y into v,
               // 4 a call
  bool equal;
};

// The question is whether the load x, read at user, still gives what the earlier load y gave.
// Storing y back into v changes nothing, so the loads stay equal, unlike with the constant 4.
TEST_F(SharedCompares, LoadsOfOneVariableAreEqualUntilSomethingChangesIt) {
  const EqualRow rows[] = {
      {"nothing between", 0, true},
      {"a store of the variable", 1, false},
      {"a store of another variable", 2, true},
      {"the variable stored with its own value", 3, true},
      {"a call", 4, false},
  };
  for (const EqualRow &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    // External variables: a call may change them.
    IlSymbol *v = sym("v"), *w = sym("w");
    IlNode *y = ld(v);
    IlNode *holder = store_to(var("t"), y);
    IlNode *x = ld(v);
    IlNode *user = store_to(var("u"), x);
    std::vector<IlNode *> list{entry(), holder};
    if (row.between == 1)
      list.push_back(store_to(v, k(4)));
    if (row.between == 2)
      list.push_back(store_to(w, k(4)));
    if (row.between == 3) {
      // This stores the node y itself, not a second load of v, and so y gets one more use.
      list.push_back(store_to(v, y));
      ++y->use_count;
    }
    if (row.between == 4) {
      IlSymbol *f = sym("f", 14, 0);
      list.push_back(stmt(cgtest::il_node(52, 16, 0, {cgtest::il_node(39, 5, 4, {}, f)})));
    }
    list.push_back(user);
    IlBlock *blk = block({});
    for (IlNode *s : list)
      il_append_stmt(&blk->first, s);
    // The statement passed last is the one that reads x; it marks the point up to which changes of
    // v count.
    EXPECT_EQ(opt_values_equal_here(x, y, user), row.equal);
  }
}

TEST_F(SharedCompares, ValuesEqualWithoutAStatement) {
  IlSymbol *v = var("v");
  IlNode *y = ld(v);
  // A conversion from type 5 to type 6 at the same 4 bytes keeps the bits, so it counts as equal
  // to its operand. The one below cuts 4 bytes to 2 and does not.
  IlNode *unsigned_y = cgtest::il_node(65, 6, 4, {y});
  IlNode *narrow = cgtest::il_node(65, 5, 2, {ld(var("s", 5, 4))});
  EXPECT_TRUE(opt_values_equal_here(y, y, nullptr));
  EXPECT_TRUE(opt_values_equal_here(unsigned_y, y, nullptr));
  EXPECT_TRUE(opt_values_equal_here(k(7), k(7), nullptr));
  EXPECT_FALSE(opt_values_equal_here(k(7), k(8), nullptr));
  // A narrowing conversion changes the value; two loads need a statement.
  EXPECT_FALSE(opt_values_equal_here(narrow, narrow->operands[0], nullptr));
  // Without a statement there is no place from which to look for stores between the loads, so the
  // answer must be no even though both read v.
  EXPECT_FALSE(opt_values_equal_here(ld(v), y, nullptr));
}

} // namespace
