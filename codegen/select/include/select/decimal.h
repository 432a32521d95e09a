// Decimal arithmetic: programs of decimal instructions run by an interpreter,
// emitted inline as data words after a call that is jumped over.
#pragma once

#include <cstdint>

struct IlNode;
struct IlSymbol;
struct OperandDesc;
struct PseudoReg;

struct DecOperand {
  IlSymbol *sym;
  PseudoReg *base;
  int32_t disp;
  int32_t ix_disp;
  IlSymbol *ix_sym;
  PseudoReg *ix_base;
  int32_t check;
  int32_t bound;
  int32_t bound_kind;
  uint32_t ix_desc;
  uint32_t desc; // bits 14-17 format, 18-23 digits, 24-30 scale, 31 not static
  uint8_t kind;  // 0 static, 1 address in a frame temporary, 2 frame item
  uint8_t kind2;
};

struct DecInsn {
  DecOperand result;
  DecOperand src1;
  DecOperand src2;
  IlNode *pending_node;
  uint8_t code; // 0: only an operand, in src1
  uint8_t round;
  uint8_t ind[3];
  uint8_t context;
  uint8_t aux;
};

enum : uint8_t {
  DEC_RETURN = 0x00,
  DEC_RET_INDICATORS = 0x21,
  DEC_SET_INDICATORS = 0x31,
  DEC_CAUSE_EXCEPTION = 0x41,
  DEC_INCREMENT11 = 0x46,
  DEC_DECREMENT11 = 0x47,
  DEC_NEGATE11 = 0x49,
  DEC_REMAINDER1 = 0x4A,
  DEC_ABS11 = 0x4B,
  DEC_MODA1 = 0x4D,
  DEC_ADD121 = 0x81,
  DEC_SUBTRACT121 = 0x82,
  DEC_MULTIPLY121 = 0x83,
  DEC_DIVIDE121 = 0x84,
  DEC_SUBTRACT21 = 0x85,
  DEC_INCREMENT21 = 0x86,
  DEC_DECREMENT21 = 0x87,
  DEC_MOVE21 = 0x88,
  DEC_NEGATE21 = 0x89,
  DEC_ABS21 = 0x8B,
  DEC_ADD321 = 0xC1,
  DEC_SUBTRACT321 = 0xC2,
  DEC_MULTIPLY321 = 0xC3,
  DEC_DIVIDE321 = 0xC4,
};

// The interpreter's name of an operation code (null when it has none).
const char *dec_op_name(uint8_t code);
// The descriptor format code of an IL data type (-1 when it has none).
int dec_format_code(uint8_t data_type);
// True for the decimal and character-coded number types.
bool dec_is_decimal_type(uint8_t data_type);
// Descriptor word of `format`, `digits` and `scale`.
uint32_t dec_desc(int format, int32_t digits, int32_t scale, bool not_static);

// Simplifies, opens a program when none is open, encodes and appends `insn`.
void dec_emit(const DecInsn &insn);
// Closes the open program with `code` (0, or 0x21 for the state indicators).
void dec_flush_pending(uint8_t code);
// Stores of decimal values into a variable (opcode 12) and at an address
// (opcode 26).
void *dec_assign_to_symbol(IlNode *node);
void *dec_assign(IlNode *node);
// IL opcode 83: a decimal value moved onto itself, then the indicators set
// from it into the item at operand 1.
void *dec_move_set(IlNode *node);
// True for a relation of decimal values.
bool dec_is_relation(const IlNode *node);
// The comparison of a relation's decimal operands in a program of its own;
// answers the register that receives the interpreter's eax: negative, zero
// or positive as the left operand is below, equal to or above the right one.
PseudoReg *dec_compare(IlNode *node);
// After the last program's call sequence: cmp of its result with 0, `jcc`.
void dec_test_after_program(int16_t jcc, IlSymbol *label);
// A decimal relation as a value 0 or 1, set by `setcc` after the compare.
PseudoReg *dec_relation_value(IlNode *node, int16_t setcc);
// A conversion (opcode 65) of a decimal value to a binary integer, or the
// 64-bit conversion call (opcode 39) of one: its high word goes to the call's
// high-word node.
PseudoReg *dec_convert_to_integer(IlNode *node);
// A conversion of a decimal value to a floating value of 4 or 8 bytes.
PseudoReg *dec_convert_to_float(IlNode *node);
// A decimal value evaluated into a new frame temporary of its type and digit
// count (an aggregate argument): the temporary's memory.
OperandDesc dec_eval_to_temp(IlNode *node);
// A decimal value evaluated for its effects only.
void dec_evaluate_for_effect(IlNode *value);
// A directive statement: closes the open program; under overflow checking
// later programs end with "eCauseException".
void dec_directive();
// Clears the per-procedure state.
void dec_reset_procedure();

using DecHandler = void (*)(IlNode *node, DecInsn &insn);
extern DecHandler dec_translate_table[134];

extern bool dec_program_open;
extern bool dec_temps_used;
// Set by a directive under overflow checking, for the rest of the unit.
extern bool dec_cause_exception;
// Set while the decimal code appends its own instructions.
extern bool dec_appending;
