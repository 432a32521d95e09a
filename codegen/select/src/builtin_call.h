// Calls of built-ins: expanded in line or made calls of library routines.
#pragma once

#include "select/translate.h"

#include <cstdint>

struct IlNode;
struct MachInsn;

// `op r, d` of 4 bytes for a register, immediate or memory operand d.
MachInsn *bi_with_operand(int16_t op, PseudoReg *r, const OperandDesc &d);
// A value as a register, memory operand or immediate of 4 bytes.
OperandDesc bi_operand_of(IlNode *n);
// A new register bound to `hw` holding the value of `n`, whose use is
// dropped.
PseudoReg *bi_bound_value(IlNode *n, uint8_t hw);

// While a built-in's expansion runs at level 3 and the call's alias list
// names all the call reaches: an access the expansion makes names that
// storage, the list's read entries for a load (`entries` ALIAS_READ), its
// write entries for a store (ALIAS_WRITTEN), both for a string instruction,
// which gets a memory operand of its own for the list.
void bi_give_call_alias(MachInsn *m, uint32_t entries);

// For a call of a built-in: true with the call's translation in `result`
// when it was expanded; false when it is an ordinary call (its callee then
// is the library routine of the built-in's name).
bool sel_builtin_call(IlNode *call, void **result);
// The table entry of `n` when it is a call, not yet translated, of a
// built-in that will be expanded in line; null otherwise.
struct BuiltinDesc;
const BuiltinDesc *bi_in_line_builtin(const IlNode *n);

// Whether an address is known to be a multiple of 4: a symbol address with
// such an addend, plus a constant or an index that are multiples of 4.
bool bi_addr_aligned4(const IlNode *a);

// Expansions.
void *expand_memcpy(IlNode *call);
void *expand_memmove(IlNode *call);
// memmove of a run-time count in the direction the overlap needs (rep movsd
// and rep movsb, backwards under std when the destination lies above the
// source); the value is edi, the destination when `value_needed`.
void *bi_directed_move(IlNode *call, bool value_needed);
void *expand_memset(IlNode *call);
void *expand_cntlz4(IlNode *call);
void *expand_cnttz4(IlNode *call);
void *expand_rotl(IlNode *call);
void *expand_rotr(IlNode *call);
void *expand_reverse2(IlNode *call);
void *expand_reverse4(IlNode *call);
void *expand_div4(IlNode *call);
void *expand_mod4(IlNode *call);
void *expand_min4(IlNode *call);
void *expand_max4(IlNode *call);
void *expand_min8(IlNode *call);
void *expand_max8(IlNode *call);
void *expand_div8(IlNode *call);
void *expand_mod8(IlNode *call);
void *expand_reverse8(IlNode *call);
void *expand_cntlz8(IlNode *call);
void *expand_cnttz8(IlNode *call);
void *expand_llrotl(IlNode *call);
void *expand_llrotr(IlNode *call);
void *expand_clc(IlNode *call);
void *expand_xilconc(IlNode *call);
void *expand_xilaconc(IlNode *call);
IlNode *bi_clc_simplify(IlNode *call);
IlNode *bi_xilconc_simplify(IlNode *call);
IlNode *bi_min4_simplify(IlNode *call);
IlNode *bi_max4_simplify(IlNode *call);
IlNode *bi_fmin_simplify(IlNode *call);
IlNode *bi_fmax_simplify(IlNode *call);
IlNode *bi_reverse8_simplify(IlNode *call);
IlNode *bi_cntlz8_simplify(IlNode *call);
IlNode *bi_cnttz8_simplify(IlNode *call);
IlNode *bi_llrotl_simplify(IlNode *call);
IlNode *bi_llrotr_simplify(IlNode *call);
void *expand_fmin(IlNode *call);
void *expand_f2xm1(IlNode *call);
void *expand_fyl2x(IlNode *call);
void *expand_fyl2xp1(IlNode *call);
void *expand_fsincos(IlNode *call);
void *expand_fcossin(IlNode *call);
void *expand_status87(IlNode *call);
void *expand_clear87(IlNode *call);
void *expand_control87(IlNode *call);
void *expand_fmax(IlNode *call);
void *expand_fsqrt(IlNode *call);
void *expand_fsin(IlNode *call);
void *expand_fcos(IlNode *call);
void *expand_fptan(IlNode *call);
void *expand_fpatan(IlNode *call);
void *expand_fpatan2(IlNode *call);
void *expand_flog(IlNode *call);
void *expand_flog10(IlNode *call);
void *expand_fexp(IlNode *call);
void *expand_fasin(IlNode *call);
void *expand_facos(IlNode *call);
void *expand_lladd(IlNode *call);
void *expand_llsub(IlNode *call);
void *expand_llneg(IlNode *call);
void *expand_llcom(IlNode *call);
void *expand_llmpy(IlNode *call);
void *expand_llconv(IlNode *call);
void *expand_llinc(IlNode *call);
void *expand_llabs(IlNode *call);
void *expand_lldiv(IlNode *call);
void *expand_llmod(IlNode *call);
void *expand_llsla(IlNode *call);
void *expand_llsra(IlNode *call);
void *expand_llsrl(IlNode *call);
void *expand_llconvf(IlNode *call);

// shld and shrd, by an immediate and by cl.
constexpr int16_t kShld = 243, kShldCl = 244, kShrd = 248, kShrdCl = 249;

// `op dst, src, c`: c an immediate, or cl with `ecx` given.
MachInsn *bi_double_shift(int16_t op, PseudoReg *dst, PseudoReg *src, int32_t c, PseudoReg *ecx);
