// Rewrites of string and memory built-in calls on hand-built trees.
#include "cgtest/support.h"

#include "driver/options.h"
#include "il/il.h"
#include "select/builtin_string_simplify.h"
#include "symbols/pool.h"
#include "symbols/static_data.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class StringSimplify : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
    static_reset();
  }
  void TearDown() override {
    static_reset();
    trees.release();
    cgtest::reset_all();
  }

  static IlNode *constant(int32_t v) {
    IlNode *n = cgtest::il_node(27, 5, 4);
    n->value1 = v;
    return n;
  }
  IlNode *load(const char *name) {
    SymDeclaration d;
    d.number = ++number;
    d.name = name;
    d.name_length = static_cast<uint16_t>(std::strlen(name));
    d.storage_class = 4;
    d.data_type = 4;
    d.size = 4;
    return cgtest::il_node(30, 4, 4, {}, sym_declare(d));
  }
  // The address `offset` bytes into a new constant of `bytes` (kind 1: a
  // read-only literal).
  IlNode *literal(const std::vector<uint8_t> &bytes, int32_t offset = 0, uint8_t kind = 1) {
    IlSymbol *item = sym_define_static_item(++constants, 13, kind,
                                            static_cast<uint32_t>(bytes.size()), 1, bytes.data());
    IlNode *a = cgtest::il_node(29, 4, 4, {}, item);
    a->value2 = offset;
    return a;
  }
  static int32_t value_of(const IlNode *n) {
    return n->opcode == 27 && n->operand_count == 0 && n->use_count == 1 ? n->value1 : -1;
  }
  // A call used once; operands stand last argument first.
  static IlNode *call(std::initializer_list<IlNode *> ops) {
    IlNode *c = cgtest::il_node(39, 5, 4, ops);
    c->use_count = c->ref_count = 1;
    return c;
  }
  static bool is_zero(const IlNode *n) {
    return n->opcode == 27 && n->value1 == 0 && n->operand_count == 0 && n->use_count == 1;
  }

  cgtest::RecordingServices fake;
  cgtest::Trees trees;
  uint32_t number = 0;
  uint32_t constants = 0;
};

// The length of a constant string: with the terminator unless the small-code
// option is on, from the addressed byte on; in units for the 16-bit form.
TEST_F(StringSimplify, LengthOfAConstantString) {
  const std::vector<uint8_t> abc = {'a', 'b', 'c', 0};
  const std::vector<uint8_t> abcde = {'a', 'b', 'c', 'd', 'e', 0};
  const std::vector<uint8_t> units = {'a', 0, 'b', 0, 'c', 0, 0, 0};
  backend_options.unit_opt_08000000 = false;
  EXPECT_EQ(value_of(bi_strlen_simplify(call({literal(abc)}))), 4);
  EXPECT_EQ(value_of(bi_strlen_simplify(call({literal(abcde, 2)}))), 4);
  EXPECT_EQ(value_of(bi_wcslen_simplify(call({literal(units)}))), 3);
  EXPECT_EQ(value_of(bi_wcslen_simplify(call({literal(units, 2)}))), 2);
  backend_options.unit_opt_08000000 = true;
  EXPECT_EQ(value_of(bi_strlen_simplify(call({literal(abc)}))), 3);
  backend_options.unit_opt_08000000 = false;
  // Not known: written data, no terminator, a variable, an odd unit offset.
  const std::vector<uint8_t> open = {'a', 'b', 'c'};
  for (IlNode *c : {call({literal(abc, 0, 0)}), call({literal(open)}), call({load("p")})})
    EXPECT_EQ(bi_strlen_simplify(c), c);
  IlNode *odd = call({literal(units, 1)});
  EXPECT_EQ(bi_wcslen_simplify(odd), odd);
}

TEST_F(StringSimplify, CountOfZeroComparesEqualAndFindsNothing) {
  EXPECT_TRUE(is_zero(bi_memcmp_simplify(call({constant(0), load("q"), load("p")}))));
  EXPECT_TRUE(is_zero(bi_strncmp_simplify(call({constant(0), load("q"), load("p")}))));
  EXPECT_TRUE(is_zero(bi_memchr_simplify(call({constant(0), constant('a'), load("p")}))));
  for (IlNode *c :
       {call({constant(3), load("q"), load("p")}), call({load("n"), load("q"), load("p")})})
    EXPECT_EQ(trees.keep(bi_memcmp_simplify(c)), c);
  IlNode *c = call({constant(1), constant('a'), load("p")});
  EXPECT_EQ(trees.keep(bi_memchr_simplify(c)), c);
}

// The same node as both strings: one node with two uses (operands count
// the uses of the calls that link them).
TEST_F(StringSimplify, SameStringTwiceIsEqual) {
  IlNode *p = load("p");
  IlNode *r = bi_strcmp_simplify(call({p, p}));
  EXPECT_TRUE(is_zero(r));
  EXPECT_EQ(p->ref_count, 0);
  IlNode *q = load("q");
  q->use_count = q->ref_count = 1;
  EXPECT_TRUE(is_zero(bi_strncmp_simplify(call({load("n"), q, q}))));
  EXPECT_EQ(q->ref_count, 1); // still used elsewhere
  IlNode *other = call({load("q"), load("p")});
  EXPECT_EQ(bi_strcmp_simplify(other), other);
}

TEST_F(StringSimplify, BoundedCopyOfNothingIsTheDestination) {
  IlNode *d = load("d");
  IlNode *r = bi_bounded_copy_simplify(call({constant(0), load("s"), d}));
  EXPECT_EQ(r, d);
  EXPECT_EQ(d->use_count, 1);
  EXPECT_EQ(d->ref_count, 1);
  IlNode *c = call({constant(2), load("s"), load("d")});
  EXPECT_EQ(trees.keep(bi_bounded_copy_simplify(c)), c);
}

// Operands that call something must still run: the call stays.
TEST_F(StringSimplify, OperandsWithCallsKeepTheCall) {
  IlNode *inner = call({});
  IlNode *c = call({constant(0), inner, load("p")});
  EXPECT_EQ(trees.keep(bi_memcmp_simplify(c)), c);
  IlNode *copy = call({constant(0), call({}), load("d")});
  EXPECT_EQ(trees.keep(bi_bounded_copy_simplify(copy)), copy);
}

} // namespace
