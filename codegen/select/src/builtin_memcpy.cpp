// "__memcpy" and "__memmove": moves through registers for a known count at
// level 3, string instructions with a separate stack segment (memcpy),
// otherwise the library routine.
// Operands stand last argument first: operand 1 (index 0) is the count,
// operand 2 the source, operand 3 the destination.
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

#include <string>
#include <utility>

namespace {

constexpr int16_t kRegasgp = I_REGASGP;

bool is_constant(const IlNode *n) { return n->result == nullptr && n->opcode == 27; }

bool small_code() { return backend_options.unit_opt_08000000; }

// An index known to be a multiple of 4: such a constant, a product with one,
// or a left shift by at least 2, under at most one conversion.
bool multiple_of_4(const IlNode *n) {
  if (n->opcode == 1 || n->opcode == 2 || n->opcode == 65)
    n = n->operands[0];
  if (is_constant(n))
    return n->value1 % 4 == 0;
  if (n->opcode == 16)
    return is_constant(n->operands[0]) && n->operands[0]->value1 % 4 == 0;
  if (n->opcode == 48 || n->opcode == 50)
    return is_constant(n->operands[0]) && n->operands[0]->value1 >= 2;
  return false;
}

// The untranslated call that moves `n` bytes to `to` from `from` in place of
// the built-in: the routine `name` with `linkage`.
void *routine(IlNode *call, const char *name, uint8_t linkage) {
  std::string routine_name = name;
  if (backend_options.target == 2)
    routine_name.insert(routine_name.begin(), '?');
  call->symbol =
      sym_find_or_add_external(routine_name.data(), static_cast<uint16_t>(routine_name.size()), 11,
                               linkage, call->size, call->data_type);
  return il_translate_table[39](call);
}

// The call through the routine pointer `pointer`, which the run time sets
// to the copy that suits the processor: a call node through a load of the
// pointer, with the built-in's arguments, the routine `callee` giving its
// linkage. The new nodes go once translated.
void *through_pointer(IlNode *call, const char *pointer, const char *callee) {
  bool w = backend_options.target == 2;
  std::string p = std::string(w ? "_" : "") + pointer;
  std::string c = std::string(w ? "?" : "") + callee;
  IlNode *load = il_new_node(30, 0);
  load->symbol = sym_find_or_add_external(p.data(), static_cast<uint16_t>(p.size()), 6, 0, 4, 2);
  load->sym_class = load->symbol->storage_class;
  load->data_type = 2;
  load->size = 4;
  load->height = 1;
  load->line = call->line;
  load->use_count = load->ref_count = 1;
  IlNode *n = il_new_node(41, 4);
  n->data_type = 4;
  n->size = 4;
  n->line = call->line;
  n->symbol = sym_find_or_add_external(c.data(), static_cast<uint16_t>(c.size()), 11, 1, 4, 4);
  n->operand_count = 4;
  n->operands[0] = load;
  for (int i = 0; i < 3; ++i)
    n->operands[i + 1] = call->operands[i];
  n->use_count = n->ref_count = 1;
  il_compute_height(n);
  void *r = il_translate_table[41](n);
  il_release_node(load, false);
  il_release_node(n, false);
  return r;
}

// Whether the count allows moves through registers on this processor.
bool unrolled_moves(int32_t n, bool sa, bool da) {
  if (backend_options.opt_level < 3 || small_code() || n < 0)
    return false;
  if (n > 511 && ((processor_info().bytes[1] & 0x40) || !sa || !da))
    return false;
  switch (backend_options.processor_model) {
  case 4:
    return da || n <= 24;
  case 5:
  case 6:
    return sa || (da && n < 81) || n < 49;
  default:
    return !((!sa || !da) && ((!sa && !da) || n > 64) && n > 24);
  }
}

// mov r, [base + index * scale + disp] (to memory when `store`).
void move(PseudoReg *r, bool store, PseudoReg *base, PseudoReg *index, int32_t disp, uint8_t size) {
  uint8_t kind = index != nullptr ? K_BASE_SCALED_DISP : disp != 0 ? K_BASE_DISP : K_BASE;
  MachInsn *m =
      mi_append_reg_mem(I_MOV, r, store ? 1 : 0, kind, nullptr, disp, base, index, index ? 8 : 1);
  m->size = size;
  bi_give_call_alias(m, store ? ALIAS_WRITTEN : ALIAS_READ);
}

void label(IlSymbol *l, bool loop_head) {
  MachInsn *m = mi_append(I_LAB);
  m->ref1 = l;
  m->imm = loop_head ? processor_info().bytes[4] : 0;
}

// Loads into scratch registers, then stores: 8 bytes a round in a loop from
// 17 bytes on, then doublewords (7 bytes as two that overlap by one), a
// word and a byte.
// The source and destination pointers of the call in registers, the taller
// tree first; the count, source and destination are consumed.
std::pair<PseudoReg *, PseudoReg *> pointers(IlNode *call) {
  IlNode *src = call->operands[1];
  IlNode *dst = call->operands[2];
  PseudoReg *s, *d;
  if (src->height > dst->height) {
    s = sel_register(src);
    d = sel_register(dst);
  } else {
    d = sel_register(dst);
    s = sel_register(src);
  }
  sel_consume(call->operands[0]);
  sel_consume(src);
  sel_consume(dst);
  return {s, d};
}

PseudoReg *moves(IlNode *call, int32_t n) {
  auto [s, d] = pointers(call);
  PseudoReg *t1 = vreg_new(0);
  PseudoReg *t2 = n > 6 ? vreg_new(0) : nullptr;
  int32_t at = 0;
  int32_t m = n;
  if (n > 16) {
    int32_t g = n & ~7;
    PseudoReg *k = vreg_new(0);
    mi_append_vreg_const(I_MOV, -(n / 8), nullptr, k);
    IlSymbol *top = sym_new_block_label();
    label(top, true);
    move(t1, false, s, k, g, 4);
    move(t2, false, s, k, g + 4, 4);
    move(t1, true, d, k, g, 4);
    move(t2, true, d, k, g + 4, 4);
    mi_append_vreg(I_INC, k);
    mi_append_mem(I_JNE, K_LABEL, top, 0, nullptr);
    mi_append_slots(kRegasgp, {t1, t2, k, s, d});
    at = g;
    m = n % 8;
    // Fresh scratch registers for the rest: a byte move needs a register
    // with a byte form, which the loop's four may not leave.
    t1 = vreg_new(0);
    t2 = m > 6 ? vreg_new(0) : nullptr;
  }
  while (m > 3) {
    int32_t second = m == 7 ? 3 : m >= 8 ? 4 : -1;
    move(t1, false, s, nullptr, at, 4);
    if (second > 0)
      move(t2, false, s, nullptr, at + second, 4);
    move(t1, true, d, nullptr, at, 4);
    if (second > 0)
      move(t2, true, d, nullptr, at + second, 4);
    int32_t done = second < 0 ? 4 : second + 4;
    at += done;
    m -= done;
    if (t2 != nullptr)
      std::swap(t1, t2);
  }
  if (m >= 2) {
    move(t1, false, s, nullptr, at, 2);
    move(t1, true, d, nullptr, at, 2);
    at += 2;
    m -= 2;
    if (t2 != nullptr)
      t1 = t2;
  }
  if (m == 1) {
    move(t1, false, s, nullptr, at, 1);
    move(t1, true, d, nullptr, at, 1);
  }
  return d;
}

// Up to 8 bytes that may overlap: at most two pieces, both loaded before
// either is stored.
PseudoReg *overlapping_moves(IlNode *call, int32_t n) {
  struct Piece {
    int32_t at;
    uint8_t size;
  };
  static const Piece kPieces[9][2] = {
      {{0, 0}, {0, 0}}, {{0, 1}, {0, 0}}, {{0, 2}, {0, 0}}, {{0, 2}, {2, 1}}, {{0, 4}, {0, 0}},
      {{0, 4}, {4, 1}}, {{0, 4}, {4, 2}}, {{0, 4}, {3, 4}}, {{0, 4}, {4, 4}},
  };
  auto [s, d] = pointers(call);
  const Piece *p = kPieces[n];
  PseudoReg *t[2] = {vreg_new(0), p[1].size != 0 ? vreg_new(0) : nullptr};
  for (int i = 0; i < 2 && p[i].size != 0; ++i)
    move(t[i], false, s, nullptr, p[i].at, p[i].size);
  for (int i = 0; i < 2 && p[i].size != 0; ++i)
    move(t[i], true, d, nullptr, p[i].at, p[i].size);
  return d;
}

// rep movsd and movs of the rest, with esi and edi bound; the value is edi,
// brought back to the start unless it is not needed.
PseudoReg *string_moves(IlNode *call, bool value_needed) {
  IlNode *count = call->operands[0];
  for (int i = 2; i >= 0; --i) {
    IlNode *a = call->operands[i];
    if (a->result == nullptr && !is_constant(a))
      sel_register(a);
  }
  PseudoReg *esi = bi_bound_value(call->operands[1], HW_ESI);
  PseudoReg *edi = bi_bound_value(call->operands[2], HW_EDI);
  if (is_constant(count)) {
    int32_t n = count->value1;
    sel_consume(count);
    bi_copy_bytes_const(n, edi, esi);
    if (value_needed)
      mi_append_vreg_const(I_SUB, n, nullptr, edi);
    return edi;
  }
  PseudoReg *saved = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, saved, sel_register(count));
  PseudoReg *ecx = bi_bound_value(count, HW_ECX);
  bi_copy_bytes_rep(ecx, edi, esi, saved);
  if (value_needed)
    mi_append_vreg_vreg(I_SUB, edi, saved);
  return edi;
}

// A known count above 8 with string instructions, in the direction the
// overlap needs: from the end down under std when the destination lies
// above the source. The value is edi.
PseudoReg *directed_string_moves(IlNode *call, bool value_needed) {
  constexpr int16_t kCld = 14;
  constexpr int16_t kStd = 253;
  int32_t n = call->operands[0]->value1;
  auto [s, d] = pointers(call);
  PseudoReg *esi = vreg_bind(nullptr, HW_ESI);
  mi_append_vreg_vreg(I_MOV, esi, s);
  PseudoReg *edi = vreg_bind(nullptr, HW_EDI);
  mi_append_vreg_vreg(I_MOV, edi, d);
  IlSymbol *forward = sym_new_block_label();
  IlSymbol *done = sym_new_block_label();
  mi_append_vreg_vreg(I_CMP, edi, esi);
  mi_append_mem(I_JBE, K_LABEL, forward, 0, nullptr);
  mi_append(kStd);
  bi_copy_bytes_down(n, edi, esi, value_needed);
  mi_append(kCld);
  mi_append_mem(I_JMP, K_LABEL, done, 0, nullptr);
  mi_append(I_LAB)->ref1 = forward;
  bi_copy_bytes_const(n, edi, esi);
  if (value_needed)
    mi_append_vreg_const(I_SUB, n, nullptr, edi);
  mi_append(I_LAB)->ref1 = done;
  return edi;
}

} // namespace

bool bi_addr_aligned4(const IlNode *a) {
  if (a->opcode == 24) {
    if (!is_constant(a->operands[0]) || a->operands[0]->value1 % 4 != 0)
      return false;
    a = a->operands[1];
  } else if (a->opcode == 94) {
    if (!multiple_of_4(a->operands[0]))
      return false;
    a = a->operands[1];
  }
  return a->opcode == 29 && a->result == nullptr && a->value2 % 4 == 0;
}

void *expand_memcpy(IlNode *call) {
  if (call->operand_count != 3)
    msg_cannot_generate();
  IlNode *count = call->operands[0];
  bool value_needed = !(call->use_count == 1 && sel_result_use(call) != RESULT_NEEDED);
  if (is_constant(count) && unrolled_moves(count->value1, bi_addr_aligned4(call->operands[1]),
                                           bi_addr_aligned4(call->operands[2])))
    return moves(call, count->value1);
  if (backend_options.unit_opt_00000080)
    return string_moves(call, value_needed);
  if (backend_options.target == 3)
    return routine(call, "memcpy", 31);
  if (backend_options.fp_model == 5 || backend_options.fp_model == 6)
    return routine(call, "_p6memcpy", 1);
  return through_pointer(call, "_pfmemcpy", "memcpy");
}

void *expand_memmove(IlNode *call) {
  if (call->operand_count != 3)
    msg_cannot_generate();
  IlNode *count = call->operands[0];
  if (backend_options.opt_level >= 3 && !small_code() && is_constant(count) && count->value1 >= 1) {
    if (count->value1 <= 8)
      return overlapping_moves(call, count->value1);
    if (backend_options.unit_opt_00000080)
      return directed_string_moves(
          call, !(call->use_count == 1 && sel_result_use(call) != RESULT_NEEDED));
  }
  if (backend_options.target == 3)
    return routine(call, "memmove", 31);
  // Stack addresses in their own segment are not for the library's
  // routines: string instructions in the direction the overlap needs.
  if (backend_options.unit_opt_00000080)
    return bi_directed_move(call, !(call->use_count == 1 && sel_result_use(call) != RESULT_NEEDED));
  if (backend_options.fp_model == 5 || backend_options.fp_model == 6)
    return routine(call, "_p6memmove", 1);
  return through_pointer(call, "_pfmemmove", "memmove");
}
