// 8-byte alignment at calls in a procedure that passes a double: each
// argument area starts at the depth its call wants, the cleanup takes the
// padding back, and the entry's allocation takes the parity most calls want.
#include "procedure_lines.h"

#include "il/il.h"
#include "machine/register_assign.h"
#include "objout/listing.h"
#include "select/insn.h"
#include "select/prologue.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A call of a __cdecl routine: 'd' a double global, 'i' an integer.
struct Call {
  const char *routine;
  const char *kinds; // first argument first
};

// The procedure's lines from the entry to the return, the argument-area
// adjustments included.
std::vector<std::string> procedure_with(const std::vector<Call> &calls, int32_t frame = 0) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *proc = cgtest::declare_procedure("p", 16);
  proc->proc()->frame_size = frame;
  IlNode entry{};
  entry.symbol = proc;
  IlNode ret{};
  il_translate_table[40](&entry);
  IlSymbol *x = declare_symbol("x", 4, 11);
  x->size = 8;
  std::vector<std::vector<IlNode>> keep;
  for (const Call &c : calls) {
    IlSymbol *callee = declare_routine(c.routine, 16);
    std::string kinds = c.kinds;
    std::vector<IlNode> nodes(kinds.size());
    std::vector<IlNode *> operands;
    for (size_t i = 0; i < kinds.size(); ++i) {
      char k = kinds[kinds.size() - 1 - i]; // operand 1 is the last argument
      IlNode &n = nodes[i];
      n = IlNode{};
      n.use_count = 1;
      if (k == 'd') {
        n.opcode = 30;
        n.symbol = x;
        n.size = 8;
        n.data_type = 11;
      } else {
        n.opcode = 27;
        n.value1 = static_cast<int32_t>(i + 1);
        n.size = 4;
        n.data_type = 5;
      }
      operands.push_back(&n);
    }
    translate_call(callee, operands.data(), static_cast<int>(operands.size()));
    sel_flush_parm_cleanup();
    keep.push_back(std::move(nodes));
  }
  il_translate_table[31](&ret);
  il_translate_table[35](&entry);
  ra_assign_block();
  cg_build_prologue_epilogue(proc);
  std::vector<std::string> lines;
  for (MachInsn *m = list_head; m != nullptr; m = m->next) {
    if ((m->op == I_PARMALIGN || m->op == I_PARMCLEANUP) && m->imm != 0)
      lines.push_back(std::string(m->op == I_PARMALIGN ? "sub" : "add") + "\tesp," +
                      lst_format_hex(static_cast<uint32_t>(m->imm)));
    else if (!insn_is_pseudo(m->op) && m->op != I_FLD && m->op != I_FSTP)
      lines.push_back(lst_instruction_text(m));
  }
  mi_list_free();
  return lines;
}

TEST(CallAlignment, TwelveByteCallPaddedBeforeAndCleanedUpAfter) {
  // g(double) finds the depth it wants; h(int, int, int) wants the other
  // parity: sub esp, 4 before its pushes, add esp, 16 after it.
  EXPECT_EQ(procedure_with({{"g", "d"}, {"h", "iii"}}),
            (std::vector<std::string>{"push\tebp", "mov\tebp,esp", "sub\tesp,08h",
                                      "call\tg ; __cdecl", "add\tesp,08h", "sub\tesp,04h",
                                      "push\t01h", "push\t02h", "push\t03h", "call\th ; __cdecl",
                                      "add\tesp,010h", "pop\tebp", "ret\t"}));
}

TEST(CallAlignment, EntryAllocationTakesTheParityMostCallsWant) {
  // Both calls want a depth of 0 modulo 8 where the entry leaves 4: the
  // frame grows by 4 once instead of padding each call.
  EXPECT_EQ(procedure_with({{"g", "di"}, {"h", "iii"}}),
            (std::vector<std::string>{"push\tebp", "mov\tebp,esp", "sub\tesp,04h", "push\t01h",
                                      "sub\tesp,08h", "call\tg ; __cdecl", "add\tesp,0ch",
                                      "push\t01h", "push\t02h", "push\t03h", "call\th ; __cdecl",
                                      "add\tesp,0ch", "leave\t", "ret\t"}));
}

TEST(CallAlignment, NoDoubleArgumentNoAlignment) {
  // Without a call that passes a double the procedure keeps no alignment.
  EXPECT_EQ(procedure_with({{"h", "iii"}, {"k", "i"}}),
            (std::vector<std::string>{"push\tebp", "mov\tebp,esp", "push\t01h", "push\t02h",
                                      "push\t03h", "call\th ; __cdecl", "add\tesp,0ch", "push\t01h",
                                      "call\tk ; __cdecl", "add\tesp,04h", "pop\tebp", "ret\t"}));
}

TEST(CallAlignment, DoubleAfterAnIntegerWithAFrame) {
  // A 12-byte frame leaves the depth at 16; g(int, double) wants 4 there
  // (its double lies 4 bytes above the area's bottom): the frame grows to 16
  // rather than padding the call.
  std::vector<std::string> lines = procedure_with({{"g", "id"}}, 12);
  EXPECT_EQ(lines, (std::vector<std::string>{"push\tebp", "mov\tebp,esp", "sub\tesp,010h",
                                             "sub\tesp,08h", "push\t02h", "call\tg ; __cdecl",
                                             "add\tesp,0ch", "leave\t", "ret\t"}));
}

} // namespace
