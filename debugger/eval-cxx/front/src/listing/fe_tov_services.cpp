// The object-model services the rest of the front end reaches through its own header, on the
// one object-model state.
#include "fe/fe_tov.h"

#include "tov/tov_class_object.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

namespace orx::fe {

FeType *feTovObjectPtrType() { return tovObjectPtrType(tovState()); }

FeExpr *feTovClassObjectExpr(FeTovClassData &data, FeExpr *anchor) {
  return tovClassObjectExpr(tovState(), data, anchor, true);
}

} // namespace orx::fe
