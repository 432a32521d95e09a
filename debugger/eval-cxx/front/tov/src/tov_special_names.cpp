// The special members' and run-time library's names and declarations, each made on first use.
#include "tov_special_names.h"

#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_runtime_functions.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace orx::fe {

namespace {

// The assignments (2c + v) then the copy initialisers (4 + 2c + v).
constexpr const char *kSpecialMemberNames[8] = {
    "tovDefaultAssign",        "tovDefaultVAssign",       "tovDefaultConstAssign",
    "tovDefaultConstVAssign",  "tovDefaultCopyInit",      "tovDefaultVCopyInit",
    "tovDefaultConstCopyInit", "tovDefaultConstVCopyInit"};

FeIdent *named(FeIdent *&cell, const char *text) {
  if (!cell)
    cell = identLookup(text, -1, true);
  return cell;
}

FeType *ptr(FeType *t) { return FeType::pointerTo(t, nullptr); }

FeDecl *function(FeDecl *&cell, const char *name, FeType *result,
                 std::initializer_list<FeType *> types, uint8_t linkage) {
  if (!cell) {
    std::vector<FeParamEntry> list;
    for (FeType *t : types)
      list.push_back(FeParamEntry{t, nullptr, nullptr});
    cell = feDeclareRuntimeFunction(identLookup(name, -1, true),
                                    feFunctionOf(result, std::move(list), linkage), linkage);
  }
  return cell;
}

FeDecl *variable(FeDecl *&cell, const char *name, FeType *type) {
  if (!cell)
    if (FeBinding *b = feDeclareVariable(identLookup(name, -1, true), type, nullptr, true, false))
      cell = b->decl;
  return cell;
}

} // namespace

FeIdent *tovClassObjectName(TovState &s) { return named(s.classObjectName, "__classObject"); }
FeIdent *tovCibName(TovState &s) { return named(s.cibName, "__tovCib"); }
FeIdent *tovInitName(TovState &s) { return named(s.initName, "tovInit"); }
FeIdent *tovUninitName(TovState &s) { return named(s.uninitName, "tovUninit"); }
FeIdent *tovDefaultInitName(TovState &s) { return named(s.defaultInitName, "tovDefaultInit"); }
FeIdent *tovDestructName(TovState &s) { return named(s.destructName, "tovDestruct"); }
FeIdent *tovAssignName(TovState &s) { return named(s.assignName, "tovAssign"); }
FeIdent *tovInfoName(TovState &s) { return named(s.infoName, "__info"); }
FeIdent *tovFromName(TovState &s) { return named(s.fromName, "__from"); }
FeIdent *tovEnvVariableName(TovState &s) { return named(s.envVariableName, "__TOVEnv"); }
FeIdent *tovThisTmpName(TovState &s) { return named(s.thisTmpName, "__tovThisTmp"); }

FeIdent *tovDefaultAssignName(TovState &s, int c, int v) {
  const int i = 2 * (c != 0) + (v != 0);
  return named(s.defaultAssignNames[i], kSpecialMemberNames[i]);
}

FeIdent *tovDefaultCopyInitName(TovState &s, int c, int v) {
  const int i = 2 * (c != 0) + (v != 0);
  return named(s.defaultCopyInitNames[i], kSpecialMemberNames[4 + i]);
}

bool tovIsSpecialMemberName(const char *text) {
  if (!text)
    return false;
  if (!std::strcmp(text, "tovDefaultInit") || !std::strcmp(text, "tovDestruct"))
    return true;
  for (const char *name : kSpecialMemberNames)
    if (!std::strcmp(text, name))
      return true;
  return false;
}

bool tovAssignVariantOf(TovState &s, const FeIdent *name, unsigned char *c, unsigned char *v) {
  for (int cc = 0; cc < 2; ++cc)
    for (int vv = 0; vv < 2; ++vv)
      if (name && name == tovDefaultAssignName(s, cc, vv)) {
        if (c)
          *c = static_cast<unsigned char>(cc);
        if (v)
          *v = static_cast<unsigned char>(vv);
        return true;
      }
  return false;
}

FeDecl *tovBuildClass2Decl(TovState &s) {
  return function(s.buildClass2Decl, "tovBuildClass2", tovClassPtrType(s),
                  {tovCibPtrType(s), feBuiltinType('i'), feBuiltinType('i')},
                  s.host.defaultLinkage);
}

FeDecl *tovBuildClassDecl(TovState &s) {
  return function(
      s.buildClassDecl, "tovBuildClass", tovClassPtrType(s),
      {feBuiltinType('i'), tovStaticClassInfoPtrType(s), feBuiltinType('i'), feBuiltinType('i')},
      s.host.defaultLinkage);
}

FeDecl *tovClassResolveDecl(TovState &s) {
  return function(s.classResolveDecl, "tovClassResolve", tovVoidFnPtr(s),
                  {tovClassPtrType(s), tovMethodTokenType(s)}, s.host.defaultLinkage);
}

FeDecl *tovDataResolveDecl(TovState &s) {
  return function(s.dataResolveDecl, "tovDataResolve", ptr(feBuiltinType('v')),
                  {tovObjectPtrType(s), tovDataTokenType(s)}, s.host.defaultLinkage);
}

FeDecl *tovResolveDecl(TovState &s) {
  return function(s.resolveDecl, "tovResolve", tovVoidFnPtr(s),
                  {tovObjectPtrType(s), tovMethodTokenType(s)}, s.host.defaultLinkage);
}

FeDecl *tovErrorDecl(TovState &s) {
  if (s.errorDecl)
    return s.errorDecl;
  std::vector<FeParamEntry> list;
  for (FeType *t : std::initializer_list<FeType *>{feBuiltinType('i'), ptr(feBuiltinType('c')),
                                                   feBuiltinType('i')})
    list.push_back(FeParamEntry{t, nullptr, nullptr});
  FeType *hook = ptr(feFunctionOf(feBuiltinType('v'), std::move(list), s.host.defaultLinkage));
  return variable(s.errorDecl, "TOVError", hook);
}

FeDecl *tovSetupEmbeddedDecl(TovState &s) {
  FeType *vp = ptr(feBuiltinType('v'));
  return function(s.setupEmbeddedDecl, "__setup_embedded", feBuiltinType('v'), {vp, vp},
                  s.host.altLinkage);
}

FeDecl *tovComputeEmbeddedDecl(TovState &s) {
  return function(s.computeEmbeddedDecl, "__compute_embedded", feBuiltinType('v'),
                  {ptr(feBuiltinType('v'))}, s.host.altLinkage);
}

FeDecl *tovThisDecl(TovState &s) {
  return function(s.thisDecl, "__tovThis", ptr(feBuiltinType('v')), {}, 3);
}

FeDecl *tovClassClassDataDecl(TovState &s) {
  return variable(s.classClassDataDecl, "TOVClassClassData",
                  FeType::arrayOf(tovMethodTokenType(s)));
}

FeDecl *tovObjectClassDataDecl(TovState &s) {
  return variable(s.objectClassDataDecl, "TOVObjectClassData",
                  FeType::arrayOf(tovMethodTokenType(s)));
}

} // namespace orx::fe
