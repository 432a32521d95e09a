// The adjustments after the last Walk: private copies of shared constants,
// the order of register-value definitions, and parameters replaced by the
// temporaries that hold them.
#include "opt_fixture.h"

#include "il/il.h"
#include "opt/cse.h"
#include "opt/driver.h"
#include "symbols/frame.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class AdjustTrees : public opttest::OptFixture {
protected:
  IlSymbol *var(const char *name, uint8_t storage_class = 1) {
    IlSymbol *s = sym_create(nullptr, 0, 5, 4, storage_class);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlNode *ld(IlSymbol *s) { return cgtest::il_node(30, 5, 4, {}, s); }
  IlNode *st(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, value->data_type, value->size, {value}, s));
  }
  IlNode *bin(uint8_t opcode, IlNode *a, IlNode *b) {
    return cgtest::il_node(opcode, 5, 4, {a, b});
  }
  void adjust(IlBlock *b) {
    ++opt_pass_number;
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      opt_adjust_tree(s, nullptr, b);
  }
  // The constant nodes of a tree, each once.
  static void constants(IlNode *n, std::set<IlNode *> &out) {
    if (n->opcode == 27)
      out.insert(n);
    for (int i = 0; i < n->operand_count; ++i)
      constants(n->operands[i], out);
  }
};

struct SharedConstantRow {
  int64_t value;
  int uses;         // nodes of one statement using the constant
  size_t constants; // distinct constant nodes afterwards
};

TEST_F(AdjustTrees, SmallSharedConstantsGetPrivateCopies) {
  const SharedConstantRow rows[] = {
      {7, 3, 3}, {7, 2, 2}, {0, 3, 1}, {-1, 3, 1}, {7, 6, 1}, {7, 5, 5},
  };
  for (const SharedConstantRow &row : rows) {
    first_ = nullptr;
    IlNode *c = k(row.value);
    IlSymbol *x = var("x");
    // x*c + x*c + ... : `uses` multiplications, each naming the same node.
    IlNode *sum = bin(16, ld(x), c);
    for (int i = 1; i < row.uses; ++i)
      sum = bin(13, sum, bin(16, ld(x), c));
    IlBlock *b = block({st(var("a"), sum)});
    ASSERT_EQ(c->use_count, row.uses);
    adjust(b);
    std::set<IlNode *> found;
    constants(b->first, found);
    EXPECT_EQ(found.size(), row.constants) << row.value << " x" << row.uses;
    int total_uses = 0;
    for (IlNode *n : found) {
      total_uses += n->use_count;
      EXPECT_EQ(n->value1, static_cast<int32_t>(row.value));
    }
    EXPECT_EQ(total_uses, row.uses);
  }
}

TEST_F(AdjustTrees, TwoStoresInARowOfOneConstantKeepItShared) {
  IlNode *c = k(7);
  IlBlock *b = block({st(var("a"), c), st(var("b"), c)});
  adjust(b);
  EXPECT_EQ(b->first->operands[0], b->first->next->operands[0]);
  EXPECT_EQ(c->use_count, 2);
}

TEST_F(AdjustTrees, HeightsAreRecomputed) {
  IlNode *sum = bin(13, ld(var("x")), k(1));
  IlBlock *b = block({st(var("a"), sum)});
  sum->height = 9;
  b->first->height = 1;
  adjust(b);
  EXPECT_EQ(sum->height, 2);
  EXPECT_EQ(b->first->height, 3);
}

TEST_F(AdjustTrees, AComparisonWithASharedZeroCopiesItUnlessItComparesAPlainLoad) {
  IlNode *zero = k(0);
  IlNode *plain = cgtest::il_node(18, 6, 1, {zero, ld(var("x"))});
  IlNode *sum = cgtest::il_node(20, 6, 4, {zero, bin(13, ld(var("y")), k(1))});
  IlBlock *b = block({st(var("a"), plain), st(var("b"), sum)});
  adjust(b);
  EXPECT_EQ(plain->operands[0], zero);
  EXPECT_NE(sum->operands[0], zero);
  EXPECT_EQ(sum->operands[0]->value1, 0);
  EXPECT_EQ(zero->use_count, 1);
}

class RegisterOrder : public AdjustTrees {
protected:
  // A register-value definition of register `reg` from a tree of `height`.
  IlNode *def(int32_t reg, int height, IlNode *leaf = nullptr) {
    IlNode *n = leaf ? leaf : ld(var("v"));
    for (int h = 1; h < height; ++h)
      n = cgtest::il_node(2, 5, 4, {n});
    IlNode *d = stmt(cgtest::il_node(131, 5, 4, {n}, var("r")));
    d->value1 = reg;
    return d;
  }
  static std::vector<int> heights(IlBlock *b) {
    std::vector<int> out;
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      out.push_back(s->operands[0]->height);
    return out;
  }
};

TEST_F(RegisterOrder, IndependentDefinitionsGoTallestFirst) {
  IlBlock *b = block({def(1, 2), def(2, 5), def(3, 3)});
  opt_order_register_stores(b);
  EXPECT_EQ(heights(b), (std::vector<int>{5, 3, 2}));
  EXPECT_EQ(b->first->prev->next, nullptr); // the first statement names the last
  EXPECT_EQ(b->first->prev->operands[0]->height, 2);
}

TEST_F(RegisterOrder, ADefinitionReadingAnEarlierRegisterStaysBelowIt) {
  IlNode *first_def = def(1, 2);
  IlNode *reads = cgtest::il_node(130, 5, 4, {}, first_def->symbol);
  reads->value1 = 1;
  IlBlock *b = block({first_def, def(2, 5, reads)});
  opt_order_register_stores(b);
  EXPECT_EQ(b->first, first_def);
  EXPECT_EQ(heights(b), (std::vector<int>{2, 5}));
}

TEST_F(RegisterOrder, TwoCallsKeepTheirOrder) {
  IlSymbol *f = cgtest::declare_procedure("f", 0);
  IlNode *c1 = cgtest::il_node(39, 5, 4, {}, f);
  IlNode *c2 = cgtest::il_node(2, 5, 4, {cgtest::il_node(39, 5, 4, {}, f)});
  IlBlock *b = block({def(1, 1, c1), def(2, 1, c2)});
  opt_order_register_stores(b);
  EXPECT_EQ(b->first->operands[0], c1);
}

TEST_F(AdjustTrees, ParametersWithAHoldingTemporaryAreReplacedByIt) {
  IlNode *e = entry("proc");
  IlSymbol *held = sym_new_parameter(proc_, 5, 4);
  IlSymbol *plain = sym_new_parameter(proc_, 5, 4);
  IlSymbol *home = var("home");
  held->param()->home = home;
  IlNode *marked = st(held, k(5));
  marked->flags |= 0x10000000;
  IlNode *use = st(var("a"), bin(13, ld(held), ld(plain)));
  IlBlock *b = block({e, marked, use});
  adjust_trees_install();
  opt_phases.adjust_trees(b);
  EXPECT_EQ(marked->symbol, home);
  EXPECT_EQ(use->operands[0]->operands[0]->symbol, home);
  EXPECT_EQ(use->operands[0]->operands[1]->symbol, plain);
  opt_phases = OptPhases{};
}

} // namespace
