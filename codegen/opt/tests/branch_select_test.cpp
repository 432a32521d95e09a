// Branches at the Walk's level 3 that only skip one step of a variable or
// choose between two constants become arithmetic on the condition.
#include "corpus_road.h"
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/driver.h"
#include "opt/expr_rules.h"

#include <string>

namespace {

class BranchSelect : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
    walk_install_integer_rules();
    opt_rule_hooks.clean_flow_graph = nullptr;
  }
  void fresh() {
    TearDown();
    first_ = nullptr;
    proc_ = nullptr;
    SetUp();
  }
  IlSymbol *label(const char *name) {
    IlSymbol *l = sym_new_label();
    l->name = name;
    l->name_length = static_cast<uint16_t>(std::strlen(name));
    return l;
  }
  IlNode *label_stmt(IlSymbol *l) { return stmt(il_new_label_stmt(l)); }
  IlNode *branch(uint8_t code, IlNode *cond, IlSymbol *l) {
    return stmt(cgtest::il_node(code, 16, 0, {cond}, l));
  }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  IlNode *step(const char *target, const char *source, int32_t d) {
    IlNode *ai = cgtest::il_node(5, 5, 4, {load(source)});
    ai->value1 = d;
    return store(target, ai);
  }
  // The first block after one walk.
  std::string walked() {
    opt_state.pass_flags = OPT_STAGE_TWO;
    IlBlock *b = pass_walk(first_);
    return cgtest::il_print_list(b->first);
  }
};

TEST_F(BranchSelect, ASkippedStepBecomesAnAdditionOfTheCondition) {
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
    block({entry(), branch(row.branch, cond, l), step(row.target, "x", row.d)});
    block({label_stmt(l), ret()});
    std::string text = walked();
    if (row.expected == nullptr) {
      EXPECT_NE(text.find("j"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("jt"), std::string::npos) << text;
      EXPECT_EQ(text.find("jf"), std::string::npos) << text;
      EXPECT_NE(text.find(row.expected), std::string::npos) << text;
    }
  }
}

TEST_F(BranchSelect, AChoiceOfTwoConstantsBecomesTheConditionPlusTheSmaller) {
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
    block({entry(), branch(9, op(20, load("a"), load("b")), l), store("x", k(row.k1)),
           stmt(il_new_jump(m))});
    block({label_stmt(l), store("x", k(row.k2))});
    block({label_stmt(m), ret()});
    std::string text = walked();
    if (row.expected == nullptr) {
      EXPECT_NE(text.find("jt"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("jt"), std::string::npos) << text;
      EXPECT_NE(text.find(row.expected), std::string::npos) << text;
    }
  }
}

class BranchSelectE2e : public opttest::OptFixture {};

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
TEST_F(BranchSelectE2e, SelectionsAndStepsGiveWhatCGives) {
  for (int level : {1, 2, 3})
    EXPECT_EQ(opttest::run_corpus("branch_select", level, optimizer_install_phases), "") << level;
  EXPECT_EQ(conditional_jumps("branch_select", 2, "bs_steps"), 5);
  EXPECT_LE(conditional_jumps("branch_select", 3, "bs_steps"), 1);
  EXPECT_EQ(conditional_jumps("branch_select", 3, "bs_choose"), 0);
  EXPECT_EQ(conditional_jumps("branch_select", 3, "bs_kept"),
            conditional_jumps("branch_select", 2, "bs_kept"));
}

} // namespace
