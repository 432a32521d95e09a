// The generation of a temporary that its operand initialises.
#include "fe/fe_eval_steps.h"
#include "fe/fe_expr.h"
#include "fe/fe_operand_setup.h"

namespace orx::fe {

// The operand in the node's mode; a condition with side effects still to follow is asked for a
// plain value. The node then holds the operand's descriptor.
void FeTypedLeafExpr::generate(uint32_t mode) {
  if (!operand)
    return;
  if (mode == 5 && block && block->left)
    mode = 1;
  operand->generate(mode);
  feTakeOperandDesc(*this, operand->operandDesc);
  genBothOperands(*this);
}

} // namespace orx::fe
