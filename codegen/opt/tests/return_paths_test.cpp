// Returns and branches at the Walk's level 3: a return that starts a block
// after a block ending in a return takes its place, the stores of locals
// nobody reads go before a jump to a return as they do before a return,
// paths out of the procedure that repeat one another are shared, and
// branches that only skip one step of a variable or choose between two
// constants become arithmetic on their condition.
#include "corpus_road.h"
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/driver.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"
#include "opt/global_walk.h"

#include <set>
#include <string>
#include <utility>

namespace {

class ReturnPaths : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
    walk_install_integer_rules();
    walk_install_const_operand_rules();
    walk_install_branch_rules();
    walk_install_store_rules();
    // Without the flow-graph clean-up the blocks stay as the rules leave them.
    opt_rule_hooks.clean_flow_graph = nullptr;
  }
  void fresh() {
    TearDown();
    first_ = nullptr;
    proc_ = nullptr;
    SetUp();
  }
  IlSymbol *var(const char *name, uint8_t storage_class) {
    IlSymbol *s = sym_create(nullptr, 0, 5, 4, storage_class);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlSymbol *label(const char *name) {
    IlSymbol *l = sym_new_label();
    l->name = name;
    l->name_length = static_cast<uint16_t>(std::strlen(name));
    return l;
  }
  IlNode *store_to(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, s));
  }
  IlNode *load_of(IlSymbol *s) { return cgtest::il_node(30, 5, 4, {}, s); }
  IlNode *ret(int32_t kind = 0) {
    IlNode *r = stmt(cgtest::il_node(31, 16, 0));
    r->value1 = kind;
    return r;
  }
  IlNode *label_stmt(IlSymbol *l) { return stmt(il_new_label_stmt(l)); }
  IlNode *branch(IlNode *cond, IlSymbol *l) { return branch_of(9, cond, l); }
  IlNode *branch_of(uint8_t code, IlNode *cond, IlSymbol *l) {
    return stmt(cgtest::il_node(code, 16, 0, {cond}, l));
  }
  // target = source + d, as an add-immediate.
  IlNode *step_of(const char *target, const char *source, int32_t d) {
    IlNode *ai = cgtest::il_node(5, 5, 4, {load(source)});
    ai->value1 = d;
    return store(target, ai);
  }
  // The first block after a walk at level 3.
  std::string walk_first_block_text() {
    opt_state.pass_flags = OPT_STAGE_TWO;
    IlBlock *b = pass_walk(first_);
    return cgtest::il_print_list(b->first);
  }
};

TEST_F(ReturnPaths, AReturnStartingABlockReplacesTheReturnEndingThePreviousOne) {
  struct Row {
    const char *name;
    int32_t earlier_kind;
    bool value_before; // an IL 77 statement stands before the earlier return
    bool earlier_return_stays;
  };
  const Row rows[] = {
      {"plain return", 0, false, false},
      {"return after a call that never returns", 1, false, true},
      {"return of a value", 0, true, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *l = label("L");
    IlSymbol *c = var("c", 5), *v = var("v", 5);
    IlBlock *b1 = block({entry(), branch(load_of(c), l)});
    if (row.value_before)
      il_append_stmt(&b1->first, stmt(cgtest::il_node(77, 5, 4, {load_of(v)})));
    il_append_stmt(&b1->first, ret(row.earlier_kind));
    block({label_stmt(l), ret()});
    std::string first = walk_first_block_text();
    EXPECT_EQ(first.find("ret") != std::string::npos, row.earlier_return_stays) << first;
  }
}

TEST_F(ReturnPaths, TheLabelOfTheReturnGainsTheFallThrough) {
  IlSymbol *l = label("L");
  block({entry(), branch(load_of(var("c", 5)), l), ret()});
  IlNode *target = label_stmt(l);
  block({target, ret()});
  opt_state.pass_flags = OPT_STAGE_TWO | OPT_FINAL_WALK;
  global_walk_install();
  pass_walk(first_);
  global_walk_uninstall();
  // Reached by the branch and by falling in: two ways, no single-reference mark.
  EXPECT_EQ(l->flags & SYM_LABEL_SINGLE_REF, 0u);
}

TEST_F(ReturnPaths, UnreadLocalsAreNotStoredBeforeAJumpToAReturn) {
  struct Row {
    const char *name;
    bool return_first; // the jump's target starts with the return
    bool store_stays;
  };
  const Row rows[] = {
      {"jump to a return", true, false},
      {"jump to a store and a return", false, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *other = label("M"), *out = label("OUT");
    IlSymbol *t = var("t", 1), *y = var("y", 5);
    block(
        {entry(), branch(load_of(var("c", 5)), other), store_to(t, k(5)), stmt(il_new_jump(out))});
    t->parent = proc_;
    block({label_stmt(other), store_to(y, load_of(t)), ret()});
    if (row.return_first)
      block({label_stmt(out), ret()});
    else
      block({label_stmt(out), store_to(y, k(1)), ret()});
    std::string first = walk_first_block_text();
    EXPECT_EQ(first.find("store[t]") != std::string::npos, row.store_stays) << first;
  }
}

TEST_F(ReturnPaths, ASkippedStepBecomesAnAdditionOfTheCondition) {
  struct Row {
    const char *name;
    uint8_t branch;
    uint8_t relation;
    const char *target;
    int32_t d;
    bool costly;
    const char *expected; // in the first block; null: the branch stays
  };
  const Row rows[] = {
      {"branch if true over x + 1", 9, 20, "x", 1, false,
       "store[x](add(ge(load[a],load[b]),load[x]))"},
      {"branch if false over x - 1", 8, 20, "x", -1, false,
       "store[x](sub(lt(load[a],load[b]),load[x]))"},
      {"a step of another variable", 9, 20, "y", 1, false, nullptr},
      {"a costly condition", 9, 20, "x", 1, true, nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *l = label("L");
    IlNode *cond = row.costly ? op(row.relation, op(14, load("b"), load("a")), k(2))
                              : op(row.relation, load("a"), load("b"));
    block({entry(), branch_of(row.branch, cond, l), step_of(row.target, "x", row.d)});
    block({label_stmt(l), ret()});
    std::string text = walk_first_block_text();
    if (row.expected == nullptr) {
      EXPECT_NE(text.find("j"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("jt"), std::string::npos) << text;
      EXPECT_EQ(text.find("jf"), std::string::npos) << text;
      EXPECT_NE(text.find(row.expected), std::string::npos) << text;
    }
  }
}

TEST_F(ReturnPaths, AChoiceOfTwoConstantsBecomesTheConditionPlusTheSmaller) {
  struct Row {
    const char *name;
    int64_t k1, k2;       // stored when the branch is not taken, and when it is
    const char *expected; // in the first block; null: the branch stays
  };
  const Row rows[] = {
      {"one apart, the taken one larger", 3, 4, "store[x](addi#3(lt(load[a],load[b])))"},
      {"one apart, the taken one smaller", 1, 0, "store[x](ge(load[a],load[b]))"},
      {"the same constant", 9, 9, "store[x](const#9)"},
      {"a base of -1", 0, -1, "store[x](addi#-1(ge(load[a],load[b])))"},
      {"a base of -2", -1, -2, "store[x](addi#-2(ge(load[a],load[b])))"},
      {"two apart", 3, 5, nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *l = label("L"), *m = label("M");
    block({entry(), branch(op(20, load("a"), load("b")), l), store("x", k(row.k1)),
           stmt(il_new_jump(m))});
    block({label_stmt(l), store("x", k(row.k2))});
    block({label_stmt(m), ret()});
    std::string text = walk_first_block_text();
    if (row.expected == nullptr) {
      EXPECT_NE(text.find("jt"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("jt"), std::string::npos) << text;
      EXPECT_NE(text.find(row.expected), std::string::npos) << text;
    }
  }
}

} // namespace

namespace {

// Blocks that leave the procedure by the same call that never returns: in the
// final walk a branch to the earlier one goes to the later one, unless the
// paths differ or one reads a value evaluated before it.
TEST_F(ReturnPaths, IdenticalPathsOutOfTheProcedureAreMerged) {
  struct Row {
    const char *name;
    int64_t second_argument;
    bool shared_argument;
    bool merged;
  };
  const Row rows[] = {
      {"the same call", 5, false, true},
      {"another argument", 6, false, false},
      {"an argument evaluated before the branch", 5, true, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    fresh();
    IlSymbol *l1 = label("L1"), *l2 = label("L2");
    IlSymbol *fail = sym("fail");
    IlSymbol *c = var("c", 5), *d = var("d", 5);
    IlNode *arg1 = k(5);
    IlBlock *b0 = block({entry(), branch(load_of(c), l1), branch(load_of(d), l2), ret()});
    if (row.shared_argument) {
      // The argument is a value that the entry block stores first.
      arg1 = load_of(var("x", 5));
      il_insert_before(store_to(var("y", 5), arg1), b0->first->next);
    }
    auto call_stmt = [&](IlNode *arg) {
      return stmt(cgtest::il_node(52, 5, 4, {cgtest::il_node(39, 5, 4, {arg}, fail)}));
    };
    block({label_stmt(l1), call_stmt(arg1), ret(1)});
    IlNode *arg2 = row.shared_argument ? load_of(var("x", 5)) : k(row.second_argument);
    block({label_stmt(l2), call_stmt(arg2), ret(1)});
    opt_state.pass_flags = OPT_STAGE_TWO | OPT_FINAL_WALK;
    IlBlock *b = pass_walk(first_);
    std::string text = print(b);
    EXPECT_EQ(text.find("jt[L1]") == std::string::npos, row.merged) << text;
    EXPECT_NE(text.find("jt[L2]"), std::string::npos) << text;
  }
}

class ReturnPathsE2e : public opttest::OptFixture {};

// Two subscript checks against one bound leave by the same error call: at
// level 3 both checks branch to one copy of it, and every level runs what C
// computes.
TEST_F(ReturnPathsE2e, ChecksSharingAnErrorCallBranchToOneCopy) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("null_checks", level, optimizer_install_phases), "") << level;
  // The targets of the conditional jumps of `two`.
  auto targets = [](int level) {
    std::string object =
        cgtest::temp_dir() + "/opt_e2e/null_checks_" + std::to_string(level) + "/u.o";
    std::set<std::string> seen;
    int jumps = 0;
    for (const auto &[address, line] : opttest::procedure_code(object, "two")) {
      std::size_t at = line.find("\tj");
      if (at == std::string::npos || line.compare(at, 5, "\tjmp ") == 0)
        continue;
      ++jumps;
      std::size_t space = line.find_first_of(" \t", at + 1);
      std::size_t target = line.find_first_not_of(' ', space);
      seen.insert(line.substr(target, line.find(' ', target) - target));
    }
    return std::make_pair(jumps, seen.size());
  };
  EXPECT_EQ(targets(2), std::make_pair(2, std::size_t{2}));
  EXPECT_EQ(targets(3), std::make_pair(2, std::size_t{1}));
}

// The conditional jumps of PROC in corpus NAME built at LEVEL.
int conditional_jumps(const std::string &name, int level, const std::string &proc) {
  std::string object =
      cgtest::temp_dir() + "/opt_e2e/" + name + "_" + std::to_string(level) + "/u.o";
  int n = 0;
  for (const auto &[address, line] : opttest::procedure_code(object, proc)) {
    std::size_t at = line.find("\tj");
    n += at != std::string::npos && line.compare(at, 5, "\tjmp ") != 0;
  }
  return n;
}

// Skipped steps and choices of constants print what C prints at every level;
// at level 3 their branches are gone, those of the shapes that must stay
// branches are not.
TEST_F(ReturnPathsE2e, SelectionsAndStepsGiveWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("branch_select", level, optimizer_install_phases), "") << level;
  EXPECT_EQ(conditional_jumps("branch_select", 2, "bs_steps"), 5);
  EXPECT_LE(conditional_jumps("branch_select", 3, "bs_steps"), 1);
  EXPECT_EQ(conditional_jumps("branch_select", 3, "bs_choose"), 0);
  EXPECT_EQ(conditional_jumps("branch_select", 3, "bs_kept"),
            conditional_jumps("branch_select", 2, "bs_kept"));
}

// Empty counting loops under front-end loop labels leave only their final
// value at level 3 and print what C prints at every level, also when the
// counter walks the addresses of an array; a loop whose counter starts at an
// unknown value stays.
TEST_F(ReturnPathsE2e, EmptyCountingLoopsLeaveTheirFinalValue) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("count_loops", level, optimizer_install_phases), "") << level;
  for (const char *proc : {"cl_up", "cl_le", "cl_down", "cl_once", "cl_ne", "cl_addr"}) {
    EXPECT_GE(conditional_jumps("count_loops", 2, proc), 1) << proc;
    EXPECT_EQ(conditional_jumps("count_loops", 3, proc), 0) << proc;
  }
  EXPECT_GE(conditional_jumps("count_loops", 3, "cl_from"), 1);
}

// The jumps (jmp) of PROC in corpus NAME built at LEVEL.
int plain_jumps(const std::string &name, int level, const std::string &proc) {
  return opttest::count_in_procedure(name, level, proc, "\tjmp ");
}

// Inner loops leaving for an outer loop's label print what C prints at every
// level; at level 3 the exit of the loop closed by a conditional branch goes
// through a landing block of its own (its jump), after a jump that keeps the
// loop's fall-through out of it: two jumps more than at level 2 without the
// flow-graph clean-up. After the loop phases the clean-up takes the landing
// block's jump out again: no more jumps than at level 2.
TEST_F(ReturnPathsE2e, LoopExitsToOuterLabelsLand) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("exit_landing", level, optimizer_install_phases), "") << level;
  EXPECT_LE(plain_jumps("exit_landing", 3, "el_cond"), plain_jumps("exit_landing", 2, "el_cond"));
  auto without_clean_up = [] {
    optimizer_install_phases();
    opt_rule_hooks.clean_flow_graph = nullptr;
  };
  for (int level : {2, 3})
    EXPECT_EQ(opttest::run_corpus("exit_landing", level, without_clean_up), "") << level;
  EXPECT_EQ(plain_jumps("exit_landing", 3, "el_cond"),
            plain_jumps("exit_landing", 2, "el_cond") + 2);
}

// Blocks entered by one jump that end with a jump print what C prints at
// every level; after the loop phases (levels 2 and 3) the block that the jump
// to L2 enters follows that jump, whose jmp goes.
TEST_F(ReturnPathsE2e, BlocksMovedBehindTheirJumpRunRight) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("block_moves", level, optimizer_install_phases), "") << level;
  EXPECT_EQ(plain_jumps("block_moves", 1, "block_moves"), 3);
  for (int level : {2, 3})
    EXPECT_EQ(plain_jumps("block_moves", level, "block_moves"), 2) << level;
  // The branch around early_return's first return goes to its last one.
  EXPECT_EQ(opttest::count_in_procedure("block_moves", 1, "early_return", "\tret"), 2);
  for (int level : {2, 3})
    EXPECT_EQ(opttest::count_in_procedure("block_moves", level, "early_return", "\tret"), 1)
        << level;
}

} // namespace
