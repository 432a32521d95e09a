// Least stand-ins for the checks that no built part gives yet: `va_arg` and the leaves of the
// checks. Each node is marked checked once and its operands are checked in turn; nothing is folded
// or replaced.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"
#include "fe/fe_type.h"

namespace orx::fe {
namespace {

bool checkOnce(FeExpr &node) {
  if (node.flags & kFeExprChecked)
    return false;
  node.flags |= kFeExprChecked;
  return true;
}

bool checkAll(std::initializer_list<FeExpr **> holders) {
  bool ok = true;
  for (FeExpr **h : holders)
    if (*h)
      ok = (*h)->check(0, *h) && ok;
  return ok;
}

} // namespace

#define FE_OPERAND_CHECK(Name)                                                                     \
  bool Name::check(uint32_t, FeExpr *&) { return !checkOnce(*this) || checkAll({&operand}); }
#define FE_LEAF_CHECK(Name)                                                                        \
  bool Name::check(uint32_t, FeExpr *&) {                                                          \
    checkOnce(*this);                                                                              \
    return true;                                                                                   \
  }

FE_OPERAND_CHECK(FeVaArgExpr)
FE_LEAF_CHECK(FeTempLeafExpr)
FE_LEAF_CHECK(FeValueLeafExpr)
FE_LEAF_CHECK(FeValueLeafBExpr)
FE_LEAF_CHECK(FeTypedValueLeafExpr)
FE_LEAF_CHECK(FeMarkerLeafExpr)
FE_LEAF_CHECK(FeSentinelLeafExpr)
FE_LEAF_CHECK(FeValuePairLeafExpr)
FE_LEAF_CHECK(FeRecordLeafExpr)

} // namespace orx::fe
