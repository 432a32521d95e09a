// The tree-translation contract: il_translate_table and operand descriptors.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;
struct ListCell;
struct MachInsn;
struct PseudoReg;

// The overflow attachment of a checked node that asks for the processor's
// overflow interrupt instead of a label or routine.
inline void *const IL_OVERFLOW_INTERRUPT = reinterpret_cast<void *>(intptr_t{-1});

using TranslateHandler = void *(*)(IlNode *node);
extern TranslateHandler il_translate_table[133];

// How an operand can be used by an instruction: an immediate, a memory
// operand or a register (kinds of select/insn.h).
struct OperandDesc {
  uint8_t kind;
  uint8_t scale;
  uint8_t size;
  IlSymbol *sym;
  int32_t disp;
  PseudoReg *base;
  PseudoReg *index;
  // The storage the access may reach (the IL node's alias list, level 3);
  // each instruction made from the descriptor gets a copy.
  const ListCell *alias = nullptr;
};

// Describes a value without forcing it into a register.
OperandDesc sel_operand(IlNode *node);
// A register holding the node's value (the node's translation).
PseudoReg *sel_register(IlNode *node);
// A register holding the value that the caller may overwrite. A value used
// again is copied; when its register was made just now and is bound as the
// node wants (`pref_reg`), the copy becomes the node's translation and the
// caller gets the first register.
PseudoReg *sel_fetch_operand(IlNode *node);
// As sel_fetch_operand, but a value used again always leaves the copy to the
// caller.
PseudoReg *sel_fetch_copy(IlNode *node);
// A new 32-bit register holding the 1- or 2-byte value, extended with its sign
// for type 5.
PseudoReg *sel_widened(IlNode *node);
// Register class of a value of `size` bytes: 0 dword, 1 word, 2 byte.
uint8_t sel_class_of_size(int32_t size);
// A change of register class (regrsz) that register assignment carries out:
// `reg`'s value, of class `from`, sign-extended for type 5, zero-extended for
// type 6, reinterpreted for any other type.
// Into a new register of class `cls`:
PseudoReg *sel_resize_new(uint8_t from, uint8_t cls, uint8_t type, PseudoReg *reg);
// In `reg` itself, which has class `cls` afterwards (needing a byte form for
// class 2):
void sel_resize_in_place(uint8_t from, uint8_t cls, uint8_t type, PseudoReg *reg);
// Drops one use of a translated operand.
void sel_consume(IlNode *node);
// The memory operand of a variable plus `disp`.
OperandDesc sel_symbol_memory(IlSymbol *symbol, int32_t disp, int32_t size);
// The memory operand of `m` (when it has one and no list yet) gets a copy of
// the descriptor's alias list.
void sel_give_alias(MachInsn *m, const OperandDesc &d);
// The alias list of a memory access node, or null.
const ListCell *sel_node_alias(const IlNode *n);
// The memory operand at the address that `addr` computes, plus `disp`.
OperandDesc sel_address_memory(IlNode *addr, int32_t disp, int32_t size);

// The frame base (ebp) as a fixed register.
PseudoReg *cg_frame_base();
// The fixed pseudo-register of esp.
PseudoReg *cg_stack_pointer();
// Per-procedure state of selection.
void sel_reset_procedure();
// Label alignment of the current processor.
uint8_t sel_label_alignment();
// The last real instruction is an unconditional transfer.
bool sel_after_transfer();
// Procedure whose code is being selected.
extern IlSymbol *sel_current_proc;
// The procedure moves esp at run time: its epilogue restores esp from ebp.
extern bool sel_stack_allocated;
// True for the data types a procedure returns through the hidden address
// its caller passes.
bool sel_result_in_memory(uint8_t data_type);
// Forgets the frame bases of enclosing procedures loaded in the block.
void sel_reset_frame_caches();
// Ends the calls whose argument clean-ups were held back.
void sel_flush_parm_cleanup();
// True when a call of the routine hands its result back through a hidden
// address argument; `size` (may be null) gets the result's size.
bool sel_returns_in_memory(const IlSymbol *routine, int32_t *size);
