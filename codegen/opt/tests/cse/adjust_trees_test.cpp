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

// Builds small statement lists by hand, runs the late tree adjustments over them and checks the
// outcome on the same nodes. The helpers make symbols, loads, stores and operators by opcode
// number; a test puts the statements in a block, calls adjust, opt_order_register_stores or the
// installed phase, then compares node pointers, use counts, heights or order. Whether a node is
// shared is therefore part of each set-up: naming one pointer twice shares it, building it twice
// does not. The register-order and chain-order fixtures inherit these helpers and add their own
// printers.
class AdjustTrees : public opttest::OptFixture {
protected:
  // Makes a new symbol on each call, even for a name used before. Two accesses to one variable
  // must therefore go through the same returned pointer.
  IlSymbol *var(const char *name, uint8_t storage_class = 1) {
    IlSymbol *s = sym_create(nullptr, 0, 5, 4, storage_class);
    s->name = name;
    s->name_length = static_cast<uint16_t>(std::strlen(name));
    return s;
  }
  IlNode *ld(IlSymbol *s) { return cgtest::il_node(30, 5, 4, {}, s); }
  // The store takes its type and size from the value, so a one-byte comparison of type 6 is stored
  // as type 6, size 1.
  IlNode *st(IlSymbol *s, IlNode *value) {
    return stmt(cgtest::il_node(12, value->data_type, value->size, {value}, s));
  }
  IlNode *bin(uint8_t opcode, IlNode *a, IlNode *b) {
    return cgtest::il_node(opcode, 5, 4, {a, b});
  }
  // Calls the per-statement function directly, so no phase has to be installed first. Each call
  // runs under a new pass number.
  void adjust(IlBlock *b) {
    ++opt_pass_number;
    for (IlNode *s = b->first; s != nullptr; s = s->next)
      opt_adjust_tree(s, nullptr, b);
  }
  // The constant nodes of a tree, each once.
  static void constants(IlNode *n, std::set<IlNode *> &out) {
    // A set of pointers makes a shared node count once however many paths lead to it, so its size
    // tells copies from sharing.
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
  // Five uses of 7 give five nodes, while six leave the single shared one. 0 and -1 stay shared
  // even at three uses, where 7 is copied.
  const SharedConstantRow rows[] = {
      {7, 3, 3}, {7, 2, 2}, {0, 3, 1}, {-1, 3, 1}, {7, 6, 1}, {7, 5, 5},
  };
  for (const SharedConstantRow &row : rows) {
    first_ = nullptr;
    IlNode *c = k(row.value);
    IlSymbol *x = var("x");
    // x*c + x*c + ... : `uses` multiplications, each naming the same node.
    IlNode *sum = bin(16, ld(x), c);
    // The first product is already built, so uses = 3 adds two more here. Each product loads x
    // through a fresh node; only c is shared.
    for (int i = 1; i < row.uses; ++i)
      sum = bin(13, sum, bin(16, ld(x), c));
    IlBlock *b = block({st(var("a"), sum)});
    // The row means nothing unless the constant really starts out shared this many times.
    ASSERT_EQ(c->use_count, row.uses);
    adjust(b);
    std::set<IlNode *> found;
    constants(b->first, found);
    EXPECT_EQ(found.size(), row.constants) << row.value << " x" << row.uses;
    // Copying must move uses, not invent or lose them: 7 used three times ends as three nodes of
    // one use, 0 as one node of three.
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
  // Two uses of 7 within one statement would get two nodes, as the table above shows; here the
  // uses are the values of neighbouring stores.
  IlBlock *b = block({st(var("a"), c), st(var("b"), c)});
  adjust(b);
  EXPECT_EQ(b->first->operands[0], b->first->next->operands[0]);
  EXPECT_EQ(c->use_count, 2);
}

TEST_F(AdjustTrees, HeightsAreRecomputed) {
  IlNode *sum = bin(13, ld(var("x")), k(1));
  IlBlock *b = block({st(var("a"), sum)});
  // Plants wrong heights on both nodes. A leaf counts 1, so the sum must come back as 2 and the
  // store over it as 3.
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
  // The plain comparison comes first, when zero still has two uses, so it keeps the node because
  // of its load and not because sharing has ended. The copy made for the second comparison then
  // leaves zero with one use.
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
    // The leaf is level 1 and each wrapping operator adds one, so height 5 means four wrappers. A
    // height of 1 takes the given leaf as it is.
    IlNode *n = leaf ? leaf : ld(var("v"));
    for (int h = 1; h < height; ++h)
      n = cgtest::il_node(2, 5, 4, {n});
    IlNode *d = stmt(cgtest::il_node(131, 5, 4, {n}, var("r")));
    d->value1 = reg;
    return d;
  }
  static std::vector<int> heights(IlBlock *b) {
    std::vector<int> out;
    // Reads the height of the defining tree, not that of the statement above it.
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
  // The read names the same symbol and register number as the first definition. By height alone, 5
  // against 2, the second definition would move in front and read the register too early.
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
  // The extra operator makes the second tree the taller, so sorting by height alone would swap the
  // calls.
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
  // This link is the only difference between the two parameters; plain has none and must keep its
  // symbol.
  held->param()->home = home;
  IlNode *marked = st(held, k(5));
  // The store into held carries this flag, the load of it below does not; both must end up naming
  // home.
  marked->flags |= 0x10000000;
  IlNode *use = st(var("a"), bin(13, ld(held), ld(plain)));
  IlBlock *b = block({e, marked, use});
  // This test goes through the phase table, so the phase has to be installed before the call, and
  // the table is reset at the end to keep it from later tests.
  adjust_trees_install();
  opt_phases.adjust_trees(b);
  EXPECT_EQ(marked->symbol, home);
  EXPECT_EQ(use->operands[0]->operands[0]->symbol, home);
  EXPECT_EQ(use->operands[0]->operands[1]->symbol, plain);
  opt_phases = OptPhases{};
}

class ChainOrder : public AdjustTrees {
protected:
  // The leaves of the chain of `top`'s operator, deepest first, as names,
  // values or IL codes.
  static std::string leaves(const IlNode *top) {
    std::string out;
    walk_leaves(top, top->opcode, true, out);
    return out;
  }
  static void walk_leaves(const IlNode *n, uint8_t opcode, bool top, std::string &out) {
    // Below the top, a node of the same operator belongs to the chain only while it has a single
    // use; a shared one is printed as a leaf. Left goes before right, so (x + m) + m prints as "x
    // op16 op16".
    if (n->opcode == opcode && (top || n->use_count == 1)) {
      walk_leaves(n->operands[0], opcode, false, out);
      walk_leaves(n->operands[1], opcode, false, out);
      return;
    }
    if (!out.empty())
      out += ' ';
    if (n->opcode == 30)
      out.append(n->symbol->name, n->symbol->name_length);
    else if (n->opcode == 27)
      out += std::to_string(n->value1);
    else
      out += "op" + std::to_string(n->opcode);
  }
  // A load of `s` read by `uses` statements besides the chain.
  IlNode *often_read(IlSymbol *s, int uses, std::vector<IlNode *> &others) {
    // Returns one node that all the extra stores share, so with uses = 2 and one place in the
    // chain it has three uses. The caller must append the collected stores to the block.
    IlNode *l = ld(s);
    for (int i = 0; i < uses; ++i)
      others.push_back(st(var("other"), l));
    return l;
  }
  IlBlock *block_of(const std::vector<IlNode *> &statements) {
    // The statements are known only at run time, so they are appended one by one to an empty
    // block; passing the address of first lets the append set the head.
    IlBlock *b = block({});
    for (IlNode *s : statements)
      il_append_stmt(&b->first, s);
    return b;
  }
  // Fresh loads and a fresh node on each call keep every product at one use, unlike the often-read
  // leaf.
  IlNode *product() { return bin(16, ld(var("p")), ld(var("q"))); }
};

TEST_F(ChainOrder, TheMostUsedLeafOfAChainGoesDeepest) {
  struct Row {
    uint8_t opcode;
    const char *shape;
    const char *after;
    int height; // of the chain's top afterwards
  };
  // With x at height 1 and a product at 2, (x + m) + m is 3, then 4. (5 + x) + m is 2, then 3, one
  // less than the 4 it had before the exchange.
  const Row rows[] = {
      {13, "(m + m) + x", "x op16 op16", 4},
      {44, "(m & m) & x", "x op16 op16", 4},
      {13, "m + (x + m)", "x op16 op16", 4},
      {13, "(5 + m) + x", "5 x op16", 3},       // a constant first in its node stays
      {13, "(call + m) + x", "op39 x op16", 3}, // and so does a call
  };
  IlSymbol *f = cgtest::declare_procedure("f", 0);
  for (const Row &row : rows) {
    first_ = nullptr;
    std::vector<IlNode *> others;
    IlNode *x = often_read(var("x"), 2, others);
    const std::string shape = row.shape;
    IlNode *inner = nullptr;
    IlNode *top = nullptr;
    if (shape == "m + (x + m)") {
      inner = bin(row.opcode, x, product());
      top = bin(row.opcode, product(), inner);
    } else {
      // Only the second character of the shape is looked at: '5' and 'c' pick the constant and the
      // call, and any other gives a product. A new shape needs its own case here.
      IlNode *lead = shape[1] == '5'   ? k(5)
                     : shape[1] == 'c' ? cgtest::il_node(39, 5, 4, {}, f)
                                       : product();
      inner = bin(row.opcode, lead, product());
      top = bin(row.opcode, inner, x);
    }
    std::vector<IlNode *> stmts = {st(var("a"), top)};
    stmts.insert(stmts.end(), others.begin(), others.end());
    IlBlock *b = block_of(stmts);
    adjust(b);
    EXPECT_EQ(leaves(b->first->operands[0]), row.after) << row.shape;
    // The leaves change places inside the chain, while its top node stays the one the store names.
    EXPECT_EQ(b->first->operands[0], top) << row.shape;
    EXPECT_EQ(top->height, row.height) << row.shape;
  }
}

TEST_F(ChainOrder, SumsStoredWhereAnOperandWasLoadedFromKeepTheirOrder) {
  std::vector<IlNode *> others;
  IlSymbol *x = var("x");
  IlNode *y = often_read(var("y"), 2, others);
  // x = x + (m + y) works on x in place; z = x + (m + y) may be reordered.
  IlNode *in_place = bin(13, ld(x), bin(13, product(), y));
  IlNode *elsewhere = bin(13, ld(x), bin(13, product(), y));
  // *A = *A + (m + y), and the same into *B.
  IlNode *address = cgtest::il_node(29, 4, 4, {}, var("arr"));
  // A second symbol despite the equal name, so this address is a different place from the first.
  // The first address node is shared by both loads and the first store.
  IlNode *other_address = cgtest::il_node(29, 4, 4, {}, var("arr"));
  IlNode *indirect = bin(13, cgtest::il_node(6, 5, 4, {address}), bin(13, product(), y));
  IlNode *indirect_elsewhere = bin(13, cgtest::il_node(6, 5, 4, {address}), bin(13, product(), y));
  std::vector<IlNode *> stmts = {
      st(x, in_place), st(var("z"), elsewhere),
      stmt(cgtest::il_node(26, 5, 4, {indirect, address})),
      stmt(cgtest::il_node(26, 5, 4, {indirect_elsewhere, other_address}))};
  stmts.insert(stmts.end(), others.begin(), others.end());
  adjust(block_of(stmts));
  EXPECT_EQ(leaves(in_place), "x op16 y");
  EXPECT_EQ(leaves(elsewhere), "y x op16");
  EXPECT_EQ(leaves(indirect), "op6 op16 y");
  EXPECT_EQ(leaves(indirect_elsewhere), "y op6 op16");
}

TEST_F(ChainOrder, FloatingAndCheckedChainsKeepTheirOrder) {
  backend_options.overflow_checking = true;
  // Only the inner addition gets the record, and that must be enough to hold the whole chain. The
  // unchecked twin is still reordered although the option is on.
  int check = 0; // any record marks the node checked
  std::vector<IlNode *> others;
  IlNode *y = often_read(var("y"), 2, others);
  IlNode *checked_inner = bin(13, product(), product());
  checked_inner->attach_kind = ATTACH_OVERFLOW;
  checked_inner->attach = &check;
  IlNode *checked = bin(13, checked_inner, y);
  IlNode *unchecked = bin(13, bin(13, product(), product()), y);
  IlNode *fy = often_read(var("fy"), 2, others);
  // Retypes only the shared load; the two stores that already read it keep the type they were
  // built with.
  fy->data_type = 11;
  IlNode *floating =
      cgtest::il_node(13, 11, 8, {cgtest::il_node(13, 11, 8, {product(), product()}), fy});
  std::vector<IlNode *> stmts = {st(var("a"), checked), st(var("b"), unchecked),
                                 st(var("c"), floating)};
  stmts.insert(stmts.end(), others.begin(), others.end());
  adjust(block_of(stmts));
  EXPECT_EQ(leaves(checked), "op16 op16 y");
  EXPECT_EQ(leaves(unchecked), "y op16 op16");
  EXPECT_EQ(leaves(floating), "op16 op16 fy");
}

} // namespace
