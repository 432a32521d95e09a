// The instructions that write and read the frame temporaries of decimal
// programs name the temporary in an alias list at optimization level 3 only.
#include "procedure_lines.h"

#include "opt/lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

IlSymbol *alias_declare_item(const char *name, uint8_t data_type, int32_t size) {
  SymDeclaration d;
  d.name = name;
  d.name_length = static_cast<uint16_t>(std::char_traits<char>::length(name));
  d.storage_class = 4;
  d.data_type = data_type;
  d.size = size;
  d.alignment = 1;
  return sym_declare(d);
}

IlNode leaf(uint8_t opcode, IlSymbol *symbol, uint8_t data_type, int32_t size) {
  IlNode n{};
  n.opcode = opcode;
  n.symbol = symbol;
  n.data_type = data_type;
  n.size = size;
  n.use_count = n.ref_count = 1;
  n.height = 1;
  return n;
}

IlNode convert(IlNode **operand, uint8_t data_type, int32_t size) {
  IlNode n{};
  n.opcode = 65;
  n.operands = operand;
  n.operand_count = 1;
  n.data_type = data_type;
  n.size = size;
  n.use_count = n.ref_count = 1;
  n.height = 2;
  return n;
}

struct Named {
  std::string op; // "mov", "fst", "fld"
  bool frame;     // the instruction's memory is a frame temporary
  bool listed;    // its alias list names that temporary
  uint32_t flags;
};

// The memory instructions of `x = (int) a` with a packed, then `a = x`,
// `g = (double) a` and `a = g`, as selected at optimization level `level`.
std::vector<Named> selected(uint8_t level) {
  std::vector<Named> found;
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    backend_options.opt_level = level;
    backend_options.source_language = 4;
    IlSymbol *a = alias_declare_item("a", 9, 5);
    IlSymbol *x = alias_declare_item("x", 5, 4);
    IlSymbol *g = alias_declare_item("g", 11, 8);
    struct Step {
      IlSymbol *from, *to;
    } steps[] = {{a, x}, {x, a}, {a, g}, {g, a}};
    for (auto [from, to] : steps) {
      IlNode load = leaf(30, from, from->data_type, from->size);
      IlNode *v[1] = {&load};
      IlNode cvt = convert(v, to->data_type, to->size);
      IlNode *c[1] = {&cvt};
      IlNode store = leaf(12, to, to->data_type, to->size);
      store.operands = c;
      store.operand_count = 1;
      il_translate_table[12](&store);
    }
    for (MachInsn *m = list_head; m != nullptr; m = m->next) {
      if (m->mem == nullptr || (m->op != I_MOV && m->op != I_FST && m->op != I_FLD))
        continue;
      IlSymbol *s = m->mem->sym;
      bool frame = s != nullptr && s != a && s != x && s != g;
      ListCell *cell = m->mem->alias;
      bool listed = cell != nullptr && cell->next == nullptr && cell->value == s;
      found.push_back({m->op == I_MOV   ? "mov"
                       : m->op == I_FST ? "fst"
                                        : "fld",
                       frame, listed, cell != nullptr ? cell->flags : 0});
    }
  });
  return found;
}

TEST(DecimalAlias, TemporariesAreNamedAtLevelThree) {
  std::vector<Named> at3 = selected(3);
  // x = (int) a: mov r, [t] reads; a = x: mov [t], r writes; g = (double) a:
  // fld reads; a = g: fst writes. The other moves are the variables'.
  std::vector<std::pair<std::string, uint32_t>> frame, want{
                                                           {"mov", ALIAS_READ},
                                                           {"mov", ALIAS_WRITTEN},
                                                           {"fld", ALIAS_READ},
                                                           {"fst", ALIAS_WRITTEN},
                                                       };
  for (const Named &n : at3) {
    if (!n.frame) {
      EXPECT_EQ(n.flags, 0u) << n.op;
      continue;
    }
    EXPECT_TRUE(n.listed) << n.op;
    frame.emplace_back(n.op, n.flags);
  }
  EXPECT_EQ(frame, want);
  for (const Named &n : selected(1))
    EXPECT_FALSE(n.listed || n.flags != 0) << n.op << " at level 1";
}

} // namespace
