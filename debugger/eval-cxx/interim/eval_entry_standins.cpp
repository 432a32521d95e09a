// Least body of the tree-value update, which is not built yet: it answers its failure code.
#include "eval/entry_points.h"

namespace orx::cx {

uint16_t DbgUpdateTreeValue(DbgContext, EvalResultInfo, TreeNodeInfo, uint16_t, const char *) {
  return 47;
}

} // namespace orx::cx
