// Least stand-in until the run-time type descriptors are built: no type has a descriptor
// declaration yet.
#include "fe/fe_type_info.h"

namespace orx::fe {

const FeDecl *feExtendedTypeInfoDecl(FeType *) { return nullptr; }

} // namespace orx::fe
