// Declarations of the run-time library functions the front end's generated code calls.
#pragma once

#include "fe/fe_type.h"

#include <cstdint>
#include <vector>

namespace orx::fe {

struct FeIdent;
class FeDecl;

// The function type's flag of an operator function the front end declared itself.
inline constexpr uint32_t kFeRuntimeOperatorFunction = 0x1000;

// A new function type returning RESULT with PARAMS and LINKAGE (function types are not shared).
FeFunctionType *feFunctionOf(FeType *result, std::vector<FeParamEntry> params, uint8_t linkage);
// The global declaration of IDENT that FUNCTIONTYPE matches (also a compatible one or a near
// miss of another linkage), made when there is none; with LINKAGE 2 or 3 its external name is the
// identifier's spelling, with 0 or 1 it is formed from the name and the type. Reports nothing.
FeDecl *feDeclareRuntimeFunction(FeIdent *ident, FeType *functionType, uint8_t linkage);
// The stub a pure virtual function's table slot calls: "__PureVirtualCalled", `void()`, C linkage.
FeDecl *fePureVirtualCalledDecl();
// The operator function of operator KIND (the allocation and release operators).
FeDecl *feDeclareRuntimeOperator(int kind, FeType *result, std::vector<FeParamEntry> params,
                                 uint8_t linkage);

} // namespace orx::fe
