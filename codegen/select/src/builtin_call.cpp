// Built-in calls: the choice between expansion and an ordinary call of the
// library routine, and the memory move and fill expansions.
#include "builtin_call.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/builtins.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <string>

namespace {

// The call whose expansion runs, when its alias list names all it reaches.
const IlNode *g_expanding = nullptr;

bool names_all(const IlNode *call) {
  const ListCell *list = sel_node_alias(call);
  for (const ListCell *c = list; c != nullptr; c = c->next)
    if (c->value == call->symbol && (c->flags & ALIAS_NAMES_ALL))
      return true;
  return false;
}

// The expansion of `call` under way; the one it interrupted (an argument's
// own built-in) resumes after it.
class Expanding {
public:
  explicit Expanding(const IlNode *call) : outer_(g_expanding) {
    g_expanding = backend_options.opt_level >= 3 && names_all(call) ? call : nullptr;
  }
  ~Expanding() { g_expanding = outer_; }
  Expanding(const Expanding &) = delete;
  Expanding &operator=(const Expanding &) = delete;

private:
  const IlNode *outer_;
};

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
  bi_give_call_alias(m, ALIAS_READ | ALIAS_WRITTEN);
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

void bi_give_call_alias(MachInsn *m, uint32_t entries) {
  if (g_expanding == nullptr || m == nullptr)
    return;
  if (m->mem == nullptr) {
    if (!((insn_table[m->op].flags >> 24) & 0x01))
      return; // only a string instruction reaches memory without an operand
    m->mem = mi_new_mem_operand(nullptr, 0);
  }
  if (m->mem->alias != nullptr)
    return;
  ListCell *list = nullptr;
  for (const ListCell *c = sel_node_alias(g_expanding); c != nullptr; c = c->next) {
    uint32_t use = c->flags & (ALIAS_READ | ALIAS_WRITTEN);
    if (c->value == g_expanding->symbol || (use != 0 && !(use & entries)))
      continue;
    ListCell *cell = list_new_cell(c->value);
    cell->flags = use;
    list_append(&list, cell);
  }
  m->mem->alias = list;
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
      Expanding scope(call);
      *result = b.expand(call);
      return true;
    }
  }
  call->symbol = library_routine(b, call);
  return false;
}

// A count known at run time, in the direction the overlap needs:
// doublewords by rep movsd, then the rest bytewise, from the end down under
// std when the destination lies above the source. The value is edi.
void *bi_directed_move(IlNode *call, bool value_needed) {
  evaluate_arguments(call);
  PseudoReg *edi = bi_bound_value(call->operands[2], HW_EDI);
  PseudoReg *esi = bi_bound_value(call->operands[1], HW_ESI);
  PseudoReg *ecx = bi_bound_value(call->operands[0], HW_ECX);
  PseudoReg *saved = vreg_new(0);
  mi_append_vreg_vreg(I_MOV, saved, ecx);
  mi_append_vreg_const(I_SHR, 2, nullptr, ecx);
  IlSymbol *forward = sym_new_block_label();
  IlSymbol *done = sym_new_block_label();
  // The rest's count in ecx too: one register, so that the forward path
  // still finds the doubleword count there.
  PseudoReg *rest = ecx;
  auto bytes = [&] {
    mi_append_vreg_vreg(I_MOV, rest, saved);
    mi_append_vreg_const(I_AND, 3, nullptr, rest);
    string_op(I_MOVSB, rest, edi, esi);
  };
  mi_append_vreg_vreg(I_CMP, edi, esi);
  mi_append_mem(I_JBE, K_LABEL, forward, 0, nullptr);
  mi_append(kStd);
  mi_append_reg_mem(I_LEA, esi, 0, K_BASE_INDEX_DISP, nullptr, -4, esi, saved);
  mi_append_reg_mem(I_LEA, edi, 0, K_BASE_INDEX_DISP, nullptr, -4, edi, saved);
  string_op(I_MOVSD, ecx, edi, esi);
  // From below the lowest doubleword moved to the highest byte left.
  mi_append_vreg_const(I_ADD, 3, nullptr, esi);
  mi_append_vreg_const(I_ADD, 3, nullptr, edi);
  bytes();
  mi_append(kCld);
  if (value_needed)
    mi_append_vreg(I_INC, edi);
  mi_append_mem(I_JMP, K_LABEL, done, 0, nullptr);
  mi_append(I_LAB)->ref1 = forward;
  string_op(I_MOVSD, ecx, edi, esi);
  bytes();
  if (value_needed)
    mi_append_vreg_vreg(I_SUB, edi, saved);
  mi_append(I_LAB)->ref1 = done;
  mi_append_slots(I_REGASGP, {rest, edi, esi, saved});
  return edi;
}
