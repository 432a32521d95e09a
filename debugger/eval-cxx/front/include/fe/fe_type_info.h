// The declarations of the run-time type descriptors that typeid refers to.
#pragma once

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeType;

// The extended descriptor declaration of TYPE.
const FeDecl *feExtendedTypeInfoDecl(FeType *type);

// The class of one entry of a virtual-function table: the function's address "__faddr" and the
// displacement "__tdisp" to add to the object pointer; laid out, made once.
FeClassType *feVtableEntryClass();
// The made types are cleared: the class is made again on its next use.
void feVtableEntryClassForget();

} // namespace orx::fe
