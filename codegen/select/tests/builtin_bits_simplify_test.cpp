// Rewrites of the bit, minimum and maximum built-in calls on hand-built
// trees, through the simplifiers the built-in table names.
#include "cgtest/support.h"

#include "il/il.h"
#include "select/builtin_ll_simplify.h"
#include "select/builtins.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

class BitsSimplify : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
  }
  void TearDown() override {
    trees.release();
    cgtest::reset_all();
  }

  static IlNode *constant(int32_t v, uint8_t type = 5) {
    IlNode *n = cgtest::il_node(27, type, 4);
    n->value1 = v;
    return n;
  }
  static IlNode *value(uint8_t type = 5) { return cgtest::il_node(30, type, 4); }
  // A call used once; operands stand last argument first. With `high` the
  // call has a high-word node.
  static IlNode *call(std::initializer_list<IlNode *> ops, uint8_t type = 5,
                      IlNode **high = nullptr) {
    IlNode *c = cgtest::il_node(39, type, 4, ops);
    c->use_count = c->ref_count = 1;
    if (high != nullptr) {
      *high = cgtest::il_node(128, type, 4);
      (*high)->prev = c;
      c->prev = *high;
    }
    return c;
  }
  static IlNode *simplify(std::string_view name, IlNode *c) {
    const BuiltinDesc &e =
        builtin_entry(builtin_lookup(name.data(), static_cast<int16_t>(name.size())));
    EXPECT_NE(e.walk_rule, nullptr) << name;
    return reinterpret_cast<BuiltinSimplifier>(e.walk_rule)(c);
  }
  static int64_t constant_value(const IlNode *n) {
    return n->opcode == 27 && n->operand_count == 0 ? static_cast<uint32_t>(n->value1) : -1;
  }

  cgtest::RecordingServices fake;
  cgtest::Trees trees;
};

// Zero counts of a 64-bit constant (high word first) fold; a call used
// twice is left to the expansion.
TEST_F(BitsSimplify, ZeroCountsOfConstants) {
  const struct {
    const char *name;
    uint32_t high, low;
    int64_t count;
  } rows[] = {
      {"__cntlz8", 0, 1, 63},           {"__cntlz8", 0, 0, 64},           {"__cntlz8", 1, 0, 31},
      {"__cntlz8", 0x80000000u, 0, 0},  {"__cnttz8", 0x100, 0, 40},       {"__cnttz8", 0, 0, 64},
      {"__cnttz8", 0, 0x80000000u, 31}, {"__cnttz8", 0x80000000u, 0, 63},
  };
  for (const auto &r : rows) {
    IlNode *c =
        call({constant(static_cast<int32_t>(r.high)), constant(static_cast<int32_t>(r.low))});
    IlNode *n = simplify(r.name, c);
    EXPECT_EQ(constant_value(n), r.count) << r.name << " " << r.high << ":" << r.low;
    EXPECT_EQ(n->use_count, 1);
  }
  IlNode *shared = call({constant(0), constant(1)});
  shared->use_count = shared->ref_count = 2;
  EXPECT_EQ(simplify("__cntlz8", shared), shared);
  IlNode *open = call({value(), constant(1)});
  EXPECT_EQ(simplify("__cnttz8", open), open);
}

// A constant byte reversal and constant 64-bit rotations fold into the low
// word and the high-word node.
TEST_F(BitsSimplify, SixtyFourBitConstantsFold) {
  const struct {
    const char *name;
    std::initializer_list<uint32_t> ops; // operand order
    uint32_t low, high;
  } rows[] = {
      {"__reverse8", {0x01020304u, 0x05060708u}, 0x04030201u, 0x08070605u},
      {"_U8REV", {0, 0xFFu}, 0, 0xFF000000u},
      {"__llrotl", {4, 0x80000000u, 1}, 0x18, 0},
      {"__llrotl", {32, 0x11111111u, 0x22222222u}, 0x11111111u, 0x22222222u},
      {"__llrotl", {64, 0x11111111u, 0x22222222u}, 0x22222222u, 0x11111111u},
      {"__llrotr", {68, 0x80000000u, 1}, 0, 0x18000000u},
      {"__llrotr", {1, 0, 1}, 0, 0x80000000u},
  };
  for (const auto &r : rows) {
    IlNode *ops[3];
    int k = 0;
    for (uint32_t v : r.ops)
      ops[k++] = constant(static_cast<int32_t>(v), 6);
    IlNode *high = nullptr;
    IlNode *c =
        k == 2 ? call({ops[0], ops[1]}, 6, &high) : call({ops[0], ops[1], ops[2]}, 6, &high);
    IlNode *n = simplify(r.name, c);
    EXPECT_EQ(constant_value(n), r.low) << r.name;
    EXPECT_EQ(constant_value(high), r.high) << r.name;
  }
}

// A rotation by a multiple of 64 is its value when only the low word is
// used; a variable value is left otherwise.
TEST_F(BitsSimplify, RotationByMultipleOf64) {
  IlNode *low = value(6);
  IlNode *n = simplify("__llrotl", call({constant(128), value(6), low}, 6));
  EXPECT_EQ(n, low);
  EXPECT_EQ(low->use_count, 1);
  IlNode *high = nullptr;
  IlNode *c = call({constant(64), value(6), value(6)}, 6, &high);
  EXPECT_EQ(trees.keep(simplify("__llrotr", c)), c);
  IlNode *d = call({constant(3), value(6), value(6)}, 6);
  EXPECT_EQ(trees.keep(simplify("__llrotl", d)), d);
}

// "__min4"/"__max4": two constants fold to the kept node (a for equal
// values), signed for a type-5 b; a constant a moves to operand 1.
TEST_F(BitsSimplify, MinimumAndMaximumOfConstants) {
  const struct {
    const char *name;
    int32_t a, b;
    uint8_t type;
    bool keeps_a;
  } rows[] = {
      {"__min4", 3, 5, 5, true},   {"__min4", 3, 5, 6, true}, {"__min4", -1, 5, 5, true},
      {"__min4", -1, 5, 6, false}, {"__max4", 4, 4, 5, true}, {"__max4", -1, 5, 6, true},
      {"__max4", -1, 5, 5, false}, {"__min4", 7, 7, 6, true},
  };
  for (const auto &r : rows) {
    IlNode *a = constant(r.a, r.type);
    IlNode *b = constant(r.b, r.type);
    IlNode *n = simplify(r.name, call({b, a}));
    EXPECT_EQ(n, r.keeps_a ? a : b) << r.name << "(" << r.a << ", " << r.b << ") type " << +r.type;
    EXPECT_EQ(n->use_count, 1);
  }
  IlNode *x = value();
  IlNode *five = constant(5);
  IlNode *c = call({x, five});
  EXPECT_EQ(simplify("__min4", c), c);
  EXPECT_EQ(c->operands[0], five);
  EXPECT_EQ(c->operands[1], x);
  // Operands of two types keep their places: the signedness is operand 1's.
  IlNode *u = value(6);
  IlNode *s = constant(5, 5);
  IlNode *d = call({u, s});
  EXPECT_EQ(simplify("__max4", d), d);
  EXPECT_EQ(d->operands[0], u);
}

// A read of a pool constant of `size` bytes (4, 8 or 10-byte extended).
IlNode *pooled(long double v, int32_t size) {
  uint8_t bytes[16] = {};
  if (size == 4) {
    auto f = static_cast<float>(v);
    std::memcpy(bytes, &f, 4);
  } else if (size == 8) {
    auto d = static_cast<double>(v);
    std::memcpy(bytes, &d, 8);
  } else {
    std::memcpy(bytes, &v, 10);
  }
  IlNode *n = cgtest::il_node(30, 11, size);
  n->symbol = sym_define_static_item(0, 11, 0, static_cast<uint32_t>(size), 1, bytes);
  return n;
}

// "__minf*"/"__maxf*": two pool constants fold to the smaller or greater
// (the first argument when equal), also through a widening conversion; a NaN
// stays for the expansion; a constant first argument moves to operand 1.
TEST_F(BitsSimplify, FloatingMinimumAndMaximumOfPoolConstants) {
  const struct {
    const char *name;
    long double a, b;
    int32_t size;
    bool keeps_a;
  } rows[] = {
      {"__maxfl", 1.5L, 2.5L, 8, false},
      {"__maxfl", 2.5L, 2.5L, 8, true},
      {"__minfl", 1.5L, 2.5L, 8, true},
      {"__minfs", -1.0L, -2.0L, 4, false},
      {"__maxfs", -0.0L, 0.0L, 4, true},
      {"__minfe", 0.0L, -0.0L, 16, true},
      {"__maxfe", 1.0L, 1.0L + 0x1p-63L, 16, false},
      {"__minfe", -INFINITY, 1e300L, 16, true},
  };
  for (const auto &r : rows) {
    IlNode *a = pooled(r.a, r.size);
    IlNode *b = pooled(r.b, r.size);
    IlNode *n = simplify(r.name, call({b, a}, 11));
    EXPECT_EQ(n, r.keeps_a ? a : b)
        << r.name << "(" << static_cast<double>(r.a) << ", " << static_cast<double>(r.b) << ")";
    EXPECT_EQ(n->use_count, 1);
  }
  // A widened float constant compares by its value: 0.1f is above 0.1.
  IlNode *narrow = pooled(0.1L, 4);
  IlNode *widened = cgtest::il_node(65, 11, 8, {narrow});
  IlNode *tenth = pooled(0.1L, 8);
  EXPECT_EQ(simplify("__maxfl", call({tenth, widened}, 11)), widened);
  // A narrowing conversion hides the constant: the constant tenth moves.
  IlNode *wide = pooled(0.1L, 8);
  IlNode *narrowed = cgtest::il_node(65, 11, 4, {wide});
  IlNode *c = call({narrowed, pooled(0.5L, 4)}, 11);
  IlNode *first = c->operands[1];
  EXPECT_EQ(simplify("__minfs", c), c);
  EXPECT_EQ(c->operands[0], first);
  EXPECT_EQ(c->operands[1], narrowed);
  IlNode *x = pooled(NAN, 8);
  IlNode *y = pooled(1.0L, 8);
  IlNode *d = call({y, x}, 11);
  EXPECT_EQ(simplify("__minfl", d), d);
  EXPECT_EQ(d->operands[1], x);
  // Neither argument constant: nothing changes.
  IlNode *u = value(11);
  IlNode *v = value(11);
  IlNode *e = call({u, v}, 11);
  EXPECT_EQ(simplify("__maxfs", e), e);
  EXPECT_EQ(e->operands[0], u);
}

// "__xilconc" of five arguments with one constant as the second and the
// fifth: an evaluation of "__memcpy"(first, fourth, fifth); of length 0 the
// evaluation of the destination. Other calls stay.
TEST_F(BitsSimplify, ConcatenationOfEqualConstantLengthsIsACopy) {
  IlSymbol *memcpy_sym = sym_find_or_add_external("__memcpy", 8, 66, 0, 4, 4);
  for (int32_t length : {8, 0}) {
    IlNode *dest = value(4);
    IlNode *src = value(4);
    IlNode *n5 = constant(length);
    IlNode *c = call({n5, src, value(), constant(length), dest}, 4);
    IlNode *r = trees.keep(simplify("__xilconc", c));
    ASSERT_EQ(r, c);
    EXPECT_EQ(r->opcode, 52);
    ASSERT_EQ(r->operand_count, 1);
    IlNode *v = r->operands[0];
    if (length == 0) {
      EXPECT_EQ(v, dest);
      continue;
    }
    ASSERT_EQ(v->opcode, 39);
    EXPECT_EQ(v->symbol, memcpy_sym);
    ASSERT_EQ(v->operand_count, 3);
    EXPECT_EQ(v->operands[0], n5);
    EXPECT_EQ(v->operands[1], src);
    EXPECT_EQ(v->operands[2], dest);
    EXPECT_EQ(v->use_count, 1);
  }
  IlNode *unequal = call({constant(8), value(), value(), constant(7), value()}, 4);
  EXPECT_EQ(trees.keep(simplify("__xilconc", unequal)), unequal);
  EXPECT_EQ(unequal->opcode, 39);
  EXPECT_EQ(unequal->operand_count, 5);
  IlNode *seven = call({constant(8), value(), value(), constant(8), value(), value(), value()}, 4);
  EXPECT_EQ(trees.keep(simplify("__xilconc", seven)), seven);
  EXPECT_EQ(seven->opcode, 39);
  IlNode *varying = call({value(), value(), value(), constant(8), value()}, 4);
  EXPECT_EQ(trees.keep(simplify("__xilconc", varying)), varying);
  EXPECT_EQ(varying->opcode, 39);
}

} // namespace
