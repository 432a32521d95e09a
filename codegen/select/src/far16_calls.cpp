// Calls of 16-bit procedures: the arguments in the 16-bit layout on a
// reserved area, then the byte count, the callee and the convention for the
// run-time thunk that switches stacks and makes the far call.
#include "far16_calls.h"

#include "convert_segmented.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/lists.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <vector>

namespace {

constexpr uint8_t kCdecl16 = 7;
constexpr uint8_t kFastcall16 = 9;
constexpr uint8_t kSystemLinkage = 2;
constexpr uint8_t kImmediateAddress = 0x80; // flags_a and flags_b of the callee's push
constexpr uint8_t kThroughPointer = 0x08;   // flags_c of the convention push of such a call

IlSymbol *thunk_routine() {
  const char *name = backend_options.source_language == 3 ? "__ORX3216" : "__VUX3216";
  return sym_find_or_add_external(name, 9, 11, kSystemLinkage, 0, 16);
}

int32_t convention_code(uint8_t linkage) {
  return linkage == kCdecl16 ? 1 : linkage == kFastcall16 ? 2 : 0;
}

// The bytes the arguments from operand `first` on take, each rounded up to 2.
int32_t argument_bytes(const IlNode *call, int first) {
  int32_t bytes = 0;
  for (int i = first; i < call->operand_count; ++i)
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

// A `_Far16_Fastcall` argument held for ax, dx or bx: its value, and for
// the high word of a 4-byte value the register shifted into dx.
struct RegisterArgument {
  PseudoReg *value;
  int32_t constant;
  bool is_constant;
  bool high_word;
};

// Up to three 16-bit integer arguments travel in ax, dx and bx; a 4-byte
// value only as the first, its high word in dx. Answers whether `arg` took
// registers.
bool take_registers(IlNode *arg, std::vector<RegisterArgument> &regs) {
  bool integer =
      arg->data_type == 2 || arg->data_type == 4 || arg->data_type == 5 || arg->data_type == 6;
  if (!integer || arg->size == 3 || arg->size > 4)
    return false;
  if (arg->size == 4 && !regs.empty())
    return false;
  if (arg->size < 4 && regs.size() >= 3)
    return false;
  OperandDesc d = sel_operand(arg);
  RegisterArgument a{nullptr, 0, d.kind == K_IMM, false};
  if (a.is_constant)
    a.constant = d.disp;
  else
    a.value = arg->size == 1 ? sel_widened(arg) : sel_register(arg);
  regs.push_back(a);
  if (arg->size == 4) {
    a.high_word = true;
    a.constant = static_cast<int32_t>(static_cast<uint32_t>(a.constant) >> 16);
    regs.push_back(a);
  }
  sel_consume(arg);
  return true;
}

// The 16:16 address of the routine a call through a pointer reaches: a
// 16:16 pointer converted to flat for the call is taken as it stands, a
// flat address goes through the flat-to-selector routine.
PseudoReg *far_target(IlNode *target) {
  if (target->opcode == 65 && target->data_type == 2 && target->result == nullptr &&
      target->use_count == 1 && target->operand_count == 1 &&
      target->operands[0]->data_type == 22) {
    target->use_count = 0; // the conversion is never translated
    target = target->operands[0];
  }
  PseudoReg *x = sel_register(target);
  sel_consume(target);
  if (target->data_type == 22)
    return x;
  PseudoReg *eax = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_vreg(I_MOV, eax, x);
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, sel_flat_to_sel_routine(), 0, nullptr);
  PseudoReg *result = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(call, result, 1);
  mi_set_extra_vreg(call, eax, 3);
  return result;
}

} // namespace

Far16Call sel_far16_call(IlNode *call, uint8_t linkage) {
  bool through_pointer = call->opcode == 41;
  int first = through_pointer ? 1 : 0;
  PseudoReg *esp = cg_stack_pointer();
  mi_append_const(I_PARMALIGN, 0, nullptr);
  int32_t r = argument_bytes(call, first);
  int32_t q = 56;
  if (linkage == kFastcall16)
    q = r < 6 ? r + 56 : 62;
  if (r % 4 != 0)
    q += 2;
  mi_append_vreg_const(I_SUB, q, nullptr, esp);
  std::vector<RegisterArgument> regs;
  auto pass = [&](IlNode *arg) {
    if (linkage == kFastcall16 && take_registers(arg, regs))
      return;
    push_argument16(arg);
  };
  if (linkage == kCdecl16) {
    for (int i = first; i < call->operand_count; ++i)
      pass(call->operands[i]);
  } else {
    for (int i = call->operand_count - 1; i >= first; --i)
      pass(call->operands[i]);
  }
  mi_append_const(I_PUSH, r, nullptr)->size = 4;
  if (through_pointer) {
    mi_append_vreg(I_PUSH, far_target(call->operands[0]))->size = 4;
  } else {
    MachInsn *target = mi_append_const(I_PUSH, 0, call->symbol);
    target->size = 4;
    target->flags_a |= kImmediateAddress;
    target->flags_b |= kImmediateAddress;
  }
  MachInsn *convention = mi_append_const(I_PUSH, convention_code(linkage), nullptr);
  convention->size = 4;
  if (through_pointer)
    convention->flags_c |= kThroughPointer;
  // The register arguments are loaded last: the target's conversion call
  // would destroy them.
  const LinkageInfo &l = linkage_table[linkage];
  std::vector<PseudoReg *> bound;
  for (size_t i = 0; i < regs.size(); ++i) {
    const RegisterArgument &a = regs[i];
    PseudoReg *b = vreg_bind(nullptr, l.gp_param_regs[i]);
    if (a.is_constant)
      mi_append_vreg_const(I_MOV, a.constant, nullptr, b);
    else
      mi_append_vreg_vreg(I_MOV, b, a.high_word ? bound.back() : a.value);
    if (a.high_word && !a.is_constant)
      mi_append_vreg_const(I_SHR, 16, nullptr, b);
    bound.push_back(b);
  }
  MachInsn *m = mi_append_mem(I_CALL, K_LABEL, thunk_routine(), 0, nullptr);
  m->size = 4;
  // What the 16-bit callee may touch: the call's own alias list.
  if (call->attach_kind == ATTACH_ALIAS_LIST && call->attach != nullptr)
    m->mem->alias = list_copy(static_cast<const ListCell *>(call->attach));
  int32_t pushed = r - 2 * static_cast<int32_t>(regs.size());
  Far16Call out{m, q + pushed + 12, nullptr};
  if (call->data_type == 11) {
    out.result = vreg_new(3);
    mi_set_extra_vreg(m, out.result, 7);
  } else {
    out.result = vreg_bind(nullptr, l.result_reg != 0 ? l.result_reg : uint8_t{HW_EAX});
    mi_set_extra_vreg(m, out.result, 1);
  }
  for (size_t i = 0; i < bound.size(); ++i)
    mi_set_extra_vreg(m, bound[i], 3 + static_cast<int>(i));
  return out;
}
