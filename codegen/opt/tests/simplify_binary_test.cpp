// The binary integer entry rule, walked over statements: trees in, trees out.
#include "opt_fixture.h"

#include "opt/rules.h"

#include <functional>
#include <string>

namespace {

class SimplifyBinary : public opttest::OptFixture {
protected:
  void SetUp() override {
    OptFixture::SetUp();
    for (WalkRule &rule : walk_handler_table)
      rule = nullptr;
    opt_rule_hooks = RuleHooks{};
    walk_install_integer_rules();
  }
  // Walks one statement storing `tree` into y; answers the stored tree.
  std::string walk_store(IlNode *tree) {
    first_ = nullptr;
    IlBlock *b = block({store("y", tree)});
    IlBlock *result = pass_walk(b);
    EXPECT_EQ(result, b);
    std::string s = cgtest::il_print_list(result->first);
    std::string last = s.substr(s.rfind("store[y]("));
    std::string spilled = s.substr(0, s.size() - last.size());
    return spilled + last.substr(9, last.size() - 11);
  }
  static void leaves(const IlNode *n, uint8_t code, std::string &out) {
    if (n->opcode == code && n->operand_count == 2) {
      leaves(n->operands[0], code, out);
      leaves(n->operands[1], code, out);
      return;
    }
    out += cgtest::il_print(n) + " ";
  }
};

TEST_F(SimplifyBinary, Table) {
  struct Row {
    const char *name;
    std::function<IlNode *()> tree;
    const char *expected;
  };
  const Row rows[] = {
      {"x - x",
       [&] {
         IlNode *x = load("x");
         return op(17, x, x);
       },
       "const#0"},
      {"x / x",
       [&] {
         IlNode *x = load("x");
         return op(14, x, x);
       },
       "eval(div(load[x],load[x]))\nconst#1"}, // the division may trap: it stays
      {"x xor x",
       [&] {
         IlNode *x = load("x");
         return op(46, x, x);
       },
       "const#0"},
      {"x and x",
       [&] {
         IlNode *x = load("x");
         return op(44, x, x);
       },
       "load[x]"},
      {"x <= x",
       [&] {
         IlNode *x = load("x");
         return op(19, x, x);
       },
       "const#1"},
      {"(-a) + (-b)", [&] { return op(13, op(2, load("a")), op(2, load("b"))); },
       "neg(add(load[a],load[b]))"},
      {"(-a) * (-b)", [&] { return op(16, op(2, load("a")), op(2, load("b"))); },
       "mul(load[a],load[b])"},
      {"x - y", [&] { return op(17, load("y"), load("x")); }, "sub(load[y],load[x])"},
      {"not (a < b)", [&] { return op(18, k(0), op(20, load("a"), load("b"))); },
       "ge(load[a],load[b])"},
      {"x and not x",
       [&] {
         IlNode *x = load("x");
         return op(44, x, op(97, x));
       },
       "const#0"},
      {"x or not x",
       [&] {
         IlNode *x = load("x");
         return op(45, op(97, x), x);
       },
       "const#-1"},
      {"x and (x and y)",
       [&] {
         IlNode *x = load("x");
         return op(44, x, op(44, x, load("y")));
       },
       "and(load[x],load[y])"},
      {"(y + y) + (y + y)",
       [&] {
         IlNode *y = load("y");
         IlNode *d = op(13, y, y);
         return op(13, d, d);
       },
       "lshl(const#2,load[y])"},
      {"a*b + a*c",
       [&] {
         IlNode *a = load("a");
         return op(13, op(16, a, load("b")), op(16, a, load("c")));
       },
       "mul(add(load[b],load[c]),load[a])"}, // sorted: other nodes before loads
      {"&s+12 - &s+4",
       [&] {
         IlSymbol *s = sym("s");
         IlNode *a1 = cgtest::il_node(29, 4, 4, {}, s);
         a1->value2 = 4;
         IlNode *a2 = cgtest::il_node(29, 4, 4, {}, s);
         a2->value2 = 12;
         return op(17, a1, a2);
       },
       "const#8"},
      {"x / -8", [&] { return op(14, k(-8), load("x")); }, "neg(div(const#8,load[x]))"},
      {"x rem -8", [&] { return op(15, k(-8), load("x")); }, "rem(const#8,load[x])"},
      {"(x << 2) << 3", [&] { return op(50, k(3), op(50, k(2), load("x"))); },
       "lshl(const#5,load[x])"},
  };
  for (const Row &row : rows)
    EXPECT_EQ(walk_store(row.tree()), row.expected) << row.name;
}

TEST_F(SimplifyBinary, RedundantMaskGoes) {
  IlNode *w = load("w", 6, 8);
  IlNode *shifted = op(51, k(56, 6, 4), w, 6, 8);
  EXPECT_EQ(walk_store(op(44, k(0xFF, 6, 8), shifted, 6, 8)), "lshr(const#56,load[w])");
  IlNode *v = load("v", 6, 8);
  IlNode *less = op(51, k(55, 6, 4), v, 6, 8);
  EXPECT_EQ(walk_store(op(44, k(0xFF, 6, 8), less, 6, 8)), "and(const#255,lshr(const#55,load[v]))");
}

TEST_F(SimplifyBinary, ChainOfTwoSumsSortsLoadsBeforeConstants) {
  IlNode *tree = op(13, op(13, load("x"), k(3)), op(13, load("y"), k(5)));
  OperandEntry *entries = nullptr;
  ASSERT_EQ(opnd_chain_collect(&entries, tree, 0, false), 4);
  opnd_chain_sort_canonical(entries, 4);
  std::string order;
  leaves(tree, 13, order);
  EXPECT_EQ(order, "load[x] load[y] const#3 const#5 ");
  EXPECT_EQ(tree->height, 3);
  EXPECT_EQ(entries[0].kind, 3);
  EXPECT_EQ(entries[3].kind, 5);
}

TEST_F(SimplifyBinary, WalkedChainKeepsItsLeaves) {
  first_ = nullptr;
  IlBlock *b = block({store("z", op(13, op(13, load("x"), k(3)), op(13, load("y"), k(5))))});
  pass_walk(b);
  std::string order;
  leaves(b->first->operands[0], 13, order);
  for (const char *leaf : {"load[x]", "load[y]", "const#3", "const#5"})
    EXPECT_NE(order.find(leaf), std::string::npos) << order;
  EXPECT_EQ(b->first->operands[0]->operands[0]->opcode, 27); // a constant leads
}

TEST_F(SimplifyBinary, DeepChainGrowsTheOperandArray) {
  IlNode *tree = load("v0");
  for (int i = 1; i <= 60; ++i)
    tree = op(13, tree, k(i));
  OperandEntry *entries = nullptr;
  ASSERT_EQ(opnd_chain_collect(&entries, tree, 0, false), 61);
  opnd_chain_sort_canonical(entries, 61);
  EXPECT_EQ(cgtest::il_print(entries[0].leaf), "load[v0]");
  EXPECT_EQ(cgtest::il_print(entries[60].leaf), "const#60");
  opnd_chain_free();
}

TEST_F(SimplifyBinary, CheckedSubtractionOfAVariableStays) {
  backend_options.overflow_checking = true;
  IlNode *sub = op(17, load("y"), load("x"));
  sub->attach_kind = ATTACH_OVERFLOW;
  sub->attach = sub;
  EXPECT_EQ(walk_store(sub), "sub(load[y],load[x])");
  EXPECT_FALSE(walk_state.add_neg_pending);
}

TEST_F(SimplifyBinary, DivisionOfACallByItselfKeepsTheCall) {
  IlNode *call = cgtest::il_node(39, 5, 4, {}, sym("f"));
  first_ = nullptr;
  IlBlock *b = block({store("y", op(14, call, call))});
  pass_walk(b);
  EXPECT_EQ(cgtest::il_print_list(b->first), "eval(div(call[f],call[f]))\nstore[y](const#1)\n");
}

TEST_F(SimplifyBinary, SharedLoadFirstUsedEarlierIsNotSpilled) {
  IlNode *x = load("x");
  first_ = nullptr;
  IlBlock *b = block({store("z", x), store("y", op(17, x, x))});
  pass_walk(b);
  EXPECT_EQ(cgtest::il_print_list(b->first), "store[z](load[x])\nstore[y](const#0)\n");
  EXPECT_EQ(x->use_count, 1);
  EXPECT_EQ(x->ref_count, 1);
}

// x - x goes; the load of x that z = x shares waits for that user, unless
// the statement in between writes x: then it is evaluated where it was.
TEST_F(SimplifyBinary, SharedLoadFirstUsedByTheDeletedTree) {
  struct Row {
    const char *target;
    const char *block_after;
    int uses;
  };
  const Row rows[] = {
      {"y", "store[y](const#0)\nstore[z](load[x])\n", 1},
      {"x", "eval(load[x])\nstore[x](const#0)\nstore[z](load[x])\n", 2},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    IlNode *x = load("x");
    first_ = nullptr;
    IlBlock *b = block({store(row.target, op(17, x, x)), store("z", x)});
    pass_walk(b);
    EXPECT_EQ(cgtest::il_print_list(b->first), row.block_after);
    EXPECT_EQ(x->use_count, row.uses);
  }
}

} // namespace

namespace {

TEST_F(SimplifyBinary, MostNegativeDivisorHasNoPositiveTwin) {
  EXPECT_EQ(walk_store(op(15, k(INT32_MIN), load("x"))), "rem(const#-2147483648,load[x])");
  EXPECT_EQ(walk_store(op(14, k(INT32_MIN), load("x"))), "div(const#-2147483648,load[x])");
}

TEST_F(SimplifyBinary, CheckedOperationsKeepTheirShape) {
  backend_options.overflow_checking = true;
  auto checked = [&](IlNode *n) {
    n->attach_kind = ATTACH_OVERFLOW;
    n->attach = n;
    return n;
  };
  EXPECT_EQ(walk_store(checked(op(16, k(-1), load("x")))), "mul(const#-1,load[x])");
  // (-a) + (-b) stays one checked operation on the same values: (-b) - a.
  EXPECT_EQ(walk_store(checked(op(13, op(2, load("a")), op(2, load("b"))))),
            "sub(load[a],neg(load[b]))");
  EXPECT_EQ(walk_store(checked(op(17, k(INT32_MIN), load("x")))), "sub(const#-2147483648,load[x])");
  // An unchecked subtraction of a constant becomes an addition of its negation.
  EXPECT_EQ(walk_store(op(17, k(7), load("x"))), "add(const#-7,load[x])");
}

} // namespace
