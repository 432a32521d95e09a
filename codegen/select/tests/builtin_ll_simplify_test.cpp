// Rewrites of 64-bit built-in calls on hand-built trees: folding of
// constant operands and 32-bit operations on the low words.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "select/builtin_ll_simplify.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

class LongSimplify : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    saved_wraps = backend_options.shift_count_wraps;
  }
  void TearDown() override {
    backend_options.shift_count_wraps = saved_wraps;
    trees.release();
    cgtest::reset_all();
  }

  static IlNode *word(uint32_t v, uint8_t dt = 6) {
    IlNode *n = cgtest::il_node(27, dt, 4);
    n->value1 = static_cast<int32_t>(v);
    return n;
  }
  IlNode *load(const char *name) {
    SymDeclaration d;
    d.number = ++number;
    d.name = name;
    d.name_length = static_cast<uint16_t>(std::strlen(name));
    d.storage_class = 4;
    d.data_type = 6;
    d.size = 4;
    return cgtest::il_node(30, 6, 4, {}, sym_declare(d));
  }
  // A call used once; with `high` its high-word node, used once too.
  static IlNode *call(uint8_t dt, std::initializer_list<IlNode *> ops, IlNode **high = nullptr) {
    IlNode *c = cgtest::il_node(39, dt, 4, ops);
    c->use_count = c->ref_count = 1;
    if (high != nullptr) {
      *high = cgtest::il_node(128, dt, 4);
      (*high)->use_count = (*high)->ref_count = 1;
      (*high)->prev = c;
      c->prev = *high;
    }
    return c;
  }
  // The binary operands of left op right: right low, right high, left low,
  // left high.
  static IlNode *binary(uint8_t dt, uint64_t left, uint64_t right, IlNode **high) {
    return call(dt,
                {word(static_cast<uint32_t>(right)), word(static_cast<uint32_t>(right >> 32)),
                 word(static_cast<uint32_t>(left)), word(static_cast<uint32_t>(left >> 32))},
                high);
  }
  static uint64_t value(const IlNode *low, const IlNode *high) {
    EXPECT_EQ(low->opcode, 27);
    EXPECT_EQ(high->opcode, 27);
    EXPECT_EQ(high->operand_count, 0);
    return static_cast<uint32_t>(low->value1) |
           (uint64_t{static_cast<uint32_t>(high->value1)} << 32);
  }

  cgtest::RecordingServices fake;
  cgtest::Trees trees;
  uint32_t number = 0;
  bool saved_wraps = false;
};

// Constant operands with the high word used fold into two constants; the
// high-word node becomes the constant high word.
TEST_F(LongSimplify, ConstantsFoldIntoBothWords) {
  struct Case {
    BuiltinSimplifier f;
    uint8_t type;
    uint64_t left, right, want;
  } cases[] = {
      {bi_lladd_simplify, 6, 0x1ffffffffull, 1, 0x200000000ull},
      {bi_llsub_simplify, 5, 0, 1, ~0ull},
      {bi_llmpy_simplify, 6, 0x100000001ull, 0xffffffffull, 0xffffffffffffffffull},
      {bi_lldiv_simplify, 5, static_cast<uint64_t>(-7), 2, static_cast<uint64_t>(-3)},
      {bi_lldiv_simplify, 6, static_cast<uint64_t>(-7), 2, 0x7ffffffffffffffcull},
      {bi_llmod_simplify, 5, static_cast<uint64_t>(-7), 2, static_cast<uint64_t>(-1)},
      {bi_lldiv_simplify, 6, 0x8000000000000000ull, ~0ull, 0},
  };
  for (const Case &c : cases) {
    IlNode *high = nullptr;
    IlNode *r = c.f(binary(c.type, c.left, c.right, &high));
    EXPECT_EQ(value(r, high), c.want) << c.left << " " << c.right;
    EXPECT_EQ(r->size, 4);
    EXPECT_EQ(high->size, 4);
  }
}

// A division by 0, and INT64_MIN / -1, are left to run time.
TEST_F(LongSimplify, DivisionsThatTrapAreNotFolded) {
  for (BuiltinSimplifier f : {bi_lldiv_simplify, bi_llmod_simplify}) {
    IlNode *high = nullptr;
    IlNode *c = binary(5, 5, 0, &high);
    EXPECT_EQ(trees.keep(f(c)), c);
    EXPECT_EQ(high->opcode, 128);
    c = binary(5, 0x8000000000000000ull, ~0ull, &high);
    EXPECT_EQ(trees.keep(f(c)), c);
    c = binary(6, 5, 0, nullptr);
    EXPECT_EQ(trees.keep(f(c)), c); // only the low word used: still a call
  }
}

// Only the low word used: a 32-bit operation on the two low words, folded
// when they are constants; the high words are dropped.
TEST_F(LongSimplify, LowWordOnlyBecomesA32BitOperation) {
  IlNode *x = load("x"), *y = load("y");
  IlNode *r = bi_lladd_simplify(call(6, {x, load("p"), y, load("z")}));
  EXPECT_EQ(cgtest::il_print(r), "add(load[_x],load[_y])");
  EXPECT_EQ(r->use_count, 1);
  r = bi_llsub_simplify(call(6, {word(3), word(9), word(10), word(7)}));
  EXPECT_EQ(cgtest::il_print(r), "const#7");
  r = bi_llneg_simplify(call(5, {load("a"), load("b")}));
  EXPECT_EQ(cgtest::il_print(r), "neg(load[_a])");
  r = bi_llinc_simplify(call(5, {load("c"), load("d"), word(5), word(0)}));
  EXPECT_EQ(cgtest::il_print(r), "addi#5(load[_c])");
}

// The low word of an absolute value depends on the sign in the high word.
TEST_F(LongSimplify, AbsoluteValueOfTheLowWordStaysACall) {
  IlNode *c = call(5, {load("a"), load("b")});
  EXPECT_EQ(bi_llabs_simplify(c), c);
  IlNode *high = nullptr;
  IlNode *r = bi_llabs_simplify(call(5, {word(0xfffffff9u), word(0xffffffffu)}, &high));
  EXPECT_EQ(value(r, high), 7u);
}

// Shifts by constants of 64 and more: 0 without the wrapping option, the
// count taken mod 64 with it; by 0 the words pass through.
TEST_F(LongSimplify, ShiftCounts) {
  IlNode *high = nullptr;
  IlNode *r = bi_llsrl_simplify(call(6, {word(70), load("a"), load("b")}, &high));
  EXPECT_EQ(value(r, high), 0u);
  IlNode *sra = call(5, {word(70), load("a"), load("b")}, &high);
  EXPECT_EQ(trees.keep(bi_llsra_simplify(sra)), sra); // all sign bits: left to the expansion
  r = bi_llsra_simplify(call(5, {word(70), word(0), word(0x80000000u)}, &high));
  EXPECT_EQ(value(r, high), ~0ull);
  backend_options.shift_count_wraps = true;
  IlNode *count = word(70);
  IlNode *wrapped = call(6, {count, load("a"), load("b")}, &high);
  EXPECT_EQ(trees.keep(bi_llsla_simplify(wrapped)), wrapped);
  EXPECT_EQ(count->value1, 6);
  r = bi_llsla_simplify(call(6, {word(68), word(1), word(0)}, &high));
  EXPECT_EQ(value(r, high), 16u);
  backend_options.shift_count_wraps = false;
  r = bi_llsla_simplify(call(6, {word(0), load("lo"), load("hi")}, &high));
  EXPECT_EQ(cgtest::il_print(r), "load[_lo]");
  EXPECT_EQ(cgtest::il_print(high), "load[_hi]");
  EXPECT_EQ(high->use_count, 1);
  r = bi_llsla_simplify(call(6, {word(3), load("v"), load("w")}));
  EXPECT_EQ(cgtest::il_print(r), "lshl(const#3,load[_v])");
  r = bi_llsra_simplify(call(5, {word(32), load("v"), load("w")}));
  EXPECT_EQ(cgtest::il_print(r), "load[_w]");
}

// A widened constant: its sign (type 5) or zeros as the high word.
TEST_F(LongSimplify, WidenedConstants) {
  IlNode *high = nullptr;
  IlNode *r = bi_llconv_simplify(call(5, {word(0xfffffff9u, 5)}, &high));
  EXPECT_EQ(value(r, high), static_cast<uint64_t>(-7));
  r = bi_llconv_simplify(call(6, {word(0xfffffff9u, 6)}, &high));
  EXPECT_EQ(value(r, high), 0xfffffff9u);
  r = bi_llconv_simplify(call(5, {load("v")}));
  EXPECT_EQ(cgtest::il_print(r), "cvt(load[_v])");
}

} // namespace
