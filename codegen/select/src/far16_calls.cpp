// Calls of 16-bit procedures: the arguments in the 16-bit layout on a
// reserved area, then the byte count, the callee and the convention for the
// run-time thunk that switches stacks and makes the far call.
#include "far16_calls.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/translate.h"
#include "symbols/symbol.h"

namespace {

constexpr uint8_t kCdecl16 = 7;
constexpr uint8_t kFastcall16 = 9;
constexpr uint8_t kSystemLinkage = 2;
constexpr uint8_t kImmediateAddress = 0x80; // flags_a and flags_b of the callee's push

IlSymbol *thunk_routine() {
  const char *name = backend_options.source_language == 3 ? "__ORX3216" : "__VUX3216";
  return sym_find_or_add_external(name, 9, 11, kSystemLinkage, 0, 16);
}

int32_t convention_code(uint8_t linkage) {
  return linkage == kCdecl16 ? 1 : linkage == kFastcall16 ? 2 : 0;
}

// The bytes the arguments take with each rounded up to 2.
int32_t argument_bytes(const IlNode *call) {
  int32_t bytes = 0;
  for (int i = 0; i < call->operand_count; ++i)
    bytes += (call->operands[i]->size + 1) & ~1;
  return bytes;
}

// One argument of 1, 2 or 4 bytes, pushed with at least 2 bytes.
void push_argument16(IlNode *arg) {
  if (arg->data_type == 11 || arg->data_type == 13 || arg->size > 4 || arg->size == 3)
    msg_cannot_generate(); // 16-bit callees take integers and addresses here
  uint8_t size = arg->size == 4 ? 4 : 2;
  OperandDesc d = sel_operand(arg);
  MachInsn *m;
  if (d.kind == K_IMM || d.kind == K_SYMADDR) {
    m = mi_append_const(I_PUSH, d.disp, d.sym);
  } else if (arg->size == 1) {
    PseudoReg *r = vreg_new(0);
    PseudoReg *x = sel_register(arg);
    x->flags |= VREG_BYTE_ONLY;
    mi_append_vreg_vreg(arg->data_type == 5 ? I_MOVSX : I_MOVZX, r, x)->size = 1;
    m = mi_append_vreg(I_PUSH, r);
  } else if (d.kind == K_REG) {
    m = mi_append_vreg(I_PUSH, d.base);
  } else if (d.size == size) {
    m = mi_append_mem(I_PUSH, d.kind, d.sym, d.disp, d.base, d.index, d.scale);
  } else {
    m = mi_append_vreg(I_PUSH, sel_register(arg));
  }
  m->size = size;
  sel_consume(arg);
}

} // namespace

Far16Call sel_far16_call(IlNode *call, uint8_t linkage) {
  if (linkage == kFastcall16 && call->operand_count > 0)
    msg_cannot_generate(); // register arguments of the 16-bit fastcall are not built
  PseudoReg *esp = cg_stack_pointer();
  mi_append_const(I_PARMALIGN, 0, nullptr);
  int32_t r = argument_bytes(call);
  int32_t q = 56;
  if (linkage == kFastcall16)
    q = r < 6 ? r + 56 : 62;
  if (r % 4 != 0)
    q += 2;
  mi_append_vreg_const(I_SUB, q, nullptr, esp);
  if (linkage == kCdecl16) {
    for (int i = 0; i < call->operand_count; ++i)
      push_argument16(call->operands[i]);
  } else {
    for (int i = call->operand_count - 1; i >= 0; --i)
      push_argument16(call->operands[i]);
  }
  mi_append_const(I_PUSH, r, nullptr)->size = 4;
  MachInsn *target = mi_append_const(I_PUSH, 0, call->symbol);
  target->size = 4;
  target->flags_a |= kImmediateAddress;
  target->flags_b |= kImmediateAddress;
  mi_append_const(I_PUSH, convention_code(linkage), nullptr)->size = 4;
  MachInsn *m = mi_append_mem(I_CALL, K_LABEL, thunk_routine(), 0, nullptr);
  m->size = 4;
  Far16Call out{m, q + r + 12, nullptr};
  const LinkageInfo &l = linkage_table[linkage];
  if (call->data_type == 11) {
    out.result = vreg_new(3);
    mi_set_extra_vreg(m, out.result, 7);
  } else {
    out.result = vreg_bind(nullptr, l.result_reg != 0 ? l.result_reg : uint8_t{HW_EAX});
    mi_set_extra_vreg(m, out.result, 1);
  }
  return out;
}
