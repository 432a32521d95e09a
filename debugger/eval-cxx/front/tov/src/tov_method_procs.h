// Procedure types of object-model accessors and methods, and the Environment argument of a call.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeExpr;
class FeScope;
class FeType;
struct FeSrcPos;
struct TovState;

// `void (*)(void *[, Environment *], P)` for storing a value of type T; made once per (T, ENV).
// BYADDRESS tells whether the value goes by its address (an object-model class).
FeType *tovMethodProcType(TovState &state, FeType *t, bool withEnvironment, uint8_t *byAddress);
// `R (*)(void *[, Environment *])` for reading a value of type T.
FeType *tovGetterProcType(TovState &state, FeType *t, bool withEnvironment, uint8_t *byAddress);
// The Environment argument of a call made in SCOPE at POSITION: the visible "__TOVEnv" (3588 when
// it is not an `Environment *`), checked; stored in OUT (one count for the caller) and answered.
FeExpr *tovBuildMethodCall(TovState &state, FeExpr *&out, FeScope *scope, const FeSrcPos &position);

} // namespace orx::fe
