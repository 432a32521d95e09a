// "__LLCONVF": a 64-bit integer (operand 1 the low word, operand 2 the high
// word) converted to floating point, or a floating value (operand 1) to a
// 64-bit integer whose high word goes to the call's high-word node.
#include "builtin_call.h"
#include "float_eval.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <cstring>

namespace {

constexpr int16_t kFnclex = 96;

IlNode *high_half(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

// mov dword [m], word
void store_word(IlNode *word, const OperandDesc &m) {
  OperandDesc d = bi_operand_of(word);
  if (d.kind == K_IMM || d.kind == K_SYMADDR) {
    mi_append_const_mem(I_MOV, d.disp, d.sym, m.kind, m.sym, m.disp, m.base, m.index, m.scale)
        ->size = 4;
    return;
  }
  PseudoReg *r = d.base;
  if (d.kind != K_REG) {
    r = vreg_new(0);
    float_reg_mem(I_MOV, r, 0, d, 4);
  }
  float_reg_mem(I_MOV, r, 1, m, 4);
}

// Both words loaded from one 8-byte variable, neither translated yet.
bool one_variable(const IlNode *low, const IlNode *high) {
  return low->opcode == 30 && high->opcode == 30 && low->result == nullptr &&
         high->result == nullptr && low->symbol == high->symbol && high->value2 == low->value2 + 4;
}

// A signed pair loaded by one 8-byte fild.
PseudoReg *signed_to_floating(IlNode *low, IlNode *high) {
  PseudoReg *r = vreg_new(3);
  if (one_variable(low, high)) {
    float_reg_mem(I_FILD, r, 0, sel_symbol_memory(low->symbol, low->value2, 8), 8);
    return r;
  }
  if (low->height < high->height) {
    store_word(high, float_scratch(12, 4));
    store_word(low, float_scratch(8, 4));
  } else {
    store_word(low, float_scratch(8, 4));
    store_word(high, float_scratch(12, 4));
  }
  float_reg_mem(I_FILD, r, 0, float_scratch(8, 8), 8);
  return r;
}

// An unsigned pair through the run-time routine: low word in eax, high word
// in edx, the result in st(0).
PseudoReg *unsigned_to_floating(IlNode *low, IlNode *high) {
  IlSymbol *routine = sym_find_or_add_external("__u64toflt", 10, 11, 1, 10, 11);
  sel_flush_parm_cleanup();
  for (IlNode *w : {high, low})
    if (w->result == nullptr && w->opcode != 27 && w->opcode != 29 && w->opcode != 30)
      sel_register(w);
  PseudoReg *eax = bi_bound_value(low, HW_EAX);
  PseudoReg *edx = bi_bound_value(high, HW_EDX);
  MachInsn *m = mi_append_mem(I_CALL, K_LABEL, routine, 0, nullptr);
  PseudoReg *r = vreg_new(3);
  mi_set_extra_vreg(m, r, 7);
  mi_set_extra_vreg(m, eax, 3);
  mi_set_extra_vreg(m, edx, 4);
  return r;
}

// A floating value truncated to 64 bits. An unsigned one is brought below
// 2^63 first and rounded down, and the high word gets 2^63 back.
PseudoReg *to_integer(IlNode *call) {
  IlNode *f = call->operands[0];
  bool is_unsigned = call->data_type != 5;
  PseudoReg *x = float_own_register(f);
  OperandDesc saved = float_scratch(0, 2), mode = float_scratch(2, 2);
  float_mem_only(I_FSTCW, saved, 2);
  PseudoReg *w = vreg_new(0);
  float_reg_mem(I_MOVZX, w, 0, saved, 2);
  if (is_unsigned) {
    mi_append_vreg_const(I_OR, 0x043F, nullptr, w);
    mi_append_vreg_const(I_AND, 0xF7FF, nullptr, w);
  } else {
    mi_append_vreg_const(I_OR, 0x0C3F, nullptr, w);
  }
  float_reg_mem(I_MOV, w, 1, mode, 2);
  float_mem_only(I_FLDCW, mode, 2);
  if (is_unsigned) {
    // Under the rounding-down mode already: the difference is rounded down,
    // not to the nearest integer, when the value has a fraction.
    const char *name = backend_options.target == 2 ? "__f2to63" : "_f2to63";
    IlSymbol *bias = sym_create(name, static_cast<uint16_t>(std::strlen(name)), 11, 4, 6);
    float_reg_mem(I_FSUB, x, 0, sel_symbol_memory(bias, 0, 4), 4);
  }
  float_reg_mem(I_FISTP, x, 1, float_scratch(8, 8), 8);
  mi_append(kFnclex);
  float_mem_only(I_FLDCW, saved, 2);
  PseudoReg *low = vreg_new(0);
  float_reg_mem(I_MOV, low, 0, float_scratch(8, 4), 4);
  if (IlNode *high = high_half(call)) {
    PseudoReg *h = vreg_new(0);
    float_reg_mem(I_MOV, h, 0, float_scratch(12, 4), 4);
    if (is_unsigned)
      mi_append_vreg_const(I_ADD, static_cast<int32_t>(0x80000000u), nullptr, h);
    high->result = h;
  }
  return low;
}

} // namespace

void *expand_llconvf(IlNode *call) {
  PseudoReg *r;
  if (call->data_type == 11) {
    if (call->operand_count != 2)
      msg_cannot_generate();
    IlNode *low = call->operands[0], *high = call->operands[1];
    if (high->data_type == 5) {
      r = signed_to_floating(low, high);
      sel_consume(low);
      sel_consume(high);
    } else {
      r = unsigned_to_floating(low, high); // the words were consumed as they were bound
    }
  } else {
    if (call->operand_count != 1 || call->operands[0]->data_type != 11)
      msg_cannot_generate();
    r = to_integer(call); // the floating operand's use was dropped
  }
  call->result = r;
  return r;
}
