// Registers the optimizer keeps for variables across the blocks of a loop
// (IL codes 130, 131 and 132 outside the entry block).
#pragma once

struct IlNode;
struct PseudoReg;

// IL code 131: the value of operand 1 into the register named by the first
// value word, which then holds it to the end of the block.
void *sel_register_definition(IlNode *s);
// A register load of the held register named by `n`; outside the entry
// block a register not held yet arrives at the block's start. Null in the
// entry block for a register the block does not hold.
PseudoReg *sel_loop_register_load(IlNode *n, bool entry_block);
// A binding list outside the entry block: each general register it names
// arrives at the block's start; with a non-zero flag it is held to the end.
void sel_loop_register_binding(IlNode *list);
// The value of the x87 place a floating register load (IL code 130) names,
// for an operation that reads it without changing it; null when no place
// of a loop is held by that code.
PseudoReg *sel_loop_float_place(IlNode *n);
// True for a held register (a value its readers must not change in place).
bool sel_is_loop_register(const PseudoReg *r);
// At the end of the block's translation: the registers held to the end are
// read before each jump and at the end, so that they reach the next blocks
// in their registers.
void sel_loop_registers_end_block();
