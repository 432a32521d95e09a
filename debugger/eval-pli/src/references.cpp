// Reference evaluation.
#include "references.hpp"

#include "runtime_snapshot.hpp"

namespace plieval {

void EVAL_REFERENCE(TXT_NODE *) { fail(1002); }

void releaseReference(EXP_OPERAND *operand) {
  if (operand->data != nullptr && operand->data_size != 0)
    FREE_STG(operand->data, operand->data_size);
  operand->data = nullptr;
  operand->data_size = 0;
}

const uint8_t *compilationUnitRecord(const CURRENT_BLK *block) {
  return block != nullptr && block->block2 != nullptr ? block->block2->raw : nullptr;
}

} // namespace plieval
