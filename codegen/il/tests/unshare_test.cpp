// Subtrees shared between two blocks: copies of constants, temporaries for
// anything else, stored ahead of the jumps that may leave for the second
// block.
#include "cgtest/support.h"

#include "il/il.h"
#include "il/unshare.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class Unshare : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    fake.install();
    pool_init();
    sym_init();
  }
  void TearDown() override { cgtest::reset_all(); }

  IlSymbol *variable(const char *name) {
    SymDeclaration d;
    d.number = ++number;
    d.name = name;
    d.name_length = static_cast<uint16_t>(std::strlen(name));
    d.storage_class = 4;
    d.data_type = 5;
    d.size = 4;
    return sym_declare(d);
  }
  static IlNode *n(uint8_t op, std::initializer_list<IlNode *> ops = {}, IlSymbol *sym = nullptr) {
    return cgtest::il_node(op, 5, 4, ops, sym);
  }
  static IlNode *stmt(IlBlock *b, IlNode *s) {
    s->use_count = s->ref_count = 1;
    il_append_stmt(&b->first, s);
    return s;
  }
  static std::string print(const IlBlock *b) { return cgtest::il_print_list(b->first); }

  cgtest::RecordingServices fake;
  uint32_t number = 0;
};

// A shared constant is copied; a shared sum is stored into a temporary
// before the run of jumps that ends the first block, and the second block
// loads it.
TEST_F(Unshare, ConstantsCopiedOtherValuesThroughATemporary) {
  IlSymbol *x = variable("x"), *y = variable("y"), *w = variable("w");
  IlBlock *a = il_new_block(), *b = il_new_block();
  IlNode *k = cgtest::il_node(27, 5, 4);
  k->value1 = 9;
  IlNode *sum = n(13, {n(30, {}, x), n(30, {}, y)});
  stmt(a, n(12, {n(30, {}, y)}, w));
  stmt(a, n(9, {n(18, {n(30, {}, x), k})}));
  stmt(a, n(9, {n(20, {sum, n(30, {}, y)})}));
  stmt(b, n(12, {sum}, w));
  stmt(b, n(12, {k}, x));
  il_unshare_between_lists(a, b, nullptr, nullptr);
  EXPECT_EQ(print(a), "store[_w](load[_y])\n"
                      "store[#0](add(load[_x],load[_y]))\n"
                      "jt(eq(load[_x],const#9))\n"
                      "jt(lt(add(load[_x],load[_y]),load[_y]))\n");
  EXPECT_EQ(print(b), "store[_w](load[#0])\nstore[_x](const#9)\n");
  EXPECT_NE(b->first->next->operands[0], k);
  EXPECT_EQ(k->use_count, 1);
  EXPECT_EQ(sum->use_count, 2); // the store and the compare
  EXPECT_EQ(b->first->operands[0]->use_count, 1);
}

// Nothing shared, nothing changed.
TEST_F(Unshare, UnsharedBlocksStayAsTheyAre) {
  IlSymbol *x = variable("x"), *w = variable("w");
  IlBlock *a = il_new_block(), *b = il_new_block();
  stmt(a, n(12, {n(30, {}, x)}, w));
  stmt(b, n(12, {n(30, {}, x)}, w));
  il_unshare_between_lists(a, b, nullptr, nullptr);
  EXPECT_EQ(print(a), "store[_w](load[_x])\n");
  EXPECT_EQ(print(b), "store[_w](load[_x])\n");
}

} // namespace
