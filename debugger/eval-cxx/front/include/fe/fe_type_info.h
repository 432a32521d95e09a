// The declarations of the run-time type descriptors that typeid refers to.
#pragma once

namespace orx::fe {

class FeDecl;
class FeType;

// The extended descriptor declaration of TYPE.
const FeDecl *feExtendedTypeInfoDecl(FeType *type);

} // namespace orx::fe
