// "__memset": stores of a replicated pattern for short known counts, rep
// stosd with the tail, and an alignment step before long fills. Operands
// stand last argument first: operand 1 (index 0) is the count, operand 2
// the fill byte, operand 3 the destination.
#include "builtin_call.h"
#include "builtin_strings.h"
#include "builtin_system.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/insn.h"
#include "select/processor.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <cstdint>

namespace {

constexpr int16_t kStosb = 255;
constexpr int16_t kStosw = 256;
constexpr int16_t kStosd = 257;
constexpr uint8_t kRep = 0x01;

bool is_constant(const IlNode *n) { return n->result == nullptr && n->opcode == 27; }

bool small_code() { return backend_options.unit_opt_08000000; }

// An index known to be a multiple of 4 (a product with such a constant or a
// left shift by at least 2, under at most one conversion).
bool count_multiple_of_4(const IlNode *n) {
  if (n->opcode == 1 || n->opcode == 2 || n->opcode == 65)
    n = n->operands[0];
  if (n->opcode == 16)
    return is_constant(n->operands[0]) && n->operands[0]->value1 % 4 == 0;
  if (n->opcode == 48 || n->opcode == 50)
    return is_constant(n->operands[0]) && n->operands[0]->value1 >= 2;
  return false;
}

void label(IlSymbol *l, bool aligned) {
  MachInsn *m = mi_append(I_LAB);
  m->ref1 = l;
  m->imm = aligned ? processor_info().bytes[4] : 0;
}

void jump(int16_t op, IlSymbol *l) { mi_append_mem(op, K_LABEL, l, 0, nullptr); }

// A string store: the count (null without a prefix), edi and the pattern in
// extra slots 1 to 3.
void stos(int16_t op, PseudoReg *ecx, PseudoReg *edi, PseudoReg *eax) {
  MachInsn *m = mi_append(op);
  if (ecx != nullptr) {
    m->prefix = kRep;
    mi_set_extra_vreg(m, ecx, 1);
  }
  mi_set_extra_vreg(m, edi, 2);
  mi_set_extra_vreg(m, eax, 3);
  bi_give_call_alias(m, ALIAS_WRITTEN);
}

// The fill byte in every byte of a new register (in the low two bytes
// only unless `four`); a constant fill gives its replicated value instead.
struct Pattern {
  PseudoReg *reg = nullptr;
  int32_t value = 0;
};

Pattern pattern(IlNode *c, bool four) {
  Pattern p;
  if (is_constant(c)) {
    uint32_t b = static_cast<uint32_t>(c->value1) & 0xFF;
    p.value = static_cast<int32_t>(four ? b * 0x01010101u : b * 0x0101u);
    sel_consume(c);
    return p;
  }
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, r, sel_register(c));
  sel_consume(c);
  mi_append_vreg_const(I_AND, 255, nullptr, r);
  PseudoReg *w = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, w, r);
  mi_append_vreg_const(I_SHL, 8, nullptr, w);
  mi_append_vreg_vreg(I_OR, r, w);
  if (four) {
    PseudoReg *w2 = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, w2, r);
    mi_append_vreg_const(I_SHL, 16, nullptr, w2);
    mi_append_vreg_vreg(I_OR, r, w2);
  }
  p.reg = r;
  return p;
}

// The bytes from edi to the next 8-byte boundary, taken off `count`, in a
// new register: the rep stosb that stores them gets a copy in ecx, so that
// nothing reads its count register before the string store changes it.
PseudoReg *up_to_8(PseudoReg *edi, PseudoReg *count) {
  PseudoReg *a = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, a, edi);
  mi_append_vreg(I_NEG, a);
  mi_append_vreg_const(I_AND, 7, nullptr, a);
  mi_append_vreg_vreg(I_SUB, count, a);
  return a;
}

// The pattern in a new register bound to eax.
PseudoReg *in_eax(const Pattern &p) {
  PseudoReg *eax = vreg_bind(nullptr, HW_EAX);
  if (p.reg != nullptr)
    mi_append_vreg_vreg(I_MOV, eax, p.reg);
  else
    mi_append_vreg_const(I_MOV, p.value, nullptr, eax);
  return eax;
}

// The destination operand's value in a new register bound to edi.
PseudoReg *destination_in_edi(IlNode *d) {
  PseudoReg *edi = vreg_bind(nullptr, HW_EDI);
  mi_append_vreg_vreg(I_MOV, edi, sel_register(d));
  sel_consume(d);
  return edi;
}

// Up to 12 doublewords and a tail: stores at offsets from the destination,
// which does not move.
PseudoReg *short_fill(IlNode *call, int32_t n) {
  IlNode *d = call->operands[2];
  PseudoReg *base = sel_register(d);
  sel_consume(d);
  if (n <= 0) {
    sel_consume(call->operands[1]);
    sel_consume(call->operands[0]);
    return base;
  }
  int32_t k = n / 4;
  int32_t t = n % 4;
  bool in_register = k > 1 || t == 3 || (k == 1 && t != 0);
  Pattern p = pattern(call->operands[1], k > 0 || t > 1);
  sel_consume(call->operands[0]);
  if (in_register && p.reg == nullptr) {
    p.reg = vreg_new(0);
    mi_append_vreg_const(I_MOV, p.value, nullptr, p.reg);
  }
  bi_store_pattern(n, base, p.reg, p.value);
  return base;
}

// rep stosd of n / 4 doublewords, then stosw and stosb for the tail; before
// a fill of 128 doublewords or more a destination not on an 8-byte boundary
// is brought there, by one stosd when it is known to be a multiple of 4, by
// rep stosb otherwise.
PseudoReg *constant_fill(IlNode *call, int32_t n, bool value_needed) {
  IlNode *d = call->operands[2];
  bool aligned4 = bi_addr_aligned4(d);
  Pattern p = pattern(call->operands[1], true);
  sel_consume(call->operands[0]);
  PseudoReg *eax = in_eax(p);
  PseudoReg *edi = destination_in_edi(d);
  int32_t k = n / 4;
  int32_t t = n % 4;
  int kind = k < 128 || small_code() ? 3 : aligned4 ? 2 : 0;
  PseudoReg *c = vreg_bind(nullptr, HW_ECX);
  IlSymbol *end = nullptr;
  if (kind == 2) {
    mi_append_vreg_const(I_MOV, k, nullptr, c);
    IlSymbol *on = sym_new_block_label();
    mi_append_vreg_const(I_TEST, 7, nullptr, edi);
    jump(I_JE, on);
    mi_append_vreg(I_DEC, c);
    stos(kStosd, nullptr, edi, eax);
    label(on, false);
    mi_append_slots(I_REGASGP, {c, edi, eax});
  } else if (kind == 0) {
    IlSymbol *on = sym_new_block_label();
    end = sym_new_block_label();
    mi_append_vreg_const(I_TEST, 7, nullptr, edi);
    jump(I_JE, on);
    PseudoReg *rest = vreg_bind(nullptr, HW_EDX);
    mi_append_vreg_const(I_MOV, n, nullptr, rest);
    mi_append_vreg_vreg(I_MOV, c, up_to_8(edi, rest));
    stos(kStosb, c, edi, eax);
    PseudoReg *c2 = vreg_bind(nullptr, HW_ECX);
    mi_append_vreg_vreg(I_MOV, c2, rest);
    mi_append_vreg_const(I_SHR, 2, nullptr, c2);
    stos(kStosd, c2, edi, eax);
    PseudoReg *c3 = vreg_bind(nullptr, HW_ECX);
    mi_append_vreg_vreg(I_MOV, c3, rest);
    mi_append_vreg_const(I_AND, 3, nullptr, c3);
    stos(kStosb, c3, edi, eax);
    jump(I_JMP, end);
    label(on, true);
    c = vreg_bind(nullptr, HW_ECX);
    mi_append_vreg_const(I_MOV, k, nullptr, c);
  } else {
    mi_append_vreg_const(I_MOV, k, nullptr, c);
  }
  stos(kStosd, c, edi, eax);
  if (t > 1)
    stos(kStosw, nullptr, edi, eax);
  if (t % 2 == 1)
    stos(kStosb, nullptr, edi, eax);
  if (end != nullptr)
    label(end, false);
  if (kind != 2)
    mi_append_slots(I_REGASGP, {edi, eax});
  if (value_needed)
    mi_append_vreg_const(I_SUB, n, nullptr, edi);
  return edi;
}

// A count known at run time: fills of 512 bytes or more are first brought
// to an 8-byte boundary; then rep stosd and rep stosb of the rest (not
// when the count is known to be a multiple of 4 and the destination too).
// The value is a copy of the destination's start.
PseudoReg *variable_fill(IlNode *call, bool value_needed) {
  IlNode *n = call->operands[0];
  IlNode *d = call->operands[2];
  bool aligned4 = bi_addr_aligned4(d);
  bool multiple = count_multiple_of_4(n);
  // The count stays in edx: the alignment step takes ecx, and a count moved
  // out of it on one path only would be looked for in the wrong register.
  PseudoReg *count = vreg_bind(nullptr, HW_EDX);
  mi_append_vreg_vreg(I_MOV, count, sel_register(n));
  sel_consume(n);
  Pattern p = pattern(call->operands[1], true);
  PseudoReg *eax = in_eax(p);
  PseudoReg *edi = destination_in_edi(d);
  // The alignment step takes its bytes off the count, so edi less the count
  // would not be the start: the start is kept, in a register of its own (as
  // the count in edx) that the step's path does not move it out of.
  PseudoReg *start = nullptr;
  if (value_needed) {
    start = vreg_bind(nullptr, HW_EBX);
    mi_append_vreg_vreg(I_MOV, start, edi);
  }
  IlSymbol *on = sym_new_block_label();
  mi_append_vreg_const(I_CMP, 512, nullptr, count);
  jump(I_JB, on);
  mi_append_vreg_const(I_TEST, 7, nullptr, edi);
  jump(I_JE, on);
  if (aligned4) {
    mi_append_vreg_const(I_SUB, 4, nullptr, count);
    stos(kStosd, nullptr, edi, eax);
    label(on, false);
    mi_append_slots(I_REGASGP, {count, edi, eax, start});
  } else {
    PseudoReg *c = vreg_bind(nullptr, HW_ECX);
    mi_append_vreg_vreg(I_MOV, c, up_to_8(edi, count));
    stos(kStosb, c, edi, eax);
    label(on, false);
    mi_append_slots(I_REGASGP, {count, edi, eax, start});
  }
  PseudoReg *c = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, c, count);
  mi_append_vreg_const(I_SHR, 2, nullptr, c);
  stos(kStosd, c, edi, eax);
  if (!aligned4 || !multiple) {
    PseudoReg *r = vreg_bind(nullptr, HW_ECX);
    mi_append_vreg_vreg(I_MOV, r, count);
    mi_append_vreg_const(I_AND, 3, nullptr, r);
    stos(kStosb, r, edi, eax);
  }
  return start != nullptr ? start : edi;
}

} // namespace

void *expand_memset(IlNode *call) {
  if (call->operand_count != 3)
    msg_cannot_generate();
  // The taller trees first, then the others as they are needed.
  for (int i = 2; i >= 0; --i) {
    IlNode *a = call->operands[i];
    if (a->result == nullptr && a->height > 1)
      sel_register(a);
  }
  bool value_needed = !(call->use_count == 1 && sel_result_use(call) != RESULT_NEEDED);
  IlNode *count = call->operands[0];
  if (is_constant(count) && count->value1 / 4 < 13)
    return short_fill(call, count->value1);
  if (is_constant(count))
    return constant_fill(call, count->value1, value_needed);
  return variable_fill(call, value_needed);
}
