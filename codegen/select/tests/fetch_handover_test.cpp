// Fetching an operand the operation may change: when the operand's register
// was made just now and bound where the operand wants it, the later uses take
// the copy and the operation works where the value already is.
#include "procedure_lines.h"

#include "machine/vreg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The call f() used twice, as translated through the handler table.
struct TwiceUsedCall {
  IlNode node{};
  explicit TwiceUsedCall(IlSymbol *f) {
    node.opcode = 39;
    node.symbol = f;
    node.size = 4;
    node.data_type = 5;
    node.use_count = 2;
    node.height = 1;
  }
};

IlNode unary(uint8_t opcode, IlNode **operand) {
  IlNode n{};
  n.opcode = opcode;
  n.operands = operand;
  n.operand_count = 1;
  n.size = 4;
  n.data_type = 5;
  n.use_count = 1;
  n.height = 2;
  return n;
}

enum class Wish { kEax, kNone, kKeepTranslation, kTranslatedBefore, kRegisterLoad, kVariable };

struct Fetched {
  bool handed_over = false; // the caller got the node's first register, the node a copy
  uint8_t returned_bound = 0;
  uint8_t translation_bound = 0;
};

// sel_fetch_operand of a node used twice, inside a procedure.
Fetched fetch_twice_used(Wish wish) {
  Fetched f;
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    TwiceUsedCall call(declare_routine("f", 31));
    IlNode *node = &call.node;
    IlNode load{};
    if (wish == Wish::kRegisterLoad) {
      // A register parameter's register: the same one at every load.
      load.opcode = 130;
      load.value1 = HW_EAX;
      load.size = 4;
      load.data_type = 5;
      load.use_count = 2;
      load.height = 1;
      node = &load;
    }
    if (wish == Wish::kVariable) {
      // Loaded into a register of no particular place, wanted nowhere.
      load.opcode = 30;
      load.symbol = declare_symbol("x", 4, 5);
      load.size = 4;
      load.data_type = 5;
      load.use_count = 2;
      load.height = 1;
      node = &load;
    }
    if (wish != Wish::kNone && wish != Wish::kVariable)
      node->pref_reg = HW_EAX;
    if (wish == Wish::kKeepTranslation)
      node->flags |= NODE_KEEP_TRANSLATION;
    if (wish == Wish::kTranslatedBefore)
      sel_register(node);
    PseudoReg *r = sel_fetch_operand(node);
    auto *translation = static_cast<PseudoReg *>(node->result);
    f.handed_over = translation->number > r->number;
    f.returned_bound = r->bound_reg;
    f.translation_bound = translation->bound_reg;
    sel_consume(node);
    sel_consume(node);
  });
  return f;
}

TEST(FetchHandOver, OnlyAFreshRegisterBoundAsWantedIsHandedOver) {
  const struct {
    const char *name;
    Wish wish;
    bool handed_over;
  } cases[] = {
      {"wanted in eax, the call's register", Wish::kEax, true},
      {"wanted nowhere, bound to eax", Wish::kNone, false},
      {"translation kept", Wish::kKeepTranslation, false},
      {"translated before", Wish::kTranslatedBefore, false},
      {"register load", Wish::kRegisterLoad, false},
      {"variable, unbound and wanted nowhere", Wish::kVariable, true},
  };
  for (const auto &c : cases) {
    Fetched f = fetch_twice_used(c.wish);
    EXPECT_EQ(f.handed_over, c.handed_over) << c.name;
    if (c.handed_over) {
      // The operation changes the register in eax; the value lives on in
      // the unbound copy.
      EXPECT_EQ(f.returned_bound, c.wish == Wish::kEax ? HW_EAX : 0) << c.name;
      EXPECT_EQ(f.translation_bound, 0) << c.name;
    } else if (c.wish != Wish::kTranslatedBefore && c.wish != Wish::kRegisterLoad) {
      EXPECT_EQ(f.returned_bound, 0) << c.name;
      EXPECT_EQ(f.translation_bound, HW_EAX) << c.name;
    }
  }
}

// The returned tree over the call: one operation, a shift by 5, or neg over
// not (the wish passes through both).
enum class Tree { kNeg, kNot, kAbs, kShl5, kNegNot };

struct ReturnedTree {
  IlNode count{};
  IlNode inner{};
  IlNode outer{};
  IlNode *inner_operands[2]{};
  IlNode *outer_operands[2]{};

  IlNode *build(Tree tree, IlNode *call) {
    inner_operands[0] = call;
    switch (tree) {
    case Tree::kNeg:
      return &(outer = unary(2, inner_operands));
    case Tree::kNot:
      return &(outer = unary(97, inner_operands));
    case Tree::kAbs:
      return &(outer = unary(1, inner_operands));
    case Tree::kShl5:
      count.opcode = 27;
      count.value1 = 5;
      count.size = 4;
      count.data_type = 5;
      count.use_count = 1;
      count.height = 1;
      outer = unary(48, outer_operands);
      outer_operands[0] = &count;
      outer_operands[1] = call;
      outer.operand_count = 2;
      return &outer;
    case Tree::kNegNot:
      inner = unary(97, inner_operands);
      outer_operands[0] = &inner;
      outer = unary(2, outer_operands);
      outer.height = 3;
      return &outer;
    }
    return nullptr;
  }
};

// return TREE(f()) with g = f() stored after it: the result is computed
// where the call left it, and the stored value is the copy.
std::vector<std::string> returned_then_stored(Tree tree, bool keep) {
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    IlSymbol *g = declare_symbol("g", 4, 5);
    TwiceUsedCall call(declare_routine("f", 31));
    if (keep)
      call.node.flags |= NODE_KEEP_TRANSLATION;
    ReturnedTree value;
    IlNode *returned[1] = {value.build(tree, &call.node)};
    IlNode set{};
    set.opcode = 77;
    set.operands = returned;
    set.operand_count = 1;
    set.size = 4;
    set.data_type = 5;
    il_translate_table[77](&set);
    translate_store(g, &call.node, 5);
  });
  return lines;
}

int moves(const std::vector<std::string> &lines) {
  int n = 0;
  for (const std::string &line : lines)
    n += line.rfind("mov\t", 0) == 0;
  return n;
}

TEST(FetchHandOver, ReturnedValueIsComputedInTheCallsRegister) {
  const struct {
    const char *name;
    Tree tree;
    std::vector<std::string> lines;
  } cases[] = {
      {"neg",
       Tree::kNeg,
       {"push\tebp", "mov\tebp,esp", "call\tf ; SCO", "mov\tedx,eax", "neg\teax",
        "mov\tdword ptr _g,edx", "pop\tebp", "ret\t"}},
      {"not",
       Tree::kNot,
       {"push\tebp", "mov\tebp,esp", "call\tf ; SCO", "mov\tedx,eax", "not\teax",
        "mov\tdword ptr _g,edx", "pop\tebp", "ret\t"}},
      {"abs",
       Tree::kAbs,
       {"push\tebp", "mov\tebp,esp", "call\tf ; SCO", "mov\tedx,eax", "mov\tecx,eax",
        "sar\tecx,01fh", "xor\teax,ecx", "sub\teax,ecx", "mov\tdword ptr _g,edx", "pop\tebp",
        "ret\t"}},
      {"shl by 5",
       Tree::kShl5,
       {"push\tebp", "mov\tebp,esp", "call\tf ; SCO", "mov\tedx,eax", "shl\teax,05h",
        "mov\tdword ptr _g,edx", "pop\tebp", "ret\t"}},
      {"neg of not",
       Tree::kNegNot,
       {"push\tebp", "mov\tebp,esp", "call\tf ; SCO", "mov\tedx,eax", "not\teax", "neg\teax",
        "mov\tdword ptr _g,edx", "pop\tebp", "ret\t"}},
  };
  for (const auto &c : cases) {
    std::vector<std::string> handed = returned_then_stored(c.tree, false);
    EXPECT_EQ(handed, c.lines) << c.name;
    // Kept in its register, the call's value blocks eax: it moves out and
    // the result moves in.
    std::vector<std::string> kept = returned_then_stored(c.tree, true);
    EXPECT_EQ(moves(kept), moves(handed) + 2) << c.name;
    EXPECT_EQ(kept.size(), handed.size() + 2) << c.name;
  }
}

} // namespace
