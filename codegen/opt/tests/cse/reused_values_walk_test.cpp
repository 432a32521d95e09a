// Values that common-subexpression elimination made shared between
// statements, through a later Walk: a rule that rewrites one use must leave
// the value that the other statement reads, and a store deleted as dead
// still has its reused value computed where it stood.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/expr_rules.h"
#include "opt/flow_rules.h"

#include <cstring>

namespace {

class ReusedValuesWalk : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    backend_options.opt_level = 3;
    opt_state.level = 3;
    walk_install_integer_rules();
    walk_install_unary_rules();
    walk_install_const_operand_rules();
    walk_install_branch_rules();
    walk_install_store_rules();
  }
  IlNode *load_of(IlSymbol *s) { return cgtest::il_node(30, 5, 4, {}, s); }
  IlNode *store_to(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, 5, 4, {value}, s));
  }
  // One more parent for `n`.
  static IlNode *again(IlNode *n) {
    ++n->use_count;
    ++n->ref_count;
    return n;
  }
  IlNode *ret() { return stmt(cgtest::il_node(31, 16, 0)); }
  std::string walk() {
    opt_state.pass_flags = OPT_STAGE_TWO;
    return print(pass_walk(first_));
  }
};

// a = -(x + (-y)); b = the same negation: rewriting a's value into (-x) + y
// in place would leave b reading -((-x) + y).
TEST_F(ReusedValuesWalk, NegationReadByTwoStatementsKeepsItsValue) {
  for (uint8_t inner : {13, 17}) { // -(x + (-y)) and -(y - x)
    SetUp();
    first_ = nullptr;
    IlSymbol *a = var("a"), *b = var("b"), *x = var("x"), *y = var("y");
    IlNode *right = inner == 13 ? op(2, load_of(y)) : load_of(y);
    IlNode *n = op(2, op(inner, load_of(x), right));
    block({entry(), store_to(a, n), store_to(b, again(n)), ret()});
    // The addition of a negation leaves the statement as a subtraction.
    std::string shared =
        "neg(sub(" + std::string(inner == 13 ? "load[y],load[x]" : "load[x],load[y]") + "))";
    EXPECT_EQ(walk(), "entry[proc]\nstore[a](" + shared + ")\nstore[b](" + shared + ")\nret\n--\n")
        << int(inner);
    TearDown();
  }
}

// g1 = g1 ^ g0; g0 = v; g1 = (g1 ^ g0) ^ i, the second g1 ^ g0 being the
// first one reused: the first store is dead, but the value is still
// computed before g0 changes.
TEST_F(ReusedValuesWalk, DeadStoreLeavesItsReusedValueWhereItStood) {
  IlSymbol *g0 = var("g0"), *g1 = var("g1"), *v = var("v"), *i = var("i");
  IlNode *value = op(46, load_of(g1), load_of(g0));
  block({entry(), store_to(g1, value), store_to(g0, load_of(v)),
         store_to(g1, op(46, again(value), load_of(i))), ret()});
  EXPECT_EQ(walk(), "entry[proc]\neval(xor(load[g1],load[g0]))\nstore[g0](load[v])\n"
                    "store[g1](xor(xor(load[g1],load[g0]),load[i]))\nret\n--\n");
}

} // namespace
