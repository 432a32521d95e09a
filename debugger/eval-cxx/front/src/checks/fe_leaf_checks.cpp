// The checks of the leaves that carry a value word, a value pair or a record: a leaf has no
// operand and gets its type, when it has one, from its factory; it is checked once.
#include "fe/fe_check.h"
#include "fe/fe_expr.h"

namespace orx::fe {

#define FE_LEAF_CHECK(Name)                                                                        \
  bool Name::check(uint32_t, FeExpr *&) {                                                          \
    flags |= kFeExprChecked;                                                                       \
    return true;                                                                                   \
  }

FE_LEAF_CHECK(FeTempLeafExpr)
FE_LEAF_CHECK(FeValueLeafExpr)
FE_LEAF_CHECK(FeValueLeafBExpr)
FE_LEAF_CHECK(FeTypedValueLeafExpr)
FE_LEAF_CHECK(FeMarkerLeafExpr)
FE_LEAF_CHECK(FeSentinelLeafExpr)
FE_LEAF_CHECK(FeValuePairLeafExpr)
FE_LEAF_CHECK(FeRecordLeafExpr)

#undef FE_LEAF_CHECK

} // namespace orx::fe
