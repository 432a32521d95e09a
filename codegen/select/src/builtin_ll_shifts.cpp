// 64-bit shifts of a word pair: operand 1 the count, 2 the low word, 3 the
// high word. Constant counts shift the words across with shld/shrd or move
// one word into the other; a variable count tests for 32 and more at run
// time. Without the wrapping option a count of 64 or more shifts every bit
// out (all sign bits for the arithmetic shift).
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

namespace {


enum class Kind { kLeft, kArith, kLogical };

IlNode *high_half(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

struct Shift {
  IlNode *call;
  Kind kind;
  IlNode *count, *low, *high; // operands
  IlNode *high_node;          // the high-word node, null when unused
};


// `op r, c` in its by-1 form for 1; nothing for 0.
void shift_by(int16_t op, PseudoReg *r, int32_t c) {
  if (c == 1)
    mi_append_vreg(static_cast<int16_t>(op + 1), r);
  else if (c != 0)
    mi_append_vreg_const(op, c, nullptr, r);
}

void *finish(const Shift &s, PseudoReg *low, PseudoReg *high) {
  for (IlNode *o : {s.count, s.low, s.high})
    sel_consume(o);
  if (s.high_node != nullptr)
    s.high_node->result = high;
  s.call->result = low;
  return low;
}

PseudoReg *cleared() {
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_XOR, r, r);
  return r;
}

void *constant_count(const Shift &s, uint32_t c) {
  bool wide = s.high_node != nullptr;
  if (backend_options.shift_count_wraps)
    c &= 63;
  if (c >= 64 && s.kind != Kind::kArith) {
    // Every bit shifted out.
    PseudoReg *h = wide ? cleared() : nullptr;
    return finish(s, cleared(), h);
  }
  switch (s.kind) {
  case Kind::kArith:
    if (c >= 64) {
      PseudoReg *h = sel_fetch_operand(s.high);
      mi_append_vreg_const(I_SAR, 31, nullptr, h);
      PseudoReg *l = h;
      if (wide) {
        l = vreg_new(0);
        mi_append_vreg_vreg(I_MOV, l, h);
      }
      return finish(s, l, h);
    }
    if (c >= 32) {
      PseudoReg *h = sel_fetch_operand(s.high);
      PseudoReg *l = vreg_new(0);
      mi_append_vreg_vreg(I_MOV, l, h);
      if (wide)
        mi_append_vreg_const(I_SAR, 31, nullptr, h);
      shift_by(I_SAR, l, static_cast<int32_t>(c - 32));
      return finish(s, l, h);
    }
    break;
  case Kind::kLogical:
    if (c >= 32) {
      PseudoReg *h = wide ? cleared() : nullptr;
      PseudoReg *l = sel_fetch_operand(s.high);
      shift_by(I_SHR, l, static_cast<int32_t>(c - 32));
      return finish(s, l, h);
    }
    break;
  case Kind::kLeft:
    if (c >= 32) {
      PseudoReg *l = cleared();
      PseudoReg *h = nullptr;
      if (wide) {
        h = sel_fetch_operand(s.low);
        shift_by(I_SHL, h, static_cast<int32_t>(c - 32));
      }
      return finish(s, l, h);
    }
    break;
  }
  int32_t k = static_cast<int32_t>(c);
  if (s.kind == Kind::kLeft) {
    PseudoReg *h = nullptr;
    PseudoReg *l = sel_fetch_operand(s.low);
    if (wide) {
      h = sel_fetch_operand(s.high);
      if (k != 0)
        bi_double_shift(kShld, h, l, k, nullptr);
    }
    if (k > 3)
      mi_append_vreg_const(I_SHL, k, nullptr, l);
    else if (k != 0)
      mi_append_reg_mem(I_LEA, l, 0, K_SCALED_DISP, nullptr, 0, nullptr, l,
                        static_cast<uint8_t>(1 << k));
    return finish(s, l, h);
  }
  PseudoReg *l = sel_fetch_operand(s.low);
  if (k == 0 && !wide)
    return finish(s, l, nullptr);
  PseudoReg *h = wide ? sel_fetch_operand(s.high) : sel_register(s.high);
  if (k != 0)
    bi_double_shift(kShrd, l, h, k, nullptr);
  if (wide)
    shift_by(s.kind == Kind::kArith ? I_SAR : I_SHR, h, k);
  return finish(s, l, h);
}

// The count is tested against 31 at run time; the values live in the same
// registers on both paths, and a byte mask for counts above 63 is set up
// before the paths part.
void *variable_count(const Shift &s) {
  bool wide = s.high_node != nullptr;
  bool wraps = backend_options.shift_count_wraps;
  PseudoReg *c = sel_register(s.count);
  PseudoReg *l = sel_fetch_operand(s.low);
  PseudoReg *h = sel_fetch_operand(s.high);
  PseudoReg *ecx = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, ecx, c);
  PseudoReg *f = nullptr;
  if (!wraps) {
    f = vreg_new(0);
    f->flags |= VREG_BYTE_ONLY;
    mi_append_vreg_vreg(I_XOR, f, f);
  }
  if (wraps)
    mi_append_vreg_const(I_AND, 63, nullptr, ecx);
  IlSymbol *above = sym_new_block_label();
  IlSymbol *joined = sym_new_block_label();
  mi_append_vreg_const(I_CMP, 31, nullptr, ecx);
  mi_append_mem(I_JG, K_LABEL, above, 0, nullptr);
  // Counts 0..31.
  switch (s.kind) {
  case Kind::kArith:
  case Kind::kLogical:
    bi_double_shift(kShrdCl, l, h, 0, ecx);
    if (wide) {
      MachInsn *m = mi_append_vreg(s.kind == Kind::kArith ? I_SAR_CL : I_SHR_CL, h);
      m->flags_d |= MD_CL_THIRD;
      mi_set_extra_vreg(m, ecx, 1);
    }
    break;
  case Kind::kLeft: {
    bi_double_shift(kShldCl, h, l, 0, ecx);
    MachInsn *m = mi_append_vreg(I_SHL_CL, l);
    m->flags_d |= MD_CL_THIRD;
    mi_set_extra_vreg(m, ecx, 1);
    break;
  }
  }
  mi_append_mem(I_JMP, K_LABEL, joined, 0, nullptr);
  mi_append(I_LAB)->ref1 = above;
  // Counts 32 and more: one word moves into the other and shifts by the
  // rest; the mask f (0 or all ones) settles counts above 63.
  auto mask = [&](int16_t setcc) {
    mi_append_vreg_const(I_CMP, 31, nullptr, ecx);
    mi_append_vreg(setcc, f)->size = 1;
    mi_append_vreg(I_DEC, f);
  };
  auto by_cl = [&](int16_t op, PseudoReg *r) {
    MachInsn *m = mi_append_vreg(op, r);
    m->flags_d |= MD_CL_THIRD;
    mi_set_extra_vreg(m, ecx, 1);
  };
  switch (s.kind) {
  case Kind::kArith:
    mi_append_vreg_vreg(I_MOV, l, h);
    mi_append_vreg_const(I_SUB, 32, nullptr, ecx);
    if (wide)
      mi_append_vreg_const(I_SAR, 31, nullptr, h);
    if (!wraps) {
      mask(I_SETLE);
      mi_append_vreg_vreg(I_OR, ecx, f);
    }
    by_cl(I_SAR_CL, l);
    break;
  case Kind::kLogical:
    mi_append_vreg_vreg(I_MOV, l, h);
    mi_append_vreg_const(I_SUB, 32, nullptr, ecx);
    if (wide)
      mi_append_vreg_vreg(I_XOR, h, h);
    if (!wraps) {
      mask(I_SETG);
      mi_append_vreg_vreg(I_AND, l, f);
    }
    by_cl(I_SHR_CL, l);
    break;
  case Kind::kLeft:
    mi_append_vreg_vreg(I_MOV, h, l);
    mi_append_vreg_vreg(I_XOR, l, l);
    if (wide) {
      mi_append_vreg_const(I_SUB, 32, nullptr, ecx);
      if (!wraps) {
        mask(I_SETG);
        mi_append_vreg_vreg(I_AND, h, f);
      }
      by_cl(I_SHL_CL, h);
    }
    break;
  }
  mi_append(I_LAB)->ref1 = joined;
  // The results leave the registers that both paths wrote.
  PseudoReg *low = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, low, l);
  PseudoReg *high = nullptr;
  if (wide) {
    high = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, high, h);
  }
  return finish(s, low, high);
}

void *shift(IlNode *call, Kind kind) {
  if (call->operand_count != 3)
    msg_cannot_generate();
  Shift s{call, kind, call->operands[0], call->operands[1], call->operands[2], high_half(call)};
  if (s.count->result == nullptr && s.count->opcode == 27)
    return constant_count(s, static_cast<uint32_t>(s.count->value1));
  return variable_count(s);
}

} // namespace

// `op dst, src, c` (c an immediate, or cl with `ecx` given).
MachInsn *bi_double_shift(int16_t op, PseudoReg *dst, PseudoReg *src, int32_t c, PseudoReg *ecx) {
  MachInsn *m = mi_append_vreg(op, dst);
  m->kind1 = K_REG;
  m->ref1 = src;
  ++src->uses;
  ++src->uses_left;
  m->size = 4;
  if (ecx != nullptr) {
    m->flags_d |= MD_CL_THIRD;
    mi_set_extra_vreg(m, ecx, 1);
  } else {
    m->imm2 = c;
  }
  return m;
}

void *expand_llsla(IlNode *call) { return shift(call, Kind::kLeft); }
void *expand_llsra(IlNode *call) { return shift(call, Kind::kArith); }
void *expand_llsrl(IlNode *call) { return shift(call, Kind::kLogical); }
