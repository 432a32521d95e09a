// A store that closes a counted loop (first flag byte 0x10 or 0x20) gets a
// regloop right before its move; other stores get none.
#include "procedure_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int16_t kRegloop = 288;

struct StoreCase {
  const char *name;
  uint32_t flags;
  bool constant; // x = 5 instead of x = y
  bool marked;
};

// Translates x = y (or x = 5) and answers how many regloops the block has
// and whether each stands right before the move into x.
void translate_store(const StoreCase &c, int &regloops, bool &before_store) {
  regloops = 0;
  before_store = true;
  std::vector<std::string> lines;
  procedure_lines(31, 0, 1, lines, [&] {
    IlSymbol *x = declare_symbol("x", 4, 5);
    IlNode value{};
    value.opcode = c.constant ? 27 : 30;
    value.symbol = c.constant ? nullptr : declare_symbol("y", 4, 5);
    value.value1 = c.constant ? 5 : 0;
    value.size = 4;
    value.data_type = 5;
    value.use_count = 1;
    value.height = 1;
    IlNode *operands[1] = {&value};
    IlNode store{};
    store.opcode = 12;
    store.symbol = x;
    store.size = 4;
    store.data_type = 5;
    store.operands = operands;
    store.operand_count = 1;
    store.flags = c.flags;
    il_translate_table[12](&store);
    for (MachInsn *m = list_head; m != nullptr; m = m == list_tail ? nullptr : m->next) {
      if (m->op != kRegloop)
        continue;
      ++regloops;
      MachInsn *n = m->next;
      before_store &=
          n != nullptr && n->op == I_MOV && n->dest == 1 && n->mem != nullptr && n->mem->sym == x;
    }
  });
}

TEST(LoopClosingStore, RegloopRightBeforeTheMove) {
  const StoreCase cases[] = {
      {"x = y closing (0x10)", 0x10, false, true},
      {"x = y closing (0x20)", 0x20, false, true},
      {"x = 5 closing", 0x10, true, true},
      {"x = y", 0, false, false},
      {"x = 5", 0, true, false},
  };
  for (const StoreCase &c : cases) {
    int regloops = 0;
    bool before_store = false;
    translate_store(c, regloops, before_store);
    EXPECT_EQ(regloops, c.marked ? 1 : 0) << c.name;
    EXPECT_TRUE(before_store) << c.name;
  }
}

} // namespace
