// Least bodies of the entries whose requests, trees, formatting and updates are not built yet:
// each answers its entry's failure code and hands out nothing.
#include "eval/entry_points.h"

namespace orx::cx {

uint16_t DbgUpdateTreeValue(DbgContext, EvalResultInfo, TreeNodeInfo, uint16_t, const char *) {
  return 47;
}
uint32_t DbgResultAddressPossible(ExprIntRep, DbgContext) { return 0; }
uint16_t DbgResultAddress(ExprIntRep, DbgContext, uint32_t *) { return 0; }

} // namespace orx::cx
