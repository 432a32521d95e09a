// Lowering of 64-bit values to word pairs, checked on hand-built trees.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "il/lli.h"
#include "il/lli_lower.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Lli : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    opt_pass_number = 7;
  }
  void TearDown() override {
    trees.release();
    cgtest::reset_all();
  }
  // Lowers S; the pair stays the test's until TearDown (high word first:
  // its node points back at the low word's).
  LliPair lower(IlNode *s) {
    LliPair p = lli_lower(s);
    trees.keep(p.low);
    if (p.high != nullptr)
      trees.keep(p.high);
    return p;
  }

  IlSymbol *variable(const char *name, uint8_t dt = 5, int32_t size = 8) {
    SymDeclaration d;
    d.number = ++number;
    d.name = name;
    d.name_length = static_cast<uint16_t>(std::strlen(name));
    d.storage_class = 4;
    d.data_type = dt;
    d.size = size;
    return sym_declare(d);
  }
  static IlNode *n(uint8_t op, uint8_t dt, int32_t size, std::initializer_list<IlNode *> ops = {},
                   IlSymbol *sym = nullptr) {
    return cgtest::il_node(op, dt, size, ops, sym);
  }
  static IlNode *load(IlSymbol *s) { return n(30, s->data_type, s->size, {}, s); }
  static IlNode *store(IlSymbol *s, IlNode *v) {
    IlNode *st = n(12, s->data_type, s->size, {v}, s);
    st->use_count = st->ref_count = 1;
    return st;
  }

  cgtest::RecordingServices fake;
  cgtest::Trees trees;
  uint32_t number = 0;
};

// a = a + b on 64-bit values: "__LLADD"(low a, high a, low b, high b) whose
// paired high-word node is stored 4 bytes above the low word.
TEST_F(Lli, AddBecomesARoutineCallWithItsHighWord) {
  IlSymbol *a = variable("a"), *b = variable("b");
  IlNode *s = store(a, n(13, 5, 8, {load(a), load(b)}));
  LliPair p = lower(s);
  ASSERT_NE(p.high, nullptr);
  EXPECT_EQ(cgtest::il_print(p.low),
            "store[_a](call[__LLADD](load[_a],load[_a],load[_b],load[_b]))");
  IlNode *call = p.low->operands[0];
  EXPECT_EQ(call->size, 4);
  EXPECT_EQ(call->operand_count, 4);
  EXPECT_EQ(call->operands[1]->value2, 4); // the high word of a
  EXPECT_EQ(call->operands[0]->value2, 0);
  EXPECT_EQ(call->operands[3]->value2, 4);
  IlNode *high = p.high->operands[0];
  EXPECT_EQ(high->opcode, 128);
  EXPECT_EQ(high->prev, call);
  EXPECT_EQ(call->prev, high);
  EXPECT_EQ(p.low->size, 4);
  EXPECT_EQ(p.high->size, 4);
  EXPECT_EQ(p.low->value2, 0);
  EXPECT_EQ(p.high->value2, 4);
}

// Constants split into words; the high word keeps the sign of a signed value.
TEST_F(Lli, ConstantsSplitIntoWords) {
  struct Case {
    int64_t value;
    uint8_t dt;
    int32_t low, high, high_sign;
  } cases[] = {
      {-2, 5, -2, -1, -1},
      {0x123456789LL, 5, 0x23456789, 1, 0},
      {static_cast<int64_t>(0x8000000000000000ULL), 6, 0, INT32_MIN, 0},
  };
  for (const Case &c : cases) {
    IlNode *k = n(27, c.dt, 8);
    k->value1 = static_cast<int32_t>(c.value);
    k->value2 = static_cast<int32_t>(c.value >> 32);
    k->use_count = k->ref_count = 1;
    LliPair p = lli_lower(k);
    ASSERT_NE(p.high, nullptr);
    EXPECT_EQ(p.low->value1, c.low);
    EXPECT_EQ(p.low->data_type, 6);
    EXPECT_EQ(p.low->value2, 0);
    EXPECT_EQ(p.high->value1, c.high);
    EXPECT_EQ(p.high->value2, c.high_sign);
    EXPECT_EQ(p.high->size, 4);
  }
}

// Word-wise operations are two 4-byte nodes; shifts take the count first
// and call the routine of their direction.
TEST_F(Lli, WordwiseOperationsAndShifts) {
  IlSymbol *a = variable("a"), *b = variable("b"), *k = variable("k", 5, 4);
  LliPair x = lower(store(a, n(46, 5, 8, {load(a), load(b)})));
  ASSERT_NE(x.high, nullptr);
  EXPECT_EQ(cgtest::il_print(x.low), "store[_a](xor(load[_a],load[_b]))");
  EXPECT_EQ(cgtest::il_print(x.high), "store[_a](xor(load[_a],load[_b]))");
  EXPECT_EQ(x.high->operands[0]->operands[0]->value2, 4);
  EXPECT_EQ(x.high->operands[0]->size, 4);
  for (auto [op, name] : {std::pair{49, "__LLSRA"}, {50, "__LLSLA"}, {51, "__LLSRL"}}) {
    LliPair p = lower(store(a, n(uint8_t(op), 5, 8, {load(k), load(a)})));
    ASSERT_NE(p.high, nullptr);
    EXPECT_EQ(cgtest::il_print(p.low),
              std::string("store[_a](call[") + name + "](load[_k],load[_a],load[_a]))");
  }
}

// A 64-bit operation on an operand of 4 bytes (no conversion before it)
// has no high word to pass: the tree is not valid, said as such rather than
// a call with an operand missing.
TEST_F(Lli, WideOperationOnANarrowOperandIsRejected) {
  IlSymbol *a = variable("a"), *w = variable("w", 5, 4);
  for (uint8_t op : {13, 17, 16, 44, 49}) {
    for (bool narrow_first : {false, true}) {
      IlNode *x = narrow_first ? load(w) : load(a);
      IlNode *y = narrow_first ? load(a) : load(w);
      bool count_first = op == 49 && narrow_first; // a 4-byte shift count is fine
      if (count_first)
        continue;
      EXPECT_EXIT(
          {
            ::dup2(2, 1); // the message goes to the standard output
            lli_lower(store(a, n(op, 5, 8, {x, y})));
          },
          ::testing::ExitedWithCode(16), "4017")
          << int(op) << " " << narrow_first;
    }
  }
}

// A 32-bit value shifted by a 64-bit count keeps its shift node, the count
// narrowed by "__LLCONV"; a 64-bit negation calls "__LLNEG".
TEST_F(Lli, NarrowShiftByAWideCountAndNegation) {
  IlSymbol *a = variable("a"), *w = variable("w", 5, 4);
  LliPair p = lli_lower(store(w, n(50, 5, 4, {load(a), load(w)})));
  EXPECT_EQ(p.high, nullptr);
  EXPECT_EQ(cgtest::il_print(p.low), "store[_w](lshl(call[__LLCONV](load[_a],load[_a]),load[_w]))");
  LliPair q = lli_lower(store(a, n(2, 5, 8, {load(a)})));
  ASSERT_NE(q.high, nullptr);
  EXPECT_EQ(cgtest::il_print(q.low), "store[_a](call[__LLNEG](load[_a],load[_a]))");
  EXPECT_EQ(q.high->operands[0]->opcode, 128);
}

// A jump-if-true on a == b: jump-if-false on the high words to a new label,
// jump-if-true on the low words to the target, then the label.
TEST_F(Lli, JumpOnEqualityIsTwoTests) {
  IlSymbol *a = variable("a"), *b = variable("b");
  IlSymbol *target = sym_new_block_label();
  IlNode *j = n(9, 4, 4, {n(18, 5, 8, {load(a), load(b)})}, target);
  j->use_count = j->ref_count = 1;
  LliPair p = lli_lower(j);
  EXPECT_EQ(p.high, nullptr);
  IlNode *first = p.low, *second = first->next, *label = second->next;
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->next, nullptr);
  EXPECT_EQ(first, j);
  EXPECT_EQ(first->opcode, 8);
  EXPECT_EQ(second->opcode, 9);
  EXPECT_EQ(label->opcode, 33);
  EXPECT_EQ(first->symbol, label->symbol);
  EXPECT_EQ(second->symbol, target);
  EXPECT_EQ(first->operands[0]->operands[0]->value2, 4); // the high words
  EXPECT_EQ(second->operands[0]->operands[0]->value2, 0);
  EXPECT_EQ(first->operands[0]->opcode, 18);
  EXPECT_EQ(second->operands[0]->opcode, 18);
}

// a < b: the high words decide signed, the low words unsigned when the
// high words are equal; as a jump, three tests and a label.
TEST_F(Lli, LessComparesTheLowWordsUnsigned) {
  IlSymbol *a = variable("a"), *b = variable("b"), *r = variable("r", 5, 4);
  LliPair v = lli_lower(store(r, n(22, 5, 4, {load(a), load(b)})));
  IlNode *o = v.low->operands[0];
  ASSERT_EQ(o->opcode, 45);
  EXPECT_EQ(o->operands[0]->opcode, 22);
  ASSERT_EQ(o->operands[1]->opcode, 44);
  EXPECT_EQ(o->operands[1]->operands[0]->opcode, 18);
  EXPECT_EQ(o->operands[1]->operands[1]->opcode, 22);
  IlNode *low = o->operands[1]->operands[1];
  EXPECT_EQ(o->operands[0]->operands[0]->value2, 4);
  EXPECT_EQ(low->operands[0]->data_type, 6);
  EXPECT_EQ(low->operands[1]->data_type, 6);
  EXPECT_EQ(o->operands[0]->operands[0]->use_count, 2); // the high word, read twice

  IlSymbol *target = sym_new_block_label();
  IlNode *j = n(8, 4, 4, {n(22, 5, 8, {load(a), load(b)})}, target); // jump unless a < b
  j->use_count = j->ref_count = 1;
  IlNode *first = lli_lower(j).low;
  std::vector<int> ops;
  for (IlNode *s = first; s != nullptr; s = s->next)
    ops.push_back(s->opcode == 33 ? 33 : s->operands[0]->opcode);
  EXPECT_EQ(ops, (std::vector<int>{20, 23, 19, 33})); // a >= b: gt, ne, ge on the low words
}

// A jump on 0 == x with a 64-bit zero tests x itself: the or of its words.
TEST_F(Lli, JumpOnZeroTestsTheOrOfTheWords) {
  IlSymbol *a = variable("a");
  IlNode *zero = n(27, 5, 8);
  IlNode *j = n(9, 4, 4, {n(18, 5, 8, {zero, load(a)})}, sym_new_block_label());
  j->use_count = j->ref_count = 1;
  LliPair p = lli_lower(j);
  EXPECT_EQ(p.low->opcode, 8);
  EXPECT_EQ(cgtest::il_print(p.low->operands[0]), "or(load[_a],load[_a])");
}

// The pass splits the block at the label of a jump chain; the statements
// after it move to the new block, and both lists name their last statement.
TEST_F(Lli, PassSplitsTheBlockAtTheNewLabel) {
  IlSymbol *a = variable("a"), *b = variable("b");
  IlBlock *block = il_new_block();
  block->prev = block;
  IlNode *j = n(9, 4, 4, {n(18, 5, 8, {load(a), load(b)})}, sym_new_block_label());
  j->use_count = j->ref_count = 1;
  il_append_stmt(&block->first, j);
  IlNode *after = store(a, n(46, 5, 8, {load(a), load(b)}));
  il_append_stmt(&block->first, after);
  pass_transform_lli(block);
  IlBlock *second = block->next;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(block->prev, second); // the first block names the last
  EXPECT_EQ(second->prev, block);
  std::vector<int> first_ops, second_ops;
  for (IlNode *x = block->first; x != nullptr; x = x->next)
    first_ops.push_back(x->opcode);
  for (IlNode *x = second->first; x != nullptr; x = x->next)
    second_ops.push_back(x->opcode);
  EXPECT_EQ(first_ops, (std::vector<int>{8, 9}));
  EXPECT_EQ(second_ops, (std::vector<int>{33, 12, 12})); // the label, then the two word stores
  EXPECT_EQ(block->first->prev, block->first->next);
  EXPECT_EQ(second->first->prev->opcode, 12);
  EXPECT_EQ(second->first->prev->value2, 4);
  EXPECT_EQ(second->first->prev->next, nullptr);
}

// Conversions: 64 to 32 bits takes the low word; 32 to 64 bits and 64 bits
// to floating call the conversion routines.
TEST_F(Lli, Conversions) {
  IlSymbol *a = variable("a"), *w = variable("w", 5, 4), *d = variable("d", 11, 8);
  LliPair narrow = lli_lower(store(w, n(65, 5, 4, {load(a)})));
  EXPECT_EQ(cgtest::il_print(narrow.low), "store[_w](cvt(load[_a]))");
  EXPECT_EQ(narrow.low->operands[0]->operands[0]->value2, 0);
  LliPair widen = lli_lower(store(a, n(65, 5, 8, {load(w)})));
  ASSERT_NE(widen.high, nullptr);
  EXPECT_EQ(cgtest::il_print(widen.low), "store[_a](call[__LLCONV](load[_w]))");
  EXPECT_EQ(widen.high->operands[0]->opcode, 128);
  LliPair floating = lli_lower(store(d, n(65, 11, 8, {load(a)})));
  EXPECT_EQ(floating.high, nullptr);
  EXPECT_EQ(cgtest::il_print(floating.low), "store[_d](call[__LLCONVF](load[_a],load[_a]))");
}

// A shared 64-bit value is lowered once; its second parent finds the same
// replacement and its high word.
TEST_F(Lli, SharedValueIsLoweredOnce) {
  IlSymbol *a = variable("a"), *b = variable("b"), *c = variable("c");
  IlNode *sum = n(13, 5, 8, {load(a), load(b)});
  IlNode *to_b = store(b, sum), *to_c = store(c, sum);
  LliPair first = lower(to_b);
  LliPair second = lower(to_c);
  ASSERT_NE(first.high, nullptr);
  ASSERT_NE(second.high, nullptr);
  EXPECT_EQ(first.low->operands[0], second.low->operands[0]);
  EXPECT_EQ(first.high->operands[0], second.high->operands[0]);
  EXPECT_EQ(lli_replacements, nullptr); // the last parent took the cell away
}

} // namespace

namespace {

class LliCall : public Lli {
protected:
  IlSymbol *routine(const char *name, uint16_t params) {
    IlSymbol *f =
        sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 11, 0, 4, 5);
    f->flags |= 0x08;
    f->proc()->parm_count = params;
    return f;
  }
  static IlNode *evaluate(IlNode *call) {
    IlNode *e = n(52, 0, 0, {call});
    e->use_count = e->ref_count = 1;
    return e;
  }
};

// A 64-bit argument becomes two adjacent arguments, high word first; the
// callee's parameter count grows by the wide arguments among its first ones.
TEST_F(LliCall, WideArgumentsBecomeTwoWords) {
  IlSymbol *a = variable("a"), *i = variable("i", 5, 4), *b = variable("b", 6);
  struct Case {
    uint16_t params;
    int grown;
  } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 5}};
  for (const Case &c : cases) {
    IlSymbol *f = routine(("f" + std::to_string(c.params)).c_str(), c.params);
    IlNode *call = n(39, 5, 4, {load(a), load(i), load(b)}, f);
    LliPair p = lower(evaluate(call));
    EXPECT_EQ(p.high, nullptr);
    IlNode *lowered = p.low->operands[0];
    EXPECT_EQ(cgtest::il_print(lowered), "call[f" + std::to_string(c.params) +
                                             "](load[_a],load[_a],load[_i],load[_b],load[_b])");
    EXPECT_EQ(lowered->operands[0]->value2, 4); // high word of a first
    EXPECT_EQ(lowered->operands[1]->value2, 0);
    EXPECT_EQ(lowered->operands[3]->value2, 4);
    EXPECT_EQ(lowered->operands[3]->data_type, 6);
    for (int k = 0; k < lowered->operand_count; ++k)
      EXPECT_EQ(lowered->operands[k]->size, 4) << k;
    EXPECT_EQ(lowered->size, 4);
    EXPECT_EQ(f->proc()->parm_count, c.grown) << c.params;
  }
}

// A call returning 64 bits stands for the low word; its paired high-word
// node is stored 4 bytes above.
TEST_F(LliCall, WideResultGetsAHighWordNode) {
  IlSymbol *a = variable("a"), *i = variable("i", 5, 4);
  IlSymbol *g = routine("g", 1);
  IlNode *call = n(39, 5, 8, {load(i)}, g);
  LliPair p = lli_lower(store(a, call));
  ASSERT_NE(p.high, nullptr);
  IlNode *low = p.low->operands[0];
  EXPECT_EQ(cgtest::il_print(p.low), "store[_a](call[g](load[_i]))");
  EXPECT_EQ(low->size, 4);
  IlNode *high = p.high->operands[0];
  EXPECT_EQ(high->opcode, 128);
  EXPECT_EQ(high->prev, low);
  EXPECT_EQ(low->prev, high);
  EXPECT_EQ(p.high->value2, 4);
  EXPECT_EQ(g->proc()->parm_count, 1); // no wide argument
}

// The routines the lowering calls are built-in run-time routines, so that
// selection can expand them in line.
TEST_F(LliCall, RoutinesAreBuiltIns) {
  IlSymbol *a = variable("a"), *b = variable("b");
  LliPair p = lower(store(a, n(17, 5, 8, {load(a), load(b)})));
  IlSymbol *sub = p.low->operands[0]->symbol;
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(std::string(sub->name, sub->name_length), "__LLSUB");
  EXPECT_EQ(sub->storage_class, 66);
}

} // namespace
