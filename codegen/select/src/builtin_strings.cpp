// String built-ins over bytes: length, comparison, search, copy and
// concatenation. Operands stand last argument first: operand 1 (index 0) is
// the last argument.
//
// Every register a loop reads or writes is defined before the loop head, so
// that Register Assign, which scans the block once, never places a spill or
// a reload inside the loop; `regasgp` after the loop keeps them live to its
// end.
#include "builtin_strings.h"
#include "builtin_call.h"
#include "builtin_system.h"

#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/builtin_string_simplify.h"
#include "select/insn.h"
#include "select/processor.h"
#include "select/select.h"
#include "select/translate.h"
#include "symbols/frame.h"
#include "symbols/symbol.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

constexpr int16_t kCmpsb = 35;
constexpr int16_t kCmpsw = 37;
constexpr int16_t kScasb = 220;
constexpr int16_t kScasw = 222;
constexpr int16_t kStd = 253;
constexpr int16_t kCld = 14;
constexpr int16_t kRegasgp = 285;
constexpr int16_t kStosb = 255;
constexpr int16_t kStosw = 256;
constexpr int16_t kStosd = 257;
constexpr uint8_t kRep = 0x01;
constexpr uint8_t kRepe = 0x02;
constexpr uint8_t kRepne = 0x04;

bool string_instructions() {
  uint8_t p = backend_options.processor_model;
  return p == 2 || p == 3;
}

bool is_constant(const IlNode *n) { return n->result == nullptr && n->opcode == 27; }

void place(IlSymbol *l, bool loop_head = false) {
  MachInsn *m = mi_append(I_LAB);
  m->ref1 = l;
  m->imm = loop_head ? processor_info().bytes[4] : 0;
}

void jump(int16_t op, IlSymbol *l) { mi_append_mem(op, K_LABEL, l, 0, nullptr); }

void regasgp(std::initializer_list<PseudoReg *> regs) { mi_append_slots(kRegasgp, regs); }

MachInsn *string_insn(int16_t op, uint8_t prefix, std::initializer_list<PseudoReg *> slots) {
  MachInsn *m = mi_append_slots(op, slots);
  m->prefix = prefix;
  bi_give_call_alias(m, ALIAS_READ | ALIAS_WRITTEN);
  return m;
}

PseudoReg *zeroed() {
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_XOR, r, r);
  return r;
}

// mov r, [base + index + disp] of `size` bytes (r's upper bits kept).
void load_unit(PseudoReg *r, PseudoReg *base, PseudoReg *index, int32_t disp, uint8_t size) {
  uint8_t kind = index != nullptr ? (disp != 0 ? K_BASE_INDEX_DISP : K_BASE_INDEX)
                                  : (disp != 0 ? K_BASE_DISP : K_BASE);
  MachInsn *m = mi_append_reg_mem(I_MOV, r, 0, kind, nullptr, disp, base, index);
  m->size = size;
  bi_give_call_alias(m, ALIAS_READ);
}

void load_byte(PseudoReg *r, PseudoReg *base, PseudoReg *index = nullptr, int32_t disp = 0) {
  load_unit(r, base, index, disp, 1);
}

void store_unit(PseudoReg *r, PseudoReg *base, PseudoReg *index, uint8_t size) {
  uint8_t kind = index != nullptr ? K_BASE_INDEX : K_BASE;
  MachInsn *m = mi_append_reg_mem(I_MOV, r, 1, kind, nullptr, 0, base, index);
  m->size = size;
  bi_give_call_alias(m, ALIAS_WRITTEN);
}

void op_unit(int16_t op, PseudoReg *a, PseudoReg *b, uint8_t size) {
  mi_append_vreg_vreg(op, a, b)->size = size;
}

// The character a search compares with: an immediate or a register.
struct Char {
  PseudoReg *reg = nullptr;
  int32_t value = 0;
};

Char search_char(IlNode *c, uint8_t size = 1) {
  Char ch;
  if (is_constant(c)) {
    ch.value = size == 1 ? static_cast<int8_t>(c->value1) : static_cast<int16_t>(c->value1);
    sel_consume(c);
    return ch;
  }
  // A copy: the byte compare must not restrict the operand's own register.
  ch.reg = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, ch.reg, sel_register(c));
  sel_consume(c);
  return ch;
}

void compare_char(PseudoReg *t, const Char &ch, uint8_t size = 1) {
  if (ch.reg != nullptr)
    op_unit(I_CMP, t, ch.reg, size);
  else
    mi_append_vreg_const(I_CMP, ch.value, nullptr, t)->size = size;
}

// Translates the operands, the taller trees first.
void translate_operands(IlNode *call) {
  for (int h = 0; h < 2; ++h)
    for (int i = call->operand_count - 1; i >= 0; --i) {
      IlNode *a = call->operands[i];
      if (a->result != nullptr || a->opcode == 27 || a->opcode == 29)
        continue;
      if ((h == 0) == (a->height > 1))
        sel_register(a);
    }
}

// A new register bound to `hw` receiving `v`.
PseudoReg *bound_copy(PseudoReg *v, uint8_t hw) {
  PseudoReg *r = vreg_bind(nullptr, hw);
  mi_append_vreg_vreg(I_MOV, r, v);
  return r;
}

// The value of operand `n` in a new register bound to `hw`.
PseudoReg *in_reg(IlNode *n, uint8_t hw) {
  PseudoReg *r = bound_copy(sel_register(n), hw);
  sel_consume(n);
  return r;
}

// shr count, 2 (1 for units of 2 bytes); rep movsd; then the rest with
// rep movsb (rep movsw).
void copy_rep(PseudoReg *count, PseudoReg *edi, PseudoReg *esi, PseudoReg *saved, uint8_t u) {
  mi_append_vreg_const(I_SHR, u == 1 ? 2 : 1, nullptr, count);
  string_insn(I_MOVSD, kRep, {count, edi, esi});
  PseudoReg *rest = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, rest, saved);
  mi_append_vreg_const(I_AND, u == 1 ? 3 : 1, nullptr, rest);
  string_insn(u == 1 ? I_MOVSB : I_MOVSW, kRep, {rest, edi, esi});
}

int16_t scas(uint8_t u) { return u == 1 ? kScasb : kScasw; }

// The units of a constant string of `bytes` bytes, its terminator included.
int32_t with_terminator(int32_t bytes, uint8_t u) { return bytes / u + 1; }

// A new register bound to `hw` holding `value`.
PseudoReg *loaded(int32_t value, uint8_t hw) {
  PseudoReg *r = vreg_bind(nullptr, hw);
  mi_append_vreg_const(I_MOV, value, nullptr, r);
  return r;
}

// One movs or stos without a prefix: edi and the other register in the
// slots 2 and 3.
void single(int16_t op, PseudoReg *edi, PseudoReg *other) {
  MachInsn *m = mi_append(op);
  mi_set_extra_vreg(m, edi, 2);
  mi_set_extra_vreg(m, other, 3);
  bi_give_call_alias(m, ALIAS_READ | ALIAS_WRITTEN);
}

// Copies `bytes` bytes from esi to edi: doublewords (rep movsd from 3 on),
// then a word and a byte.
void copy_const(int32_t bytes, PseudoReg *edi, PseudoReg *esi) {
  int32_t k = bytes / 4;
  int32_t t = bytes % 4;
  if (k < 3) {
    for (int32_t i = 0; i < k; ++i)
      single(I_MOVSD, edi, esi);
  } else {
    string_insn(I_MOVSD, kRep, {loaded(k, HW_ECX), edi, esi});
  }
  if (t > 1)
    single(I_MOVSW, edi, esi);
  if (t % 2 == 1)
    single(I_MOVSB, edi, esi);
}

// Stores `bytes` zero bytes at edi. A short fill stores at offsets from edi,
// which stays; a long one is rep stosd, which moves it. Answers whether edi
// moved.
bool fill_zero(int32_t bytes, PseudoReg *edi) {
  int32_t k = bytes / 4;
  int32_t t = bytes % 4;
  if (k > 12) {
    PseudoReg *z = vreg_bind(nullptr, HW_EAX);
    mi_append_vreg_vreg(I_XOR, z, z);
    string_insn(kStosd, kRep, {loaded(k, HW_ECX), edi, z});
    if (t > 1)
      single(kStosw, edi, z);
    if (t % 2 == 1)
      single(kStosb, edi, z);
    return true;
  }
  // One store takes the immediate; more share a zero register.
  PseudoReg *z = nullptr;
  if (k > 1 || t == 3 || (k == 1 && t != 0)) {
    z = zeroed();
    if (t % 2 == 1)
      z->flags |= VREG_BYTE_ONLY;
  }
  bi_store_pattern(bytes, edi, z, 0);
  return false;
}
int16_t cmps(uint8_t u) { return u == 1 ? kCmpsb : kCmpsw; }

// p moved by one unit forward (or back).
void step(PseudoReg *p, uint8_t u, bool back = false) {
  if (u == 1)
    mi_append_vreg(back ? I_DEC : I_INC, p);
  else
    mi_append_vreg_const(back ? I_SUB : I_ADD, u, nullptr, p);
}

} // namespace

PseudoReg *bi_fresh_copy(IlNode *n, bool also_preferred) {
  PseudoReg *r = sel_register(n);
  if (n->use_count > 1 || r->bound_reg != 0 || (also_preferred && r->pref_reg != 0)) {
    PseudoReg *copy = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, copy, r);
    r = copy;
  }
  sel_consume(n);
  return r;
}

namespace {

// The terminator scan of bytes or 16-bit units; the count in units.
ScanResult scan(PseudoReg *p, uint8_t u) {
  if (string_instructions()) {
    PseudoReg *z = vreg_bind(nullptr, HW_EAX);
    mi_append_vreg_vreg(I_XOR, z, z);
    PseudoReg *n = vreg_bind(nullptr, HW_ECX);
    mi_append_vreg_const(I_OR, -1, nullptr, n);
    string_insn(scas(u), kRepne, {z, n, p});
    mi_append_vreg(I_NOT, n);
    return {n, z};
  }
  PseudoReg *q = vreg_new(0);
  PseudoReg *c = zeroed();
  mi_append_vreg_vreg(I_MOV, q, p);
  IlSymbol *top = sym_new_block_label();
  place(top, true);
  load_unit(c, q, nullptr, 0, u);
  step(q, u);
  op_unit(I_TEST, c, c, u);
  jump(I_JNE, top);
  regasgp({q, p, c});
  mi_append_vreg_vreg(I_SUB, q, p);
  if (u == 2)
    mi_append_vreg_const(I_SHR, 1, nullptr, q);
  return {q, c};
}

// The answer of the flags of a repe cmps or repne scas with unequal units:
// -1 or 1; 0 when the zero flag is set.
void flags_sign(PseudoReg *r) {
  IlSymbol *done = sym_new_block_label();
  jump(I_JE, done);
  mi_append_vreg_vreg(I_SBB, r, r);
  mi_append_vreg_const(I_SBB, -1, nullptr, r);
  place(done);
}

// The string at operand `n` in edi, scanned: edi back at its start, the
// count with the terminator in ecx.
ScanResult scanned_in_edi(IlNode *n, PseudoReg **edi, uint8_t u) {
  *edi = in_reg(n, HW_EDI);
  ScanResult r = scan(*edi, u);
  PseudoReg *bytes = r.count;
  if (u == 2) {
    bytes = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, bytes, r.count);
    mi_append_vreg_vreg(I_ADD, bytes, bytes);
  }
  mi_append_vreg_vreg(I_SUB, *edi, bytes);
  return r;
}

// lea e, [e + step]; a miss makes e 0.
void found_or_zero(PseudoReg *e, int32_t step) {
  mi_append_reg_mem(I_LEA, e, 0, K_BASE_DISP, nullptr, step, e);
  IlSymbol *found = sym_new_block_label();
  jump(I_JE, found);
  mi_append_vreg_vreg(I_XOR, e, e);
  place(found);
}

// The difference of the first unequal units, as unsigned values; bytes on
// processor 2 give only its sign.
PseudoReg *compare(IlNode *call, uint8_t u) {
  translate_operands(call);
  if (u == 1 && backend_options.processor_model == 2) {
    PseudoReg *e;
    PseudoReg *n;
    if (int32_t bytes = bi_constant_string_length(call->operands[0], u); bytes >= 0) {
      e = bi_bound_value(call->operands[0], HW_EDI);
      n = loaded(with_terminator(bytes, u), HW_ECX);
    } else {
      n = scanned_in_edi(call->operands[0], &e, u).count;
    }
    PseudoReg *s = in_reg(call->operands[1], HW_ESI);
    string_insn(kCmpsb, kRepe, {n, e, s});
    flags_sign(n);
    regasgp({n, s, e});
    return n;
  }
  PseudoReg *p1 = bi_fresh_copy(call->operands[1], true);
  PseudoReg *p2 = bi_fresh_copy(call->operands[0], true);
  PseudoReg *c1 = zeroed();
  PseudoReg *c2 = zeroed();
  IlSymbol *top = sym_new_block_label();
  IlSymbol *out = sym_new_block_label();
  place(top, true);
  load_unit(c1, p1, nullptr, 0, u);
  step(p1, u);
  load_unit(c2, p2, nullptr, 0, u);
  step(p2, u);
  op_unit(I_TEST, c2, c2, u);
  jump(I_JE, out);
  op_unit(I_CMP, c1, c2, u);
  jump(I_JE, top);
  place(out);
  regasgp({p1, p2, c1, c2});
  mi_append_vreg_vreg(I_SUB, c1, c2);
  return c1;
}

// -1, 0 or 1 over at most n units: the units of s1 up to its terminator are
// counted first, then compared with repe cmps.
PseudoReg *bounded_compare(IlNode *call, uint8_t u) {
  PseudoReg *s;
  PseudoReg *c;
  PseudoReg *r;
  IlNode *n = call->operands[0];
  if (int32_t bytes = bi_constant_string_length(call->operands[2], u); bytes >= 0) {
    // s1's units are known: compare at most those, the terminator included.
    // The count is unsigned, so a negative n is a large one.
    auto units = static_cast<uint32_t>(with_terminator(bytes, u));
    s = bi_bound_value(call->operands[2], HW_ESI);
    if (is_constant(n)) {
      uint32_t k = std::min(static_cast<uint32_t>(n->value1), units);
      sel_consume(n);
      c = loaded(static_cast<int32_t>(k), HW_ECX);
    } else {
      c = in_reg(n, HW_ECX);
      mi_append_vreg_const(I_CMP, static_cast<int32_t>(units), nullptr, c);
      IlSymbol *within = sym_new_block_label();
      jump(I_JBE, within);
      mi_append_vreg_const(I_MOV, static_cast<int32_t>(units), nullptr, c);
      place(within);
    }
    r = vreg_new(0);
  } else {
    PseudoReg *e = in_reg(call->operands[2], HW_EDI);
    c = in_reg(n, HW_ECX);
    s = vreg_bind(nullptr, HW_ESI);
    mi_append_vreg_vreg(I_MOV, s, e);
    r = vreg_bind(nullptr, HW_EAX);
    mi_append_vreg_vreg(I_XOR, r, r);
    string_insn(scas(u), kRepne, {r, c, e});
    mi_append_vreg_vreg(I_SUB, e, s);
    mi_append_vreg_vreg(I_MOV, c, e);
    if (u == 2)
      mi_append_vreg_const(I_SHR, 1, nullptr, c);
  }
  PseudoReg *e2 = in_reg(call->operands[1], HW_EDI);
  mi_append_vreg_vreg(I_XOR, r, r); // also sets ZF for a count of 0
  string_insn(cmps(u), kRepe, {c, e2, s});
  flags_sign(r);
  regasgp({r, c, s, e2});
  return r;
}

// The address of the first unit equal to c, or 0 when the terminator comes
// first; c = 0 finds the terminator.
PseudoReg *search_first(IlNode *call, uint8_t u) {
  translate_operands(call);
  if (backend_options.processor_model == 2) {
    PseudoReg *e;
    PseudoReg *n;
    if (int32_t bytes = bi_constant_string_length(call->operands[1], u); bytes >= 0) {
      e = bi_bound_value(call->operands[1], HW_EDI);
      n = loaded(with_terminator(bytes, u), HW_ECX);
    } else {
      n = scanned_in_edi(call->operands[1], &e, u).count;
    }
    PseudoReg *a = in_reg(call->operands[0], HW_EAX);
    string_insn(scas(u), kRepne, {a, n, e});
    found_or_zero(e, -u);
    regasgp({a, n, e});
    return e;
  }
  PseudoReg *p = bi_fresh_copy(call->operands[1], true);
  Char ch = search_char(call->operands[0], u);
  PseudoReg *t = zeroed();
  IlSymbol *top = sym_new_block_label();
  IlSymbol *found = sym_new_block_label();
  place(top, true);
  load_unit(t, p, nullptr, 0, u);
  step(p, u);
  compare_char(t, ch, u);
  jump(I_JE, found);
  op_unit(I_TEST, t, t, u);
  jump(I_JNE, top);
  mi_append_vreg_const(I_MOV, u, nullptr, p); // the step back makes it 0
  place(found);
  regasgp({p, t, ch.reg});
  step(p, u, true);
  return p;
}

// The address of the last unit equal to c, or 0.
PseudoReg *search_last(IlNode *call, uint8_t u) {
  translate_operands(call);
  if (backend_options.processor_model == 2) {
    // Backward from the terminator over the whole string.
    PseudoReg *e;
    PseudoReg *n;
    if (int32_t bytes = bi_constant_string_length(call->operands[1], u); bytes >= 0) {
      e = bi_bound_value(call->operands[1], HW_EDI);
      n = loaded(with_terminator(bytes, u), HW_ECX);
      if (bytes == 1)
        mi_append_vreg(I_INC, e);
      else if (bytes > 1)
        mi_append_vreg_const(I_ADD, bytes, nullptr, e);
    } else {
      e = in_reg(call->operands[1], HW_EDI);
      n = scan(e, u).count;
      step(e, u, true);
    }
    mi_append(kStd);
    PseudoReg *a = in_reg(call->operands[0], HW_EAX);
    string_insn(scas(u), kRepne, {a, n, e});
    mi_append(kCld);
    found_or_zero(e, u);
    regasgp({a, n, e});
    return e;
  }
  PseudoReg *p = bi_fresh_copy(call->operands[1], true);
  Char ch = search_char(call->operands[0], u);
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_const(I_MOV, u, nullptr, r);
  PseudoReg *t = zeroed();
  IlSymbol *top = sym_new_block_label();
  IlSymbol *other = sym_new_block_label();
  place(top, true);
  load_unit(t, p, nullptr, 0, u);
  step(p, u);
  compare_char(t, ch, u);
  jump(I_JNE, other);
  mi_append_vreg_vreg(I_MOV, r, p);
  place(other);
  op_unit(I_TEST, t, t, u);
  jump(I_JNE, top);
  regasgp({p, t, r, ch.reg});
  step(r, u, true);
  return r;
}

// Copies s with its terminator to d; the value is d, or the end of the copy
// when the call's value is not needed as d.
PseudoReg *copy(IlNode *call, uint8_t u) {
  bool start_needed = sel_result_use(call) == RESULT_NEEDED;
  translate_operands(call);
  if (int32_t bytes = bi_constant_string_length(call->operands[0], u); bytes >= 0) {
    PseudoReg *rs = bi_bound_value(call->operands[0], HW_ESI);
    PseudoReg *rd = in_reg(call->operands[1], HW_EDI);
    copy_const(bytes + u, rd, rs);
    if (start_needed)
      mi_append_vreg_const(I_SUB, bytes + u, nullptr, rd);
    return rd;
  }
  PseudoReg *rs = in_reg(call->operands[0], HW_ESI);
  PseudoReg *e = bound_copy(rs, HW_EDI);
  PseudoReg *n = scan(e, u).count;
  PseudoReg *saved = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, saved, n);
  PseudoReg *rd = in_reg(call->operands[1], HW_EDI);
  PseudoReg *start = nullptr;
  if (u == 2 && start_needed) {
    start = vreg_new(0);
    mi_append_vreg_vreg(I_MOV, start, rd);
  }
  copy_rep(bound_copy(n, HW_ECX), rd, rs, saved, u);
  if (start != nullptr)
    return start;
  if (start_needed)
    mi_append_vreg_vreg(I_SUB, rd, saved);
  return rd;
}

// The names of the in-line calls a concatenation of `u`-byte units appends
// to without a scan.
bool chainable_name(const IlNode *n, uint8_t u, bool copies_too) {
  const BuiltinDesc *b = bi_in_line_builtin(n);
  if (b == nullptr || b->name_length != 8)
    return false;
  std::string_view name(b->name, 8);
  if (name == (u == 1 ? "__strcat" : "__wcscat"))
    return true;
  return copies_too && name == (u == 1 ? "__strcpy" : "__wcscpy");
}

// A destination that is an in-line copy or concatenation of the same unit
// size translated to leave its end: the outer call appends there without a
// scan. Only taken when the outer value is not needed as the start of d,
// which the inner call's end no longer gives.
bool chained_destination(IlNode *d, uint8_t u, bool start_needed) {
  return !start_needed && d->use_count == 1 && chainable_name(d, u, true);
}

// Appends s with its terminator to the string at d; the value is d, or the
// end of the copy when the call's value is not needed as d.
PseudoReg *concatenate(IlNode *call, uint8_t u) {
  bool start_needed = sel_result_use(call) == RESULT_NEEDED;
  IlNode *d = call->operands[1];
  bool chained = chained_destination(d, u, start_needed);
  if (chained) {
    sel_set_result_use(d, RESULT_UNUSED);
    sel_register(d);
    sel_set_result_use(nullptr, RESULT_NEEDED);
  }
  translate_operands(call);
  // d in edi at its terminator, the start kept in edx when it is the value,
  // and the count register of d's scan.
  struct Destination {
    PseudoReg *result, *rd, *count;
  };
  auto destination = [&]() {
    PseudoReg *result = start_needed ? bound_copy(sel_register(d), HW_EDX) : nullptr;
    PseudoReg *rd = in_reg(d, HW_EDI);
    PseudoReg *count = nullptr;
    if (!chained) {
      PseudoReg *z = vreg_bind(nullptr, HW_EAX);
      mi_append_vreg_vreg(I_XOR, z, z);
      count = vreg_bind(nullptr, HW_ECX);
      mi_append_vreg_const(I_OR, -1, nullptr, count);
      string_insn(scas(u), kRepne, {z, count, rd});
    }
    step(rd, u, true);
    return Destination{result != nullptr ? result : rd, rd, count};
  };
  if (int32_t bytes = bi_constant_string_length(call->operands[0], u); bytes >= 0) {
    PseudoReg *rs = bi_bound_value(call->operands[0], HW_ESI);
    Destination to = destination();
    copy_const(bytes + u, to.rd, rs);
    return to.result;
  }
  PseudoReg *e = in_reg(call->operands[0], HW_EDI);
  PseudoReg *rs = bound_copy(e, HW_ESI);
  PseudoReg *n = scan(e, u).count;
  PseudoReg *x = bound_copy(n, HW_EBX);
  Destination to = destination();
  PseudoReg *count = to.count;
  if (count == nullptr)
    count = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_vreg(I_MOV, count, x);
  copy_rep(count, to.rd, rs, x, u);
  return to.result;
}

// Copies at most n units of s and fills the rest of n with zero units; the
// value is d.
PseudoReg *bounded_copy(IlNode *call, uint8_t u) {
  translate_operands(call);
  if (int32_t bytes = bi_constant_string_length(call->operands[1], u);
      bytes >= 0 && is_constant(call->operands[0]) && call->operands[0]->value1 >= 0 &&
      call->operands[0]->value1 <= INT32_MAX / u) {
    // The units of s up to n, then zero units up to n.
    int32_t n = call->operands[0]->value1;
    int32_t copied = std::min(n, bytes / u) * u;
    int32_t filled = n * u - copied;
    sel_consume(call->operands[0]);
    PseudoReg *rs = bi_bound_value(call->operands[1], HW_ESI);
    PseudoReg *rd = in_reg(call->operands[2], HW_EDI);
    copy_const(copied, rd, rs);
    bool moved = filled > 0 && fill_zero(filled, rd);
    int32_t distance = moved ? copied + filled : copied;
    if (sel_result_use(call) == RESULT_NEEDED && distance != 0)
      mi_append_vreg_const(I_SUB, distance, nullptr, rd);
    return rd;
  }
  PseudoReg *rs = bi_fresh_copy(call->operands[1], false);
  PseudoReg *rd = bi_fresh_copy(call->operands[2], false);
  IlNode *n = call->operands[0];
  PseudoReg *k;
  IlSymbol *temp = nullptr;
  int32_t constant = 0;
  bool constant_n = is_constant(n);
  if (constant_n) {
    constant = n->value1;
    sel_consume(n);
    k = vreg_new(0);
    mi_append_vreg_const(I_MOV, constant + 1, nullptr, k);
  } else {
    k = bi_fresh_copy(n, false);
    mi_append_vreg(I_INC, k);
    temp = frame_services().sym_new_temporary(sel_current_proc, 6, 4);
    OperandDesc t = sel_symbol_memory(temp, 0, 4);
    mi_append_reg_mem(I_MOV, rd, 1, t.kind, t.sym, t.disp, t.base, t.index, t.scale)->size = 4;
  }
  PseudoReg *c = zeroed();
  IlSymbol *top = sym_new_block_label();
  IlSymbol *fill = sym_new_block_label();
  IlSymbol *done = sym_new_block_label();
  place(top, true);
  mi_append_vreg(I_DEC, k);
  jump(I_JE, done);
  load_unit(c, rs, nullptr, 0, u);
  step(rs, u);
  store_unit(c, rd, nullptr, u);
  step(rd, u);
  op_unit(I_TEST, c, c, u);
  jump(I_JNE, top);
  mi_append_vreg(I_DEC, k);
  jump(I_JE, done);
  place(fill);
  store_unit(c, rd, nullptr, u);
  step(rd, u);
  mi_append_vreg(I_DEC, k);
  jump(I_JNE, fill);
  place(done);
  regasgp({rs, rd, k, c});
  if (constant_n) {
    mi_append_vreg_const(I_SUB, constant * u, nullptr, rd);
  } else {
    OperandDesc t = sel_symbol_memory(temp, 0, 4);
    mi_append_reg_mem(I_MOV, rd, 0, t.kind, t.sym, t.disp, t.base, t.index, t.scale)->size = 4;
  }
  return rd;
}

// Appends at most n units of s and a terminator to the string at d; the
// value is d. The index runs over bytes.
PseudoReg *bounded_concatenate(IlNode *call, uint8_t u) {
  translate_operands(call);
  PseudoReg *rd = in_reg(call->operands[2], HW_EDI);
  PseudoReg *result = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, result, rd);
  PseudoReg *count = vreg_bind(nullptr, HW_ECX);
  mi_append_vreg_const(I_OR, -1, nullptr, count);
  PseudoReg *z = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_vreg(I_XOR, z, z);
  string_insn(scas(u), kRepne, {z, count, rd});
  step(rd, u, true);
  IlNode *n = call->operands[0];
  if (int32_t bytes = bi_constant_string_length(call->operands[1], u); bytes >= 0) {
    // At most the units of s (n unsigned), then the terminator.
    auto units = static_cast<uint32_t>(bytes / u);
    PseudoReg *rs = bi_bound_value(call->operands[1], HW_ESI);
    if (is_constant(n)) {
      uint32_t k = std::min(static_cast<uint32_t>(n->value1), units);
      sel_consume(n);
      copy_const(static_cast<int32_t>(k) * u, rd, rs);
    } else {
      PseudoReg *t = bi_fresh_copy(n, false);
      mi_append_vreg_const(I_CMP, static_cast<int32_t>(units), nullptr, t);
      IlSymbol *within = sym_new_block_label();
      jump(I_JBE, within);
      mi_append_vreg_const(I_MOV, static_cast<int32_t>(units), nullptr, t);
      place(within);
      mi_append_vreg_vreg(I_MOV, count, t);
      copy_rep(count, rd, rs, t, u);
    }
    mi_append_const_mem(I_MOV, 0, nullptr, K_BASE, nullptr, 0, rd)->size = u;
    return result;
  }
  PseudoReg *rs = bi_fresh_copy(call->operands[1], false);
  OperandDesc limit{};
  if (u == 1) {
    limit = sel_operand(n);
    if (limit.kind != K_IMM && limit.kind != K_REG) {
      limit = OperandDesc{};
      limit.kind = K_REG;
      limit.base = sel_register(n);
    }
    sel_consume(n);
  } else {
    limit.kind = K_REG;
    limit.base = bi_fresh_copy(n, false); // doubled below: a copy
  }
  limit.size = 4;
  PseudoReg *i = zeroed();
  PseudoReg *c = zeroed();
  IlSymbol *top = sym_new_block_label();
  IlSymbol *out = sym_new_block_label();
  if (limit.kind != K_IMM || limit.disp < 1) {
    bi_with_operand(I_CMP, i, limit);
    jump(I_JE, out);
  }
  if (u == 2)
    mi_append_vreg_vreg(I_ADD, limit.base, limit.base); // the limit in bytes
  place(top, true);
  load_unit(c, rs, i, 0, u);
  op_unit(I_TEST, c, c, u);
  jump(I_JE, out);
  store_unit(c, rd, i, u);
  step(i, u);
  bi_with_operand(I_CMP, i, limit);
  jump(I_JB, top);
  place(out);
  regasgp({i, rd, rs, c, limit.kind == K_REG ? limit.base : nullptr});
  mi_append_const_mem(I_MOV, 0, nullptr, K_BASE_INDEX, nullptr, 0, rd, i)->size = u;
  return result;
}

} // namespace

namespace {

// Whether `v`, used by its own evaluation statement and once more, is the
// destination of an in-line concatenation of the same units standing as
// `next` whose value is not needed as its start: its value is used nowhere
// else, or it is itself such a destination of the statement after it.
bool chain_continues(const IlNode *v, const IlNode *next) {
  if (v->use_count != 2 || next == nullptr || next->opcode != 52 || next->operand_count < 1)
    return false;
  const IlNode *outer = next->operands[0];
  if (outer->opcode != 39 || outer->operand_count != 2 || outer->operands[1] != v)
    return false;
  bool units_match = false;
  for (uint8_t u : {uint8_t{1}, uint8_t{2}})
    units_match = units_match || (chainable_name(outer, u, false) && chainable_name(v, u, true));
  return units_match && (outer->use_count == 1 || chain_continues(outer, next->next));
}

} // namespace

bool bi_defer_chained_call(IlNode *v, const IlNode *next) {
  if (!chain_continues(v, next))
    return false;
  sel_consume(v);
  return true;
}

void bi_store_pattern(int32_t bytes, PseudoReg *base, PseudoReg *reg, int32_t value) {
  int32_t at = 0;
  auto store = [&](uint8_t size) {
    uint8_t kind = at != 0 ? K_BASE_DISP : K_BASE;
    int32_t part = size == 4 ? value : size == 2 ? value & 0xFFFF : value & 0xFF;
    MachInsn *m = reg != nullptr
                      ? mi_append_reg_mem(I_MOV, reg, 1, kind, nullptr, at, base)
                      : mi_append_const_mem(I_MOV, part, nullptr, kind, nullptr, at, base);
    m->size = size;
    bi_give_call_alias(m, ALIAS_WRITTEN);
    at += size;
  };
  for (int32_t i = 0; i < bytes / 4; ++i)
    store(4);
  if (bytes % 4 > 1)
    store(2);
  if (bytes % 2 == 1)
    store(1);
}

void bi_copy_bytes_const(int32_t bytes, PseudoReg *edi, PseudoReg *esi) {
  copy_const(bytes, edi, esi);
}

void bi_copy_bytes_down(int32_t bytes, PseudoReg *edi, PseudoReg *esi, bool value_needed) {
  int32_t k = bytes / 4;
  int32_t t = bytes % 4;
  int32_t first = k > 0 ? bytes - 4 : bytes - (t / 2 + 1);
  mi_append_vreg_const(I_ADD, first, nullptr, esi);
  mi_append_vreg_const(I_ADD, first, nullptr, edi);
  if (k < 3) {
    for (int32_t i = 0; i < k; ++i)
      single(I_MOVSD, edi, esi);
  } else {
    string_insn(I_MOVSD, kRep, {loaded(k, HW_ECX), edi, esi});
  }
  // From below the last doubleword to the tail's highest piece.
  if (k > 0 && t > 0) {
    mi_append_vreg_const(I_ADD, 3 - t / 2, nullptr, esi);
    mi_append_vreg_const(I_ADD, 3 - t / 2, nullptr, edi);
  }
  int32_t last = 4;
  if (t > 1) {
    single(I_MOVSW, edi, esi);
    last = 2;
  }
  if (t == 3) {
    mi_append_vreg(I_INC, esi);
    mi_append_vreg(I_INC, edi);
  }
  if (t % 2 == 1) {
    single(I_MOVSB, edi, esi);
    last = 1;
  }
  if (!value_needed)
    return;
  if (last == 1)
    mi_append_vreg(I_INC, edi);
  else
    mi_append_vreg_const(I_ADD, last, nullptr, edi);
}

void bi_copy_bytes_rep(PseudoReg *ecx, PseudoReg *edi, PseudoReg *esi, PseudoReg *saved) {
  copy_rep(ecx, edi, esi, saved, 1);
}

ScanResult bi_scan_string(PseudoReg *p) { return scan(p, 1); }
ScanResult bi_scan_wide_string(PseudoReg *p) { return scan(p, 2); }

// The bytes of s including its terminator.
void *expand_strlen(IlNode *call) {
  IlNode *s = call->operands[0];
  if (int32_t bytes = bi_constant_string_length(s, 1); bytes >= 0) {
    sel_consume(s);
    PseudoReg *n = vreg_new(0);
    mi_append_vreg_const(I_MOV, bytes + 1, nullptr, n);
    return n;
  }
  PseudoReg *p = string_instructions() ? in_reg(s, HW_EDI) : bi_fresh_copy(s, true);
  return scan(p, 1).count;
}

// The units before the terminator.
void *expand_wcslen(IlNode *call) {
  IlNode *s = call->operands[0];
  if (int32_t bytes = bi_constant_string_length(s, 2); bytes >= 0) {
    sel_consume(s);
    PseudoReg *n = vreg_new(0);
    mi_append_vreg_const(I_MOV, bytes / 2, nullptr, n);
    return n;
  }
  PseudoReg *p = string_instructions() ? in_reg(s, HW_EDI) : bi_fresh_copy(s, true);
  PseudoReg *n = scan(p, 2).count;
  mi_append_vreg(I_DEC, n);
  return n;
}

void *expand_strcmp(IlNode *call) { return compare(call, 1); }
void *expand_wcscmp(IlNode *call) { return compare(call, 2); }
void *expand_strncmp(IlNode *call) { return bounded_compare(call, 1); }
void *expand_wcsncmp(IlNode *call) { return bounded_compare(call, 2); }
void *expand_strchr(IlNode *call) { return search_first(call, 1); }
void *expand_wcschr(IlNode *call) { return search_first(call, 2); }
void *expand_strrchr(IlNode *call) { return search_last(call, 1); }
void *expand_wcsrchr(IlNode *call) { return search_last(call, 2); }
void *expand_strcpy(IlNode *call) { return copy(call, 1); }
void *expand_wcscpy(IlNode *call) { return copy(call, 2); }
void *expand_strcat(IlNode *call) { return concatenate(call, 1); }
void *expand_wcscat(IlNode *call) { return concatenate(call, 2); }
void *expand_strncpy(IlNode *call) { return bounded_copy(call, 1); }
void *expand_wcsncpy(IlNode *call) { return bounded_copy(call, 2); }
void *expand_strncat(IlNode *call) { return bounded_concatenate(call, 1); }
void *expand_wcsncat(IlNode *call) { return bounded_concatenate(call, 2); }

namespace {

// repe cmpsb over n bytes, the answer from its flags.
PseudoReg *memcmp_string_form(IlNode *call) {
  PseudoReg *c = in_reg(call->operands[0], HW_ECX);
  PseudoReg *s = in_reg(call->operands[2], HW_ESI);
  PseudoReg *e = in_reg(call->operands[1], HW_EDI);
  PseudoReg *r = vreg_new(0);
  mi_append_vreg_vreg(I_XOR, r, r); // a count of 0 compares equal
  string_insn(kCmpsb, kRepe, {c, e, s});
  flags_sign(r);
  regasgp({r, c, e, s});
  return r;
}

// [base + i + disp] of `size` bytes.
MachInsn *indexed(int16_t op, PseudoReg *r, PseudoReg *base, PseudoReg *i, int32_t disp,
                  uint8_t size) {
  MachInsn *m = mi_append_reg_mem(op, r, 0, disp != 0 ? K_BASE_INDEX_DISP : K_BASE_INDEX, nullptr,
                                  disp, base, i);
  m->size = size;
  return m;
}

// A dword loop up to the last dword, then a byte loop from the first
// unequal dword (or over all bytes when n is short).
PseudoReg *memcmp_loop_form(IlNode *call) {
  IlNode *count = call->operands[0];
  bool constant = is_constant(count);
  int32_t n = constant ? count->value1 : 0;
  PseudoReg *s1 = bi_fresh_copy(call->operands[2], true);
  PseudoReg *s2 = bi_fresh_copy(call->operands[1], true);
  PseudoReg *z = zeroed();
  PseudoReg *b = zeroed();
  IlSymbol *tail = sym_new_block_label();
  IlSymbol *end = sym_new_block_label();
  bool dwords = !constant || n > 11;
  PseudoReg *i;
  if (constant) {
    sel_consume(count);
    i = vreg_new(0);
    mi_append_vreg_const(I_MOV, dwords ? 7 - n : -n, nullptr, i);
  } else {
    i = bi_fresh_copy(count, false);
    mi_append_vreg(I_NEG, i);
    mi_append_vreg_vreg(I_SUB, s1, i); // both pointers at the end
    mi_append_vreg_vreg(I_SUB, s2, i);
    mi_append_vreg_const(I_ADD, 7, nullptr, i);
    jump(I_JNS, tail);
  }
  if (dwords) {
    IlSymbol *top = sym_new_block_label();
    indexed(I_MOV, z, s1, i, n - 7, 4);
    place(top, true);
    indexed(I_CMP, z, s2, i, n - 7, 4);
    jump(I_JNE, tail);
    indexed(I_MOV, z, s1, i, n - 3, 4);
    mi_append_vreg_const(I_ADD, 4, nullptr, i);
    jump(I_JS, top);
    indexed(I_CMP, z, s2, i, n - 7, 4);
    jump(I_JNE, tail);
    mi_append_vreg_const(I_ADD, 4, nullptr, i);
    mi_append_vreg_vreg(I_XOR, z, z);
    place(tail);
    mi_append_vreg_const(I_SUB, 7, nullptr, i);
    jump(I_JE, end);
  } else {
    place(tail);
  }
  IlSymbol *bytes = sym_new_block_label();
  IlSymbol *differ = sym_new_block_label();
  place(bytes, true);
  indexed(I_MOV, b, s1, i, n, 1);
  indexed(I_CMP, b, s2, i, n, 1);
  jump(I_JNE, differ);
  mi_append_vreg(I_INC, i);
  jump(I_JNE, bytes);
  mi_append_vreg_vreg(I_XOR, z, z);
  jump(I_JMP, end);
  place(differ);
  mi_append_vreg_vreg(I_SBB, z, z);
  mi_append_vreg_const(I_SBB, -1, nullptr, z);
  place(end);
  regasgp({i, b, z, s1, s2});
  return z;
}

} // namespace

// -1, 0 or 1 as the first unequal byte of s1 is below or above that of s2
// (unsigned), 0 when the n bytes agree: repe cmpsb on processors 2 and 3,
// loops on the others.
void *expand_memcmp(IlNode *call) {
  translate_operands(call);
  IlNode *count = call->operands[0];
  if (is_constant(count) && count->value1 == 0) {
    for (int k = 0; k < 3; ++k)
      sel_consume(call->operands[k]);
    PseudoReg *z = vreg_new(0);
    mi_append_vreg_const(I_MOV, 0, nullptr, z);
    return z;
  }
  return string_instructions() ? memcmp_string_form(call) : memcmp_loop_form(call);
}

// The address of the first of n bytes equal to c, or 0.
void *expand_memchr(IlNode *call) {
  translate_operands(call);
  IlNode *count = call->operands[0];
  if (is_constant(count) && count->value1 == 0) {
    for (int k = 0; k < 3; ++k)
      sel_consume(call->operands[k]);
    PseudoReg *z = vreg_new(0);
    mi_append_vreg_const(I_MOV, 0, nullptr, z);
    return z;
  }
  if (string_instructions()) {
    PseudoReg *e = in_reg(call->operands[2], HW_EDI);
    PseudoReg *n = in_reg(count, HW_ECX);
    PseudoReg *a = in_reg(call->operands[1], HW_EAX);
    if (!is_constant(count)) // a zero count finds nothing
      mi_append_vreg_vreg(I_OR, cg_stack_pointer(), cg_stack_pointer());
    string_insn(kScasb, kRepne, {a, n, e});
    found_or_zero(e, -1);
    regasgp({a, n, e});
    return e;
  }
  PseudoReg *s = bi_fresh_copy(call->operands[2], false);
  Char ch = search_char(call->operands[1]);
  PseudoReg *m = bi_fresh_copy(call->operands[0], false);
  PseudoReg *e = vreg_new(0);
  PseudoReg *h = zeroed();
  mi_append_reg_mem(I_LEA, e, 0, K_BASE_INDEX, nullptr, 0, s, m);
  IlSymbol *top = sym_new_block_label();
  IlSymbol *next = sym_new_block_label();
  IlSymbol *found = sym_new_block_label();
  IlSymbol *out = sym_new_block_label();
  mi_append_vreg(I_NEG, m);
  jump(I_JE, out);
  jump(I_JMP, next);
  place(top, true);
  compare_char(h, ch);
  jump(I_JE, found);
  place(next);
  load_byte(h, e, m);
  mi_append_vreg(I_INC, m);
  jump(I_JNE, top);
  compare_char(h, ch);
  jump(I_JNE, out);
  place(found);
  mi_append_reg_mem(I_LEA, m, 0, K_BASE_INDEX_DISP, nullptr, -1, e, m);
  place(out);
  regasgp({e, m, h, ch.reg});
  return m;
}

namespace {

// The routine `name` (with a question mark before it on target W): linkage
// 31 on targets S and L, otherwise 1.
IlSymbol *character_routine(const char *name, int32_t size, uint8_t data_type) {
  std::string n = name;
  if (backend_options.target == 2)
    n.insert(n.begin(), '?');
  uint8_t linkage = backend_options.target == 3 ? 31 : 1;
  return sym_find_or_add_external(n.data(), static_cast<uint16_t>(n.size()), 11, linkage, size,
                                  data_type);
}

// The routine's call with the number of argument pairs after the first
// three arguments inserted as the fourth argument (as the first argument of
// a call of two arguments or fewer). Yields no value.
void *concatenate(IlNode *call, const char *name) {
  int e = call->operand_count;
  IlNode *k = il_new_node(27, 0);
  k->data_type = 6;
  k->size = 4;
  k->height = 1;
  k->value1 = (e - 3) / 2;
  k->use_count = k->ref_count = 1;
  k->line = call->line;
  IlNode *c = il_new_node(39, static_cast<uint16_t>(e + 1));
  il_copy_node(c, call);
  c->prev = c->next = nullptr;
  c->result = nullptr;
  if (e > 2) {
    for (int i = e - 1; i >= e - 3; --i)
      c->operands[i + 1] = c->operands[i];
    c->operands[e - 3] = k;
  } else {
    c->operands[e] = k;
  }
  c->operand_count = static_cast<uint16_t>(e + 1);
  c->symbol = character_routine(name, 0, 16);
  il_compute_height(c);
  il_translate_table[39](c);
  c->use_count = c->ref_count = 1;
  il_release_node(k, false);
  il_release_node(c, false);
  return nullptr;
}

} // namespace

// "__clc"(x, nx, y, ny): operand 1 ny, 2 y, 3 nx, 4 x.
void *expand_clc(IlNode *call) {
  call->symbol = character_routine("_CLC", 4, 5);
  return il_translate_table[39](call);
}

void *expand_xilconc(IlNode *call) { return concatenate(call, "_xilconc"); }
void *expand_xilaconc(IlNode *call) { return concatenate(call, "_xilaconc"); }

// Five arguments whose second and fifth are one constant: the value is
// discarded and the concatenation is "__memcpy"(first, fourth, fifth).
IlNode *bi_xilconc_simplify(IlNode *call) {
  if (call->operand_count != 5 || call->result != nullptr)
    return call;
  IlNode *n5 = call->operands[0];
  IlNode *n2 = call->operands[3];
  if (n5->opcode != 27 || n5->operand_count != 0 || n5->result != nullptr || n2->opcode != 27 ||
      n2->operand_count != 0 || n2->result != nullptr || n5->value1 != n2->value1)
    return call;
  IlNode *copy = il_new_node(39, 3);
  copy->data_type = 4;
  copy->size = 4;
  copy->line = call->line;
  copy->symbol = sym_find_or_add_external("__memcpy", 8, 66, 0, 4, 4);
  copy->operand_count = 3;
  copy->operands[0] = n5;
  copy->operands[1] = call->operands[1];
  copy->operands[2] = call->operands[4];
  copy->use_count = copy->ref_count = 1;
  // The call's memory effects go with the copy.
  copy->attach = call->attach;
  copy->attach_kind = call->attach_kind;
  call->attach = nullptr;
  call->attach_kind = ATTACH_NONE;
  il_compute_height(copy);
  il_release_node(call->operands[2], true);
  il_release_node(n2, true);
  IlNode *r = bi_bounded_copy_simplify(copy);
  call->opcode = 52;
  call->data_type = 4;
  call->size = 4;
  call->symbol = nullptr;
  call->operand_count = 1;
  call->operands[0] = r;
  call->operands[1] = nullptr;
  call->use_count = call->ref_count = 1;
  il_compute_height(call);
  return call;
}

// Two equal non-zero constant lengths: "__memcmp"(x, y, n).
IlNode *bi_clc_simplify(IlNode *call) {
  if (call->operand_count != 4 || call->result != nullptr)
    return call;
  IlNode *ny = call->operands[0];
  IlNode *nx = call->operands[2];
  if (ny->opcode != 27 || ny->operand_count != 0 || ny->result != nullptr || nx->opcode != 27 ||
      nx->operand_count != 0 || nx->result != nullptr || ny->value1 != nx->value1 ||
      ny->value1 == 0)
    return call;
  call->symbol = sym_find_or_add_external("__memcmp", 8, 66, 0, 4, 5);
  call->operands[2] = call->operands[3];
  call->operands[3] = nullptr;
  call->operand_count = 3;
  il_release_node(nx, true);
  il_compute_height(call);
  return call;
}
