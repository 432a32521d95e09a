// Conversions between flat 32-bit addresses and 16:16 addresses: integers
// pass as they are, addresses go through the system's conversion routines
// (value and result in eax); a null address stays null without the call.
#include "convert_segmented.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "select/translate.h"
#include "symbols/symbol.h"

#include <string>

namespace {

constexpr uint8_t kSelectorLinkage = 18;
constexpr uint8_t kFarReference = 0x80;

IlSymbol *system_routine(const char *base, uint8_t result_type) {
  std::string name = base;
  if (backend_options.source_language == 1 || backend_options.source_language == 2)
    name.insert(name.begin(), '_');
  return sym_find_or_add_external(name.data(), static_cast<uint16_t>(name.size()), 11,
                                  kSelectorLinkage, 4, result_type);
}

// routine(v) in eax; unless v is the address of a symbol, a null v skips
// the call and is the result.
PseudoReg *converted(IlNode *v, IlSymbol *routine) {
  bool null_test = v->opcode != 29;
  PseudoReg *x = sel_register(v);
  PseudoReg *eax = vreg_bind(nullptr, HW_EAX);
  mi_append_vreg_vreg(I_MOV, eax, x);
  IlSymbol *skip = null_test ? sym_new_block_label() : nullptr;
  if (null_test) {
    mi_append_vreg_vreg(I_TEST, eax, eax);
    mi_append_mem(I_JE, K_LABEL, skip, 0, nullptr);
  }
  MachInsn *call = mi_append_mem(I_CALL, K_LABEL, routine, 0, nullptr);
  PseudoReg *result = vreg_bind(nullptr, HW_EAX);
  mi_set_extra_vreg(call, result, 1);
  mi_set_extra_vreg(call, eax, 3);
  if (null_test)
    mi_append(I_LAB)->ref1 = skip;
  return result;
}

bool far16_routine_address(const IlNode *v) {
  return v->opcode == 29 && v->symbol != nullptr && v->symbol->storage_class == 11 &&
         (linkage_info(v->symbol).flags & LK_FAR16);
}

} // namespace

IlSymbol *sel_flat_to_sel_routine() { return system_routine("DosFlatToSel", 22); }

IlSymbol *sel_sel_to_flat_routine() { return system_routine("DosSelToFlat", 4); }

void *sel_convert_segmented(IlNode *n) {
  IlNode *v = n->operands[0];
  uint8_t s = v->data_type, t = n->data_type;
  PseudoReg *r;
  if (t == 22 && (s == 5 || s == 6)) {
    r = sel_fetch_operand(v);
  } else if (t == 22 && (s == 2 || s == 4)) {
    if (far16_routine_address(v)) {
      // A 16-bit routine's address is already 16:16: the object writer's
      // far reference of the symbol.
      r = vreg_new(0);
      mi_append_vreg_const(I_MOV, v->value2, v->symbol, r)->flags_a |= kFarReference;
    } else {
      r = converted(v, sel_flat_to_sel_routine());
    }
  } else if (s == 22 && (t == 5 || t == 6)) {
    r = sel_fetch_operand(v);
  } else if (s == 22 && (t == 2 || t == 4)) {
    r = converted(v, sel_sel_to_flat_routine());
  } else {
    msg_cannot_generate();
  }
  sel_consume(v);
  n->result = r;
  return r;
}
