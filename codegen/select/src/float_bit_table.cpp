// A 4-byte integer converted to a 4-byte float through the run-time bit
// tables: the low bits the float cannot hold are cleared before the fild,
// so that the conversion never rounds up. The table is indexed by the
// value's top byte and gives a shift count (processors with byte 2 bit
// 0x01) or a mask for the low byte.
#include "float_eval.h"

#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/processor.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <string>

namespace {

constexpr int16_t kShld = 243;

IlSymbol *table(bool is_signed, bool shifts) {
  std::string name =
      std::string(is_signed ? "_signed" : "_unsigned") + (shifts ? "BitsShift" : "BitMask");
  if (backend_options.target == 2)
    name.insert(name.begin(), '_');
  return sym_create(name.data(), static_cast<uint16_t>(name.size()), 6, 256, 6);
}

} // namespace

bool float_bit_table_wanted(const IlNode *conversion, const IlNode *v) {
  return conversion->size == 4 && v->size == 4 && v->data_type != 11 &&
         backend_options.source_language == 1 && !backend_options.fp_extended_folding;
}

PseudoReg *float_from_int_by_bit_table(IlNode *v) {
  bool is_signed = v->data_type == 5;
  bool shifts = processor_info().bytes[2] & 0x01;
  PseudoReg *x = sel_fetch_operand(v);
  PseudoReg *t = vreg_new(0);
  IlSymbol *bits = table(is_signed, shifts);
  if (shifts) {
    mi_append_vreg_vreg(I_XOR, t, t);
    MachInsn *top = mi_append_vreg(kShld, t); // t = the top byte of x
    top->kind1 = K_REG;
    top->ref1 = x;
    ++x->uses;
    ++x->uses_left;
    top->imm2 = 8;
    top->size = 4;
    PseudoReg *ecx = vreg_bind(nullptr, HW_ECX);
    mi_append_reg_mem(I_MOVZX, ecx, 0, K_BASE_SYM, bits, 0, t)->size = 1;
    for (int16_t op : {I_SAR_CL, I_SHL_CL}) {
      MachInsn *m = mi_append_vreg(op, x);
      m->flags_d |= MD_CL_THIRD;
      mi_set_extra_vreg(m, ecx, 1);
    }
  } else {
    mi_append_vreg_vreg(I_MOV, t, x);
    mi_append_vreg_const(I_SHR, 24, nullptr, t);
    PseudoReg *mask = vreg_new(0);
    mi_append_reg_mem(I_MOVZX, mask, 0, K_BASE_SYM, bits, 0, t)->size = 1;
    mi_append_vreg_const(I_OR, ~0xFF, nullptr, mask);
    mi_append_vreg_vreg(I_AND, x, mask);
  }
  return float_from_word(x, is_signed);
}
