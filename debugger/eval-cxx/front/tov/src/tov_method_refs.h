// References to object-model methods and static members, method resolution and the assignment
// between objects through the class's default assignment.
#pragma once

#include <cstdint>

namespace orx::fe {

class FeDecl;
class FeExpr;
struct FeTovClassData;
struct TovState;

// Style bits of a method reference.
inline constexpr uint32_t kTovStyleControlCall = 0x80000000u;
inline constexpr uint32_t kTovStyleDestruct = 0x10000000u;

// The method's slot in its introducing class's data, or (third ABI style) its generated symbol.
FeExpr *tovMethodReference(TovState &state, FeTovClassData &record, FeDecl *method, FeExpr *anchor,
                           int callFlags, bool throughTemporary, uint32_t styleBits);
// `R != 0 ? R : (R = (void (*)()) tovClassResolve(<class object>, (tovMToken) REFERENCE))` with
// the file-scope "__<class>_<NAME>_resolved" R, made once per name.
FeExpr *tovResolvedMethodPointer(TovState &state, FeTovClassData &record, FeExpr *reference,
                                 const char *name, FeExpr *object);
// `((TOVObject *(*)(void *)) <tovRenewNoInitNoZeroThunk>)((void *) OBJECT)`.
FeExpr *tovBuildRenewCall(TovState &state, FeTovClassData &record, FeExpr *object);
FeExpr *tovStaticMemberReference(TovState &state, FeTovClassData &record, FeDecl *member,
                                 FeExpr *anchor);
// Rewrites `a = b` between objects into `a.<default assignment>(0L, (TOVObject *) &b)`.
bool tovAssignThroughMethod(TovState &state, FeTovClassData &record, FeExpr *&expression,
                            FeExpr *&left, FeExpr *&right);
// `(void *) &storage` of a token symbol: 36, 20 and 36 bytes.
FeExpr *tovDefineTokenStorage36A(TovState &state, FeTovClassData &record, FeDecl *symbol);
FeExpr *tovDefineTokenStorage20(TovState &state, FeTovClassData &record, FeDecl *symbol);
FeExpr *tovDefineTokenStorage36B(TovState &state, FeTovClassData &record, FeDecl *symbol);

} // namespace orx::fe
