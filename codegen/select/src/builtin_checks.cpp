// Run-time checks expanded in line: a null pointer faults on a read
// through it; a guarded division keeps its place behind its check. Both
// checks are fenced so that nothing moves across them.
#include "builtin_checks.h"

#include "driver/messages.h"
#include "il/il.h"
#include "machine/vreg.h"
#include "opt/tree_utils.h"
#include "select/insn.h"
#include "select/translate.h"

namespace {

void fence_unless_fenced() {
  if (list_tail == nullptr || (list_tail->op != I_FENCE && list_tail->op != I_LAB))
    mi_append(I_FENCE);
}

} // namespace

// test q, [q]: the read faults when q does not address memory.
void *expand_chk_nil(IlNode *call) {
  if (call->operand_count != 1)
    msg_cannot_generate();
  fence_unless_fenced();
  IlNode *q = call->operands[0];
  PseudoReg *r = sel_register(q);
  mi_append_reg_mem(I_TEST, r, 0, K_BASE, nullptr, 0, r)->size = 4;
  sel_consume(q);
  mi_append(I_FENCE);
  return nullptr;
}

// Marks the division or remainder of a following statement whose divisor
// is the checked value (a 64-bit divisor in two words marks nothing).
void *expand_chk_div(IlNode *call) {
  fence_unless_fenced();
  if (call->operand_count == 1) {
    IlNode *d = call->operands[0];
    IlNode *tree = il_find_tree_containing(call->next, d, false);
    IlParent p = tree != nullptr ? il_find_parent(tree, d, false) : IlParent{nullptr, -1};
    if (p.parent != nullptr && (p.parent->opcode == 14 || p.parent->opcode == 15) && p.index == 0)
      p.parent->flags |= NODE_DIVISION_CHECKED;
  }
  for (int i = 0; i < call->operand_count; ++i)
    sel_consume(call->operands[i]);
  return nullptr;
}
