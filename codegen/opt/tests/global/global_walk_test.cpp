// The Walk's procedure-wide passes at level 3 through whole walks: locals
// never read, single constant definitions, value facts from branches and
// expressions common to both paths of a fork; at level 2 nothing changes.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/global_walk.h"
#include "opt/lists.h"
#include "opt/register_parms.h"
#include "symbols/pool.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Builds small procedures by hand, runs walks or single passes over them, and compares the printed
// result or the nodes themselves. State is shared through first_ (the block list), proc_ (set by
// entry()) and the global option, walk and register-parameter tables. SetUp installs the ordinary
// rules but leaves the procedure-wide passes out, so each test decides whether
// global_walk_install() applies, and many run one shape both ways. The derived fixtures below
// reuse the builders but call one pass directly.
class GlobalWalk : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    // Level 3 is the starting point; run() and the tests that vary the level call set_level again
    // before they walk.
    set_level(3);
    walk_install_integer_rules();
    walk_install_float_rules();
    walk_install_unary_rules();
    walk_install_const_operand_rules();
    walk_install_address_rules();
    walk_install_branch_rules();
    walk_install_flow_cleanup();
    walk_install_store_rules();
  }
  void TearDown() override {
    // The installed passes are global state, so a test that left them in would change what the
    // next test's "without" run produces.
    global_walk_uninstall();
    // One test fills this table with pointers to its own symbols; emptying it keeps them from
    // outliving the procedure they belong to.
    regparm_table = RegParmTable{};
    OptFixture::TearDown();
  }
  // The level lives in two places, the back end's options and the optimizer's state. Both are
  // written together so that no reader of one sees a different level from a reader of the other.
  void set_level(uint8_t level) {
    backend_options.opt_level = level;
    opt_state.level = level;
  }
  // An automatic of the procedure (made after entry()).
  IlSymbol *local(const char *name, uint8_t type = 5, int32_t size = 4) {
    // The parent set below is what makes the symbol a local of the tested procedure. proc_ must
    // therefore already hold this build's procedure: called before entry(), the local would belong
    // to the previous procedure or to none.
    IlSymbol *s = sym_create(nullptr, 0, type, size, 1);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    s->parent = proc_;
    return s;
  }
  IlSymbol *label(const char *name) {
    IlSymbol *l = sym_new_label();
    l->name = name;
    l->name_length = static_cast<uint16_t>(std::strlen(name));
    return l;
  }
  // Type and size come from the value, not from the symbol, so storing a 4-byte constant gives a
  // 4-byte store whatever `s` is. The counts are set to 1 because the node stands as a statement
  // of its own; it goes straight into block() without stmt().
  IlNode *st(IlSymbol *s, IlNode *value) {
    IlNode *n = cgtest::il_node(12, value->data_type, value->size, {value}, s);
    n->use_count = n->ref_count = 1;
    return n;
  }
  // A new load node on each call: two ld(v) in one shape are separate reads, not one shared value.
  // A test that wants sharing must pass the same node twice.
  IlNode *ld(IlSymbol *s) { return cgtest::il_node(30, s->data_type, s->size, {}, s); }
  IlNode *lab(IlSymbol *l) { return stmt(il_new_label_stmt(l)); }
  IlNode *jt(IlSymbol *l, IlNode *cond) { return stmt(cgtest::il_node(9, 16, 0, {cond}, l)); }
  IlNode *jf(IlSymbol *l, IlNode *cond) { return stmt(cgtest::il_node(8, 16, 0, {cond}, l)); }
  IlNode *jmp(IlSymbol *l) { return stmt(il_new_jump(l)); }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *eval(IlNode *value) { return stmt(cgtest::il_node(52, 16, 0, {value})); }
  // The call carries no alias list. A test that wants to limit what the call may read or write
  // must attach one itself; left bare, it has to be taken as touching any local, as the "without
  // alias list" shape expects.
  IlNode *call(const char *name) {
    return cgtest::il_node(39, 5, 4, {}, cgtest::declare_procedure(name, 0));
  }
  // The flags and the procedure symbol go into the optimizer's state before pass_walk reads them.
  // The returned head replaces first_, so a second walk() continues from the result of the first
  // and print(first_) shows the latest state.
  IlBlock *walk(uint8_t flags) {
    opt_state.pass_flags = flags;
    opt_state.proc_symbol = proc_;
    first_ = pass_walk(first_);
    return first_;
  }
  // The printed procedure after one walk with the passes on or off.
  std::string run(const std::function<void()> &build, bool installed, uint8_t level,
                  uint8_t flags = OPT_STAGE_TWO) {
    // Clearing the list first makes build() start a new procedure instead of adding blocks to the
    // last one. The level and the passes are also settled before anything is built or walked.
    first_ = nullptr;
    set_level(level);
    if (installed)
      global_walk_install();
    else
      global_walk_uninstall();
    build();
    return print(walk(flags));
  }
};

// Procedures the level-2 comparison runs too.
struct Shape {
  const char *name;
  // A closure rather than a finished procedure, because a walk rewrites nodes in place: each run
  // with and without the passes needs its own fresh copy.
  std::function<void()> build;
};

// ---------------------------------------------------------------------------

TEST_F(GlobalWalk, ANeverReadLocalLosesAllItsStores) {
  // The three stores of t sit in the entry block, on the fall-through path and after the label, so
  // no single block shows that t is never read. Only a look at the whole procedure allows all
  // three to go, while the stores of g stay.
  auto build = [this] {
    IlSymbol *l = label("L");
    IlNode *e = entry();
    IlSymbol *t = local("t");
    IlSymbol *g = sym("g");
    block({e, st(t, k(1)), jt(l, load("c"))});
    block({st(t, k(2)), st(g, k(9))});
    block({lab(l), st(t, load("d")), st(g, k(3)), ret()});
  };
  EXPECT_EQ(run(build, true, 3), "entry[proc]\njt[L](load[c])\n--\nstore[g](const#9)\n--\n"
                                 "label[L]\nstore[g](const#3)\nret\n--\n");
  // Without the pass the first two stores stay.
  std::string without = run(build, false, 3);
  // Guards the expectation above: if the ordinary rules already removed these stores, the first
  // check would pass without the procedure-wide pass doing anything.
  EXPECT_NE(without.find("store[t](const#1)"), std::string::npos) << without;
  EXPECT_NE(without.find("store[t](const#2)"), std::string::npos) << without;
}

TEST_F(GlobalWalk, ANeverReadLocalWhoseValueCallsKeepsTheCall) {
  auto build = [this] {
    IlSymbol *l = label("L");
    IlNode *e = entry();
    IlSymbol *t = local("t");
    IlNode *c = call("f");
    // The list names g alone, so the call does not count as a reader of t and the store can be
    // dropped. A bare call would keep t alive and the test would no longer reach the case it is
    // about.
    c->attach = list_new_cell(sym("g")); // reads g only
    static_cast<ListCell *>(c->attach)->flags = ALIAS_READ;
    c->attach_kind = ATTACH_ALIAS_LIST;
    block({e, st(t, c), jt(l, load("c"))});
    block({st(sym("g"), k(1))});
    block({lab(l), st(sym("g"), k(2)), ret()});
  };
  std::string out = run(build, true, 3);
  // Looks at the first block alone, up to the first "--" separator. The store is gone but its
  // value remains as an eval, since the call may have effects beyond its result.
  EXPECT_EQ(out.substr(0, out.find("--")), "entry[proc]\neval(call[f])\njt[L](load[c])\n");
}

TEST_F(GlobalWalk, ASingleConstantDefinitionReplacesItsUsesAndGoes) {
  // n is set to 7 once, in the entry block, and read in both later blocks. Each load becomes
  // const#7, after which nothing reads n and its store goes as well: mul(load[n],load[h]) turns
  // into mul(const#7,load[h]).
  auto build = [this] {
    IlSymbol *l = label("L");
    IlNode *e = entry();
    IlSymbol *n = local("n");
    block({e, st(n, k(7)), jt(l, load("c"))});
    block({st(sym("g"), op(16, ld(n), load("h")))});
    block({lab(l), st(sym("g2"), ld(n)), ret()});
  };
  EXPECT_EQ(run(build, true, 3), "entry[proc]\njt[L](load[c])\n--\nstore[g](mul(const#7,load[h]))\n"
                                 "--\nlabel[L]\nstore[g2](const#7)\nret\n--\n");
}

TEST_F(GlobalWalk, LocalsThatMustKeepTheirStores) {
  // Each shape has a local `v` whose stores and loads must all stay.
  std::vector<Shape> shapes = {
      {"two definitions",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         // When the jump is taken v is 7 at the label, otherwise 8. Neither constant may replace
         // the load there, and both stores have a reader.
         block({e, st(v, k(7)), jt(l, load("c"))});
         block({st(v, k(8))});
         block({lab(l), st(sym("g"), ld(v)), ret()});
       }},
      {"address taken",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         block({e, st(v, k(7)), jt(l, load("c"))});
         // Once v's address is in p, reads and writes of v need not name v, so counting its direct
         // loads and stores proves nothing.
         block({st(sym("p", 4), cgtest::il_node(29, 4, 4, {}, v))});
         block({lab(l), st(sym("g"), ld(v)), ret()});
       }},
      {"read by a call without alias list",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         block({e, st(v, k(7)), jt(l, load("c"))});
         block({eval(call("inner"))});
         block({lab(l), ret()});
       }},
      {"read by a nested procedure whose call lists nothing of it",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         IlSymbol *inner = cgtest::declare_procedure("inner", 0);
         // Making `inner` a child of the procedure lets it reach v directly. Its alias list names
         // g only, so the nesting, not the list, must be what keeps v's store.
         inner->parent = proc_;
         IlNode *c = cgtest::il_node(39, 5, 4, {}, inner);
         c->attach = list_new_cell(sym("g"));
         c->attach_kind = ATTACH_ALIAS_LIST;
         block({e, st(v, k(7)), jt(l, load("c"))});
         block({eval(c)});
         block({lab(l), st(sym("g"), ld(v)), ret()});
       }},
      {"read through a member",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         IlSymbol *m = sym_create(nullptr, 0, 5, 4, 1);
         m->name = "m";
         m->name_length = 1;
         // m is part of v's storage: loading m reads what the store of v wrote, though no load
         // names v itself. A pass that compared symbols without following the parent would delete
         // the store.
         m->parent = v;
         m->flags |= SYM_MEMBER;
         block({e, st(v, k(7)), jt(l, load("c"))});
         block({lab(l), st(sym("g"), ld(m)), ret()});
       }},
      {"volatile",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         // Set on the symbol before any access is built; both the store and the load must then
         // survive even though v has a single constant definition.
         v->storage_attributes |= 0x08000000;
         block({e, st(v, k(7)), jt(l, load("c"))});
         block({lab(l), st(sym("g"), ld(v)), ret()});
       }},
      {"a local of another procedure",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         // Overrides the parent local() gave it. The variable now belongs to an enclosing
         // procedure, so reads of it may lie outside the blocks being walked.
         v->parent = cgtest::declare_procedure("outer", 0);
         block({e, st(v, k(7)), jt(l, load("c"))});
         block({lab(l), st(sym("g"), ld(v)), ret()});
       }},
  };
  for (const Shape &shape : shapes) {
    std::string with = run([&] { shape.build(); }, true, 3);
    std::string without = run([&] { shape.build(); }, false, 3);
    EXPECT_EQ(with, without) << shape.name;
    // Equality alone would also hold if both runs had lost the store. Looking for v's first store
    // proves it really stayed.
    EXPECT_NE(with.find("store[v](const#7)"), std::string::npos) << shape.name << "\n" << with;
  }
}

TEST_F(GlobalWalk, BothArmsComputingOneExpressionComputeItOnceBeforeTheBranch) {
  IlSymbol *l = label("L");
  IlSymbol *end = label("E");
  // Built anew for each arm, so the two trees are equal in shape but share no node; the pass has
  // to match them by structure.
  auto expr = [this] { return op(16, op(13, load("x"), load("y")), load("z")); };
  IlNode *e = entry();
  IlNode *branch = jt(l, load("c"));
  block({e, branch});
  block({st(sym("a"), expr()), jmp(end)});
  block({lab(l), st(sym("b"), expr())});
  block({lab(end), ret()});
  global_walk_install();
  walk(OPT_STAGE_TWO);
  // The hoisted store is expected directly in front of the branch, where both paths have yet to
  // part. If nothing was hoisted, this is the entry statement and the opcode check stops the test.
  IlNode *hoisted = branch->prev;
  ASSERT_EQ(hoisted->opcode, 12);
  // The temporary has no name and prints as its symbol number, which depends on how many symbols
  // were made before. It is read from the node instead of being written into the expected text.
  std::string temp = "#" + std::to_string(hoisted->symbol->number);
  EXPECT_EQ(print(first_), "entry[proc]\nstore[" + temp +
                               "](mul(add(load[x],load[y]),load[z]))\njt[L](load[c])\n--\n"
                               "store[a](load[" +
                               temp + "])\nret\n--\nlabel[L]\nstore[b](load[" + temp +
                               "])\nret\n--\n");
  // New loads of the temporary appear in blocks already walked, so the procedure asks for another
  // walk.
  EXPECT_TRUE(opt_state.rerun_requested);
}

TEST_F(GlobalWalk, ForksThatKeepTheirExpressions) {
  std::vector<Shape> shapes = {
      {"an operand written first on one path",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         // Logical operations: no trap keeps them on the path.
         auto expr = [this] { return op(44, op(46, load("x"), load("y")), load("z")); };
         block({entry(), jt(l, load("c"))});
         block({st(sym("a"), expr()), jmp(end)});
         // On the label's path x is 1 by the time the expression is computed. Computing it before
         // the branch would use the old x and give b the wrong value.
         block({lab(l), st(sym("x"), k(1)), st(sym("b"), expr())});
         block({lab(end), ret()});
       }},
      {"a checked operation after a store on the path",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         auto expr = [this] { return op(16, op(13, load("x"), load("y")), load("z")); };
         block({entry(), jt(l, load("c"))});
         // The add and the multiply may trap. Moved above the branch, they would trap before q is
         // stored, which changes what can be observed; the logical operations of the previous
         // shape have no such tie.
         block({st(sym("q"), k(1)), st(sym("a"), expr()), jmp(end)});
         block({lab(l), st(sym("b"), expr())});
         block({lab(end), ret()});
       }},
      {"a member of an operand written first on one path",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         IlNode *e = entry();
         IlSymbol *v = local("v");
         IlSymbol *m = sym_create(nullptr, 0, 5, 4, 1);
         m->name = "m";
         m->name_length = 1;
         m->parent = v;
         m->flags |= SYM_MEMBER;
         // Logical operations: no trap keeps them on the path.
         auto expr = [this, v] { return op(44, op(46, ld(v), load("y")), load("z")); };
         block({e, jt(l, load("c"))});
         block({st(sym("a"), expr()), jmp(end)});
         // Writing m changes part of v, so the v in this arm's expression is no longer the v seen
         // at the branch. The write names m, and must be matched to v through its parent.
         block({lab(l), st(m, k(1)), st(sym("b"), expr())});
         block({lab(end), st(sym("g"), ld(v)), ret()});
       }},
      {"an expression of leaves only",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         block({entry(), jt(l, load("c"))});
         // A single operation on two loads is the size that stays put; the hoisted shape in the
         // test above has one operation nested in another.
         block({st(sym("a"), op(13, load("x"), load("y"))), jmp(end)});
         block({lab(l), st(sym("b"), op(13, load("x"), load("y")))});
         block({lab(end), ret()});
       }},
      {"a division that may trap",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         auto expr = [this] { return op(13, op(14, load("x"), load("y")), load("z")); };
         block({entry(), jt(l, load("c"))});
         block({st(sym("a"), expr()), jmp(end)});
         block({lab(l), st(sym("b"), expr())});
         block({lab(end), ret()});
       }},
      {"a label reached by fall-through too",
       [this] {
         IlSymbol *l = label("L");
         auto expr = [this] { return op(16, op(13, load("x"), load("y")), load("z")); };
         block({entry(), jt(l, load("c"))});
         // No jump ends this block, so control runs on into the label. The label's block is then
         // reached from two places and is not one arm of the fork.
         block({st(sym("a"), expr())});
         block({lab(l), st(sym("b"), expr()), ret()});
       }},
      {"a condition that calls",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         auto expr = [this] { return op(16, op(13, load("x"), load("y")), load("z")); };
         // A hoisted expression would be computed before the condition, and so before f runs. The
         // call has no alias list, so it may write x, y or z.
         block({entry(), jt(l, call("f"))});
         block({st(sym("a"), expr()), jmp(end)});
         block({lab(l), st(sym("b"), expr())});
         block({lab(end), ret()});
       }},
  };
  for (const Shape &shape : shapes) {
    std::string with = run([&] { shape.build(); }, true, 3);
    std::string without = run([&] { shape.build(); }, false, 3);
    EXPECT_EQ(with, without) << shape.name;
  }
}

TEST_F(GlobalWalk, ABranchTellsTheValueOnItsPathUntilTheSecondWalk) {
  IlSymbol *l = label("L");
  IlSymbol *end = label("E");
  IlNode *e = entry();
  // Taking the jump means 5 == x held, so x is known to be 5 at the label. The other path learns
  // merely that x is not 5, which gives no constant to store.
  block({e, jt(l, op(18, k(5), load("x")))});
  block({st(sym("a"), load("x")), jmp(end)});
  IlBlock *target = block({lab(l), st(sym("b"), load("x"))});
  block({lab(end), ret()});
  global_walk_install();
  // With no flags set this counts as a first walk, the kind in which branch facts are planted. The
  // fact appears as an ordinary store x = 5 after the label, with the load of x beneath it still
  // unchanged.
  walk(0);
  // The jump to the return-only block became a return.
  EXPECT_EQ(print(first_), "entry[proc]\njt[L](eq(const#5,load[x]))\n--\n"
                           "store[a](load[x])\nret\n--\n"
                           "label[L]\nstore[x](const#5)\nstore[b](load[x])\nret\n--\n");
  // The flag marks the block as holding a planted store that must not reach the final code. x
  // already has that value, so the store serves the optimizer alone; the next walk removes it and
  // clears the flag.
  EXPECT_TRUE(target->flags & BLK_HAS_DOOMED);
  walk(OPT_STAGE_TWO);
  EXPECT_EQ(print(first_).find("store[x](const#5)"), std::string::npos) << print(first_);
  EXPECT_FALSE(target->flags & BLK_HAS_DOOMED);
}

TEST_F(GlobalWalk, FactsByBranchKind) {
  struct Case {
    const char *name;
    uint8_t branch; // 8 jf, 9 jt
    bool compare;   // eq(5, x) or x alone
    bool on_taken;  // where the fact goes
    int64_t value;
  };
  const Case cases[] = {
      {"jt eq: taken", 9, true, true, 5},
      {"jf eq: fall-through", 8, true, false, 5},
      {"jt x: fall-through is 0", 9, false, false, 0},
      {"jf x: taken is 0", 8, false, true, 0},
  };
  // Each case expects the fact in exactly one of the two blocks. For jt on x alone, falling
  // through means x was false, so x = 0 belongs there; on the taken path x may be any nonzero
  // value.
  for (const Case &c : cases) {
    first_ = nullptr;
    IlSymbol *l = label("L");
    IlSymbol *end = label("E");
    IlNode *e = entry();
    IlNode *cond = c.compare ? op(18, k(5), load("x")) : load("x");
    block({e, c.branch == 9 ? jt(l, cond) : jf(l, cond)});
    // The arms read q and r and never x, so the planted store is the one place where x can appear
    // in them.
    IlBlock *fall = block({st(sym("a"), load("q")), jmp(end)});
    IlBlock *taken = block({lab(l), st(sym("b"), load("r"))});
    block({lab(end), ret()});
    global_walk_install();
    walk(0);
    std::string fact = "store[x](const#" + std::to_string(c.value) + ")\n";
    std::string fall_text = cgtest::il_print_list(fall->first);
    std::string taken_text = cgtest::il_print_list(taken->first);
    EXPECT_EQ(taken_text.find(fact) != std::string::npos, c.on_taken) << c.name << taken_text;
    EXPECT_EQ(fall_text.find(fact) != std::string::npos, !c.on_taken) << c.name << fall_text;
  }
}

TEST_F(GlobalWalk, ASingleValueCaseOfASwitchStartsWithItsValue) {
  IlSymbol *one = label("A");
  IlSymbol *range = label("B");
  IlSymbol *other = label("D");
  IlNode *w = stmt(cgtest::il_node(118, 16, 0, {load("x")}, other));
  w->value1 = 9;
  // Each case gives the low value, the high value and its label. For {3, 3} the label implies x =
  // 3; for {6, 9} x may be any of four values, and the default label says just which values x does
  // not have, so neither gets a store.
  opttest::attach_cases(w, {{3, 3, one}, {6, 9, range}});
  block({entry(), w});
  IlBlock *a = block({lab(one), st(sym("y"), load("p")), ret()});
  IlBlock *b = block({lab(range), st(sym("y"), load("q")), ret()});
  IlBlock *d = block({lab(other), st(sym("y"), load("r")), ret()});
  global_walk_install();
  walk(0);
  EXPECT_EQ(cgtest::il_print_list(a->first),
            "label[A]\nstore[x](const#3)\nstore[y](load[p])\nret\n");
  EXPECT_EQ(cgtest::il_print_list(b->first), "label[B]\nstore[y](load[q])\nret\n");
  EXPECT_EQ(cgtest::il_print_list(d->first), "label[D]\nstore[y](load[r])\nret\n");
}

TEST_F(GlobalWalk, NoFactWhereTheLabelIsAlsoReachedByFallThrough) {
  IlSymbol *l = label("L");
  IlNode *e = entry();
  block({e, jt(l, op(18, k(5), load("x")))});
  // Falls into the label with x not equal to 5. A store x = 5 there would be false on this path,
  // although the jump's own path would justify it.
  block({st(sym("a"), load("q"))});
  block({lab(l), st(sym("b"), load("r")), ret()});
  global_walk_install();
  walk(0);
  EXPECT_EQ(print(first_).find("store[x]"), std::string::npos) << print(first_);
}

// A parameter that arrives in a register must be stored in its memory home once, in the final walk
// at level 3. The cases vary one condition at a time and count the stores of p that read register
// 1.
TEST_F(GlobalWalk, RegisterParametersAreHomedAtEntryInTheFinalWalk) {
  struct Case {
    const char *name;
    uint8_t level;
    uint8_t flags;
    bool homed_before; // the entry pass stored it already
    int stores;        // homing stores after the walk
  };
  const Case cases[] = {
      {"final walk", 3, OPT_FINAL_WALK, false, 1},
      {"already homed", 3, OPT_FINAL_WALK, true, 1},
      {"earlier walk", 3, OPT_STAGE_TWO, false, 0},
      {"inline pre-pass", 3, OPT_FINAL_WALK | OPT_INLINE_PREPASS, false, 0},
      {"level 2", 2, OPT_FINAL_WALK, false, 0},
  };
  for (const Case &c : cases) {
    first_ = nullptr;
    set_level(c.level);
    global_walk_install();
    IlNode *e = entry("proc", 1);
    IlSymbol *p = sym_create(nullptr, 0, 5, 4, 2);
    p->name = "p";
    p->name_length = 1;
    p->parent = proc_;
    // The declaration statement marks the spot: the homing store has to come after it and before
    // the first use of p.
    IlNode *decl = stmt(cgtest::il_node(11, 5, 4, {}, p));
    regparm_table = RegParmTable{};
    regparm_table.integer[0] = RegParmEntry{p, 0, 1};
    regparm_table.counts = 1;
    IlBlock *b = block({e, decl, st(sym("g"), ld(p)), ret()});
    // Puts the same store in by hand, as if it had been made earlier. The expected count stays 1,
    // which shows that the walk recognises it and does not add a second.
    if (c.homed_before) {
      IlNode *reg = cgtest::il_node(130, 5, 4, {}, p);
      reg->value1 = 1;
      il_insert_after(st(p, reg), decl);
    }
    walk(c.flags);
    int stores = 0;
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      if (s->opcode == 12 && s->symbol == p && s->operands[0]->opcode == 130 &&
          s->operands[0]->value1 == 1 && s->operands[0]->symbol == p) {
        ++stores;
        EXPECT_EQ(s->prev, decl) << c.name; // right after the declarations
      }
    EXPECT_EQ(stores, c.stores) << c.name << "\n" << print(first_);
  }
}

// The alias list of a node as "name:flags" items.
std::string aliases(const IlNode *n) {
  std::string out;
  if (n->attach_kind != ATTACH_ALIAS_LIST)
    return "none";
  for (auto *c = static_cast<const ListCell *>(n->attach); c != nullptr; c = c->next) {
    const auto *named = static_cast<const IlSymbol *>(c->value);
    out += std::string(named->name, named->name_length) + ":" + std::to_string(c->flags) + " ";
  }
  return out;
}

// Cells are appended in the order given, and aliases() prints them in list order, so the expected
// strings depend on the argument order. Every call makes new cells; narrowing one node's list
// cannot disturb another's.
ListCell *alias_cells(std::initializer_list<IlSymbol *> symbols, uint32_t flags) {
  ListCell *list = nullptr;
  for (IlSymbol *s : symbols) {
    ListCell *c = list_new_cell(s);
    c->flags = flags;
    list_append(&list, c);
  }
  return list;
}

// When p is set once, to a's address, and is used for nothing but accesses through it, each access
// can touch a alone. Lists that began as g, a and b2 shrink to a with their flags kept; the other
// shapes break one of these conditions and must leave the lists whole.
TEST_F(GlobalWalk, APointerToOneArrayNarrowsItsAccesses) {
  struct Case {
    const char *name;
    int shape; // 0 plain, 1 passed to a call, 2 two targets, 3 stepped
    bool narrowed;
  };
  const Case cases[] = {
      {"one target", 0, true},
      {"passed to a call", 1, false},
      {"two targets", 2, false},
      {"stepped through", 3, false},
  };
  for (const Case &c : cases) {
    first_ = nullptr;
    global_walk_install();
    IlNode *e = entry();
    IlSymbol *p = local("p", 4, 4);
    IlSymbol *a = local("a", 13, 40);
    IlSymbol *b2 = local("b2", 13, 40);
    IlSymbol *g = sym("g");
    auto addr = [](IlSymbol *s) {
      IlNode *n = cgtest::il_node(29, 4, 4, {}, s);
      n->attach = alias_cells({s}, ALIAS_READ);
      n->attach_kind = ATTACH_ALIAS_LIST;
      return n;
    };
    auto ptr = [this, p] {
      IlNode *n = ld(p);
      n->attach = alias_cells({p}, ALIAS_READ);
      n->attach_kind = ATTACH_ALIAS_LIST;
      return n;
    };
    IlNode *put = stmt(cgtest::il_node(26, 5, 4, {load("v"), ptr()}));
    put->attach = alias_cells({g, a, b2}, ALIAS_WRITTEN);
    put->attach_kind = ATTACH_ALIAS_LIST;
    IlNode *get = cgtest::il_node(6, 5, 4, {ptr()});
    get->attach = alias_cells({g, a, b2}, ALIAS_READ);
    get->attach_kind = ATTACH_ALIAS_LIST;
    IlNode *define = st(p, addr(a));
    define->attach = alias_cells({p}, ALIAS_WRITTEN);
    define->attach_kind = ATTACH_ALIAS_LIST;
    IlNode *extra = nullptr;
    if (c.shape == 1) {
      // The local node `k` hides the constant helper k() inside this branch. Passing p's value to
      // f lets it leave the procedure, which is enough to stop the narrowing.
      IlNode *k = cgtest::il_node(39, 5, 4, {ptr()}, cgtest::declare_procedure("f", 0));
      k->attach = alias_cells({g}, ALIAS_READ);
      k->attach_kind = ATTACH_ALIAS_LIST;
      extra = eval(k);
    } else if (c.shape == 2) {
      extra = st(p, addr(b2));
    } else if (c.shape == 3) {
      // p becomes p plus 4, a second definition that depends on the first, so p is no longer
      // simply a's address.
      extra = st(p, op(94, k(4), ptr(), 4));
    }
    // The second definition follows a use: both stores stay.
    if (extra != nullptr)
      block({e, define, put, extra, st(sym("w"), get), ret()});
    else
      block({e, define, put, st(sym("w"), get), ret()});
    walk(0);
    EXPECT_EQ(aliases(put), c.narrowed ? "a:2 " : "g:2 a:2 b2:2 ") << c.name;
    EXPECT_EQ(aliases(get), c.narrowed ? "a:1 " : "g:1 a:1 b2:1 ") << c.name;
  }
}

TEST_F(GlobalWalk, AStoreThroughTheNarrowedPointerNoLongerKillsOtherStores) {
  // The same procedure runs with and without the passes, to show that the shorter alias list is
  // what frees the store of g.
  for (bool installed : {true, false}) {
    first_ = nullptr;
    if (installed)
      global_walk_install();
    else
      global_walk_uninstall();
    IlNode *e = entry();
    IlSymbol *p = local("p", 4, 4);
    IlSymbol *a = local("a", 13, 40);
    IlSymbol *g = sym("g");
    IlNode *target = cgtest::il_node(29, 4, 4, {}, a);
    target->attach = alias_cells({a}, ALIAS_READ);
    target->attach_kind = ATTACH_ALIAS_LIST;
    IlNode *put = stmt(cgtest::il_node(26, 5, 4, {load("v"), ld(p)}));
    put->attach = alias_cells({g, a}, ALIAS_WRITTEN);
    put->attach_kind = ATTACH_ALIAS_LIST;
    IlNode *get = cgtest::il_node(6, 5, 4, {ld(p)});
    get->attach = alias_cells({g, a}, ALIAS_READ);
    get->attach_kind = ATTACH_ALIAS_LIST;
    auto set_g = [&](int64_t value) {
      IlNode *n = st(g, k(value));
      n->attach = alias_cells({g}, ALIAS_WRITTEN);
      n->attach_kind = ATTACH_ALIAS_LIST;
      return n;
    };
    // g = 1 is overwritten by g = 2, with the store through p in between. While that store's list
    // still names g, the first value must be kept; narrowed to a, it no longer stands in the way
    // and g = 1 is dead.
    block({e, st(p, target), set_g(1), put, set_g(2), st(sym("w"), get), ret()});
    walk(0);
    // A second walk lets the ordinary store rules work with the lists the first walk narrowed.
    walk(OPT_STAGE_TWO);
    EXPECT_EQ(print(first_).find("store[g](const#1)") == std::string::npos, installed)
        << print(first_);
  }
}

TEST_F(GlobalWalk, AtLevelTwoThePassesChangeNothing) {
  std::vector<Shape> shapes = {
      {"never-read local",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *t = local("t");
         block({e, st(t, k(1)), jt(l, load("c"))});
         block({st(t, k(2))});
         block({lab(l), ret()});
       }},
      {"single constant definition",
       [this] {
         IlSymbol *l = label("L");
         IlNode *e = entry();
         IlSymbol *n = local("n");
         block({e, st(n, k(7)), jt(l, load("c"))});
         block({lab(l), st(sym("g"), ld(n)), ret()});
       }},
      {"fork with a common expression",
       [this] {
         IlSymbol *l = label("L");
         IlSymbol *end = label("E");
         auto expr = [this] { return op(16, op(13, load("x"), load("y")), load("z")); };
         // Comparing w with 5 gives this shape a branch fact as well as a common expression, so it
         // has something to change in walks of different kinds.
         block({entry(), jt(l, op(18, k(5), load("w")))});
         block({st(sym("a"), expr()), jmp(end)});
         block({lab(l), st(sym("b"), expr())});
         block({lab(end), ret()});
       }},
  };
  for (const Shape &shape : shapes)
    for (uint8_t flags : {uint8_t{0}, uint8_t{OPT_STAGE_TWO}, uint8_t{OPT_FINAL_WALK}}) {
      std::string with = run([&] { shape.build(); }, true, 2, flags);
      std::string without = run([&] { shape.build(); }, false, 2, flags);
      EXPECT_EQ(with, without) << shape.name;
      // The same procedure at level 3 does change.
      EXPECT_NE(run([&] { shape.build(); }, true, 3, flags),
                run([&] { shape.build(); }, false, 3, flags))
          << shape.name;
    }
}

} // namespace

namespace {

// Calls walk_join_stores directly on an unwalked procedure, so no other rule can remove or move
// the stores first. The two store nodes are kept as fields because the pass rewrites them in place
// and the tests then inspect them.
class JoinStores : public GlobalWalk {
protected:
  IlSymbol *y = nullptr;
  IlNode *first_store = nullptr, *second_store = nullptr;
  // c ? y = 1 : y = SECOND; then z = y. The second way falls into E.
  void build(IlNode *second, IlSymbol *second_target = nullptr) {
    first_ = nullptr;
    IlSymbol *l = label("L"), *e = label("E");
    IlNode *en = entry();
    y = sym("y");
    first_store = st(y, k(1));
    block({en, jt(l, load("c")), first_store, jmp(e)});
    second_store = st(second_target != nullptr ? second_target : y, second);
    block({lab(l), second_store});
    block({lab(e), st(sym("z"), ld(y)), ret()});
    // The pass relies on knowing every way into a label, which an indirect jump would make
    // impossible. No walk has run to work this out, so the build sets it by hand.
    walk_state.no_indirect_jump = true;
  }
};

TEST_F(JoinStores, BothWaysStoreIntoOneRegisterAndTheLabelStoresIt) {
  build(k(2));
  EXPECT_EQ(walk_join_stores(first_), 1);
  EXPECT_EQ(first_store->opcode, 131);
  EXPECT_EQ(second_store->opcode, 131);
  EXPECT_EQ(first_store->value1, 1);
  EXPECT_EQ(second_store->value1, 1);
  // The prev of the head block leads to the last one, here E's block. Its first statement is the
  // label and the next is the new store, y = register 1.
  IlNode *join = first_->prev->first->next;
  ASSERT_EQ(join->opcode, 12);
  EXPECT_EQ(join->symbol, y);
  ASSERT_EQ(join->operands[0]->opcode, 130);
  EXPECT_EQ(join->operands[0]->value1, 1);
  EXPECT_EQ(join->next->operands[0]->opcode, 30); // z = y reads memory again
}

TEST_F(JoinStores, ARegisterHeldElsewhereIsNotChosen) {
  build(k(2));
  IlNode *held = cgtest::il_node(130, 5, 4, {}, sym("w"));
  held->value1 = 1;
  // A statement ahead of the fork reads register 1, so that register already holds something. The
  // pass must pass over it and take 2 for the joined value.
  il_insert_before(stmt(st(sym("v"), held)), first_->first->next);
  EXPECT_EQ(walk_join_stores(first_), 1);
  EXPECT_EQ(first_store->value1, 2);
}

TEST_F(JoinStores, WaysThatDifferStayAsTheyAre) {
  build(k(2), sym("other"));
  EXPECT_EQ(walk_join_stores(first_), 0);
  EXPECT_EQ(first_store->opcode, 12);
  build(ld(sym("q")));
  // A conditional branch to the label is a third way in without a store.
  il_insert_before(jt(first_->prev->first->symbol, load("d")), first_->first->next);
  EXPECT_EQ(walk_join_stores(first_), 0);
  EXPECT_EQ(second_store->opcode, 12);
}

} // namespace

namespace {

// Calls walk_sink_common directly with a join block and the number of references to its label. The
// pass returns how many statements it moved from the ends of all the ways in to just after the
// label.
class SinkCommon : public GlobalWalk {
protected:
  IlSymbol *l = nullptr;
  IlBlock *join = nullptr;
  // c ? (a = 1; TAIL1) : (b = 2; TAIL2); label L; z = w. The second way
  // falls into L.
  void build(IlNode *tail1, IlNode *tail2) {
    first_ = nullptr;
    l = label("L");
    IlSymbol *e = label("E");
    block({entry(), jt(e, load("c")), st(sym("a"), k(1)), tail1, jmp(l)});
    block({lab(e), st(sym("b"), k(2)), tail2});
    join = block({lab(l), st(sym("z"), load("w")), ret()});
    // walk() is bypassed here, so the current procedure must be set by hand after the blocks exist
    // and first_ is known.
    opt_state.current_proc = first_;
  }
  IlNode *product() { return st(sym("w"), op(16, load("x"), load("y"))); }
};

TEST_F(SinkCommon, TheStatementEndingEveryWayRunsOnceAfterTheLabel) {
  build(product(), product());
  EXPECT_EQ(walk_sink_common(first_, join, 1), 1);
  EXPECT_EQ(print(first_), "entry[proc]\njt[E](load[c])\nstore[a](const#1)\njmp[L]\n--\n"
                           "label[E]\nstore[b](const#2)\n--\n"
                           "label[L]\nstore[w](mul(load[x],load[y]))\nstore[z](load[w])\nret\n"
                           "--\n");
  // Equal statements before those move too, one after another.
  build(product(), product());
  // Steps past the entry, the branch and the store of a to reach the first tail; the second block
  // is shorter by one statement, hence one step fewer below.
  IlNode *t1 = first_->first->next->next->next;
  il_insert_before(stmt(st(sym("v"), load("x"))), t1);
  il_insert_before(stmt(st(sym("v"), load("x"))), first_->next->first->next->next);
  // The last statements match and move first, then the ones before them, which must land in front.
  // So v is still stored before w after the label, as it was on each way.
  EXPECT_EQ(walk_sink_common(first_, join, 1), 2);
  EXPECT_EQ(print(join), "label[L]\nstore[v](load[x])\nstore[w](mul(load[x],load[y]))\n"
                         "store[z](load[w])\nret\n--\n");
}

// A load the tail shares with an earlier statement that stores elsewhere is
// loaded again after the label.
TEST_F(SinkCommon, ALoadSharedWithAnEarlierStatementIsLoadedAgain) {
  IlNode *x = load("x");
  IlNode *tail = st(sym("w"), op(16, x, load("y")));
  build(tail, product());
  // Stores into v and not x, so x has the same value after the label and reading it again gives
  // the same product.
  il_insert_before(stmt(st(sym("v"), op(13, x, k(1)))), tail);
  EXPECT_EQ(walk_sink_common(first_, join, 1), 1);
  // One use is left, the one in the earlier statement. The moved statement has its own load, so no
  // value is shared across the block boundary.
  EXPECT_EQ(x->use_count, 1);
  EXPECT_EQ(print(join), "label[L]\nstore[w](mul(load[x],load[y]))\nstore[z](load[w])\nret\n--\n");
}

TEST_F(SinkCommon, WaysThatEndDifferentlyOrShareAValueKeepTheirStatements) {
  struct Case {
    const char *name;
    std::function<void()> build;
    int references;
  };
  std::vector<Case> cases = {
      {"other values", [this] { build(product(), st(sym("w"), op(16, load("x"), load("q")))); }, 1},
      {"a call", [this] { build(eval(call("f")), eval(call("f"))); }, 1},
      {"a value read before an earlier store",
       [this] {
         // a = x; w = <that load of x>: a copy after the label would read x again.
         IlNode *x = load("x");
         IlNode *tail = st(sym("w"), x);
         build(tail, product());
         il_insert_before(stmt(st(sym("x"), op(13, x, k(1)))), tail);
       },
       1},
      {"a branch into the label as well",
       [this] {
         build(product(), product());
         // The conditional jump leaves for L before a or w is stored. Moving the product after the
         // label would compute it on that path too, and the reference count of 2 tells the pass
         // about the extra way in.
         il_insert_before(jt(l, load("d")), first_->first->next->next);
       },
       2},
  };
  for (const Case &c : cases) {
    c.build();
    std::string before = print(first_);
    EXPECT_EQ(walk_sink_common(first_, join, c.references), 0) << c.name;
    // A refusal must leave the text exactly as it was, so the pass has to check every way before
    // it moves anything.
    EXPECT_EQ(print(first_), before) << c.name;
  }
}

} // namespace

namespace {

// Late Opts against its passes run one by one, each counting the label
// references itself, on a procedure with a value fact, a fork whose arms
// compute one expression and a join whose ways store into one variable.
class LateOptsInTurn : public GlobalWalk {
protected:
  // With `fork` false one arm loads q instead, so there is no common expression to hoist, while
  // the branch fact on n and the two stores into y remain.
  void build(bool fork) {
    first_ = nullptr;
    IlSymbol *f = label("F"), *l = label("L"), *e = label("E"), *j = label("J"),
             *m = label("M");
    auto expr = [this] { return op(16, op(13, load("x"), load("y")), load("z")); };
    IlSymbol *y = sym("y");
    block({entry(), jt(f, op(18, k(5), load("n")))});
    block({st(sym("a"), load("n")), jmp(e)});
    block({lab(f), st(sym("b"), load("n"))});
    block({lab(e), jt(l, load("c"))});
    block({st(sym("p"), fork ? expr() : load("q")), jmp(j)});
    block({lab(l), st(sym("r"), expr())});
    block({lab(j), jt(m, load("d"))});
    block({st(y, k(1)), jmp(e2_ = label("X"))});
    block({lab(m), st(y, k(2))});
    block({lab(e2_), st(sym("z2"), ld(y)), ret()});
    walk_state.no_indirect_jump = true;
    opt_state.proc_symbol = proc_;
    // A hoist sets this request, and the join-store step depends on it, so a value left from the
    // previous build would change which passes run.
    opt_state.rerun_requested = false;
  }
  // The procedure with temporaries' numbers left out.
  std::string text() {
    std::string s = print(first_);
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      out += s[i];
      if (s[i] == '[' && i + 1 < s.size() && s[i + 1] == '#') {
        out += "#t";
        for (i += 2; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        }
        // The inner loop stops on the first character after the digits; stepping back lets the
        // outer loop's increment land on it, so the closing "]" is copied.
        --i;
      }
    }
    return out;
  }
  IlSymbol *e2_ = nullptr;
};

TEST_F(LateOptsInTurn, CountingTheLabelsOnceChangesNothing) {
  global_walk_install();
  for (uint8_t flags : {uint8_t{0}, uint8_t{OPT_STAGE_TWO}, uint8_t{OPT_FINAL_WALK}})
    for (bool fork : {true, false}) {
      std::string name = "flags " + std::to_string(flags) + (fork ? " fork" : " no fork");
      // Set before the build because the flags decide which passes walk_late_opts runs; the
      // conditions further down repeat those choices for the passes called one by one.
      opt_state.pass_flags = flags;
      build(fork);
      walk_late_opts(first_);
      std::string together = text();
      bool rerun_together = opt_state.rerun_requested;

      // The passes edit the blocks in place, so the second run needs a fresh procedure and a
      // cleared rerun request to start from the same point.
      build(fork);
      if (!(flags & (OPT_FINAL_WALK | OPT_RERUN_WALK | OPT_INLINE_PREPASS)))
        walk_pointer_targets(first_);
      // Facts are planted except in the second walk, the one that removes them again.
      if (!(flags & OPT_STAGE_TWO))
        walk_branch_facts(first_);
      walk_join_points(first_);
      // Registers for joined stores come last and just in the final walk. If a hoist has asked for
      // another walk, this one is not the last after all and the step is left out.
      if ((flags & OPT_FINAL_WALK) && !opt_state.rerun_requested)
        walk_join_stores(first_);
      EXPECT_EQ(together, text()) << name;
      EXPECT_EQ(rerun_together, opt_state.rerun_requested) << name;
      // Something was made (a fact, a hoist or a join's register) but in the
      // second walk of a procedure without a fork.
      build(fork);
      // Compares with an untouched build, so that two runs that both did nothing cannot pass
      // unnoticed. In the second walk no facts are planted and no join registers are made, so
      // without a fork nothing is left to change.
      EXPECT_EQ(together != text(), fork || flags != OPT_STAGE_TWO) << name;
    }
}

} // namespace
