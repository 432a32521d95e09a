// Declarations of the run-time library functions the front end's generated code calls.
#pragma once

#include <cstdint>

namespace orx::fe {

struct FeIdent;
class FeDecl;
class FeType;

// The global declaration of IDENT with FUNCTIONTYPE and LINKAGE, made on the first request.
FeDecl *feDeclareRuntimeFunction(FeIdent *ident, FeType *functionType, uint8_t linkage);

} // namespace orx::fe
