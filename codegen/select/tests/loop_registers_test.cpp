// A block of a loop whose variables the optimizer keeps in registers: the
// registers of its binding list arrive in their places at the block's
// start, are read there before each jump and at the end, and are never
// changed in place by the code that only reads them.
#include "procedure_lines.h"

#include "machine/vreg.h"
#include "select/loop_registers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

IlNode leaf(uint8_t opcode, int32_t value1, IlSymbol *symbol = nullptr) {
  IlNode n{};
  n.opcode = opcode;
  n.value1 = value1;
  n.symbol = symbol;
  n.size = 4;
  n.data_type = 5;
  n.use_count = 1;
  n.height = 1;
  return n;
}

IlNode with(uint8_t opcode, IlNode **operands, uint16_t count, IlSymbol *symbol = nullptr) {
  IlNode n{};
  n.opcode = opcode;
  n.operands = operands;
  n.operand_count = count;
  n.symbol = symbol;
  n.size = 4;
  n.data_type = 5;
  n.use_count = 1;
  n.height = 2;
  return n;
}

struct Translated {
  std::vector<std::string> lines; // after register assignment, markers as "regasgp"
  bool ebx_written = false;       // by anything but the register definition
};

// label L; binding list {ebx, flag}; g = ebx + 1; [ebx = ebx + 2;]
// if (ebx < 10) goto L
Translated loop_block(uint32_t flag, bool defines) {
  Translated out;
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *g = declare_symbol("g", 4, 5);
  IlSymbol *top = sym_new_label();
  IlSymbol *x = declare_symbol("x", 4, 5);
  IlNode label = leaf(33, 0, top);
  il_translate_table[33](&label);
  IlNode binding = leaf(132, HW_EBX, x);
  il_set_value3(&binding, static_cast<int32_t>(flag));
  il_translate_table[132](&binding);
  IlNode read = leaf(130, HW_EBX, x);
  IlNode one = leaf(27, 1);
  IlNode *sum_ops[2] = {&one, &read};
  IlNode sum = with(13, sum_ops, 2);
  translate_store(g, &sum, 5);
  IlNode again = leaf(130, HW_EBX, x);
  IlNode two = leaf(27, 2);
  IlNode *next_ops[2] = {&two, &again};
  IlNode next = with(13, next_ops, 2);
  IlNode *def_ops[1] = {&next};
  IlNode def = with(131, def_ops, 1, x);
  def.value1 = HW_EBX;
  if (defines)
    il_translate_table[131](&def);
  IlNode tested = leaf(130, HW_EBX, x);
  IlNode ten = leaf(27, 10);
  IlNode *rel_ops[2] = {&ten, &tested};
  IlNode rel = with(22, rel_ops, 2);
  IlNode *jump_ops[1] = {&rel};
  IlNode jump = with(9, jump_ops, 1, top);
  il_translate_table[9](&jump);
  sel_loop_registers_end_block();
  ra_assign_block();
  MachInsn *definition = nullptr;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if (m->op == I_REGASGP) {
      out.lines.push_back((m->flags_c & MC_DEFINES_SLOTS) ? "arrive" : "hold");
      continue;
    }
    if (insn_is_pseudo(m->op) && m->op != I_LAB)
      continue;
    out.lines.push_back(lst_instruction_text(m));
    bool writes = (insn_table[m->op].flags & 0x100000) != 0;
    bool writes_ebx = writes && ((m->dest == 0 && m->kind1 == K_REG && m->hw1 == HW_EBX) ||
                                 (m->dest == 1 && m->kind2 == K_REG && m->hw2 == HW_EBX));
    if (writes_ebx && definition == nullptr && defines && m->op == I_MOV)
      definition = m; // the register definition's move
    else if (writes_ebx)
      out.ebx_written = true;
  }
  mi_list_free();
  return out;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string s;
  for (const std::string &l : lines)
    s += l + "\n";
  return s;
}

TEST(LoopRegisterBlocks, AHeldRegisterArrivesAndIsHeldUpToTheJump) {
  Translated t = loop_block(1, false);
  std::string got = joined(t.lines);
  ASSERT_GE(t.lines.size(), 4u) << got;
  EXPECT_EQ(t.lines[1], "arrive") << got;
  // Read before the jump and again at the end of the block.
  EXPECT_EQ(t.lines[t.lines.size() - 3], "hold") << got;
  EXPECT_EQ(t.lines.back(), "hold") << got;
  EXPECT_NE(t.lines[t.lines.size() - 2].find("jl"), std::string::npos) << got;
  // ebx + 1 is computed elsewhere: ebx keeps the variable.
  EXPECT_FALSE(t.ebx_written) << got;
  EXPECT_NE(got.find("ebx"), std::string::npos) << got;
}

TEST(LoopRegisterBlocks, ARegisterHeldOnlyOnArrivalIsNotHeldAtTheJump) {
  Translated t = loop_block(0, false);
  std::string got = joined(t.lines);
  EXPECT_EQ(t.lines[1], "arrive") << got;
  EXPECT_EQ(got.find("hold"), std::string::npos) << got;
}

TEST(LoopRegisterBlocks, ADefinitionMovesTheNewValueIntoTheRegister) {
  Translated t = loop_block(1, true);
  std::string got = joined(t.lines);
  EXPECT_FALSE(t.ebx_written) << got; // only the definition's move writes it
  EXPECT_NE(got.find("mov\tebx,"), std::string::npos) << got;
  EXPECT_EQ(t.lines.back(), "hold") << got;
}

// A held one- or two-byte variable: its definition moves the new value into
// the register, and the store back at an exit writes the register's low
// byte or halfword.
std::string narrow_block(uint8_t reg, int32_t size) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *g = declare_symbol("g", size, 5);
  IlSymbol *x = declare_symbol("x", size, 5);
  IlNode label = leaf(33, 0, sym_new_label());
  il_translate_table[33](&label);
  IlNode binding = leaf(132, reg, x);
  il_set_value3(&binding, 1);
  il_translate_table[132](&binding);
  IlNode read = leaf(130, reg, x);
  read.size = size;
  IlNode two = leaf(27, 2);
  two.size = size;
  IlNode *sum_ops[2] = {&two, &read};
  IlNode sum = with(13, sum_ops, 2);
  sum.size = size;
  IlNode *def_ops[1] = {&sum};
  IlNode def = with(131, def_ops, 1, x);
  def.value1 = reg;
  def.size = size;
  il_translate_table[131](&def);
  IlNode value = leaf(130, reg, x);
  value.size = size;
  IlNode *store_ops[1] = {&value};
  IlNode store = with(12, store_ops, 1, g);
  store.size = size;
  il_translate_table[12](&store);
  sel_loop_registers_end_block();
  ra_assign_block();
  std::string out;
  for (MachInsn *m = list_head; m != nullptr; m = m->next)
    if (!insn_is_pseudo(m->op))
      out += lst_instruction_text(m) + "\n";
  mi_list_free();
  return out;
}

TEST(LoopRegisterBlocks, NarrowVariablesAreDefinedAndStoredThroughTheirRegister) {
  const struct {
    uint8_t reg;
    int32_t size;
    const char *defined;
    const char *stored;
  } rows[] = {
      {HW_EBX, 1, "mov\tebx,", ",bl"},
      {HW_ECX, 1, "mov\tecx,", ",cl"},
      {HW_ESI, 2, "mov\tesi,", ",si"},
  };
  for (const auto &r : rows) {
    std::string got = narrow_block(r.reg, r.size);
    SCOPED_TRACE(got);
    EXPECT_NE(got.find(r.defined), std::string::npos);
    EXPECT_NE(got.find(r.stored), std::string::npos);
  }
}

} // namespace
