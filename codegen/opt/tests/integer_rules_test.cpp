// Constant-operand, unary and conversion, and address arithmetic rules: the
// shapes they leave and, where a tree computes a value, that the value stays.
#include "expr_eval.h"
#include "expr_rule_fixture.h"

#include "driver/messages.h"

#include <functional>
#include <vector>

namespace {

using exprtest::Env;
using exprtest::eval;
using exprtest::ExprRules;
using exprtest::show;

// One case of a rule table. The tree comes from a function rather than a ready node, so it is
// built when its turn comes in run, after any walk state the test set up, and a builder can itself
// set walk state for its own tree.
struct IntegerRulesRow {
  // Printed with each failed expectation, and also used by ConstantOperandRules to find one row,
  // so it must stay in step with the string compared there.
  const char *name;
  std::function<IlNode *()> build;
  // The text show must give for the rule's result. It spells out operands in stored order, which
  // for a division or subtraction puts the right-hand side first: x / 8 prints as
  // div(const#8,load[x]).
  const char *expected;
};

// Shared driver for the table tests. Operand 0 of an arithmetic node is the right-hand side, so
// node(17, 5, 4, x, y) is y - x. Relations read in stored order instead: gt(const#100,load[c])
// means 100 > c, that is c < 100. Type 5 is signed, 6 unsigned and 4 an address; the number after
// it is the size in bytes.
class RuleTable : public ExprRules {
protected:
  // Applies `rule` to each row's tree; where the tree evaluates, the result
  // must compute the same value for every environment.
  void run(const std::vector<IntegerRulesRow> &rows, IlNode *(*rule)(IlNode *)) {
    // The values sit where a wrong rewrite shows. With x = -8, a signed rem 16 gives -8 while an
    // and with 15 gives 8. With u = 0xFFFFFFF0, a logical shift by 3 gives 0x1FFFFFFE where an
    // arithmetic one would give -2. The name y is never INT32_MIN, so the row dividing it by -1
    // has a quotient that fits.
    const std::vector<Env> envs = {
        {{"x", 7},
         {"y", -3},
         {"u", 200},
         {"c", -5},
         {"b", 1000},
         {"i", 3},
         {"p", 64},
         {"d", 100},
         {"v", 255},
         {"h", -32768},
         {"g", 32767}},
        {{"x", -8},
         {"y", 5},
         {"u", 0xFFFFFFF0},
         {"c", 127},
         {"b", 4},
         {"i", -2},
         {"p", 0},
         {"d", -1},
         {"v", 1},
         {"h", 1234},
         {"g", -1}},
        {{"x", INT32_MIN},
         {"y", 0},
         {"u", 16},
         {"c", -128},
         {"b", 0},
         {"i", 0},
         {"p", 12},
         {"d", 3},
         {"v", 200},
         {"h", -7},
         {"g", -7}},
        {{"x", 0x18000},
         {"y", 0x7FFF},
         {"u", 0x80},
         {"c", 0},
         {"b", -1},
         {"i", 1},
         {"p", 4},
         {"d", -128},
         {"v", 0x80},
         {"h", 0},
         {"g", 32767}},
    };
    for (const IntegerRulesRow &r : rows) {
      IlNode *n = r.build();
      // Filled before the rule runs, because a rule may rewrite the tree it is given; evaluating n
      // afterwards would compare the result with itself.
      std::vector<std::optional<int64_t>> before;
      for (const Env &e : envs)
        before.push_back(eval(n, e));
      IlNode *out = rule(n);
      EXPECT_EQ(show(out), r.expected) << r.name;
      // The builder hands over a tree whose root carries one use, and the result must carry
      // exactly that one, whether it is the same node, an operand moved up or a new constant.
      EXPECT_EQ(out->use_count, 1) << r.name;
      for (size_t k = 0; k < envs.size(); ++k) {
        // An environment in which the original tree has no value is skipped, so there the row is
        // held only to its shape and its use count.
        if (before[k]) {
          EXPECT_EQ(eval(out, envs[k]), before[k]) << r.name << " in environment " << k;
        }
      }
    }
  }
  IlNode *u(const char *name = "u") { return var(name, 6, 4); }
};

// Most rows have the constant as operand 0 and so on the right of the arithmetic operation; "0 /
// x" and "0 >> x" put it at operand 1. Rows marked "stays" matter as much as the others: signed
// division truncates toward zero, so it must not become a plain shift, and a signed rem must not
// become a mask, though the signed mod of the next code may.
TEST_F(RuleTable, ConstantOperandRules) {
  std::vector<IntegerRulesRow> rows = {
      {"unsigned x / 8 is a logical shift", [&] { return node(14, 6, 4, cst(8, 6), u()); },
       "lshr(const#3,load[u])"},
      {"signed x / 8 stays", [&] { return node(14, 5, 4, cst(8), var("x")); },
       "div(const#8,load[x])"},
      {"x / 1", [&] { return node(14, 5, 4, cst(1), var("x")); }, "load[x]"},
      {"x / -1", [&] { return node(14, 5, 4, cst(-1), var("y")); }, "neg(load[y])"},
      {"0 / x", [&] { return node(14, 5, 4, var("x"), cst(0)); }, "const#0"},
      {"unsigned x rem 16", [&] { return node(15, 6, 4, cst(16, 6), u()); },
       "and(const#15,load[u])"},
      {"signed x rem 16 stays", [&] { return node(15, 5, 4, cst(16), var("x")); },
       "rem(const#16,load[x])"},
      {"signed x mod 16", [&] { return node(95, 5, 4, cst(16), var("x")); },
       "and(const#15,load[x])"},
      {"x rem 1", [&] { return node(15, 5, 4, cst(1), var("x")); }, "const#0"},
      {"x * 2", [&] { return node(16, 5, 4, cst(2), var("x")); }, "add(load[x],load[x])"},
      {"signed x * 8", [&] { return node(16, 5, 4, cst(8), var("x")); }, "shl(const#3,load[x])"},
      {"unsigned x * 8", [&] { return node(16, 6, 4, cst(8, 6), u()); }, "lshl(const#3,load[u])"},
      {"x * 0", [&] { return node(16, 5, 4, cst(0), var("x")); }, "const#0"},
      {"x * -1", [&] { return node(16, 5, 4, cst(-1), var("x")); }, "neg(load[x])"},
      {"5 * (y + 3)",
       [&] {
         // Node 5 adds the constant held in value1 to its operand. Multiplying distributes over
         // it: 5 * (y + 3) becomes 5 * y + 15, so for y = -3 both forms give 0.
         IlNode *ai = node(5, 5, 4, var("y"));
         ai->value1 = 3;
         return node(16, 5, 4, cst(5), ai);
       },
       "addi#15(mul(const#5,load[y]))"},
      {"x + 0", [&] { return node(13, 5, 4, cst(0), var("x")); }, "load[x]"},
      {"x - 5", [&] { return node(17, 5, 4, cst(5), var("x")); }, "addi#-5(load[x])"},
      {"&s + 8",
       [&] {
         // Node 29 is a leaf naming a symbol's address. The 8 goes into the leaf's own
         // displacement, so no addition is left in the tree.
         IlNode *a = opt_new_node(29, 4, 4, nullptr);
         a->symbol = sym("s");
         return node(94, 4, 4, cst(8, 6), a);
       },
       "addr[s]+8"},
      {"unsigned x <= 0", [&] { return node(21, 6, 1, cst(0, 6), u()); }, "eq(const#0,load[u])"},
      {"unsigned 0 <= x", [&] { return node(19, 6, 1, cst(0, 6), u()); }, "const#1"},
      {"unsigned 0 < x", [&] { return node(20, 6, 1, cst(0, 6), u()); }, "ne(const#0,load[u])"},
      {"1 <= x", [&] { return node(19, 6, 1, cst(1), var("x")); }, "lt(const#0,load[x])"},
      {"x < 1", [&] { return node(22, 6, 1, cst(1), var("x")); }, "ge(const#0,load[x])"},
      {"-1 < x", [&] { return node(20, 6, 1, cst(-1), var("x")); }, "le(const#0,load[x])"},
      {"127 < widened signed byte",
       [&] { return node(20, 6, 1, cst(127), node(65, 5, 4, var("c", 5, 1))); }, "const#0"},
      {"widened signed byte <= 127",
       [&] { return node(21, 6, 1, cst(127), node(65, 5, 4, var("c", 5, 1))); }, "const#1"},
      {"x < -2^31", [&] { return node(22, 6, 1, cst(INT32_MIN), var("x")); }, "const#0"},
      {"address == 0",
       [&] {
         // A symbol's address is taken as never zero, so the equality folds to 0 without any
         // constant operand pair to compute.
         IlNode *a = opt_new_node(29, 4, 4, nullptr);
         a->symbol = sym("s");
         return node(18, 6, 1, cst(0, 4), a);
       },
       "const#0"},
      {"(x & 4) == 4", [&] { return node(18, 6, 1, cst(4), node(44, 5, 4, cst(4), var("x"))); },
       "ne(const#0,and(const#4,load[x]))"},
      {"(x & 4) == 3", [&] { return node(18, 6, 1, cst(3), node(44, 5, 4, cst(4), var("x"))); },
       "const#0"},
      {"(x & 4) != 3", [&] { return node(23, 6, 1, cst(3), node(44, 5, 4, cst(4), var("x"))); },
       "const#1"},
      {"x and 0", [&] { return node(44, 5, 4, cst(0), var("x")); }, "const#0"},
      {"x and -1", [&] { return node(44, 5, 4, cst(-1), var("x")); }, "load[x]"},
      {"x or -1", [&] { return node(45, 5, 4, cst(-1), var("x")); }, "const#-1"},
      {"x or 0", [&] { return node(45, 5, 4, cst(0), var("x")); }, "load[x]"},
      {"x xor -1", [&] { return node(46, 5, 4, cst(-1), var("x")); }, "compl(load[x])"},
      {"unsigned word and 0xFF00 of a widened byte",
       [&] { return node(44, 6, 4, cst(0xFF00, 6), node(65, 6, 4, var("b", 6, 1))); }, "const#0"},
      {"unsigned x >> 32", [&] { return node(51, 6, 4, cst(32), u()); }, "const#0"},
      {"unsigned x << 32", [&] { return node(50, 6, 4, cst(32), u()); }, "const#0"},
      {"x << 0", [&] { return node(48, 5, 4, cst(0), var("x")); }, "load[x]"},
      {"(x >> 3) << 3", [&] { return node(50, 6, 4, cst(3), node(51, 6, 4, cst(3), u())); },
       "and(const#4294967288,load[u])"},
      {"(x << 4) >> 4 logically",
       [&] { return node(51, 6, 4, cst(4), node(50, 6, 4, cst(4), u())); },
       "and(const#268435455,load[u])"},
      {"index 3 of scale 4", [&] { return node(24, 4, 4, cst(3), var("b", 4, 4)); },
       "addi#12(load[b])"},
      {"0 >> x", [&] { return node(49, 5, 4, var("x"), cst(0)); }, "const#0"},
  };
  // The scaled index's scale.
  for (IntegerRulesRow &r : rows)
    if (std::string(r.name) == "index 3 of scale 4") {
      // The old builder is copied first and captured by value. A new builder that called r.build
      // would call itself without end, since r.build is what is being replaced.
      auto build = r.build;
      r.build = [build] {
        IlNode *n = build();
        // The scale lives in value1, which the one-line builder in the table leaves alone. Index 3
        // at scale 4 is 3 * 4 = 12, hence addi#12.
        n->value1 = 4;
        return n;
      };
    }
  run(rows, opt_simplify_const_operand);
}

// The same tree as the table's "0 / x" row, which folds to const#0 without this setting. Under
// language 8 the division must remain, with both operands in place.
TEST_F(RuleTable, ZeroDividendStaysADivisionInLanguageEight) {
  backend_options.source_language = 8;
  IlNode *d = opt_simplify_const_operand(node(14, 5, 4, var("x"), cst(0)));
  EXPECT_EQ(show(d), "div(load[x],const#0)");
}

TEST_F(RuleTable, DivisionByZeroIsWarnedOnceAndStays) {
  IlNode *d = node(14, 5, 4, cst(0), var("x"));
  d->line = 12;
  testing::internal::CaptureStdout();
  IlNode *r = opt_simplify_const_operand(d);
  IlNode *again = opt_simplify_const_operand(r);
  std::string out = testing::internal::GetCapturedStdout();
  // Pointer equality shows that both calls handed back the very node they were given, so a
  // division by constant zero is neither folded nor rebuilt.
  EXPECT_EQ(again, d);
  EXPECT_EQ(show(d), "div(const#0,load[x])");
  // The mark is kept on the node itself, so it is still there when a later call meets the same
  // division.
  EXPECT_TRUE(d->flags & NODE_DIVISION_REPORTED);
  EXPECT_EQ(msg_get()->highest_severity, 4u);
}

TEST_F(RuleTable, ShiftCountsWrapWhenTheUnitSaysSo) {
  // With wrapping counts a shift by 33 in 4 bytes is a shift by 33 mod 32 = 1. Without the option
  // the table above expects an unsigned shift by the full width, 32, to fold to zero.
  backend_options.shift_count_wraps = true;
  IlNode *s = opt_simplify_const_operand(node(50, 6, 4, cst(33), u()));
  EXPECT_EQ(show(s), "lshl(const#1,load[u])");
  // In this stage the wrapped shift by one goes further, since u << 1 equals u + u. The first half
  // of the test must therefore run before the flag is set.
  opt_state.pass_flags = OPT_STAGE_TWO;
  IlNode *late = opt_simplify_const_operand(node(50, 6, 4, cst(33), u()));
  EXPECT_EQ(show(late), "add(load[u],load[u])");
}

TEST_F(RuleTable, UnaryAndConversionRules) {
  opt_state.pass_flags = OPT_STAGE_TWO;
  walk_state.in_stmt_walk = true;
  IlNode *store = nullptr;
  // An 8-byte value has its low word at offset 0 and its high word at offset 4. So bits 40 and up
  // of q are the word at +4 shifted right by 40 - 32 = 8. No environment binds q.
  std::vector<IntegerRulesRow> rows = {
      {"byte to word to half is byte to half",
       [&] { return node(65, 5, 2, node(65, 5, 4, var("c", 5, 1))); }, "cvt5.2(load[c])"},
      {"word to half to byte is word to byte",
       [&] { return node(65, 5, 1, node(65, 5, 2, var("x"))); }, "cvt5.1(load[x])"},
      {"a widened boolean narrowed back",
       [&] {
         // A relation yields 0 or 1, which a single byte holds, so widening it and narrowing it
         // back to the same type and size returns the relation itself.
         IlNode *eq = node(18, 6, 1, cst(0), var("x"));
         return node(65, 6, 1, node(65, 6, 4, eq));
       },
       "eq(const#0,load[x])"},
      {"same size and type", [&] { return node(65, 5, 4, var("x")); }, "load[x]"},
      {"low word of an 8-byte load", [&] { return node(65, 5, 4, var("q", 5, 8)); }, "load[q]"},
      {"high word of an 8-byte load",
       [&] { return node(65, 6, 4, node(51, 6, 8, cst(32), var("q", 6, 8))); }, "load[q]+4"},
      {"bits 40 up of an 8-byte load",
       [&] { return node(65, 6, 4, node(51, 6, 8, cst(40), var("q", 6, 8))); },
       "lshr(const#8,load[q]+4)"},
      {"and with the byte mask under a narrowing",
       [&] { return node(65, 5, 1, node(44, 5, 4, cst(0xFF), var("x"))); }, "cvt5.1(load[x])"},
      {"-(-x)", [&] { return node(2, 5, 4, node(2, 5, 4, var("x"))); }, "load[x]"},
      {"~~x", [&] { return node(97, 5, 4, node(97, 5, 4, var("x"))); }, "load[x]"},
      {"abs(-x)", [&] { return node(1, 5, 4, node(2, 5, 4, var("y"))); }, "abs(load[y])"},
      {"abs(abs x)", [&] { return node(1, 5, 4, node(1, 5, 4, var("y"))); }, "abs(load[y])"},
      {"-(y - x)", [&] { return node(2, 5, 4, node(17, 5, 4, var("x"), var("y"))); },
       "sub(load[y],load[x])"},
      {"unsigned view of a signed left shift",
       [&] { return node(65, 6, 4, node(48, 5, 4, cst(2), var("x"))); }, "lshl(const#2,load[x])"},
      {"relation widened in a store",
       [&] {
         IlNode *cvt = node(65, 5, 4, node(20, 6, 1, var("x"), var("y")));
         store = node(12, 5, 4, cvt);
         // The rule looks at the walk's parents to learn who reads the conversion. Setting the
         // stack inside the builder ties it to this row's tree. The row comes last because the
         // stack stays set after it, until the clear below run.
         walk_state.parent_stack = {store};
         return cvt;
       },
       "lt(load[x],load[y])"},
  };
  run(rows, opt_simplify_unary);
  walk_state.parent_stack.clear();
}

// Operations on widened narrow values run narrow (and narrow views of wide
// values with known-zero high bits run wide) only where no bit that is read
// changes: each row's value is checked in every environment.
TEST_F(RuleTable, NarrowingOfConvertedOperands) {
  opt_state.pass_flags = OPT_STAGE_TWO;
  walk_state.in_stmt_walk = true;
  // Builds a load of the given type and size under a conversion, by default to a signed 4-byte
  // value.
  auto w = [&](const char *name, uint8_t type, int32_t size, uint8_t to = 5, int32_t width = 4) {
    return node(65, to, width, var(name, type, size));
  };
  // Builds a 4-byte value with only the mask's bits left, seen as a 2-byte one. The mask decides
  // what is known: 0x7FF leaves bit 15 zero, so the short cannot be negative, while 0xFFFF does
  // not.
  auto masked = [&](const char *name, int64_t mask, uint8_t to = 5) {
    return node(65, to, 2, node(44, 5, 4, cst(mask), var(name)));
  };
  // Some rows must stay put because the narrow form would answer differently. For v = 255, v == -1
  // is false wide but the same byte pattern as -1 narrow. For x = 0x18000 and y = 0x7FFF masked
  // with 0xFFFF, the signed shorts are -32768 < 32767, true, while the wide values are 32768 <
  // 32767, false; equality has no such trouble.
  std::vector<IntegerRulesRow> rows = {
      {"signed chars compared", [&] { return node(20, 5, 4, w("c", 5, 1), w("d", 5, 1)); },
       "lt(load[c],load[d])"},
      {"unsigned chars compared", [&] { return node(19, 5, 4, w("v", 6, 1), w("u", 6, 1)); },
       "le(load[v],load[u])"},
      {"signed chars seen unsigned compare unsigned narrow",
       [&] { return node(20, 5, 4, w("c", 5, 1, 6), w("d", 5, 1, 6)); },
       "lt(cvt6.1(load[c]),cvt6.1(load[d]))"},
      {"unsigned chars seen signed", [&] { return node(20, 5, 4, w("v", 6, 1), w("u", 6, 1)); },
       "lt(load[v],load[u])"},
      {"shorts compared for equality", [&] { return node(18, 5, 4, w("h", 5, 2), w("g", 5, 2)); },
       "eq(load[h],load[g])"},
      {"a signed char below a constant that fits",
       [&] { return node(22, 5, 4, cst(100), w("c", 5, 1)); }, "gt(const#100,load[c])"},
      {"a signed char below a constant that does not fit",
       [&] { return node(22, 5, 4, cst(300), w("c", 5, 1)); }, "gt(const#300,cvt5.4(load[c]))"},
      {"an unsigned char equal to -1 stays", [&] { return node(18, 5, 4, cst(-1), w("v", 6, 1)); },
       "eq(const#-1,cvt5.4(load[v]))"},
      {"an unsigned char equal to 255", [&] { return node(18, 5, 4, cst(255), w("v", 6, 1)); },
       "eq(const#255,load[v])"},
      {"an and of two signed chars", [&] { return node(44, 5, 4, w("c", 5, 1), w("d", 5, 1)); },
       "cvt5.4(and(load[c],load[d]))"},
      {"an or with a constant that fits", [&] { return node(45, 5, 4, cst(0x70), w("c", 5, 1)); },
       "cvt5.4(or(const#112,load[c]))"},
      {"an or with a constant that does not fit, read wide",
       [&] { return node(45, 5, 4, cst(0x1F0), w("c", 5, 1)); }, "or(const#496,cvt5.4(load[c]))"},
      {"an addition of chars read wide stays",
       [&] { return node(13, 5, 4, w("c", 5, 1), w("d", 5, 1)); },
       "add(cvt5.4(load[c]),cvt5.4(load[d]))"},
      {"masked shorts compared run wide",
       [&] { return node(20, 5, 4, masked("x", 0x7FF), masked("y", 0x7FF)); },
       "lt(and(const#2047,load[x]),and(const#2047,load[y]))"},
      {"shorts of 16 known bits keep their signed compare",
       [&] { return node(20, 5, 4, masked("x", 0xFFFF), masked("y", 0xFFFF)); },
       "lt(cvt5.2(and(const#65535,load[x])),cvt5.2(and(const#65535,load[y])))"},
      {"shorts of 16 known bits compared for equality run wide",
       [&] { return node(18, 5, 4, masked("x", 0xFFFF), masked("y", 0xFFFF)); },
       "eq(and(const#65535,load[x]),and(const#65535,load[y]))"},
      {"a masked short equal to -1 stays",
       [&] { return node(18, 5, 4, cst(-1, 5, 2), masked("x", 0xFFFF)); },
       "eq(const#-1,cvt5.2(and(const#65535,load[x])))"},
      // A widened unsigned value is not negative: a signed quotient,
      // remainder or right shift of it by a constant that is not negative
      // is the unsigned one in its own width.
      {"an unsigned char divided by 8", [&] { return node(14, 5, 4, cst(8), w("v", 6, 1)); },
       "cvt5.4(lshr(const#3,load[v]))"},
      {"an unsigned char divided by 3", [&] { return node(14, 5, 4, cst(3), w("v", 6, 1)); },
       "cvt5.4(div(const#3,load[v]))"},
      {"an unsigned short rem 16", [&] { return node(15, 5, 4, cst(16), w("g", 6, 2)); },
       "cvt5.4(and(const#15,load[g]))"},
      {"an unsigned short shifted right by 3", [&] { return node(49, 5, 4, cst(3), w("g", 6, 2)); },
       "cvt5.4(lshr(const#3,load[g]))"},
      {"a signed char divided by 8 stays", [&] { return node(14, 5, 4, cst(8), w("c", 5, 1)); },
       "div(const#8,cvt5.4(load[c]))"},
      {"an unsigned char divided by -2 is a negated division, not narrowed",
       [&] { return node(14, 5, 4, cst(-2), w("v", 6, 1)); }, "neg(div(const#2,cvt5.4(load[v])))"},
      {"an unsigned char divided by 300 stays",
       [&] { return node(14, 5, 4, cst(300), w("v", 6, 1)); }, "div(const#300,cvt5.4(load[v]))"},
      {"an unsigned char shifted right by 9 stays",
       [&] { return node(49, 5, 4, cst(9), w("v", 6, 1)); }, "shr(const#9,cvt5.4(load[v]))"},
      {"an unsigned int seen signed divided by 4 stays",
       [&] { return node(14, 5, 4, cst(4), w("u", 6, 4)); }, "div(const#4,cvt5.4(load[u]))"},
  };
  // Two of the divisions kept wide show why the operand's sign matters. With c = -5, c / 8 is 0
  // but a shift by 3 gives -1. With u = 0xFFFFFFF0 seen signed, the value is -16 and its quotient
  // by 4 is -4, whereas unsigned division would give 0x3FFFFFFC.
  run(rows, opt_simplify_binary);
  // Under a narrowing conversion only the narrow bits are read: those stay.
  const std::vector<Env> envs = {{{"c", -5}, {"d", 100}, {"h", -32768}, {"g", 32767}},
                                 {{"c", 127}, {"d", 127}, {"h", 1234}, {"g", 999}},
                                 {{"c", -128}, {"d", -128}, {"h", -7}, {"g", -7}}};
  // One operation on two loads of `size` bytes, each widened to 4, whose result is then narrowed
  // to `size` again and stored.
  struct Stored {
    uint8_t code;
    const char *a, *b;
    int32_t size;
    const char *expected;
  };
  for (const Stored &r : {Stored{13, "c", "d", 1, "cvt5.4(add(load[c],load[d]))"},
                          Stored{16, "c", "d", 1, "cvt5.4(mul(load[c],load[d]))"},
                          Stored{16, "h", "g", 2, "cvt5.4(mul(load[h],load[g]))"},
                          Stored{46, "h", "g", 2, "cvt5.4(xor(load[h],load[g]))"}}) {
    IlNode *value = node(r.code, 5, 4, w(r.a, 5, r.size), w(r.b, 5, r.size));
    IlNode *narrow = node(65, 5, r.size, value);
    // The two stacks describe the path from the store down to the operation, outermost first, with
    // the operand slot taken at each step. They must match the tree, as the rule learns from them
    // that only the narrow bits are read.
    walk_state.parent_stack = {node(12, 5, r.size, narrow), narrow};
    walk_state.slot_stack = {0, 0};
    std::vector<std::optional<int64_t>> before;
    for (const Env &e : envs)
      before.push_back(eval(narrow, e));
    // The rule returns a replacement, which has to be hung back under its parent. The check then
    // evaluates the narrowing and not the operation, whose wide value may change: for c = d = 127
    // the sum goes from 254 to -2, yet both have the low byte 0xFE.
    narrow->operands[0] = opt_simplify_binary(value);
    EXPECT_EQ(show(narrow->operands[0]), r.expected) << r.expected;
    for (size_t i = 0; i < envs.size(); ++i)
      EXPECT_EQ(eval(narrow, envs[i]), before[i]) << r.expected << " in environment " << i;
  }
  // An add-immediate of a widened char stored narrow; read wide it stays.
  auto addi = [&](IlNode *v, int32_t i, uint8_t type = 5, int32_t size = 4) {
    IlNode *n = node(5, type, size, v);
    n->value1 = i;
    return n;
  };
  {
    IlNode *sum = addi(w("c", 5, 1), 77);
    IlNode *narrow = node(65, 5, 1, sum);
    walk_state.parent_stack = {node(12, 5, 1, narrow), narrow};
    walk_state.slot_stack = {0, 0};
    std::vector<std::optional<int64_t>> before;
    for (const Env &e : envs)
      before.push_back(eval(narrow, e));
    narrow->operands[0] = opt_simplify_add_immediate(sum);
    // For c = 127 the wide sum is 204 and the narrow one -52, the same byte. That is why the
    // addition may shrink under the store but not when read wide, as the first row of the table
    // further down expects.
    EXPECT_EQ(show(narrow->operands[0]), "cvt5.4(addi#77(load[c]))");
    for (size_t i = 0; i < envs.size(); ++i)
      EXPECT_EQ(eval(narrow, envs[i]), before[i]) << "add-immediate in environment " << i;
  }
  // Used once more by the discard statement walked now: the discard evaluates
  // the narrow operation and the later user reads it widened. (A narrower
  // add-immediate needs to know its readers, which a discard hides.)
  for (bool immediate : {false, true}) {
    // The two cases differ in what changes. The add-immediate keeps 4 bytes and only turns from
    // signed to unsigned, while the and shrinks from 4 bytes to 1.
    IlNode *value = immediate ? addi(w("u", 6, 4), 7) : node(44, 5, 4, w("c", 5, 1), w("d", 5, 1));
    IlNode *discard = node(52, 5, 4, value);
    IlNode *later = node(65, 5, 1, value);
    ++value->use_count; // the helper passes one use on; the discard holds another
    ++value->ref_count;
    walk_state.parent_stack = {node(12, 5, 1, later), later};
    std::vector<std::optional<int64_t>> before;
    for (const Env &e : envs)
      before.push_back(eval(later, e));
    // The walk now stands at the discard alone. The other user is not on the stack, so the rule
    // can notice it only through the counts raised above.
    walk_state.parent_stack = {discard};
    walk_state.slot_stack = {0};
    discard->operands[0] =
        immediate ? opt_simplify_add_immediate(value) : opt_simplify_binary(value);
    const char *narrow = immediate ? "addi#7(load[u])" : "and(load[c],load[d])";
    EXPECT_EQ(show(discard->operands[0]), narrow);
    // The discard takes over the type and size of the narrow operation it now evaluates, so
    // statement and operand still agree.
    EXPECT_EQ(discard->size, immediate ? 4 : 1);
    EXPECT_EQ(discard->data_type, immediate ? 6 : 5);
    EXPECT_EQ(show(later), std::string("cvt5.1(cvt5.4(") + narrow + "))");
    // Nothing here reassigns the later user's operand. It now reads a widening conversion, and
    // below that lies the same node the discard holds, so the operation is not duplicated.
    EXPECT_EQ(later->operands[0]->operands[0], discard->operands[0]) << "one shared value";
    // The narrow operation is held by the discard and by the conversion, and the conversion by the
    // later user alone.
    EXPECT_EQ(discard->operands[0]->use_count, 2);
    EXPECT_EQ(later->operands[0]->use_count, 1);
    for (size_t i = 0; i < envs.size(); ++i)
      EXPECT_EQ(eval(later, envs[i]), before[i]) << narrow << " in environment " << i;
  }
  // The tables that follow use trees with no parents; entries left over would make the rules see
  // readers that are not there.
  walk_state.parent_stack.clear();
  walk_state.slot_stack.clear();
  // An addition carries only upward, so bits above the 16th cannot change the low 16. That is why
  // even the 0xFFFF mask, which stops a signed compare, lets the addition run wide under a final
  // narrowing.
  std::vector<IntegerRulesRow> immediates = {
      {"an add-immediate of a char read wide stays", [&] { return addi(w("c", 5, 1), 77); },
       "addi#77(cvt5.4(load[c]))"},
      {"an add-immediate of a masked short runs wide",
       [&] { return addi(masked("x", 0xFFF), 5, 5, 2); },
       "cvt5.2(addi#5(and(const#4095,load[x])))"},
      {"an add-immediate of a short of 16 known bits runs wide",
       [&] { return addi(masked("x", 0xFFFF), -3, 5, 2); },
       "cvt5.2(addi#-3(and(const#65535,load[x])))"},
  };
  run(immediates, opt_simplify_add_immediate);
  std::vector<IntegerRulesRow> conversions = {
      {"a char of an add-immediate of a widened char",
       [&] { return node(65, 5, 1, addi(w("c", 5, 1), 77)); }, "addi#77(load[c])"},
      {"a short of a negated widened short",
       [&] { return node(65, 5, 2, node(2, 5, 4, w("h", 5, 2))); }, "neg(load[h])"},
      {"an unsigned char of a complemented widened unsigned char",
       [&] { return node(65, 6, 1, node(97, 5, 4, w("v", 6, 1))); }, "compl(load[v])"},
      {"a char of a short step of a widened char",
       [&] { return node(65, 5, 1, addi(w("c", 5, 1, 5, 2), 9, 5, 2)); }, "addi#9(load[c])"},
      {"an immediate that does not fit the narrow value",
       [&] { return node(65, 6, 1, addi(w("v", 6, 1), 200)); },
       "cvt6.1(addi#200(cvt5.4(load[v])))"},
      {"a char of a checked step of a widened char stays",
       [&] {
         IlNode *checked = addi(w("c", 5, 1), 77);
         // The check belongs to the 4-byte addition. For c = 127, adding 77 gives 204, which fits
         // in 4 bytes but not in a signed byte, so a narrowed addition would overflow where the
         // checked one does not.
         checked->attach_kind = ATTACH_OVERFLOW;
         checked->attach = checked; // any non-empty check
         return node(65, 5, 1, checked);
       },
       "cvt5.1(addi#77(cvt5.4(load[c])))"},
      {"a short of a step of an int seen unsigned",
       [&] { return node(65, 5, 2, addi(w("x", 5, 4, 6, 4), 9)); }, "cvt5.2(addi#9(load[x]))"},
  };
  run(conversions, opt_simplify_unary);
  // Before the second walk only conversions that keep the size go.
  opt_state.pass_flags = 0;
  // The same tree as the first row of the binary table; here both conversions must survive, since
  // dropping them would change the size of the compare.
  IlNode *early = node(20, 5, 4, w("c", 5, 1), w("d", 5, 1));
  EXPECT_EQ(show(opt_simplify_binary(early)), "lt(cvt5.4(load[c]),cvt5.4(load[d]))");
  // The same bits read another way: an unsigned compare is not a signed one.
  opt_state.pass_flags = OPT_STAGE_TWO;
  // With u = 0xFFFFFFF0 and b = 4 the signed view gives -16 < 4, true, and the unsigned one false.
  // The conversions change no size, but they carry the signedness and have to stay.
  IlNode *retyped = node(20, 5, 4, w("u", 6, 4), w("b", 6, 4));
  EXPECT_EQ(show(opt_simplify_binary(retyped)), "lt(cvt5.4(load[u]),cvt5.4(load[b]))");
}

TEST_F(RuleTable, AddressArithmeticRules) {
  std::vector<IntegerRulesRow> rows = {
      {"(p + 4) + 8",
       [&] {
         IlNode *in = node(5, 4, 4, var("p", 4, 4));
         in->value1 = 4;
         IlNode *out = node(5, 4, 4, in);
         out->value1 = 8;
         return out;
       },
       "addi#12(load[p])"},
      {"-x - 1",
       [&] {
         // In two's complement ~x is -x - 1, so for x = 7 both are -8. The next row is the same
         // identity the other way round.
         IlNode *ai = node(5, 5, 4, node(2, 5, 4, var("x")));
         ai->value1 = -1;
         return ai;
       },
       "compl(load[x])"},
      {"~x + 1",
       [&] {
         IlNode *ai = node(5, 5, 4, node(97, 5, 4, var("x")));
         ai->value1 = 1;
         return ai;
       },
       "neg(load[x])"},
      {"-x + 5",
       [&] {
         // The constant moves inside with its sign turned: -x + 5 is -(x - 5), which for x = 7
         // gives -2 either way.
         IlNode *ai = node(5, 5, 4, node(2, 5, 4, var("x")));
         ai->value1 = 5;
         return ai;
       },
       "neg(addi#-5(load[x]))"},
      {"&s + 4 as an add-immediate",
       [&] {
         IlNode *a = opt_new_node(29, 4, 4, nullptr);
         a->symbol = sym("s");
         IlNode *ai = node(5, 4, 4, a);
         ai->value1 = 4;
         return ai;
       },
       "addr[s]+4"},
  };
  run(rows, opt_simplify_add_immediate);
}

TEST_F(RuleTable, ScaledIndexes) {
  // Builds base plus index times scale, with the index as operand 0 and the scale in value1. A
  // scale of 8 keeps the form, while 12 is expected to split into a multiplication and an address
  // addition.
  auto index = [&](int32_t scale, IlNode *i, IlNode *b) {
    IlNode *n = node(24, 4, 4, i, b);
    n->value1 = scale;
    return n;
  };
  EXPECT_EQ(show(opt_simplify_scaled_index(index(12, var("i"), var("b", 4, 4)))),
            "aadd(mul(const#12,load[i]),load[b])");
  EXPECT_EQ(show(opt_simplify_scaled_index(index(8, var("i"), var("b", 4, 4)))),
            "index#8(load[i],load[b])");
  IlNode *ai = node(5, 5, 4, var("i"));
  // An index of i + 2 at scale 4 moves a constant 2 * 4 = 8 out of the index, leaving the plain i
  // inside.
  ai->value1 = 2;
  EXPECT_EQ(show(opt_simplify_scaled_index(index(4, ai, var("b", 4, 4)))),
            "addi#8(index#4(load[i],load[b]))");
  // A constant on the base side moves out as well, unscaled, so that the outermost node is the
  // add-immediate that other rules can merge.
  IlNode *gathered = node(5, 4, 4, var("b", 4, 4));
  gathered->value1 = 16;
  EXPECT_EQ(
      show(opt_simplify_address_add(node(94, 4, 4, node(50, 5, 4, cst(2), var("i")), gathered))),
      "addi#16(aadd(lshl(const#2,load[i]),load[b]))");
}

TEST_F(RuleTable, SharedAddressNodesKeepTheirValueForTheirOtherUsers) {
  const Env env = {{"i", 3}, {"b", 1000}};
  auto shared = [&](int opcode, int32_t scale) {
    // The 16 on the base gives each rule something to move outward. With i = 3 and b = 1000 the
    // three cases are worth 1019, 1028 and 1052.
    IlNode *ai = node(5, 4, 4, var("b", 4, 4));
    ai->value1 = 16;
    IlNode *n = node(static_cast<uint8_t>(opcode), 4, 4, var("i"), ai);
    n->value1 = scale;
    ++n->use_count; // a second user holds it too
    ++n->ref_count;
    return n;
  };
  struct Case {
    int opcode;
    int32_t scale;
    IlNode *(*rule)(IlNode *);
  };
  for (const Case &c :
       {Case{94, 0, opt_simplify_address_add}, Case{24, 4, opt_simplify_scaled_index},
        Case{24, 12, opt_simplify_scaled_index}}) {
    IlNode *n = shared(c.opcode, c.scale);
    std::optional<int64_t> before = eval(n, env);
    // Required before the comparisons below, which would also hold between two missing values.
    ASSERT_TRUE(before.has_value());
    IlNode *out = c.rule(n);
    EXPECT_EQ(show(out).rfind("addi#16(", 0), 0u) << show(out);
    EXPECT_EQ(eval(out, env), before) << c.opcode << " scale " << c.scale;
    // The rule may not rewrite a node that someone else still reads; that user must get the full
    // address, the 16 included.
    EXPECT_EQ(eval(n, env), before) << "the other user's node changed: " << show(n);
    // Of the two uses, the rule gives up the one it was called for and leaves the other user's.
    EXPECT_EQ(n->use_count, 1);
  }
}

TEST_F(RuleTable, AccessesTakeConstantsIntoTheirDisplacement) {
  opt_state.pass_flags = OPT_FINAL_WALK;
  IlNode *in = node(5, 4, 4, var("p", 4, 4));
  in->value1 = 4;
  IlNode *out = node(5, 4, 4, in);
  out->value1 = 8;
  // The two additions first merge into one of 4 + 8 = 12, so the load has a single constant to
  // take into its displacement.
  IlNode *addr = opt_simplify_add_immediate(out);
  IlNode *load = node(6, 5, 4, addr);
  EXPECT_EQ(show(opt_fold_load_address(load)), "iload+12(load[p])");

  // Makes a fresh tree for each call, so the level 3 check does not start from a node the level 2
  // call has handled. The stored value is operand 0 and the address operand 1.
  auto store_to_s8 = [&] {
    IlNode *a = opt_new_node(29, 4, 4, nullptr);
    a->symbol = sym("s");
    a->value2 = 8;
    return node(26, 5, 4, var("x"), a);
  };
  opt_state.level = 2;
  EXPECT_EQ(show(opt_fold_store_address(store_to_s8())), "istore(load[x],addr[s]+8)");
  // At level 2 the store keeps going through the address node; at level 3 it names the symbol
  // directly and takes over the displacement of 8.
  opt_state.level = 3;
  EXPECT_EQ(show(opt_fold_store_address(store_to_s8())), "store[s]+8(load[x])");
}

} // namespace
