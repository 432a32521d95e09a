// The object-model support's well-known declarations, made once per run, and its cached types.
#include "tov/tov_declarations.h"

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_target.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_state.h"

#include <memory>
#include <vector>

namespace orx::fe {

const char *const kTovIdentCellNames[kTovIdentCellCount] = {
    "__protectedDataToken",
    "__protectedDataOffset",
    "instanceDataToken",
    "tovMajorVersion",
    "tovMinorVersion",
    "instanceSize",
    "tovRenewNoInitNoZeroThunk",
    "dfltDtr",
    "dfltCtr",
    "dfltCpyCtr",
    "dfltConstCpyCtr",
    "userAssign",
    "userConstAssign",
    "tovNCArgAssign",
    "tovConstAssign",
    "mtab",
    "parentMtab",
    "embeddedObjs",
    "classDetails",
    "regIds",
    "mask",
    "cip",
    "infoSize",
    "TOVNoMangling",
    "TOVDefine",
    "TOVNoDataDirect",
    "TOVNonWKR",
    "TOVAbiStyle2",
    "TOVAbiStyle3",
    "TOVUnsharedMetadata",
    "TOVNeutral",
    "initCtrl",
    "destructCtrl",
    "assignCtrl",
    "__ClassObject",
    "__tovM_TOVObject_tovDefaultInit",
    "__tovM_TOVObject_tovDestruct",
    "__tovM_TOVObject_tovDefaultCopyInit",
    "__tovM_TOVObject_tovDefaultVCopyInit",
    "__tovM_TOVObject_tovDefaultConstCopyInit",
    "__tovM_TOVObject_tovDefaultVConstCopyInit",
    "__tovM_TOVObject_tovDefaultAssign",
    "__tovM_TOVObject_tovDefaultVAssign",
    "__tovM_TOVObject_tovDefaultConstAssign",
    "__tovM_TOVObject_tovDefaultVConstAssign",
};

namespace {

constexpr uint8_t kTovOperatorFunction = 0x10;

FeIdent *ident(const char *text) { return identLookup(text, -1, true); }

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }

std::vector<FeParamEntry> params(std::initializer_list<FeType *> types) {
  std::vector<FeParamEntry> out;
  for (FeType *t : types)
    out.push_back(FeParamEntry{t, nullptr, nullptr});
  return out;
}

FeType *charArray(FeType *&cell, int32_t count) {
  if (!cell) {
    FeArrayType *a = FeType::arrayOf(feBuiltinType('c'));
    a->bound = count;
    cell = a;
  }
  return cell;
}

FeType *tagTypeOrVoidPtr(FeType *&cell, const char *name) {
  if (!cell) {
    FeBinding *b = ident(name)->findTag(nullptr);
    cell = b && b->decl && b->decl->type ? b->decl->type : ptr(feBuiltinType('v'));
  }
  return cell;
}

FeType *cachedClassPointer(FeType *&cell, const char *name, int key) {
  if (!cell)
    cell = tovClassPointerType(name, key);
  return cell;
}

} // namespace

FeType *tovClassPointerType(const char *name, int key) {
  FeIdent *id = ident(name);
  if (FeBinding *b = id->findTag(nullptr); b && b->decl && b->decl->type)
    return ptr(b->decl->type);
  auto *cls = static_cast<FeClassType *>(
      feKeepMadeType(std::make_unique<FeClassType>(id, static_cast<uint8_t>(key))));
  feDeclareTypeName(id, cls, nullptr);
  return ptr(cls);
}

// The object-model class object, which the array helpers take: the class behind TOVClass *.
FeType *tovClassType() {
  return static_cast<FeDerivedType *>(tovClassPointerType("TOVClass", 68))->base;
}

FeType *tovObjectPtrType(TovState &s) {
  return cachedClassPointer(s.objectPtrType, "TOVObject", 68);
}
FeType *tovClassPtrType(TovState &s) { return cachedClassPointer(s.classPtrType, "TOVClass", 68); }
FeType *tovEnvironmentType(TovState &s) {
  return cachedClassPointer(s.environmentPtrType, "Environment", 76);
}
FeType *tovAssignCtrlPtrType(TovState &s) {
  return cachedClassPointer(s.assignCtrlPtrType, "tovAssignCtrl", 76);
}
FeType *tovCibPtrType(TovState &s) { return cachedClassPointer(s.cibPtrType, "TOV_CIB", 68); }
FeType *tov3ClassInfoPtrType(TovState &s) {
  return cachedClassPointer(s.classInfo3PtrType, "tov3ClassInfoStructure", 68);
}
FeType *tovStaticClassInfoPtrType(TovState &s) {
  return cachedClassPointer(s.staticClassInfoPtrType, "tovStaticClassInfo", 68);
}
FeType *tovCClassDataPtrType(TovState &s) {
  return cachedClassPointer(s.cClassDataPtrType, "tovCClassDataStructure", 68);
}
FeType *tovClassDataPtrType(TovState &s) {
  return cachedClassPointer(s.classDataPtrType, "tovClassDataStructure", 68);
}
FeType *tovMethodTokenType(TovState &s) { return tagTypeOrVoidPtr(s.methodTokenType, "tovMToken"); }
FeType *tovDataTokenType(TovState &s) { return tagTypeOrVoidPtr(s.dataTokenType, "tovDToken"); }
FeType *tovVoidFnPtr(TovState &s) {
  if (!s.voidFnPtr)
    s.voidFnPtr = ptr(feFunctionOf(feBuiltinType('v'), {}, s.host.defaultLinkage));
  return s.voidFnPtr;
}
FeType *tovCharArrayType16(TovState &s) { return charArray(s.charArray16, 16); }
FeType *tovCharArrayType20(TovState &s) { return charArray(s.charArray20, 20); }
FeType *tovCharArrayType36a(TovState &s) { return charArray(s.charArray36a, 36); }
FeType *tovCharArrayType36b(TovState &s) { return charArray(s.charArray36b, 36); }

void tovInitialiseDeclarations(TovState &s) {
  if (s.longType)
    return; // once per run, even when the support is switched off and on again
  FeType *voidType = feBuiltinType('v');
  FeType *voidPtr = ptr(voidType);
  const uint8_t linkage = s.host.defaultLinkage;
  s.longType = feBuiltinType('l');
  s.charPtr = ptr(feBuiltinType('c'));
  s.charPtrPtr = ptr(s.charPtr);
  s.charPtrPtrPtr = ptr(s.charPtrPtr);
  tovVoidFnPtr(s);
  s.assignOperatorName = feOperatorIdent(173);

  for (int i = 0; i < kTovIdentCellCount; ++i)
    s.identCells[i] = ident(kTovIdentCellNames[i]);
  if (s.host.switches) {
    s.host.switches->switchIdents[0] = "TOVNoDataDirect";
    s.host.switches->switchIdents[1] = "TOVNonWKR";
    s.host.switches->switchIdents[2] = "TOVNeutral";
  }

  FeType *env = tovEnvironmentType(s);
  FeFunctionType *proc1 = feFunctionOf(s.charPtr, params({voidPtr}), linkage);
  proc1->functionFlags |= 0x2000;
  s.methodProcPtr1 = ptr(proc1);
  s.methodProcPtr1b = ptr(feFunctionOf(s.charPtr, params({voidPtr}), linkage));
  s.methodProcPtr2 = ptr(feFunctionOf(s.charPtr, params({voidPtr, env}), linkage));
  s.methodProcPtr3 = ptr(feFunctionOf(s.charPtr, params({voidPtr, env, voidPtr}), linkage));
  s.methodProcPtr4 =
      ptr(feFunctionOf(s.charPtr, params({voidPtr, env, voidPtr, voidPtr}), linkage));

  FeType *classPtr = tovClassPtrType(s);
  FeType *objectPtr = tovObjectPtrType(s);
  FeType *unsignedInt = feUnsignedIntType();
  FeType *constCharPtr = ptr(FeType::qualifiedVariant(true, false, feBuiltinType('c')));
  auto declare = [&](int kind, FeType *result, std::vector<FeParamEntry> list) {
    if (FeDecl *d = feDeclareRuntimeOperator(kind, result, std::move(list), 0)) {
      d->tovFlags |= kTovOperatorFunction;
      s.operatorDecls[s.operatorDeclCount++] = d;
    }
  };
  s.newOperatorName = feOperatorIdent(203);
  s.deleteOperatorName = feOperatorIdent(204);
  declare(203, voidPtr, params({classPtr, unsignedInt}));
  declare(204, voidType, params({objectPtr}));
  s.arrayNewOperatorName = feOperatorIdent(215);
  s.arrayDeleteOperatorName = feOperatorIdent(216);
  declare(215, voidPtr, params({classPtr, unsignedInt}));
  declare(216, voidType, params({objectPtr}));
  if (s.host.heapDebug) {
    declare(203, voidPtr, params({classPtr, unsignedInt, constCharPtr, unsignedInt}));
    declare(204, voidType, params({objectPtr, constCharPtr, unsignedInt}));
    s.arrayNewOperatorName = feOperatorIdent(215);
    s.arrayDeleteOperatorName = feOperatorIdent(216);
    declare(215, voidPtr, params({classPtr, unsignedInt, constCharPtr, unsignedInt}));
    declare(216, voidType, params({objectPtr, constCharPtr, unsignedInt}));
  }

  FeIdent *envName = ident("__TOVEnv");
  if (!envName->findOrdinary(nullptr))
    if (FeBinding *b = feDeclareVariable(envName, env, nullptr, true, false))
      s.envVariableDecl = b->decl;

  if (FePragmaStacks *stacks = s.host.stacks) {
    if (s.host.dataDirect)
      stacks->push("TOVNoDataDirect", 1, false);
    stacks->push("TOVAbiStyle2", 1, false);
    stacks->push("TOVUnsharedMetadata", 1, false);
  }
}

} // namespace orx::fe
