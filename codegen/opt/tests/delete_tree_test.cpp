// Deleting IL during the Walk: the uses a deleted load gave to the stores
// before it, the references a deleted branch or switch gave to its labels and
// the store cells of a deleted store are all given back.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/global_walk.h"
#include "opt/label_table.h"
#include "opt/lists.h"

#include <string>
#include <vector>

namespace {

// What stands between x = 1 and x = 2.
enum class Middle { EvaluatedForNothing, TimesZero, SharedReadTimesZero, ReadStays };

class DeleteTree : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
    walk_install_integer_rules();
    walk_install_const_operand_rules();
    walk_install_branch_rules();
    walk_install_flow_cleanup();
    walk_install_store_rules();
  }
  IlNode *store_to(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, s));
  }
  IlNode *load_of(IlSymbol *s) { return cgtest::il_node(30, 5, 4, {}, s); }
  IlNode *eval(IlNode *value) { return stmt(cgtest::il_node(52, 16, 0, {value})); }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *branch(IlNode *cond, IlSymbol *l) { return stmt(cgtest::il_node(9, 16, 0, {cond}, l)); }
  std::vector<IlNode *> middle(Middle m, IlSymbol *x, IlSymbol *y, IlSymbol *z) {
    switch (m) {
    case Middle::EvaluatedForNothing:
      return {eval(load_of(x))};
    case Middle::TimesZero:
      return {store_to(y, op(16, k(0), load_of(x)))};
    case Middle::SharedReadTimesZero: {
      IlNode *l = load_of(x);
      IlNode *first = store_to(y, op(16, k(0), l));
      IlNode *second = store_to(z, l); // two users
      return {first, second};
    }
    case Middle::ReadStays:
      return {store_to(y, load_of(x))};
    }
    return {};
  }
  // Starts a new procedure for the next row of a table.
  void fresh() {
    TearDown();
    first_ = nullptr;
    proc_ = nullptr;
    SetUp();
  }
  // Walks one block on its own, as the Local Walk does, without ending the pass.
  void walk_alone(IlBlock *b) {
    opt_state.current_proc = first_;
    ++opt_pass_number;
    walk_block(b);
  }
};

struct ReadRow {
  const char *name;
  Middle middle;
  bool first_store_stays;
};

TEST_F(DeleteTree, AReadThatGoesAwayNoLongerKeepsTheStoreBeforeIt) {
  const ReadRow rows[] = {
      {"the read is evaluated for nothing", Middle::EvaluatedForNothing, false},
      {"the read is multiplied by zero", Middle::TimesZero, false},
      {"a shared read keeps its other use", Middle::SharedReadTimesZero, true},
      {"a read that stays keeps the store", Middle::ReadStays, true},
  };
  for (const ReadRow &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *x = var("x"), *y = var("y"), *z = var("z");
    IlNode *first = store_to(x, k(1));
    IlBlock *b = block({entry(), first});
    for (IlNode *s : middle(row.middle, x, y, z))
      il_append_stmt(&b->first, s);
    il_append_stmt(&b->first, store_to(x, k(2)));
    il_append_stmt(&b->first, ret());
    opt_state.pass_flags = OPT_STAGE_TWO;
    std::string out = print(pass_walk(first_));
    EXPECT_EQ(out.find("store[x](const#1)") != std::string::npos, row.first_store_stays) << out;
    EXPECT_NE(out.find("store[x](const#2)"), std::string::npos) << out;
  }
}

TEST_F(DeleteTree, ADeletedStoreLeavesNoCellBehind) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    fresh();
    IlSymbol *x = var("x"), *y = var("y");
    IlNode *sx = store_to(x, k(1));
    IlNode *sy = store_to(y, k(2));
    IlBlock *b = block({entry(), sx, sy});
    walk_alone(b);
    ASSERT_NE(dlist_find(sx, walk_state.avail_stores), nullptr);
    EXPECT_EQ(opt_delete_tree(sx, true, quiet), 2);
    EXPECT_EQ(dlist_find(sx, walk_state.avail_stores), nullptr);
    EXPECT_NE(dlist_find(sy, walk_state.avail_stores), nullptr);
    EXPECT_EQ(cgtest::il_print_list(b->first), "entry[proc]\nstore[y](const#2)\n");
  }
}

TEST_F(DeleteTree, ADeletedBranchGivesBackTheReferenceItTook) {
  struct Row {
    const char *name;
    bool walked; // the Walk met the branch (and counted its reference)
    bool quiet;
    int32_t references_after;
  };
  const Row rows[] = {
      {"walked branch", true, false, 0},
      {"walked branch, quiet deletion", true, true, 1},
      {"branch the Walk never met", false, false, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *l = sym_new_label();
    IlNode *br = branch(load_of(var("c")), l);
    IlBlock *b = block({entry(), br});
    if (row.walked)
      walk_alone(b);
    else
      label_table_add(l, nullptr, 1, 1); // another branch's reference
    ASSERT_EQ(label_table_ref_count(l), 1);
    opt_delete_tree(br, true, row.quiet);
    EXPECT_EQ(label_table_ref_count(l), row.references_after);
  }
}

TEST_F(DeleteTree, ADeletedSwitchGivesBackOneReferencePerCaseLabel) {
  IlSymbol *l1 = sym_new_label(), *l2 = sym_new_label(), *other = sym_new_label();
  IlNode *w = stmt(cgtest::il_node(118, 16, 0, {load_of(var("s"))}, other));
  w->value1 = 2;
  opttest::attach_cases(w, {{0, 0, l1}, {1, 2, l2}});
  label_table_add(l2, nullptr, 1, 1); // a branch elsewhere also goes to l2
  IlBlock *b = block({entry(), w});
  walk_alone(b);
  ASSERT_EQ(label_table_ref_count(l1), 1);
  ASSERT_EQ(label_table_ref_count(l2), 2);
  ASSERT_EQ(label_table_ref_count(other), 1);
  opt_delete_tree(w, true, false);
  EXPECT_EQ(label_table_ref_count(l1), 0);
  EXPECT_EQ(label_table_ref_count(l2), 1);
  EXPECT_EQ(label_table_ref_count(other), 0);
}

// The store cells the next block starts with, seen from a statement of it.
std::vector<std::pair<std::string, uintptr_t>> g_kept;

IlNode *note_kept(IlNode *s) {
  g_kept.clear();
  for (LinkCell *c = walk_state.kept_stores; c != nullptr; c = c->next)
    g_kept.emplace_back(cgtest::il_print(static_cast<IlNode *>(c->value)), c->key);
  return s;
}

TEST_F(DeleteTree, StoresToRegisterCandidatesAreKeptIntoTheNextBlock) {
  walk_handler_table[37] = note_kept;
  auto local = [&](const char *name) {
    IlSymbol *v = var(name);
    v->storage_class = 1;
    return v;
  };
  IlSymbol *a = local("a"), *b = local("b"), *s = var("s"), *p = var("p");
  IlSymbol *taken = local("t");
  taken->storage_attributes |= 0x10000000; // address taken
  IlNode *indirect = stmt(cgtest::il_node(26, 5, 4, {k(4), load_of(p)}, s));
  IlSymbol *l = sym_new_label();
  // (the indirect store may write any variable: it comes first)
  block({entry(), indirect, store_to(a, k(1)), store_to(s, k(2)), store_to(taken, k(5)),
         store_to(b, k(3)), branch(load_of(var("c")), l)});
  // a is read; b's read goes away with its evaluation and gives its use back
  block({store_to(var("z"), load_of(a)), eval(load_of(b)), stmt(cgtest::il_node(37, 16, 0))});
  block({stmt(il_new_label_stmt(l)), ret()});
  opt_state.pass_flags = OPT_STAGE_TWO;
  pass_walk(first_);
  // Newest first; the read of a in the second block counted against its store.
  EXPECT_EQ(g_kept, (std::vector<std::pair<std::string, uintptr_t>>{{"store[b](const#3)", 0},
                                                                    {"store[a](const#1)", 1}}));
}

// The single-reference mark after a whole walk at level 3.
struct MarkRow {
  const char *name;
  uint8_t flags;
  bool falls_in; // the block before the label can fall into it
  int branches;  // branches to the label
  bool marked;
};

TEST_F(DeleteTree, LabelsReachedOneWayOnlyAreMarkedByTheLastWalk) {
  const MarkRow rows[] = {
      {"one branch, no fall-through", OPT_FINAL_WALK | OPT_STAGE_TWO, false, 1, true},
      {"fall-through alone", OPT_FINAL_WALK | OPT_STAGE_TWO, true, 0, true},
      {"branch and fall-through", OPT_FINAL_WALK | OPT_STAGE_TWO, true, 1, false},
      {"two branches", OPT_FINAL_WALK | OPT_STAGE_TWO, false, 2, false},
      {"a rerun walk marks too", OPT_RERUN_WALK | OPT_STAGE_TWO, false, 1, true},
      {"not the last walk", OPT_STAGE_TWO, false, 1, false},
      {"inline pre-pass", OPT_FINAL_WALK | OPT_STAGE_TWO | OPT_INLINE_PREPASS, false, 1, false},
  };
  for (const MarkRow &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    global_walk_install();
    IlSymbol *l = sym_new_label();
    IlSymbol *c = var("c"), *d = var("d"), *y = var("y");
    std::vector<IlNode *> first{entry()};
    IlNode *tests[] = {branch(load_of(c), l), branch(load_of(d), l)};
    for (int i = 0; i < row.branches; ++i)
      first.push_back(tests[i]);
    IlBlock *b1 = block({});
    for (IlNode *s : first)
      il_append_stmt(&b1->first, s);
    il_append_stmt(&b1->first, row.falls_in ? store_to(y, k(1)) : ret());
    block({stmt(il_new_label_stmt(l)), store_to(y, k(2)), ret()});
    opt_state.pass_flags = row.flags;
    pass_walk(first_);
    EXPECT_EQ((l->flags & SYM_LABEL_SINGLE_REF) != 0, row.marked);
    global_walk_uninstall();
  }
}

} // namespace
