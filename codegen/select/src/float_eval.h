// Floating-point evaluation on the x87 unit: values of data type 11 live in
// class-3 pseudo-registers until the stack pass gives them their places.
#pragma once

#include "select/translate.h"

#include <cstdint>

struct IlNode;
struct IlSymbol;
struct MachInsn;

// The handler of a data type 11 node (loads, arithmetic, negation, absolute
// value, conversions to floating point).
void *sel_float(IlNode *n);
// Stores floating value `v` into memory of `size` bytes.
void float_store(IlNode *v, const OperandDesc &target, int32_t size);
// Stores a floating argument below the stack pointer `esp` (a fixed
// register): the bytes it takes, a multiple of 4.
int32_t float_argument(IlNode *arg, PseudoReg *esp);
// A floating value rounded to its declared precision, as compares and
// results want it.
PseudoReg *float_result(IlNode *v);
// The value of `n` in a class-3 register the caller may change; the use of
// `n` is dropped.
PseudoReg *float_own_register(IlNode *n);
// A new class-3 register loaded by a constant load (fld1, fldln2 ...).
PseudoReg *float_constant(int16_t op);
// A copy of class-3 register `r`.
PseudoReg *float_copy(PseudoReg *r);
// A conversion between a floating value and an integer.
void *float_convert(IlNode *n);
// IL 53: a floating value rounded to the nearest integer.
void *float_round_to_int(IlNode *n);
// True when a relation compares floating values.
bool float_relation(const IlNode *rel);
// A branch on a floating relation: taken when the relation holds (or not).
void float_compare_branch(IlNode *rel, bool when_true, IlSymbol *label);
// A floating relation as the value 0 or 1.
void *float_compare_value(IlNode *rel);
// The procedure's 16-byte scratch temporary at `disp`: control words at 0
// and 2, values from 8.
OperandDesc float_scratch(int32_t disp, int32_t size);
// `op r, [m]` (dest 0) or `op [m], r` (dest 1) with the operand size.
MachInsn *float_reg_mem(int16_t op, PseudoReg *r, uint8_t dest, const OperandDesc &m, int32_t size);
// `op [m]` with the operand size.
MachInsn *float_mem_only(int16_t op, const OperandDesc &m, int32_t size);
// The 32-bit register `x` loaded into a new class-3 register through the
// scratch temporary: as a signed dword, or as a qword with a zero high word.
PseudoReg *float_from_word(PseudoReg *x, bool is_signed);
// True when integer `v` converted to floating by `conversion` goes through
// the bit tables.
bool float_bit_table_wanted(const IlNode *conversion, const IlNode *v);
// The integer `v` converted to floating through the bit tables.
PseudoReg *float_from_int_by_bit_table(IlNode *v);
