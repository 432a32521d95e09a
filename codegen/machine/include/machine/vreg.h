// Pseudo-registers: the registers instruction selection names before
// register assignment gives them hardware registers.
#pragma once

#include <cstdint>

struct MachInsn;

enum : uint8_t {
  VREG_BYTE_ONLY = 0x01, // must get a register with a byte form
  VREG_CALLEE_SAVED = 0x02,
  VREG_FIXED = 0x04, // a hardware register named directly (the frame base)
};

struct PseudoReg {
  uint32_t number;
  uint8_t cls;       // 0 dword, 1 word, 2 byte
  uint8_t bound_reg; // required hardware register (1..8), 0 when free to choose
  uint8_t pref_reg;  // register the value should occupy when free (1..8), 0 none
  uint8_t hw;        // assigned hardware register (32-bit code), 0 when none
  uint8_t flags;
  int32_t uses;      // references stored in instructions
  int32_t uses_left; // references not yet passed by Register Assign
  MachInsn *def;
  int32_t known_value; // valid when has_known_value
  bool has_known_value;
};

PseudoReg *vreg_new(uint8_t cls);
// The number of the last register made (numbers rise within a procedure).
uint32_t vreg_last_number();
// Asks that `reg` occupy `hw` (1..8) and answers the register to use from
// then on: `reg` itself when it has no other preference and fits `hw`,
// otherwise a new register bound to `hw` that receives a copy of `reg`
// (appended). A null `reg` gives a new class-0 register bound to `hw`.
PseudoReg *vreg_bind(PseudoReg *reg, uint8_t hw);
void vreg_note_def(PseudoReg *reg, MachInsn *insn);
void vreg_known_value(PseudoReg *reg, int32_t value);
// Releases every pseudo-register of the procedure.
void vreg_release_all();
