// Least stand-ins until "C++ front end: the TOV object-model support" is built: the object model
// is off: a class has object-model data only when its class-information link was set.
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <memory>

namespace orx::fe {

// With the object model off the class object is an incomplete class the front end names.
FeType *tovClassType() {
  FeIdent *name = identLookup("TOVClass", -1, true);
  if (FeBinding *b = name->findTag(nullptr); b && b->decl && b->decl->type)
    return b->decl->type;
  auto *cls = static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(name, 68)));
  feDeclareTypeName(name, cls, nullptr);
  return cls;
}

FeTovClassData *feTovClassData(const FeClassType &cls) { return cls.tovClassInfo; }

const char *feTovClassName(const FeTovClassData &) { return nullptr; }

bool feTovRegistersOnly(const FeTovClassData &) { return true; }

FeCounted *tovBuildResolveCall(FeTovClassData &, FeDecl *, FeScope *) { return nullptr; }

void tovRegisterLocalTemporary(FeTovClassData &, FeDecl *, FeScope *, FeCounted *, bool) {}

void tovRegisterFileTemporary(FeTovClassData &, FeDecl *, FeCounted *) {}

} // namespace orx::fe
