// Branch, label and switch rules and the flow-graph clean-up, through whole
// walks of small procedures.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/label_table.h"
#include "symbols/pool.h"

namespace {

class FlowRules : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    walk_install_integer_rules();
    walk_install_float_rules();
    walk_install_unary_rules();
    walk_install_const_operand_rules();
    walk_install_address_rules();
    walk_install_branch_rules();
    walk_install_flow_cleanup();
  }
  IlSymbol *label() { return sym_new_label(); }
  IlNode *label_stmt(IlSymbol *l) {
    IlNode *s = il_new_label_stmt(l);
    s->use_count = s->ref_count = 1;
    return s;
  }
  IlNode *jump(IlSymbol *l) { return il_new_jump(l); }
  IlNode *branch(uint8_t opcode, IlNode *cond, IlSymbol *l) {
    IlNode *b = stmt(cgtest::il_node(opcode, 16, 0, {cond}, l));
    return b;
  }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  // A new empty procedure at level 3 and a loop's head and continue labels.
  std::pair<IlSymbol *, IlSymbol *> fresh_loop_labels() {
    TearDown();
    SetUp();
    first_ = nullptr;
    opt_state.level = 3;
    IlSymbol *head = label(), *cont = label();
    head->label()->label_flags |= LABEL_LOOP_HEAD;
    cont->label()->label_flags |= LABEL_LOOP_CONTINUE;
    return {head, cont};
  }
  // The address of the 4-byte object `name` plus `offset`.
  IlNode *addr(const char *name, int64_t offset) {
    IlNode *a = cgtest::il_node(29, 4, 4, {}, sym(name));
    a->value2 = static_cast<int32_t>(offset);
    return a;
  }

  std::string name(const IlSymbol *l) const { return "#" + std::to_string(l->number); }
  // Walks the procedure as the final walk of level 2.
  IlBlock *walk(uint8_t flags = OPT_FINAL_WALK | OPT_STAGE_TWO) {
    opt_state.pass_flags = flags;
    return pass_walk(first_);
  }
  // The printed procedure with the labels named.
  std::string show(IlBlock *first,
                   std::initializer_list<std::pair<IlSymbol *, const char *>> names) {
    for (const auto &[l, n] : names) {
      l->name = n;
      l->name_length = static_cast<uint16_t>(std::strlen(n));
    }
    return print(first);
  }
};

// An empty counting loop under loop-head and loop-continue labels after a
// constant start, walked at level 3: the start store takes the value the loop
// ends with and the loop goes, unless the loop would run past its type.
TEST_F(FlowRules, EmptyCountingLoopsLeaveTheirFinalValue) {
  struct Row {
    int64_t start;
    int step;
    uint8_t relation; // of i against K
    uint8_t branch;   // 9: round again when it holds, 8: when it does not
    int64_t k;
    int64_t final; // -1: the loop stays
  };
  const Row rows[] = {
      {3, 1, 22, 9, 10, 10},         {0, 1, 21, 9, 7, 8},     {20, -1, 21, 8, 5, 5},
      {12, 1, 22, 9, 10, 13},        {-4, 1, 23, 9, 6, 6},    {7, 1, 23, 9, 3, -1},
      {0, 1, 20, 8, 2147483647, -1}, {10, -1, 21, 9, 20, -1},
  };
  // The counter either counts integers or walks the addresses of one object,
  // whose start and bound are offsets from it.
  for (bool address : {false, true})
    for (const Row &r : rows) {
      SCOPED_TRACE(address ? "address" : "integer");
      auto [head, cont] = fresh_loop_labels();
      const uint8_t type = address ? 4 : 5;
      auto value = [&](int64_t v) { return address ? addr("a", v) : k(v); };
      IlNode *start = store("i", value(r.start));
      block({entry(), start});
      block({label_stmt(head)});
      block({label_stmt(cont), store("i", op(13, k(r.step, type), load("i", type), type)),
             branch(r.branch, op(r.relation, value(r.k), load("i", type)), cont), ret()});
      std::string out = show(walk(0), {{head, "H"}, {cont, "C"}});
      const bool gone = out.find("load[i]") == std::string::npos;
      EXPECT_EQ(gone, r.final != -1) << r.start << " " << int(r.relation) << "\n" << out;
      if (r.final != -1 && !address) {
        EXPECT_NE(out.find("store[i](const#" + std::to_string(r.final) + ")"), std::string::npos)
            << out;
      }
      // The printer does not show an address's offset: the start store, which
      // stays, is read instead.
      if (r.final != -1 && address) {
        ASSERT_EQ(start->operands[0]->opcode, 29) << out;
        EXPECT_EQ(start->operands[0]->value2, r.final) << out;
      }
    }
}

// Before the Walk reaches them, a pointer's step and bound are still address
// adds (IL 94): p = &a + 2; do p = p + 1; while (p < &B + 16). Over one
// object the loop goes and p starts at &a + 16; over two objects it stays.
TEST_F(FlowRules, EmptyAddressLoopsInTheFrontEndsShape) {
  for (const char *bound : {"a", "b"}) {
    SCOPED_TRACE(bound);
    auto [head, cont] = fresh_loop_labels();
    IlNode *start = store("i", addr("a", 2));
    block({entry(), start});
    block({label_stmt(head)});
    block({label_stmt(cont), store("i", op(94, k(1), load("i", 4), 4)),
           branch(9, op(22, op(94, k(16), addr(bound, 0), 4), load("i", 4)), cont), ret()});
    std::string out = show(walk(0), {{head, "H"}, {cont, "C"}});
    const bool same = std::string(bound) == "a";
    EXPECT_EQ(out.find("load[i]") == std::string::npos, same) << out;
    ASSERT_EQ(start->operands[0]->opcode, 29) << out;
    EXPECT_EQ(start->operands[0]->value2, same ? 16 : 2) << out;
  }
}

TEST_F(FlowRules, JumpChainsShortenAndTheirBlocksGo) {
  IlSymbol *l1 = label(), *l2 = label(), *l3 = label();
  block({entry(), jump(l1)});
  block({label_stmt(l1), jump(l2)});
  block({label_stmt(l2), jump(l3)});
  block({label_stmt(l3), store("x", k(1)), ret()});
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l1, "L1"}, {l2, "L2"}, {l3, "L3"}}),
            "entry[proc]\nstore[x](const#1)\nret\n--\n");
}

// A block that only a jump enters and that never falls through moves behind
// the jump, which then falls into it; a conditional branch to it keeps it
// where it is.
TEST_F(FlowRules, ABlockEnteredByOneJumpMovesBehindIt) {
  for (bool also_branched : {false, true}) {
    SCOPED_TRACE(also_branched ? "also branched to" : "one jump");
    TearDown();
    SetUp();
    first_ = nullptr;
    IlSymbol *la = label(), *lt = label(), *le = label();
    block({entry(), branch(9, load("c"), la), store("x", k(1)), jump(lt)});
    block({label_stmt(la), store("x", k(2)),
           also_branched ? branch(8, load("d"), lt) : store("w", k(4)), store("v", k(6))});
    block({label_stmt(le), store("z", k(7)), ret()});
    block({label_stmt(lt), store("y", k(5)), jump(le)});
    std::string out = show(walk(), {{la, "LA"}, {lt, "LT"}, {le, "LE"}});
    const std::string tail = "label[LE]\nstore[z](const#7)\nret\n--\n";
    if (also_branched)
      EXPECT_EQ(out, "entry[proc]\njt[LA](load[c])\nstore[x](const#1)\njmp[LT]\n--\n"
                     "label[LA]\nstore[x](const#2)\njf[LT](load[d])\nstore[v](const#6)\n--\n" +
                         tail + "label[LT]\nstore[y](const#5)\njmp[LE]\n--\n");
    else
      EXPECT_EQ(out, "entry[proc]\njt[LA](load[c])\nstore[x](const#1)\nstore[y](const#5)\n"
                     "jmp[LE]\n--\nlabel[LA]\nstore[x](const#2)\nstore[w](const#4)\n"
                     "store[v](const#6)\n--\n" +
                         tail);
  }
}

// if (c) goto N; return; N: ... with a later block that only returns: the
// branch goes there when c does not hold, and the block falls into N. With no
// such block the return stays.
TEST_F(FlowRules, ABranchAroundAReturnGoesToALaterReturn) {
  for (bool later_return : {true, false}) {
    SCOPED_TRACE(later_return ? "a later return" : "none");
    TearDown();
    SetUp();
    first_ = nullptr;
    IlSymbol *n = label(), *l = label();
    block({entry(), branch(9, load("c"), n), ret()});
    block({label_stmt(n), store("x", k(1)), branch(9, load("d"), l), store("y", k(2))});
    if (later_return)
      block({label_stmt(l), ret()});
    else
      block({label_stmt(l), store("z", k(3)), ret()});
    std::string out = show(walk(), {{n, "N"}, {l, "L"}});
    if (later_return)
      EXPECT_EQ(out, "entry[proc]\njf[L](load[c])\nstore[x](const#1)\njt[L](load[d])\n"
                     "store[y](const#2)\n--\nlabel[L]\nret\n--\n");
    else
      EXPECT_EQ(out,
                "entry[proc]\njt[N](load[c])\nret\n--\nlabel[N]\nstore[x](const#1)\n"
                "jt[L](load[d])\nstore[y](const#2)\n--\nlabel[L]\nstore[z](const#3)\nret\n--\n");
  }
}

TEST_F(FlowRules, AJumpCycleEnds) {
  IlSymbol *l1 = label(), *l2 = label();
  block({entry(), branch(9, load("c"), l1), ret()});
  block({label_stmt(l1), jump(l2)});
  block({label_stmt(l2), jump(l1)});
  IlBlock *out = walk();
  std::string text = show(out, {{l1, "L1"}, {l2, "L2"}});
  EXPECT_NE(text.find("jt["), std::string::npos) << text;
  EXPECT_NE(text.find("jmp["), std::string::npos) << text;
}

TEST_F(FlowRules, AJumpToAReturnBecomesAReturn) {
  IlSymbol *l1 = label(), *l2 = label();
  block({entry(), branch(9, load("c"), l1), store("y", k(2)), jump(l2)});
  block({label_stmt(l1), store("y", k(3))});
  block({label_stmt(l2), ret()});
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l1, "L1"}, {l2, "L2"}}),
            "entry[proc]\njt[L1](load[c])\nstore[y](const#2)\nret\n--\n"
            "label[L1]\nstore[y](const#3)\nret\n--\n");
}

// Before the loop phases the clean-up shortens jump chains and drops a jump to
// the next block, but leaves a jump to a return a jump, and a block entered
// only by falling in keeps its label; after them both go.
TEST_F(FlowRules, BeforeTheLoopPhasesJoinsAndFallInBlocksStay) {
  for (bool before : {true, false}) {
    SCOPED_TRACE(before ? "before the loop phases" : "after them");
    TearDown();
    SetUp();
    first_ = nullptr;
    opt_rule_hooks.clean_flow_graph =
        before ? walk_clean_flow_graph_before_loops : walk_clean_flow_graph;
    IlSymbol *la = label(), *lb = label(), *lf = label(), *lr = label();
    block({entry(), branch(9, load("c"), la), store("y", k(2)), jump(lb)});
    block({label_stmt(la), store("y", k(3)), branch(9, load("d"), lr)});
    block({label_stmt(lf), store("z", k(4)), jump(lr)});
    block({label_stmt(lb), jump(lr)});
    block({label_stmt(lr), ret()});
    std::string out = show(walk(), {{la, "LA"}, {lb, "LB"}, {lf, "LF"}, {lr, "LR"}});
    if (before)
      EXPECT_EQ(out, "entry[proc]\njt[LA](load[c])\nstore[y](const#2)\njmp[LR]\n--\n"
                     "label[LA]\nstore[y](const#3)\njt[LR](load[d])\n--\n"
                     "label[LF]\nstore[z](const#4)\n--\nlabel[LR]\nret\n--\n");
    else
      EXPECT_EQ(out.find("jmp["), std::string::npos) << out;
    EXPECT_EQ(out.find("label[LF]") != std::string::npos, before) << out;
  }
}

TEST_F(FlowRules, TwoBitTestsOfOneValueToOneLabelBecomeOne) {
  IlSymbol *l = label();
  IlNode *x = load("x");
  IlNode *t1 = op(44, k(4), x);
  IlNode *t2 = op(44, k(8), x);
  block({entry(), branch(9, t1, l), branch(9, t2, l), store("y", k(1)), ret()});
  block({label_stmt(l), store("y", k(2)), ret()});
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l, "L"}}), "entry[proc]\njt[L](and(const#12,load[x]))\n"
                                   "store[y](const#1)\nret\n--\n"
                                   "label[L]\nstore[y](const#2)\nret\n--\n");
}

TEST_F(FlowRules, AShiftedMaskTestsTheUnshiftedValue) {
  IlSymbol *l = label();
  IlNode *t = op(44, k(3, 6), op(51, k(4), load("x", 6), 6), 6);
  block({entry(), branch(9, t, l), ret()});
  block({label_stmt(l), store("y", k(2)), ret()});
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l, "L"}}), "entry[proc]\njt[L](and(const#48,load[x]))\nret\n--\n"
                                   "label[L]\nstore[y](const#2)\nret\n--\n");
}

TEST_F(FlowRules, ConstantConditionsDecideTheBranch) {
  IlSymbol *l = label();
  block({entry(), branch(9, k(0), l), store("y", k(1)), branch(8, k(0), l), store("y", k(5))});
  block({label_stmt(l), ret()});
  IlBlock *out = walk();
  // The never-taken branch goes; the always-taken one jumps to a return.
  EXPECT_EQ(show(out, {{l, "L"}}), "entry[proc]\nstore[y](const#1)\nret\n--\n");
}

TEST_F(FlowRules, AConditionTestedTwiceIsDecidedTheSecondTime) {
  IlSymbol *l = label(), *m = label();
  IlNode *c = op(20, load("a"), load("b"), 6, 1);
  block({entry(), branch(9, c, l), branch(8, c, m), store("y", k(1)), ret()});
  block({label_stmt(l), store("y", k(2)), ret()});
  block({label_stmt(m), store("y", k(3)), ret()});
  IlBlock *out = walk();
  std::string text = show(out, {{l, "L"}, {m, "M"}});
  // Not taken to L, the condition is false: the branch if false always goes to
  // M; that jump after the branch to the next block makes one branch to M.
  EXPECT_EQ(text.substr(0, text.find("--")), "entry[proc]\njf[M](lt(load[a],load[b]))\n"
                                             "store[y](const#2)\nret\n");
}

TEST_F(FlowRules, ABranchAroundAJumpIsInverted) {
  IlSymbol *l1 = label(), *l2 = label();
  block({entry(), branch(8, load("c"), l1), jump(l2)});
  block({label_stmt(l1), store("y", k(1))});
  block({label_stmt(l2), store("y", k(2)), ret()});
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l1, "L1"}, {l2, "L2"}}),
            "entry[proc]\njt[L2](load[c])\nstore[y](const#1)\n--\n"
            "label[L2]\nstore[y](const#2)\nret\n--\n");
}

TEST_F(FlowRules, ASwitchOnAConstantPicksItsCase) {
  IlSymbol *a = label(), *b = label(), *c = label();
  auto make_switch = [&](int64_t selector) {
    IlNode *w = stmt(cgtest::il_node(118, 16, 0, {k(selector)}));
    w->value1 = 6;
    opttest::attach_cases(w, {{0, 1, a}, {2, 5, b}, {6, 6, c}});
    return w;
  };
  IlNode *w = make_switch(3);
  IlNode *kept = make_switch(7);
  walk_state.cur_block = nullptr;
  IlNode *j = walk_switch_rules(kept);
  EXPECT_EQ(j, kept) << "a selector above the highest case stays";
  block({entry(), w});
  block({label_stmt(a), store("y", k(1)), ret()});
  block({label_stmt(b), store("y", k(2)), ret()});
  block({label_stmt(c), store("y", k(3)), ret()});
  opt_state.current_proc = first_;
  IlBlock *out = walk();
  std::string text = show(out, {{a, "A"}, {b, "B"}, {c, "C"}});
  EXPECT_EQ(text.substr(0, text.find("--")), "entry[proc]\nstore[y](const#2)\nret\n") << text;
  il_release_node(kept, true);
}

class SwitchDefaults : public FlowRules {
protected:
  IlSymbol *a = nullptr, *b = nullptr, *d = nullptr;
  // A switch over cases 0-1 (A) and 4-5 (B) with default D, and the blocks;
  // B stores into another variable unless B_STORE says what B does, so the
  // cases make no table.
  void build(IlNode *selector, IlNode *b_store = nullptr) {
    a = label();
    b = label();
    d = label();
    IlNode *w = stmt(cgtest::il_node(118, 16, 0, {selector}, d));
    w->value1 = 5;
    opttest::attach_cases(w, {{0, 1, a}, {4, 5, b}});
    block({entry(), w});
    block({label_stmt(a), store("y", k(1)), ret()});
    block({label_stmt(b), b_store != nullptr ? b_store : store("z", k(2)), ret()});
    block({label_stmt(d), store("y", k(3)), ret()});
  }
};

TEST_F(SwitchDefaults, AConstantBetweenCasesGoesToTheDefault) {
  build(k(2));
  IlBlock *out = walk();
  std::string text = show(out, {{a, "A"}, {b, "B"}, {d, "D"}});
  EXPECT_EQ(text.substr(0, text.find("--")), "entry[proc]\nstore[y](const#3)\nret\n") << text;
}

TEST_F(SwitchDefaults, TheDefaultBlockStays) {
  build(load("s"));
  IlBlock *out = walk();
  std::string text = show(out, {{a, "A"}, {b, "B"}, {d, "D"}});
  EXPECT_NE(text.find("label[D]\nstore[y](const#3)"), std::string::npos) << text;
  EXPECT_NE(text.find("label[A]"), std::string::npos) << text;
  EXPECT_NE(text.find("label[B]"), std::string::npos) << text;
}

TEST_F(FlowRules, AReturnAfterAnUnconditionalTransferTakesTheDeadTailAlong) {
  IlSymbol *l = label();
  block({entry(), ret(), store("y", k(1)), jump(l)});
  block({label_stmt(l), store("y", k(2)), ret()});
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l, "L"}}), "entry[proc]\nret\n--\n");
}

TEST_F(FlowRules, AnIndirectJumpStopsTheCleanUp) {
  IlSymbol *l1 = label(), *l2 = label();
  block({entry(), branch(9, load("c"), l1), stmt(cgtest::il_node(80, 16, 0, {load("t", 4)}))});
  block({label_stmt(l1), jump(l2)});
  block({label_stmt(l2), ret()});
  opt_state.has_loops = true;
  IlBlock *out = walk();
  EXPECT_EQ(show(out, {{l1, "L1"}, {l2, "L2"}}),
            "entry[proc]\njt[L1](load[c])\nijmp(load[t])\n--\nlabel[L1]\njmp[L2]\n--\n"
            "label[L2]\nret\n--\n");
  EXPECT_FALSE(opt_state.has_loops);
}

} // namespace

namespace {

// Cases 0-1 (A), 4-5 (B) and the default D for the holes store y and
// return: y takes a load from a table at the selector, then the switch's
// place returns. The table holds 1, 1, 3, 3, 2, 2.
TEST_F(SwitchDefaults, CasesOfConstantsBecomeATableLoad) {
  build(load("s"), store("y", k(2)));
  IlBlock *out = walk();
  std::string text = show(out, {{a, "A"}, {b, "B"}, {d, "D"}});
  std::string head = text.substr(0, text.find("--"));
  ASSERT_EQ(head.rfind("entry[proc]\nstore[y](iload", 0), 0u) << text;
  EXPECT_NE(head.find("load[s]"), std::string::npos) << text;
  EXPECT_EQ(head.substr(head.size() - 4), "ret\n") << text;
  IlNode *st = out->first->next;
  ASSERT_EQ(st->opcode, 12);
  IlNode *address = st->operands[0]->operands[0];
  ASSERT_EQ(address->opcode, 94);
  IlSymbol *table = address->operands[1]->symbol;
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->size, 24);
  EXPECT_NE(table->flags & SYM_VALUE_TABLE, 0u);
}

// One case storing a variable's value instead of a constant: no table.
TEST_F(SwitchDefaults, ACaseStoringAVariableKeepsTheSwitch) {
  build(load("s"), store("y", load("t")));
  IlBlock *out = walk();
  std::string text = show(out, {{a, "A"}, {b, "B"}, {d, "D"}});
  EXPECT_NE(text.find("label[A]"), std::string::npos) << text;
  EXPECT_EQ(text.find("iload"), std::string::npos) << text;
}

} // namespace
