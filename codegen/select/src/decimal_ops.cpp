// Decimal arithmetic: trees of decimal values become programs of decimal
// instructions, emitted as data words after a call of the interpreter.
#include "select/decimal.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>

bool dec_program_open = false;
bool dec_temps_used = false;
bool dec_appending = false;
bool dec_cause_exception = false;
DecHandler dec_translate_table[134];

namespace {

[[noreturn]] void reject() { msg_cannot_generate(); }

IlSymbol *g_after_label = nullptr;
PseudoReg *g_result_reg = nullptr; // receives the interpreter's eax
MachInsn *g_open_point = nullptr;  // the add esp, 8 of the last program
IlNode *g_pending_rem = nullptr;   // a remainder whose division is emitted
std::deque<DecOperand> g_results;  // the translations of decimal values

// Appends with the open program left open.
struct Appending {
  bool saved = dec_appending;
  Appending() { dec_appending = true; }
  ~Appending() { dec_appending = saved; }
};

int16_t word1(const IlNode *n) { return static_cast<int16_t>(n->value1 & 0xFFFF); }
int16_t word2(const IlNode *n) { return static_cast<int16_t>(uint32_t(n->value1) >> 16); }
int16_t word3(const IlNode *n) { return static_cast<int16_t>(n->value2 & 0xFFFF); }

int32_t scale_of(uint32_t desc) {
  int32_t s = static_cast<int32_t>((desc >> 24) & 0x7F);
  return s & 0x40 ? s - 0x80 : s;
}

void set_scale(uint32_t &desc, int32_t scale) {
  desc = (desc & ~(0x7Fu << 24)) | ((static_cast<uint32_t>(scale) & 0x7F) << 24);
}

void set_digits_and_format(uint32_t &desc, int32_t digits, uint8_t data_type) {
  int format = dec_format_code(data_type);
  desc = (desc & ~((0x3Fu << 18) | (0xFu << 14))) | ((static_cast<uint32_t>(digits) & 0x3F) << 18) |
         (static_cast<uint32_t>(format < 0 ? 0 : format) << 14);
}

// Bit 31 and the frame mark by the operand's kind.
void mark_frame_use(DecOperand &op) {
  if (op.kind == 0) {
    op.desc &= ~0x80000000u;
    return;
  }
  op.desc |= 0x80000000u;
  dec_temps_used = true;
}

bool same(const DecOperand &a, const DecOperand &b) {
  return a.sym == b.sym && a.base == b.base && a.disp == b.disp && a.ix_disp == b.ix_disp &&
         a.ix_sym == b.ix_sym && a.ix_base == b.ix_base && a.check == b.check &&
         a.bound == b.bound && a.bound_kind == b.bound_kind && a.ix_desc == b.ix_desc &&
         a.desc == b.desc && a.kind == b.kind && a.kind2 == b.kind2;
}

bool long_form(const DecOperand &o) { return ((o.ix_desc >> 18) & 0x3F) != 0; }

void new_temp(uint8_t type, int32_t size, DecOperand &op) {
  int format = dec_format_code(type);
  if (format < 0)
    reject();
  IlSymbol *t = frame_services().sym_new_temporary(sel_current_proc, 13, (size + 3) & ~3);
  OperandDesc m = sel_symbol_memory(t, 0, 4);
  op = DecOperand{};
  op.sym = t;
  op.base = m.base;
  op.disp = m.disp;
  op.desc = dec_desc(format, size, 0, true);
  op.kind = 2;
  dec_temps_used = true;
}

// At optimization level 3 the memory operand of `m` names `sym` in an alias
// list of one cell (ALIAS_READ or ALIAS_WRITTEN).
MachInsn *name_in_alias_list(MachInsn *m, IlSymbol *sym, uint32_t flags) {
  if (backend_options.opt_level < 3 || m->mem == nullptr || sym == nullptr)
    return m;
  ListCell *cell = list_new_cell(sym);
  cell->flags = flags;
  m->mem->alias = cell;
  return m;
}

// mov [temporary + offset], reg at `size` bytes.
void store_to_temp(const DecOperand &t, PseudoReg *reg, int32_t size, int32_t offset = 0) {
  OperandDesc m = sel_symbol_memory(t.sym, offset, size);
  MachInsn *mov = mi_append_reg_mem(I_MOV, reg, 1, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
  mov->size = static_cast<uint8_t>(size);
  name_in_alias_list(mov, t.sym, ALIAS_WRITTEN);
}

// The item at `memory`: static, in this frame, or through a frame temporary
// that holds its address. `size` is the item's size for a register operand.
void operand_of_memory(const OperandDesc &m, DecOperand &op, int32_t size = 4) {
  op = DecOperand{};
  if (m.kind == K_ABS) {
    op.sym = m.sym;
    op.disp = m.disp;
    op.kind = 0;
    return;
  }
  if ((m.kind == K_BASE_SYM || m.kind == K_BASE_DISP) && m.base == cg_frame_base() &&
      m.index == nullptr) {
    op.sym = m.sym;
    op.base = m.base;
    op.disp = m.disp;
    op.kind = 2;
    dec_temps_used = true;
    return;
  }
  if (m.kind == K_REG) { // a value in a register: kept in a temporary
    new_temp(5, size, op);
    store_to_temp(op, m.base, size);
    return;
  }
  PseudoReg *r = m.base;
  if (m.kind != K_BASE || r == nullptr) {
    r = vreg_new(0);
    mi_append_reg_mem(I_LEA, r, 0, m.kind, m.sym, m.disp, m.base, m.index, m.scale)->size = 4;
  }
  new_temp(5, 4, op);
  store_to_temp(op, r, 4);
  op.kind = 1;
}

// Completes the pending operation into a packed temporary of `size` digits,
// which becomes src1 (scale 0) of the cleared instruction.
void to_temp(int32_t size, DecInsn &insn) {
  int32_t scale = scale_of(insn.result.desc);
  new_temp(9, size, insn.result);
  set_scale(insn.result.desc, scale);
  dec_emit(insn);
  DecOperand t = insn.result;
  set_scale(t.desc, 0);
  insn = DecInsn{};
  insn.src1 = t;
}

// The operand evaluation rule: X ends in src1.
// The 64-bit conversion call, the one call whose value is a decimal item
// here: any other call's translation is a register.
bool is_llconv_call(const IlNode *n) {
  static constexpr std::string_view kConv = "__LLCONV";
  const IlSymbol *callee = n->symbol;
  return n->opcode == 39 && callee != nullptr && callee->name != nullptr &&
         std::string_view(callee->name, callee->name_length) == kConv;
}

void evaluate(IlNode *x, DecInsn &insn) {
  if ((x->opcode == 39 && !is_llconv_call(x)) || x->opcode == 41)
    reject(); // a decimal result is read through the address the call returns
  if (x->result != nullptr) {
    const DecOperand &r = *static_cast<const DecOperand *>(x->result);
    insn.src1 = DecOperand{};
    insn.src1.sym = r.sym;
    insn.src1.base = r.base;
    insn.src1.disp = r.disp;
    insn.src1.desc = r.desc;
    insn.src1.kind = r.kind;
  } else {
    dec_translate_table[x->opcode](x, insn);
  }
  if (insn.code != 0)
    to_temp(x->size, insn);
}

// The value's DecResult or its handler's instruction (pending stays pending).
void evaluate_pending(IlNode *x, DecInsn &insn) {
  if (x->result != nullptr || x->opcode == 41)
    evaluate(x, insn);
  else
    dec_translate_table[x->opcode](x, insn);
}

void finish_value(IlNode *node, DecInsn &insn) {
  if (node->use_count <= 1)
    return;
  if (insn.code != 0)
    to_temp(node->size, insn);
  if (long_form(insn.src1)) {
    // A translation is a short form: the item is copied once.
    DecInsn copy{};
    copy.src1 = insn.src1;
    new_temp(node->data_type, (insn.src1.desc >> 18) & 0x3F, copy.result);
    copy.code = DEC_MOVE21;
    dec_emit(copy);
    insn = DecInsn{};
    insn.src1 = copy.result;
  }
  g_results.push_back(insn.src1);
  node->result = &g_results.back();
}

void consume(IlNode *n) {
  if (n->use_count > 0)
    --n->use_count;
}

void h_unsupported(IlNode *, DecInsn &) { reject(); }

// The high-word node (opcode 128) paired with a 64-bit call, or null.
IlNode *high_half_node(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

// The scale of a loaded value: the low 7 bits of the first word of the
// node's scale record, 0 without one.
int32_t loaded_scale(const IlNode *n) {
  if (n->extra == nullptr)
    return 0;
  int32_t s = n->extra->value3 & 0x7F;
  return s & 0x40 ? s - 0x80 : s;
}

void h_load(IlNode *n, DecInsn &insn) {
  operand_of_memory(sel_symbol_memory(n->symbol, n->value2, 4), insn.src1);
  insn.src1.desc = 0;
  set_scale(insn.src1.desc, loaded_scale(n));
  set_digits_and_format(insn.src1.desc, n->size, n->data_type);
  mark_frame_use(insn.src1);
  finish_value(n, insn);
}

// Integer and pointer types: an index of one of these is ordinary address
// arithmetic.
bool plain_index_type(uint8_t t) { return t == 2 || t == 4 || t == 5 || t == 6 || t == 22; }

// Bytes of an item of `type` and `size` (a digit count for packed items).
int32_t item_bytes(uint8_t type, int32_t size) { return type == 9 ? size / 2 + 1 : size; }

// The index item of a long form: a decimal index (or the decimal value that
// V converts) as an item of its own, a binary one in a 4-byte temporary.
void index_item(IlNode *v, DecOperand &ix) {
  IlNode *w = v->opcode == 65 ? v->operands[0] : v;
  if (dec_is_decimal_type(w->data_type) || (w == v && (v->opcode == 6 || v->opcode == 30))) {
    DecInsn e{};
    evaluate(w, e);
    ix = e.src1;
    consume(w);
  } else {
    PseudoReg *r = w->size == 4 ? sel_register(w) : sel_widened(w);
    sel_consume(w);
    new_temp(5, 4, ix);
    store_to_temp(ix, r, 4);
  }
  if (w != v)
    consume(v);
}

// The long form of the item at `base` (an address) plus the index value V:
// the interpreter adds (index - lower bound) times the item's length.
void long_operand(IlNode *a, IlNode *base, IlNode *v, DecOperand &op, int32_t offset) {
  OperandDesc m = sel_address_memory(base, offset, 4); // uses the base address up
  if (m.kind == K_REG)
    reject();
  operand_of_memory(m, op);
  DecOperand ix{};
  index_item(v, ix);
  op.ix_desc = ix.desc;
  op.kind2 = ix.kind;
  op.ix_sym = ix.sym;
  op.ix_base = ix.base;
  op.ix_disp = ix.disp;
  op.check = a->value2 == 1 ? 1 : 0;
  op.bound = op.check ? static_cast<int32_t>(reinterpret_cast<intptr_t>(a->attach)) : INT32_MAX;
  op.bound_kind = a->extra != nullptr ? a->extra->value3 : 0;
  consume(a);
}

// The item at the address that `a` computes, plus `offset`; `bytes` is the
// item's length (0 where no long form may stand).
void address_operand(IlNode *a, DecOperand &op, int32_t offset, int32_t bytes) {
  if (a->result == nullptr && a->opcode == 81)
    reject(); // a label or procedure is no decimal item
  if (a->result == nullptr && a->opcode == 29) {
    operand_of_memory(sel_symbol_memory(a->symbol, a->value2 + offset, 4), op);
    consume(a);
    return;
  }
  if (a->result == nullptr && a->opcode == 24) {
    // base + (index - lower bound) * scale: the interpreter multiplies by
    // the item's length, so the scale must be that length.
    IlNode *v = a->operands[0];
    if (a->use_count > 1 || plain_index_type(v->data_type) || bytes == 0 || a->value1 != bytes)
      reject();
    long_operand(a, a->operands[1], v, op, offset);
    return;
  }
  if (a->result == nullptr && a->opcode == 94) {
    // The index times a constant; a multiplication by a power of two has
    // become a shift left by then.
    IlNode *mul = a->operands[0];
    bool shift = mul->opcode == 48 || mul->opcode == 50;
    if (mul->result == nullptr && (mul->opcode == 16 || shift) && mul->use_count <= 1 &&
        mul->operands[0]->opcode == 27 && !plain_index_type(mul->operands[1]->data_type)) {
      IlNode *k = mul->operands[0];
      int64_t times =
          shift ? (k->value1 >= 0 && k->value1 < 31 ? int64_t{1} << k->value1 : 0) : k->value1;
      if (bytes == 0 || times != bytes)
        reject(); // an index the interpreter would scale otherwise
      long_operand(a, a->operands[1], mul->operands[1], op, offset);
      consume(mul);
      consume(k);
      return;
    }
  }
  OperandDesc m = sel_address_memory(a, offset, 4); // uses the address up
  if (m.kind == K_REG)
    reject(); // an address that is a register value
  operand_of_memory(m, op);
}

void h_iload(IlNode *n, DecInsn &insn) {
  address_operand(n->operands[0], insn.src1, n->value2, item_bytes(n->data_type, n->size));
  insn.src1.desc = 0;
  set_scale(insn.src1.desc, loaded_scale(n));
  set_digits_and_format(insn.src1.desc, n->size, n->data_type);
  mark_frame_use(insn.src1);
  finish_value(n, insn);
}

// Evaluates `first` into src2 and `second` into src1.
void two_operands(IlNode *first, IlNode *second, DecInsn &insn) {
  evaluate(first, insn);
  DecOperand aside = insn.src1;
  insn = DecInsn{};
  evaluate(second, insn);
  insn.src2 = aside;
}

// The node that wants the other result of the same division, or null.
IlNode *paired_node(IlNode *n) {
  auto *p = static_cast<IlNode *>(n->next);
  if (p == nullptr || p->operand_count != 2 || p->operands[0] != n->operands[0] ||
      p->operands[1] != n->operands[1])
    return nullptr;
  bool division = n->opcode == 14;
  bool other = division ? (p->opcode == 15 || p->opcode == 95) : p->opcode == 14;
  return other ? p : nullptr;
}

void binary(IlNode *n, DecInsn &insn, uint8_t code) {
  IlNode *op1 = n->operands[0];
  IlNode *op2 = n->operands[1];
  bool divide = code == DEC_DIVIDE321;
  int32_t scale, rounding;
  if (divide) {
    scale = word2(n);
    rounding = word3(n);
  } else {
    scale = n->form == 26 ? word2(n) : word1(n);
    rounding = n->form == 26 ? word3(n) : word2(n);
  }
  if (code == DEC_ADD321 || code == DEC_MULTIPLY321) {
    if (op2->height > op1->height)
      two_operands(op2, op1, insn);
    else
      two_operands(op1, op2, insn);
  } else {
    two_operands(op2, op1, insn);
  }
  // The digit counts that the operands' translations gave them.
  int32_t d1 = op1->size, d2 = op2->size;
  if (code == DEC_MULTIPLY321)
    n->size = scale + d1 + d2;
  else if (divide)
    n->size = word1(n) != 0 ? word1(n) : scale + d1 + d2;
  else
    n->size = std::max(d1, d2) + scale + 1;
  set_scale(insn.result.desc, scale);
  insn.round = rounding != 0;
  insn.code = code;
  consume(op1);
  consume(op2);
  if (divide) {
    if (IlNode *p = paired_node(n)) {
      n->next = nullptr; // the pair is settled here
      insn.pending_node = p;
      p->size = word1(p) != 0 ? word1(p) : scale + d1;
    }
  }
  finish_value(n, insn);
}

void h_add(IlNode *n, DecInsn &insn) { binary(n, insn, DEC_ADD321); }
void h_sub(IlNode *n, DecInsn &insn) { binary(n, insn, DEC_SUBTRACT321); }
void h_mul(IlNode *n, DecInsn &insn) { binary(n, insn, DEC_MULTIPLY321); }
void h_div(IlNode *n, DecInsn &insn) { binary(n, insn, DEC_DIVIDE321); }

// Remainder (15) and modulo (95): the division when no quotient node made it,
// then the fetch of its remainder, pending.
void h_rem(IlNode *n, DecInsn &insn) {
  IlNode *op1 = n->operands[0];
  IlNode *op2 = n->operands[1];
  IlNode *q = paired_node(n);
  bool q_translated = q != nullptr && q->next != n;
  if (!q_translated) {
    two_operands(op2, op1, insn);
    int32_t d1 = op1->size, d2 = op2->size;
    insn.round = word3(n) != 0;
    insn.code = DEC_DIVIDE321;
    if (q != nullptr) {
      q->size = word1(q) != 0 ? word1(q) : word2(q) + d1 + d2;
      new_temp(n->data_type, q->size, insn.result);
      dec_emit(insn);
      to_temp(q->size, insn); // the division once more, into a packed temporary
      DecInsn move{};
      move.src1 = insn.src1;
      new_temp(q->data_type, q->size, move.result);
      move.code = DEC_MOVE21;
      dec_emit(move);
      g_results.push_back(move.result);
      q->result = &g_results.back();
      consume(q->operands[0]);
      consume(q->operands[1]);
      n->next = nullptr;
    } else {
      new_temp(n->data_type, word2(n) + d1 + d2, insn.result);
      dec_emit(insn);
    }
  }
  insn = DecInsn{};
  set_scale(insn.result.desc, word2(n));
  n->size = word1(n) != 0 ? word1(n) : word2(n) + op1->size;
  insn.round = word3(n) != 0;
  if (n->opcode == 15) {
    insn.code = DEC_REMAINDER1;
    g_pending_rem = nullptr;
  } else {
    insn.code = DEC_MODA1;
  }
  insn.pending_node = n;
  consume(op1);
  consume(op2);
  finish_value(n, insn);
}

void unary(IlNode *n, DecInsn &insn, uint8_t code) {
  IlNode *op1 = n->operands[0];
  evaluate(op1, insn);
  int32_t scale = n->form == 26 ? word2(n) : word1(n);
  int32_t rounding = n->form == 26 ? word3(n) : word2(n);
  n->size = scale + op1->size;
  set_scale(insn.result.desc, scale);
  insn.round = rounding != 0;
  insn.code = code;
  consume(op1);
  finish_value(n, insn);
}

void h_neg(IlNode *n, DecInsn &insn) { unary(n, insn, DEC_NEGATE21); }
void h_abs(IlNode *n, DecInsn &insn) { unary(n, insn, DEC_ABS21); }

// A completed move into a new temporary of the node's type and size, which
// becomes src1 of the cleared instruction.
void move_to_new_temp(IlNode *n, DecInsn &insn) {
  new_temp(n->data_type, n->size, insn.result);
  dec_emit(insn);
  DecOperand t = insn.result;
  insn = DecInsn{};
  insn.src1 = t;
}

// Conversion (65) into the node's decimal type.
void h_convert(IlNode *n, DecInsn &insn) {
  IlNode *v = n->operands[0];
  uint8_t from = v->data_type;
  if (from == 5 || from == 6) {
    // A binary value: stored into a temporary of its own type first.
    int32_t size = v->size;
    PseudoReg *r;
    if (size == 4) {
      r = sel_register(v);
    } else if (size == 1 || size == 2) {
      r = sel_widened(v);
      size = 4;
    } else {
      reject(); // 64-bit values come through the conversion call
    }
    sel_consume(v);
    new_temp(from, size, insn.src1);
    store_to_temp(insn.src1, r, size);
    insn.code = DEC_MOVE21;
    move_to_new_temp(n, insn);
  } else if (dec_is_decimal_type(from)) {
    evaluate(v, insn);
    consume(v);
    if (n->value1 == 2 && backend_options.source_language == 6)
      reject(); // operation 0x8A has no encoding
    insn.code = DEC_MOVE21;
    if (n->form == 6)
      insn.aux = n->value1 == 2 ? 1 : n->value1 == 4 ? 2 : n->value1 == 8 ? 3 : 0;
    else
      insn.aux = 2;
    move_to_new_temp(n, insn);
  } else if (from == 11) {
    // A floating value: stored into a floating temporary, whose scale (and
    // the rounding) the variant byte 43 gives.
    if (v->size != 4 && v->size != 8)
      reject();
    PseudoReg *f = sel_register(v);
    sel_consume(v);
    new_temp(11, v->size, insn.src1);
    if (n->form == 43) {
      set_scale(insn.src1.desc, word3(n));
      insn.round = word2(n) != 0;
    }
    OperandDesc m = sel_symbol_memory(insn.src1.sym, 0, v->size);
    MachInsn *fst = mi_append_reg_mem(I_FST, f, 1, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
    fst->size = static_cast<uint8_t>(v->size);
    name_in_alias_list(fst, insn.src1.sym, ALIAS_WRITTEN);
    insn.code = DEC_MOVE21;
    move_to_new_temp(n, insn);
  } else {
    reject(); // no conversion from this type
  }
  finish_value(n, insn);
}

// The 64-bit conversion call (39) of a decimal type: a 64-bit integer given
// as its low and high words, stored into an 8-byte temporary and moved.
void h_llconv(IlNode *n, DecInsn &insn) {
  if (n->operand_count != 2 || !is_llconv_call(n))
    reject(); // no other call gives a decimal value here
  IlNode *lo = n->operands[0], *hi = n->operands[1];
  new_temp(lo->data_type, 8, insn.src1);
  PseudoReg *l = sel_register(lo);
  PseudoReg *h = sel_register(hi);
  store_to_temp(insn.src1, l, 4);
  store_to_temp(insn.src1, h, 4, 4);
  sel_consume(lo);
  sel_consume(hi);
  if (insn.code == 0)
    insn.code = DEC_MOVE21;
  move_to_new_temp(n, insn);
  finish_value(n, insn);
}

// The overflow target of a checked node: null for none, IL_OVERFLOW_INTERRUPT
// for the processor's overflow interrupt, else a label or routine.
void *overflow_target(const IlNode *n, uint8_t context) {
  if (!backend_options.overflow_checking || context == 0x85 || n->attach_kind != ATTACH_OVERFLOW)
    return nullptr;
  return n->attach;
}

// Inserts after the last program's call sequence what `append` appends.
template <class F> void after_open_point(F append) {
  MachInsn *tail = list_tail;
  bool at_end = tail == g_open_point;
  list_tail = g_open_point;
  {
    Appending guard;
    append();
  }
  MachInsn *last = list_tail;
  if (last->next != nullptr)
    last->next->prev = last;
  list_tail = at_end ? last : tail;
}

// Change of scale (82) by word 2, rounded when word 3 is set.
void h_rescale(IlNode *n, DecInsn &insn) {
  int32_t m = word2(n);
  bool round = word3(n) != 0;
  IlNode *op1 = n->operands[0];
  void *target = overflow_target(n, insn.context);
  evaluate_pending(op1, insn);
  int32_t d = op1->size;
  int32_t digits = word1(n) != 0 ? word1(n) : int32_t(round) + m + d;
  n->size = digits;
  int32_t s = scale_of(insn.src1.desc);
  int32_t x = scale_of(insn.result.desc);
  // Completes into a packed temporary of `scale`, read back with `read_scale`.
  auto complete = [&](int32_t scale, int32_t read_scale, bool close) {
    new_temp(9, digits, insn.result);
    set_scale(insn.result.desc, scale);
    insn.round = round;
    if (insn.code == 0)
      insn.code = DEC_MOVE21;
    dec_emit(insn);
    if (close)
      dec_flush_pending(DEC_RET_INDICATORS);
    DecOperand t = insn.result;
    set_scale(t.desc, read_scale);
    insn = DecInsn{};
    insn.src1 = t;
  };
  bool emitted = false;
  if (s < 0 && m != 0 && (m > 0 || insn.round)) {
    complete(x, m, target != nullptr);
    emitted = true;
  } else if (word1(n) != 0 && word1(n) < int32_t(round) + m + d) {
    complete(x + m, 0, target != nullptr);
    emitted = true;
  } else {
    switch (insn.code) {
    case DEC_REMAINDER1:
    case DEC_MODA1:
      set_scale(insn.result.desc, x + m);
      if (round)
        insn.round = 1;
      break;
    case DEC_ADD321:
    case DEC_SUBTRACT321:
    case DEC_MULTIPLY321:
    case DEC_DIVIDE321:
      complete(x + m, 0, target != nullptr);
      emitted = true;
      break;
    default:
      if (target != nullptr || round) {
        complete(s + m, 0, true);
        emitted = true;
      } else {
        set_scale(insn.src1.desc, s + m);
      }
      break;
    }
  }
  if (target != nullptr && emitted) {
    after_open_point([&] {
      mi_append_vreg_const(I_CMP, 2, nullptr, g_result_reg);
      if (target == IL_OVERFLOW_INTERRUPT) {
        mi_append_mem(I_JNE, K_LABEL, g_after_label, 0, nullptr);
        mi_append_const(I_INT, 4, nullptr)->size = 1;
      } else {
        auto *t = static_cast<IlSymbol *>(target);
        if (t->label() != nullptr) {
          mi_append_mem(I_JE, K_LABEL, t, 0, nullptr);
        } else {
          mi_append_mem(I_JNE, K_LABEL, g_after_label, 0, nullptr);
          // The program's own handler may touch any storage: no alias list
          // (one naming only the callee marks the generator's own routines).
          mi_append_mem(I_CALL, K_LABEL, t, 0, nullptr);
        }
      }
    });
  }
  consume(op1);
  finish_value(n, insn);
}

struct TableInit {
  TableInit() {
    for (auto &h : dec_translate_table)
      h = h_unsupported;
    dec_translate_table[1] = h_abs;
    dec_translate_table[2] = h_neg;
    dec_translate_table[6] = h_iload;
    dec_translate_table[13] = h_add;
    dec_translate_table[14] = h_div;
    dec_translate_table[15] = h_rem;
    dec_translate_table[16] = h_mul;
    dec_translate_table[17] = h_sub;
    dec_translate_table[30] = h_load;
    dec_translate_table[39] = h_llconv;
    dec_translate_table[65] = h_convert;
    dec_translate_table[82] = h_rescale;
    dec_translate_table[95] = h_rem;
  }
} g_table_init;

IlSymbol *interpreter() {
  static const char kName[] = "__decimal_program";
  return sym_find_or_add_external(kName, sizeof kName - 1, 11, 19, 0, 13);
}

void open_program() {
  Appending guard;
  IlSymbol *program = sym_new_block_label();
  PseudoReg *r1 = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_const(I_MOV, 0, program, r1);
  PseudoReg *r2 = vreg_bind(nullptr, HW_EDX);
  mi_append_vreg_vreg(I_MOV, r2, cg_frame_base());
  mi_append_vreg_const(I_SUB, 8, nullptr, cg_stack_pointer());
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, interpreter(), 0, nullptr);
  g_result_reg = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(call, g_result_reg, 1); // the state indicators
  mi_set_extra_vreg(call, r1, 3);
  mi_set_extra_vreg(call, r2, 4);
  g_open_point = mi_append_vreg_const(I_ADD, 8, nullptr, cg_stack_pointer());
  g_after_label = sym_new_block_label();
  mi_append_mem(I_JMP, K_LABEL, g_after_label, 0, nullptr);
  MachInsn *lab = mi_append(I_LAB);
  lab->ref1 = program;
  lab->imm = sel_label_alignment();
  dec_program_open = true;
}

void data_word(uint32_t value, IlSymbol *reloc = nullptr) {
  MachInsn *m = mi_append(I_DD);
  m->kind1 = reloc != nullptr ? K_SYMADDR : K_IMM;
  m->ref1 = reloc;
  m->imm = static_cast<int32_t>(value);
}

// A displacement word: relocated for a static item; a frame item's
// displacement is its final offset from the frame base.
void displacement_word(int32_t disp, IlSymbol *sym, uint8_t kind) {
  if (kind == 0) {
    data_word(static_cast<uint32_t>(disp), sym);
    return;
  }
  if (sym != nullptr && !(sym->flags & SYM_PLACED))
    sym_assign_frame_offset(sel_current_proc, sym);
  data_word(static_cast<uint32_t>(disp + (sym != nullptr ? sym->offset : 0)));
}

// A long form's words: the index item's descriptor, a flags word, the
// index item, the item, then the bound when there is one and a zero word
// for a bound kind other than 0 and 1.
void long_form_words(const DecOperand &o) {
  data_word(o.ix_desc);
  uint32_t bound_flags = (o.check == 1 ? 0x10u : 0u) | (o.bound == INT32_MAX ? 0x80u : 0u) |
                         (o.bound_kind == 0 ? 0x20u : 0u) | (o.bound_kind == 1 ? 0x40u : 0u);
  data_word((o.kind2 == 1 ? 0x80u : 0u) | bound_flags << 8);
  displacement_word(o.ix_disp, o.ix_sym, o.kind2);
  displacement_word(o.disp, o.sym, o.kind);
  if (o.bound != INT32_MAX)
    data_word(static_cast<uint32_t>(o.bound));
  if (o.bound_kind != 0 && o.bound_kind != 1)
    data_word(0);
}

} // namespace

const char *dec_op_name(uint8_t code) {
  switch (code) {
  case 0x00:
    return "eReturnControl";
  case 0x21:
    return "eRetStateIndicators";
  case 0x31:
    return "eSetIndicators";
  case 0x41:
    return "eCauseException";
  case 0x46:
    return "eIncrement11";
  case 0x47:
    return "eDecrement11";
  case 0x49:
    return "eNegate11";
  case 0x4A:
    return "eRemainder1";
  case 0x4B:
    return "eAbsoluteValue11";
  case 0x4D:
    return "eMODA1";
  case 0x81:
    return "eAdd121";
  case 0x82:
    return "eSubtract121";
  case 0x83:
    return "eMultiply121";
  case 0x84:
    return "eDivide121";
  case 0x85:
    return "eSubtract21";
  case 0x86:
    return "eIncrement21";
  case 0x87:
    return "eDecrement21";
  case 0x88:
    return "eMove21";
  case 0x89:
    return "eNegate21";
  case 0x8B:
    return "eAbsoluteValue21";
  case 0xC1:
    return "eAdd321";
  case 0xC2:
    return "eSubtract321";
  case 0xC3:
    return "eMultiply321";
  case 0xC4:
    return "eDivide321";
  default:
    return nullptr;
  }
}

int dec_format_code(uint8_t data_type) {
  switch (data_type) {
  case 5:
    return 0;
  case 6:
    return 8;
  case 9:
    return 1;
  case 10:
    return 2;
  case 30:
    return 4;
  case 31:
    return 3;
  case 32:
    return 5;
  case 41:
    return 6;
  case 11:
    return 7;
  default:
    return -1;
  }
}

bool dec_is_decimal_type(uint8_t t) {
  return t == 9 || t == 10 || t == 30 || t == 31 || t == 32 || t == 41;
}

uint32_t dec_desc(int format, int32_t digits, int32_t scale, bool not_static) {
  return (static_cast<uint32_t>(format & 0xF) << 14) |
         ((static_cast<uint32_t>(digits) & 0x3F) << 18) |
         ((static_cast<uint32_t>(scale) & 0x7F) << 24) | (not_static ? 0x80000000u : 0u);
}

void dec_emit(const DecInsn &given) {
  DecInsn insn = given;
  switch (insn.code) {
  case DEC_ADD321:
  case DEC_MULTIPLY321:
    if (same(insn.src1, insn.result)) {
      insn.src1 = insn.src2;
      insn.code &= 0xBF;
    } else if (same(insn.src2, insn.result)) {
      insn.code &= 0xBF;
    }
    break;
  case DEC_SUBTRACT321:
  case DEC_DIVIDE321:
    if (same(insn.src2, insn.result))
      insn.code &= 0xBF;
    break;
  case DEC_INCREMENT21:
  case DEC_DECREMENT21:
  case DEC_NEGATE21:
  case DEC_ABS21:
    if (same(insn.src1, insn.result))
      insn.code = static_cast<uint8_t>((insn.code & 0x0F) | 0x40);
    break;
  default:
    break;
  }
  if (!dec_program_open)
    open_program();
  if (insn.code == DEC_RETURN || insn.code == DEC_RET_INDICATORS) {
    dec_flush_pending(insn.code);
    return;
  }
  if (insn.code == DEC_SET_INDICATORS) {
    // Its own layout: the operand's flags, the three indicator bytes, its
    // descriptor and its displacement.
    const DecOperand &o = insn.result;
    if (long_form(o))
      reject(); // long forms are not built
    Appending guard;
    data_word(DEC_SET_INDICATORS | (o.kind == 1 ? 0x10u : 0u) << 8);
    data_word(insn.ind[0] | uint32_t(insn.ind[1]) << 8 | uint32_t(insn.ind[2]) << 16);
    data_word(o.desc);
    displacement_word(o.disp, o.sym, o.kind);
    return;
  }
  int k;
  switch (insn.code) {
  case DEC_ADD321:
  case DEC_SUBTRACT321:
  case DEC_MULTIPLY321:
  case DEC_DIVIDE321:
    k = 3;
    break;
  case DEC_ADD121:
  case DEC_SUBTRACT121:
  case DEC_MULTIPLY121:
  case DEC_DIVIDE121:
  case DEC_SUBTRACT21:
  case DEC_INCREMENT21:
  case DEC_DECREMENT21:
  case DEC_MOVE21:
  case DEC_NEGATE21:
  case DEC_ABS21:
    k = 2;
    break;
  case DEC_INCREMENT11:
  case DEC_DECREMENT11:
  case DEC_NEGATE11:
  case DEC_ABS11:
    k = 1;
    break;
  case DEC_REMAINDER1:
  case DEC_MODA1:
    k = 1;
    if (insn.pending_node != nullptr && insn.pending_node->result != nullptr) {
      // Fetched already (the program that divided was closed): a move.
      const DecOperand &r = *static_cast<const DecOperand *>(insn.pending_node->result);
      insn.src1 = DecOperand{};
      insn.src1.sym = r.sym;
      insn.src1.base = r.base;
      insn.src1.disp = r.disp;
      insn.src1.desc = r.desc;
      insn.src1.kind = r.kind;
      set_scale(insn.src1.desc, 0);
      insn.code = DEC_MOVE21;
      k = 2;
    }
    break;
  default:
    reject(); // no encoding for the code here
  }
  if (insn.code == DEC_DIVIDE121 || insn.code == DEC_DIVIDE321)
    g_pending_rem = insn.pending_node;
  const DecOperand *ops[3] = {&insn.result, &insn.src1, &insn.src2};
  uint32_t flags = insn.round ? 0x08 : 0;
  for (int i = 0; i < k; ++i) {
    if (long_form(*ops[i]))
      flags |= 0x01u << i;
    if (ops[i]->kind == 1)
      flags |= 0x10u << i;
  }
  uint8_t c = insn.code;
  bool with_aux = (c >= 0x81 && c <= 0x88 && c != 0x84);
  Appending guard;
  data_word(c | (flags << 8) | (with_aux ? uint32_t(insn.aux) << 16 : 0));
  for (int i = 0; i < k; ++i)
    data_word(ops[i]->desc);
  for (int i = 0; i < k; ++i) {
    if (long_form(*ops[i]))
      long_form_words(*ops[i]);
    else
      displacement_word(ops[i]->disp, ops[i]->sym, ops[i]->kind);
  }
}

void dec_flush_pending(uint8_t code) {
  if (!dec_program_open)
    return;
  Appending guard;
  if (IlNode *rem = g_pending_rem) {
    // The remainder of the division is fetched before the program ends.
    g_pending_rem = nullptr;
    DecInsn fetch{};
    new_temp(9, rem->size, fetch.result);
    fetch.code = rem->opcode == 15 ? DEC_REMAINDER1 : DEC_MODA1;
    dec_emit(fetch);
    g_results.push_back(fetch.result);
    rem->result = &g_results.back();
  }
  dec_program_open = false;
  // After a directive under overflow checking a normal end raises the
  // overflow exception when a result lost digits.
  bool raise = backend_options.overflow_checking && code == DEC_RETURN && dec_cause_exception;
  data_word(raise ? uint32_t{DEC_CAUSE_EXCEPTION} : code);
  if (backend_options.source_language == 5) {
    data_word(0xD6D6D6D6);
    data_word(0xD6D6D6D6);
    MachInsn *m = mi_append(273);
    m->kind1 = K_IMM;
    m->imm = 0xD6D6;
  }
  mi_append(I_LAB)->ref1 = g_after_label;
}

namespace {

// Ends a store of V by NODE into the place already in insn.result: the
// pending operation (or a move) writes it at SCALE.
void *finish_store(IlNode *node, IlNode *v, DecInsn &insn, int32_t scale) {
  insn.result.desc = dec_desc(0, 0, scale, false);
  set_digits_and_format(insn.result.desc, node->size, node->data_type);
  mark_frame_use(insn.result);
  if (insn.code == 0)
    insn.code = DEC_MOVE21;
  dec_emit(insn);
  consume(v);
  consume(node);
  return nullptr;
}

} // namespace

void *dec_assign_to_symbol(IlNode *node) {
  IlNode *v = node->operands[0];
  DecInsn insn{};
  evaluate_pending(v, insn);
  int32_t scale = scale_of(insn.result.desc);
  operand_of_memory(sel_symbol_memory(node->symbol, node->value2, 4), insn.result);
  return finish_store(node, v, insn, scale);
}

void *dec_assign(IlNode *node) {
  IlNode *v = node->operands[0];
  DecInsn insn{};
  evaluate_pending(v, insn);
  int32_t scale = scale_of(insn.result.desc);
  address_operand(node->operands[1], insn.result, node->value2,
                  item_bytes(node->data_type, node->size));
  return finish_store(node, v, insn, scale);
}

void *dec_move_set(IlNode *node) {
  IlNode *addr = node->operands[0];
  IlNode *v = node->operands[1];
  DecInsn insn{};
  evaluate(v, insn);
  insn.result = insn.src1; // the value moved onto itself
  insn.code = DEC_MOVE21;
  dec_emit(insn);
  DecInsn set{};
  // The address of a symbol already holds its offset word.
  address_operand(addr, set.result, addr->opcode == 29 ? 0 : addr->value2, 0);
  set.result.desc = dec_desc(0, addr->size, 0, false);
  mark_frame_use(set.result);
  set.ind[0] = static_cast<uint8_t>(node->value1);
  set.ind[1] = static_cast<uint8_t>(node->value2);
  set.code = DEC_SET_INDICATORS;
  dec_emit(set);
  consume(v);
  return nullptr;
}

bool dec_is_relation(const IlNode *node) {
  return node->opcode >= 18 && node->opcode <= 23 &&
         (dec_is_decimal_type(node->operands[0]->data_type) ||
          dec_is_decimal_type(node->operands[1]->data_type));
}

PseudoReg *dec_compare(IlNode *node) {
  IlNode *right = node->operands[0];
  IlNode *left = node->operands[1];
  DecInsn insn{};
  insn.context = 0x85;
  evaluate(right, insn);
  DecOperand r = insn.src1;
  insn = DecInsn{};
  evaluate(left, insn);
  insn.result = r;
  insn.code = DEC_SUBTRACT21;
  dec_emit(insn);
  dec_flush_pending(0);
  consume(right);
  consume(left);
  node->result = g_result_reg;
  return g_result_reg;
}

void dec_test_after_program(int16_t jcc, IlSymbol *label) {
  after_open_point([&] {
    mi_append_vreg_const(I_CMP, 0, nullptr, g_result_reg);
    mi_append_mem(jcc, K_LABEL, label, 0, nullptr);
  });
}

PseudoReg *dec_relation_value(IlNode *node, int16_t setcc) {
  PseudoReg *c = dec_compare(node);
  PseudoReg *r = vreg_new(0);
  r->flags |= VREG_BYTE_ONLY;
  after_open_point([&] {
    mi_append_vreg_vreg(I_XOR, r, r);
    mi_append_vreg_const(I_CMP, 0, nullptr, c);
    mi_append_vreg(setcc, r)->size = 1;
  });
  node->result = r;
  return r;
}

PseudoReg *dec_convert_to_integer(IlNode *node) {
  IlNode *v = node->operands[0];
  bool wide = node->opcode == 39; // the 64-bit conversion call: both words
  DecInsn insn{};
  evaluate_pending(v, insn);
  if (backend_options.source_language == 6 && node->value1 == 2)
    reject(); // operation 0x8A has no encoding
  int32_t scale = scale_of(insn.result.desc);
  if (insn.code == 0)
    insn.code = DEC_MOVE21;
  int32_t size = wide ? 8 : node->size;
  if (size != 1 && size != 2 && size != 4 && size != 8)
    reject();
  new_temp(node->data_type, size, insn.result);
  set_scale(insn.result.desc, scale); // the scale a pending operation set
  dec_emit(insn);
  int32_t word = wide ? 4 : size;
  PseudoReg *r = vreg_new(word == 4 ? 0 : word == 2 ? 1 : 2);
  OperandDesc m = sel_symbol_memory(insn.result.sym, 0, word);
  MachInsn *mov = mi_append_reg_mem(I_MOV, r, 0, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
  mov->size = static_cast<uint8_t>(word);
  name_in_alias_list(mov, insn.result.sym, ALIAS_READ);
  if (wide) {
    PseudoReg *r2 = vreg_new(0);
    OperandDesc h = sel_symbol_memory(insn.result.sym, 4, 4);
    MachInsn *high =
        mi_append_reg_mem(I_MOV, r2, 0, h.kind, h.sym, h.disp, h.base, h.index, h.scale);
    high->size = 4;
    name_in_alias_list(high, insn.result.sym, ALIAS_READ);
    if (IlNode *hn = high_half_node(node))
      hn->result = r2;
  }
  consume(v);
  node->result = r;
  return r;
}

PseudoReg *dec_convert_to_float(IlNode *node) {
  IlNode *v = node->operands[0];
  DecInsn insn{};
  evaluate_pending(v, insn);
  int32_t scale = node->form == 43 ? word3(node) : scale_of(insn.result.desc);
  if (insn.code == 0)
    insn.code = DEC_MOVE21;
  int32_t size = node->size;
  if (size != 4 && size != 8)
    reject();
  new_temp(11, size, insn.result);
  set_scale(insn.result.desc, scale);
  dec_emit(insn);
  PseudoReg *r = vreg_new(3);
  OperandDesc m = sel_symbol_memory(insn.result.sym, 0, size);
  MachInsn *fld = mi_append_reg_mem(I_FLD, r, 0, m.kind, m.sym, m.disp, m.base, m.index, m.scale);
  fld->size = static_cast<uint8_t>(size);
  name_in_alias_list(fld, insn.result.sym, ALIAS_READ);
  consume(v);
  node->result = r;
  return r;
}

OperandDesc dec_eval_to_temp(IlNode *node) {
  DecInsn insn{};
  evaluate_pending(node, insn);
  int32_t scale = scale_of(insn.result.desc);
  if (insn.code == 0)
    insn.code = DEC_MOVE21;
  new_temp(node->data_type, node->size, insn.result);
  set_scale(insn.result.desc, scale); // the scale a pending operation set
  dec_emit(insn);
  return sel_symbol_memory(insn.result.sym, 0, 4);
}

void dec_evaluate_for_effect(IlNode *value) {
  DecInsn insn{};
  evaluate(value, insn);
}

void dec_directive() {
  dec_flush_pending(0);
  if (backend_options.overflow_checking)
    dec_cause_exception = true;
}

void dec_reset_procedure() {
  dec_program_open = false;
  dec_temps_used = false;
  g_after_label = nullptr;
  g_result_reg = nullptr;
  g_open_point = nullptr;
  g_pending_rem = nullptr;
}
