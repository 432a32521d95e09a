// Loop register assignment: scalar variables of a loop kept in general
// registers for the whole loop.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlSymbol;
struct OptLoop;

// What a block of a loop, its preheader or one of its exits holds in
// registers once the loop's variables are assigned (register numbers 1..6 as
// the IL register codes: eax, ebx, ecx, edx, edi, esi).
struct LoopRegisterSlot {
  IlSymbol *symbol = nullptr;
  int32_t offset = 0;
  uint8_t register_code = 0;
};
// The general registers a block holds; x87 places leave the table empty.
struct LoopBlockRegisters {
  LoopRegisterSlot slots[6];
  uint8_t count = 0;
  uint16_t mask = 0; // bit r-1 for register r
};

// Keeps the loop's most used integer scalars (and locations reached through
// an unchanging pointer, each held for a temporary) in registers: a register
// definition (IL code 131) loading each one at the end of the preheader, its
// accesses in the loop rewritten to register loads and definitions (IL
// codes 130, 131), a binding list (IL code 132) at the start of every block
// of the loop and of every exit that stores the value back. An innermost
// loop keeps floating variables the same way in x87 places (codes 29 and
// up), as many as its calls keep x87 registers; every exit names them, and
// code behind the closing branch gets a list with flag 0 that gives them up.
void pass_loop_reg_assign(OptLoop *loop, IlBlock *first);

// The registers recorded for `block` by the loops of the procedure processed
// so far; null when none.
const LoopBlockRegisters *loop_block_registers(const IlBlock *block);

// Plugs the phase into the optimizer driver.
void loop_reg_assign_install();
