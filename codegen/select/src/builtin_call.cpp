// Built-in calls: the choice between expansion and an ordinary call of the
// library routine, and the memory move and fill expansions.
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/builtins.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <string>

namespace {

constexpr int16_t kCld = 14;
constexpr int16_t kStd = 253;
constexpr uint8_t kRep = 0x01;

// The library routine of a built-in that is not expanded: its name without
// one or two leading underscores, a question mark in front for target W.
IlSymbol *library_routine(const BuiltinDesc &b, const IlNode *call) {
  int drop = (b.flags & 0x01) ? 1 : 2;
  std::string name(b.name + drop, static_cast<size_t>(b.name_length - drop));
  if (backend_options.target == 2)
    name.insert(name.begin(), '?');
  uint8_t linkage = backend_options.target == 3 ? 31 : 1;
  return sym_find_or_add_external(name.data(), static_cast<uint16_t>(name.size()), 11, linkage,
                                  call->size, call->data_type);
}

bool expanded(const BuiltinDesc &b, const IlSymbol *callee) {
  (void)callee;
  if (!backend_options.unit_opt_08000000)
    return true;
  return (b.flags & 0x02) != 0;
}

} // namespace

PseudoReg *bi_bound_value(IlNode *n, uint8_t hw) {
  OperandDesc d = sel_operand(n);
  PseudoReg *r = vreg_bind(nullptr, hw);
  if (d.kind == K_REG)
    mi_append_vreg_vreg(I_MOV, r, d.base);
  else if (d.kind == K_IMM || d.kind == K_SYMADDR)
    mi_append_vreg_const(I_MOV, d.disp, d.sym, r);
  else
    mi_append_reg_mem(I_MOV, r, 0, d.kind, d.sym, d.disp, d.base, d.index, d.scale)->size = 4;
  sel_consume(n);
  return r;
}

namespace {

// The arguments of a three-argument built-in, first argument first; the
// taller trees are evaluated before the others are moved to their registers.
void evaluate_arguments(IlNode *call) {
  if (call->operand_count != 3)
    msg_cannot_generate();
  for (int i = 2; i >= 0; --i) {
    IlNode *a = call->operands[i];
    if (a->result == nullptr && a->opcode != 27 && a->opcode != 29 && a->opcode != 30)
      sel_register(a);
  }
}

MachInsn *string_op(int16_t op, PseudoReg *ecx, PseudoReg *edi, PseudoReg *esi) {
  MachInsn *m = mi_append(op);
  m->prefix = kRep;
  mi_set_extra_vreg(m, ecx, 1);
  mi_set_extra_vreg(m, edi, 2);
  if (esi != nullptr)
    mi_set_extra_vreg(m, esi, 3);
  return m;
}

// dest, src and count in edi, esi and ecx, and a copy of dest for the
// result.
struct Move {
  PseudoReg *edi, *esi, *ecx, *result;
};

Move move_registers(IlNode *call) {
  evaluate_arguments(call);
  Move m{};
  m.edi = bi_bound_value(call->operands[2], HW_EDI);
  m.result = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, m.result, m.edi);
  m.esi = bi_bound_value(call->operands[1], HW_ESI);
  m.ecx = bi_bound_value(call->operands[0], HW_ECX);
  return m;
}

} // namespace

const BuiltinDesc *bi_in_line_builtin(const IlNode *n) {
  if (n->opcode != 39 || n->result != nullptr)
    return nullptr;
  const IlSymbol *callee = n->symbol;
  if (callee == nullptr || callee->storage_class != 66 || callee->proc() == nullptr)
    return nullptr;
  const BuiltinDesc &b = builtin_entry(callee->proc()->builtin_index);
  return expanded(b, callee) && b.expand != nullptr ? &b : nullptr;
}

bool sel_builtin_call(IlNode *call, void **result) {
  IlSymbol *callee = call->symbol;
  if (callee == nullptr || callee->storage_class != 66 || callee->proc() == nullptr)
    return false;
  const BuiltinDesc &b = builtin_entry(callee->proc()->builtin_index);
  if (expanded(b, callee)) {
    if (b.expand == nullptr) {
      if (b.flags & 0x02)
        msg_cannot_generate(); // an in-line built-in without its expansion yet
    } else {
      *result = b.expand(call);
      return true;
    }
  }
  call->symbol = library_routine(b, call);
  return false;
}

// Overlapping moves to a higher address copy from the end down.
void *bi_directed_move(IlNode *call) {
  Move m = move_registers(call);
  IlSymbol *forward = sym_new_block_label();
  IlSymbol *done = sym_new_block_label();
  mi_append_vreg_vreg(I_CMP, m.edi, m.esi);
  mi_append_mem(I_JBE, K_LABEL, forward, 0, nullptr);
  mi_append_reg_mem(I_LEA, m.esi, 0, K_BASE_INDEX_DISP, nullptr, -1, m.esi, m.ecx);
  mi_append_reg_mem(I_LEA, m.edi, 0, K_BASE_INDEX_DISP, nullptr, -1, m.edi, m.ecx);
  mi_append(kStd);
  string_op(I_MOVSB, m.ecx, m.edi, m.esi);
  mi_append(kCld);
  mi_append_mem(I_JMP, K_LABEL, done, 0, nullptr);
  mi_append(I_LAB)->ref1 = forward;
  string_op(I_MOVSB, m.ecx, m.edi, m.esi);
  mi_append(I_LAB)->ref1 = done;
  return m.result;
}
