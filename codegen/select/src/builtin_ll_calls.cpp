// 64-bit multiply, divide and remainder as calls of run-time routines.
// Targets S and L call them through the ordinary call handler with both
// 64-bit operands on the stack; the others pass three words in eax, edx and
// ecx and push the fourth.
#include "builtin_ll_calls.h"

#include "builtin_call.h"
#include "entry_hooks.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kStackLinkage = 31;   // targets S and L
constexpr uint8_t kRegisterLinkage = 1; // eax, edx, ecx
constexpr int kPushedArgument = 4;      // the right high word

IlNode *high_half(IlNode *call) {
  IlNode *h = call->prev;
  return h != nullptr && h->opcode == 128 && h->prev == call ? h : nullptr;
}

bool stack_target() { return backend_options.target == 3; }

IlSymbol *routine(const char *name, uint8_t linkage, uint8_t result_type) {
  return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 11, linkage, 8,
                                  result_type);
}

// The call redirected to `callee` with the arguments, first to last, left
// low, left high, right low, right high; the call handler pushes operand 1
// first.
void *stack_call(IlNode *call, IlSymbol *callee) {
  IlNode *right_low = call->operands[0], *right_high = call->operands[1];
  IlNode *left_low = call->operands[2], *left_high = call->operands[3];
  call->operands[0] = right_high;
  call->operands[1] = right_low;
  call->operands[2] = left_high;
  call->operands[3] = left_low;
  call->symbol = callee;
  return il_translate_table[39](call);
}

void push_operand(IlNode *n) {
  OperandDesc d = bi_operand_of(n);
  if (d.kind == K_IMM || d.kind == K_SYMADDR)
    mi_append_const(I_PUSH, d.disp, d.sym)->size = 4;
  else if (d.kind == K_REG)
    mi_append_vreg(I_PUSH, d.base)->size = 4;
  else
    mi_append_mem(I_PUSH, d.kind, d.sym, d.disp, d.base, d.index, d.scale)->size = 4;
}

} // namespace

namespace {

struct RegisterCall {
  int in_reg[3];       // the operands in eax, edx and ecx
  int rest;            // the fourth operand
  bool push_rest;      // passed on the stack
  int32_t reserve = 0; // bytes taken below the arguments before the call
};

// Three words in eax, edx and ecx and at most one pushed; the low word of
// the result comes back in eax and the high word in edx.
void *register_call(IlNode *call, IlSymbol *callee, const RegisterCall &how) {
  sel_flush_parm_cleanup();
  // Values that need code are ready before anything is pushed or bound.
  for (int i = 3; i >= 0; --i) {
    IlNode *o = call->operands[i];
    if (o->result == nullptr && o->opcode != 27 && o->opcode != 29 && o->opcode != 30)
      sel_register(o);
  }
  if (how.push_rest)
    push_operand(call->operands[how.rest]);
  PseudoReg *args[3];
  const uint8_t hw[3] = {HW_EAX, HW_EDX, HW_ECX};
  for (int k = 0; k < 3; ++k)
    args[k] = bi_bound_value(call->operands[how.in_reg[k]], hw[k]);
  if (how.reserve != 0)
    mi_append_vreg_const(I_SUB, how.reserve, nullptr, cg_stack_pointer());
  MachInsn *m = mi_append_mem(I_CALL, K_LABEL, callee, 0, nullptr);
  m->mem->alias = sel_routine_alias(callee);
  PseudoReg *low = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(m, low, 1);
  if (IlNode *high = high_half(call)) {
    PseudoReg *h = vreg_bind(nullptr, HW_EDX);
    mi_set_extra_vreg(m, h, 2);
    high->result = h;
  }
  for (int k = 0; k < 3; ++k)
    mi_set_extra_vreg(m, args[k], 3 + k);
  int32_t bytes = how.reserve + (how.push_rest ? kPushedArgument : 0);
  if (bytes != 0) {
    MachInsn *c = mi_new(m, I_PARMCLEANUP);
    c->kind1 = K_IMM;
    c->imm = bytes;
  }
  sel_consume(call->operands[how.rest]); // the others went as they were bound
  call->result = low;
  return low;
}

bool zero_constant(const IlNode *n) { return n->opcode == 27 && n->value1 == 0; }

// Division and remainder: `kind` is "div" or "mod".
void *divide(IlNode *call, const char *kind) {
  if (call->operand_count != 4)
    msg_cannot_generate();
  bool is_signed = call->data_type == 5;
  char name[16];
  if (stack_target()) {
    // Unsigned operands take the unsigned routine here too: the signed one
    // gives wrong results for values of 2^63 and above.
    std::snprintf(name, sizeof name, "__%s%c64", kind, is_signed ? 'i' : 'u');
    return stack_call(call, routine(name, kStackLinkage, 6));
  }
  bool new_names = std::getenv("OBE_NEW_DIVMOD64") != nullptr;
  // Dividend low and high and divisor low in registers, divisor high pushed.
  RegisterCall how{{2, 3, 0}, 1, true};
  if (new_names) {
    bool short_form = zero_constant(call->operands[1]);
    std::snprintf(name, sizeof name, "__%s_%s%c", short_form ? "li" : "ll", kind,
                  is_signed ? 'i' : 'u');
    how.push_rest = !short_form;
  } else {
    std::snprintf(name, sizeof name, "__%s%c64", kind, is_signed ? 'i' : 'u');
    if (is_signed)
      how.reserve = 12;
  }
  return register_call(call, routine(name, kRegisterLinkage, is_signed ? 5 : 6), how);
}

} // namespace

void *ll_multiply_call(IlNode *call) {
  if (stack_target())
    return stack_call(call, routine("__multi64", kStackLinkage, 6));
  // Right low, right high and left low in registers, left high pushed.
  RegisterCall how{{0, 1, 2}, 3, true};
  return register_call(call, routine("__multi64", kRegisterLinkage, 6), how);
}

void *expand_lldiv(IlNode *call) { return divide(call, "div"); }
void *expand_llmod(IlNode *call) { return divide(call, "mod"); }
