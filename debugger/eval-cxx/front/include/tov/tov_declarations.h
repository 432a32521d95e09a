// The declarations and types the object-model support makes once and the types it caches.
#pragma once

#include <utility>
#include <vector>

namespace orx::fe {

struct FeIdent;
class FeClassType;
class FeType;
struct TovState;

// Declares, once per run, the common types, the identifier cells, the method-procedure pointer
// types, the object-model forms of operator new and delete and the file-scope `__TOVEnv`.
void tovInitialiseDeclarations(TovState &state);

// The pointer to the file-scope class NAME; an incomplete class of KEY (68 class, 76 struct)
// is made and declared at file scope when the name has no tag there.
FeType *tovClassPointerType(const char *name, int key);

// A struct the support makes: key `struct`, defined, declared as a type name at file scope, its
// members declared in order (a null identifier: a fresh one).
FeClassType *tovMakeStructType(FeIdent *name,
                               const std::vector<std::pair<FeIdent *, FeType *>> &members);

FeType *tovObjectPtrType(TovState &state);
FeType *tovClassPtrType(TovState &state);
FeType *tovEnvironmentType(TovState &state);
FeType *tovAssignCtrlPtrType(TovState &state);
FeType *tovCibPtrType(TovState &state);
FeType *tov3ClassInfoPtrType(TovState &state);
FeType *tovStaticClassInfoPtrType(TovState &state);
FeType *tovCClassDataPtrType(TovState &state);
FeType *tovClassDataPtrType(TovState &state);
// The types declared under the tags `tovMToken` and `tovDToken`, else `void *`; kept once asked.
FeType *tovMethodTokenType(TovState &state);
FeType *tovDataTokenType(TovState &state);
// The pointer to `void ()`, made once.
FeType *tovVoidFnPtr(TovState &state);
FeType *tovCharArrayType16(TovState &state);
FeType *tovCharArrayType20(TovState &state);
FeType *tovCharArrayType36a(TovState &state);
FeType *tovCharArrayType36b(TovState &state);
// Pointers to the special members' control structures and control-information structures (I: 0
// initialisation, 1 destruction, 2 assignment).
FeType *tovControlStructPtrType(TovState &state, int i);
FeType *tovControlInfoPtrType(TovState &state, int i);

// The run-time call signatures.
FeType *tovSigObjectFromClass(TovState &state);
FeType *tovSigObjectFromClassAndPlace(TovState &state);
FeType *tovSigObjectFromPointer(TovState &state);
FeType *tovSigControlInit(TovState &state, int i);
FeType *tovSigClassFromObject(TovState &state);
FeType *tovSigIntFromObjectAndClass(TovState &state);
FeType *tovSigIntFromObject(TovState &state);
FeType *tovSigLongFromClass(TovState &state);
FeType *tovSigProc2(TovState &state);
FeType *tovSigProc3(TovState &state);
FeType *tovSigProcIntMiddle(TovState &state);

} // namespace orx::fe
